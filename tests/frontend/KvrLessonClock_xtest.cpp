// A lesson is on disk 5 to 7 seconds after the word that taught it,
// whatever the client does once the word is sent: it stays open, it closes
// its input method at once (XDestroyIC, XCloseIM) as a dialog does when it
// ends, it ends without closing anything (a one-shot client: its
// connection just goes), or it is a GTK dialog (zenity --entry) that the
// Return after the word closes. Before, a client that went right after the
// commit closed the commit's re-selection cycle as it went: the lesson was
// learned then and left to the idle save of learning changed a while ago,
// on disk 9 to 10 seconds after the word, and a kill -9 at 8 seconds lost
// it. A phrase built through Return is saved as the cycle closes, at once.
//
// Each case starts kvr on a copy of its own, types the word, watches the
// file that learns until 7.5 seconds after the commit, kills kvr with
// SIGKILL then (a crash, a power cut), and judges when the file was
// written: not before 5 seconds after the word's last key was made (the
// cycle stays open for a re-choice until then), not after 7 seconds past
// the commit. A kvr started on what the kill left gives the lesson back
// for the word's keys (or the file holds a change that no typing shows). The times, read from the
// wall clock and the file's own, are printed.
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/FileText.h"
#include "tests/support/FileTimes.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/ScreenDialogs.h"
#include "tests/support/TraceLines.h"
#include "tests/support/XTestKeys.h"
#include "tests/support/XimTestClient.h"

namespace {

using kvrtest::ChildProcess;
using kvrtest::ReportLine;
using kvrtest::ScriptKey;
using kvrtest::WallMs;
using kvrtest::WrittenMs;
using kvrtest::XimTestClient;

// The promise: on disk no later than this after the commit.
constexpr int64_t kLatestMs = 7000;
// The kill comes this long after the commit.
constexpr int64_t kKillMs = 7500;

struct Word {
  const char* name;
  const char* file;  // the file that learns
  const char* keys;  // typed in Chinese input; its last key commits
  // Typed on the kvr started after the kill, to give the word back; null
  // when the lesson shows in no typing (a rise that leaves the character
  // first): the file then differs from the one before the word.
  const char* again;
  size_t bytes;  // the commit, in UTF-8
  // How soon after the last key was made the file may change: a pick
  // waits for the rest that ends its cycle; a phrase built is saved as its
  // cycle closes.
  int64_t earliestMs;
};

const Word kCharPick = {
    "a character chosen past the first", "flatAuto.dic", "zhong2", "zhong<space>", 3, 5000};
const Word kPhrasePick = {
    "a phrase chosen past the first", "pycizudic.idx", "shiji2", "shiji<space>", 6, 5000};
const Word kBuilt = {"a phrase built through Return",
                     "CiZuFlat.igb",
                     "wokuai<Return><space><space>",
                     "wokuai<space>",
                     6,
                     0};
// A phrase built through Return teaches the learned order too: its last
// pick rises. Before, that rise waited for the cycle to close (the client's
// end): kept open, the client never had it saved, and a kill lost it.
const Word kBuiltOrder = {"the character order of a phrase built through Return",
                          "flatAuto.dic",
                          "jisuan<Return><space><space>",
                          nullptr,
                          9,
                          0};

enum class End {
  kStaysOpen,  // our client, serving on
  kClosesIm,   // our client: XDestroyIC, XCloseIM, XCloseDisplay, exit
  kExits,      // our client: _exit, nothing closed
  kZenity,     // zenity --entry: Return presses OK and it ends
};

struct Case {
  const char* name;
  const Word* word;
  End end;
};

const Case kCases[] = {
    {"StaysOpen", &kCharPick, End::kStaysOpen},
    {"ClosesItsInputMethod", &kCharPick, End::kClosesIm},
    {"Exits", &kCharPick, End::kExits},
    {"ZenityClosesAtReturn", &kCharPick, End::kZenity},
    {"PhraseClosesItsInputMethod", &kPhrasePick, End::kClosesIm},
    {"BuiltPhraseExits", &kBuilt, End::kExits},
    {"BuiltPhraseOrderStaysOpen", &kBuiltOrder, End::kStaysOpen},
    {"BuiltPhraseOrderExits", &kBuiltOrder, End::kExits},
    {"BuiltPhraseOrderClosesIm", &kBuiltOrder, End::kClosesIm},
};

// What typing the word gave: the commit, when the word's last key was
// made and when the commit was there.
struct Sent {
  bool ok = false;
  std::string bytes;
  int64_t lastKeyMs = 0;
  int64_t commitMs = 0;
  std::string diagnosis;
};

// Our Xlib client, in a process of its own (kept running in `child` for
// kStaysOpen), types Ctrl+Space and the word, waits for the commit, reports
// it with its times, and ends as `end` says.
Sent TypeIntoXlib(ChildProcess& child, const kvrtest::KvrProcess& kvr, const Word& word, End end) {
  Sent t;
  const std::vector<ScriptKey> keys = kvrtest::KeysOf(std::string("<C-space>") + word.keys);
  const bool started = child.Start([&](int fd) {
    alarm(60);
    XimTestClient client;
    if (!kvrtest::OpenWithUtf8Lookup(client, kvr.Name(), fd)) return 1;
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
      if (!client.XTestKey(keys[i].sym, keys[i].state)) return 2;
    }
    const int64_t lastKey = WallMs();
    if (!client.XTestKey(keys.back().sym, keys.back().state, 0, 0)) return 2;
    client.Serve(30000, [&] { return client.Received().size() >= word.bytes; });
    const int64_t commit = WallMs();
    ReportLine(fd, "times " + std::to_string(lastKey) + " " + std::to_string(commit));
    ReportLine(fd, "got " + kvrtest::Hex(client.Received()));
    switch (end) {
      case End::kClosesIm: client.Close(); return 0;
      case End::kExits: _exit(0);
      default:
        for (;;) client.Serve(1000);
    }
  });
  if (!started) {
    t.diagnosis = "fork failed";
    return t;
  }
  if (!child.WaitFor("got ", 60000)) {
    t.diagnosis = "no commit: " + child.Output();
    return t;
  }
  const std::vector<std::string> times = child.Lines("times ");
  const std::vector<std::string> got = child.Lines("got ");
  if (times.size() != 1 || got.size() != 1 ||
      std::sscanf(times[0].c_str(), "%lld %lld", reinterpret_cast<long long*>(&t.lastKeyMs),
                  reinterpret_cast<long long*>(&t.commitMs)) != 2) {
    t.diagnosis = "a report it should not give: " + child.Output();
    return t;
  }
  t.bytes = kvrtest::Unhex(got[0]);
  t.ok = true;
  return t;
}

// zenity's entry gets the focus, the word's keys and then Return, which
// ends it; the commit is what it printed. Its commit is not seen as it
// comes: the time of the last key stands for it.
Sent TypeIntoZenity(const kvrtest::KvrProcess& kvr, const Word& word) {
  Sent t;
  kvrtest::GtkEntryDialog entry;
  Display* dpy = entry.StartAndOpenDisplay(kvr.Name());
  if (!dpy) {
    t.diagnosis = entry.Diagnosis();
    return t;
  }
  // It has opened its input method on kvr (its last question then); GTK
  // makes its input context at the first key.
  kvrtest::FocusWindow(dpy, entry.Win());
  if (!kvrtest::PollUntil(
          [&] { return kvrtest::TraceFrom(kvr, 0).find(" 45/0 ") != std::string::npos; }, 30000)) {
    XCloseDisplay(dpy);
    t.diagnosis = "zenity did not open its input method on kvr";
    return t;
  }
  std::vector<ScriptKey> keys = kvrtest::KeysOf(std::string("<C-space>") + word.keys);
  const ScriptKey last = keys.back();
  keys.pop_back();
  bool typed = kvrtest::TypeKeys(dpy, keys, kvrtest::Pace::Strokes);
  t.lastKeyMs = WallMs();
  t.commitMs = t.lastKeyMs;
  typed = typed && kvrtest::TypeKeys(dpy, {last, {XK_Return, 0}}, kvrtest::Pace::Strokes);
  XCloseDisplay(dpy);
  if (!typed || entry.Process().Wait(30000) != 0) {
    t.diagnosis = "zenity did not end at Return: " + kvrtest::ReadFileText(entry.LogPath());
    return t;
  }
  t.bytes = kvrtest::ReadFileText(entry.Output());
  if (!t.bytes.empty() && t.bytes.back() == '\n') t.bytes.pop_back();
  t.ok = t.bytes.size() == word.bytes;
  if (!t.ok) t.diagnosis = "zenity printed " + kvrtest::Escaped(t.bytes);
  return t;
}

// keys typed in Chinese input on kvr, by a client of their own; Chinese
// input ends after them (what is left typed goes as it is).
std::string TypeOnce(const kvrtest::KvrProcess& kvr, const std::string& keys) {
  const kvrtest::Typed got = kvrtest::TypeInto(kvrtest::ClientKind::XlibUtf8, kvr.Name(),
                                               "<C-space>" + keys + "<C-space>");
  EXPECT_TRUE(got.ok) << got.diagnosis;
  return got.bytes;
}

class LessonClock : public testing::TestWithParam<Case> {};

TEST_P(LessonClock, TheLessonIsOnDiskFiveToSevenSecondsAfterTheWord) {
  const Case& c = GetParam();
  const Word& w = *c.word;
  kvrtest::KvrProcess kvr;
  // What the word's keys give before anything is learned.
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("LessonClockFirst"))) << kvr.Log();
  const std::string first = w.again ? TypeOnce(kvr, w.again) : std::string();
  kvr.Stop();
  // A fresh copy for the lesson (the first commit taught a little too).
  kvrtest::KvrProcess learner;
  ASSERT_TRUE(learner.Start(kvrtest::UniqueImName("LessonClock"))) << learner.Log();
  const std::string path = learner.File(w.file);
  const int64_t before = WrittenMs(path);
  const std::string unlearned = kvrtest::ReadFileText(path);

  ChildProcess client;
  const Sent t =
      c.end == End::kZenity ? TypeIntoZenity(learner, w) : TypeIntoXlib(client, learner, w, c.end);
  ASSERT_TRUE(t.ok) << t.diagnosis << "\nkvr: " << learner.Log();
  EXPECT_NE(t.bytes, first) << "the word picked what was first already";
  // Watched until the kill, which comes at its time whatever was written.
  int64_t written = WrittenMs(path);
  while (written == before && WallMs() < t.commitMs + kKillMs) {
    kvrtest::SleepMs(20);
    written = WrittenMs(path);
  }
  const int64_t killAt = t.commitMs + kKillMs;
  while (WallMs() < killAt) kvrtest::SleepMs(10);
  learner.Kill();
  client.Kill();

  ASSERT_NE(written, before) << w.file << " was not written by the kill, 7.5 s after the commit\n"
                             << learner.Log();
  std::printf(
      "[ figure ] %s, %s: %s written %lld ms after the last key, %lld ms after the "
      "commit\n",
      c.name, w.name, w.file, static_cast<long long>(written - t.lastKeyMs),
      static_cast<long long>(written - t.commitMs));
  EXPECT_GE(written - t.lastKeyMs, w.earliestMs) << "before its cycle could end";
  EXPECT_LE(written - t.commitMs, kLatestMs) << "later than promised";

  // What the kill left holds the lesson.
  if (!w.again) {
    EXPECT_NE(kvrtest::ReadFileText(path), unlearned) << w.file << " was written unchanged";
    return;
  }
  ASSERT_TRUE(learner.Start(kvrtest::UniqueImName("LessonClockAgain"))) << learner.Log();
  EXPECT_EQ(kvrtest::Escaped(TypeOnce(learner, w.again)), kvrtest::Escaped(t.bytes))
      << learner.Log();
  learner.Stop();
}

INSTANTIATE_TEST_SUITE_P(Ends, LessonClock, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
