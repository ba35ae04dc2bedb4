// What kvr learns from the last thing typed before a rest, with no key
// after it, is on disk once the user rests: a phrase built through Return,
// a character or a phrase chosen past the first of its list. Each case
// types into a real xterm, waits for the file that learns to change,
// kills kvr with SIGKILL (as a crash or a power cut would end it), starts
// it again on the same files and types the keys again: the lesson is
// there. Without the save at rest the lesson waited in memory for a next
// key, which a kill never brings. A phrase built in pinyin is typed again
// by its shape code too: the save that stored it filed it there as well
// (filed by a later save, a kill in between lost it there for good, and
// Wubi trntnnwy gave 我局). How long after the last key each file changed
// is printed.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/formats/LexiconSums.h"
#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/ScreenDialogs.h"

namespace {

using kvrtest::ClientKind;
using Clock = std::chrono::steady_clock;

// The longest wait for a file to change; a wait, not a measure.
constexpr int kFileWaitMs = 60000;

std::string Type(const kvrtest::KvrProcess& kvr, const std::string& script) {
  const kvrtest::Typed got = kvrtest::TypeInto(ClientKind::XlibUtf8, kvr.Name(), script);
  EXPECT_TRUE(got.ok) << got.diagnosis;
  return got.bytes;
}

// Waits until the file differs from `was`; the milliseconds from `since`
// until it was seen to, or -1 when it did not change within kFileWaitMs.
long long WaitForChange(const std::string& path, const std::string& was, Clock::time_point since) {
  const auto deadline = since + std::chrono::milliseconds(kFileWaitMs);
  while (kvrtest::ReadFileText(path) == was) {
    if (Clock::now() > deadline) return -1;
    kvrtest::SleepMs(50);
  }
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

// Whether ciku.sums in dir lists each file of the lexicon once, as it is
// on disk: the last step of a save.
bool SetIsWhole(const std::string& dir) {
  lexsums::Sums sums;
  std::string fault;
  if (!lexsums::Parse(kvrtest::ReadFileText(dir + "/" + lexsums::kFileName), sums, fault))
    return false;
  for (const std::string& f : lexsums::SetFiles()) {
    size_t listed = 0;
    for (const lexsums::Entry& e : sums) listed += e.name == f ? 1 : 0;
    if (listed > 1) return false;
    if (listed == 0) continue;
    const std::string bytes = kvrtest::ReadFileText(dir + "/" + f);
    const lexsums::Entry now =
        lexsums::EntryOf(f, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (lexsums::Judge(sums, now) != lexsums::Verdict::kAsWritten) return false;
  }
  return true;
}

struct LearnCase {
  const char* name;
  const char* file;   // the file that learns
  const char* probe;  // typed on a kvr of its own first: what each pick commits
  const char* learn;  // the last thing typed into the xterm
  const char* again;  // typed after the restart
  // What `again` gives after the restart: "" for the text `probe`
  // committed after its first `firstBytes` bytes (the pick past the first).
  const char* want;
  size_t firstBytes;
  // Typed in the shape code after the restart, giving want: "" for none.
  const char* shapeAgain;
};

TEST(KvrLearnedSurvivesKill, TheLastLessonIsOnDiskAtRestAndSurvivesAKill) {
  const LearnCase cases[] = {
      {"a phrase built through Return", "CiZuFlat.igb", nullptr, "wokuai<Return><space><space>",
       "wokuai<space>", "\xe6\x88\x91\xe5\xbf\xab" /* 我快 */, 0, "trntnnwy<space>"},
      {"a character chosen past the first", "flatAuto.dic", "zhong<space>zhong2", "zhong2",
       "zhong<space>", "", 3, ""},
      {"a phrase chosen past the first", "pycizudic.idx", "shiji<space>shiji2", "shiji2",
       "shiji<space>", "", 6, ""},
  };
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  for (const LearnCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string want = c.want;
    if (c.probe) {
      // The pick past the first, from a kvr on files of its own (the probe
      // learns too).
      kvrtest::KvrProcess probe;
      ASSERT_TRUE(probe.Start(kvrtest::UniqueImName("LearnProbe"))) << probe.Log();
      const std::string got = Type(probe, std::string("<C-space>") + c.probe + "<C-space>");
      ASSERT_GT(got.size(), c.firstBytes) << kvrtest::Escaped(got);
      want = got.substr(c.firstBytes);
      ASSERT_NE(got.substr(0, c.firstBytes), want);
      probe.Stop();
    }
    kvrtest::KvrProcess kvr;
    ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("LearnKill"))) << kvr.Log();
    const std::string path = kvr.File(c.file);
    if (!c.probe) {
      EXPECT_NE(Type(kvr, std::string("<C-space>") + c.again + "<C-space>"), want)
          << "known before it was learned";
    }
    std::vector<std::unique_ptr<kvrtest::CatXterm>> xterms;
    ASSERT_EQ(kvrtest::StartXtermsInChinese(dpy, kvr.Name(), {"60x8+0+0"}, &xterms), "")
        << kvr.Log();
    const std::string before = kvrtest::ReadFileText(path);
    ASSERT_TRUE(kvrtest::TypeKeys(dpy, kvrtest::KeysOf(c.learn), kvrtest::Pace::Strokes));
    const Clock::time_point lastKey = Clock::now();
    const long long ms = WaitForChange(path, before, lastKey);
    ASSERT_GE(ms, 0) << c.file << " did not change without another key\n" << kvr.Log();
    std::printf("[ figure ] %s: %s on disk %lld ms after the last key\n", c.name, c.file, ms);
    // The kill comes once the save that changed it has ended, as a kill
    // after the save delay would.
    const auto deadline = Clock::now() + std::chrono::milliseconds(kFileWaitMs);
    while (!SetIsWhole(kvr.Dir()) && Clock::now() < deadline) kvrtest::SleepMs(20);
    ASSERT_TRUE(SetIsWhole(kvr.Dir())) << kvr.Log();
    kvr.Kill();
    xterms.clear();
    if (*c.shapeAgain) {
      // In the shape code, on what the kill left: killed again after, so
      // that no save at the end files anything.
      const std::string profile = kvrtest::ReadFileText(kvr.File("kvr.ini"));
      kvrtest::WriteFileText(kvr.File("kvr.ini"), "[Config]\nInputMthd=0\n");
      ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("LearnKillShape"))) << kvr.Log();
      EXPECT_EQ(kvrtest::Escaped(Type(kvr, std::string("<C-space>") + c.shapeAgain + "<C-space>")),
                kvrtest::Escaped(want))
          << kvr.Log();
      kvr.Kill();
      kvrtest::WriteFileText(kvr.File("kvr.ini"), profile);
    }
    ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("LearnKillAgain"))) << kvr.Log();
    EXPECT_EQ(kvrtest::Escaped(Type(kvr, std::string("<C-space>") + c.again + "<C-space>")),
              kvrtest::Escaped(want))
        << kvr.Log();
    kvr.Stop();
  }
  XCloseDisplay(dpy);
}

}  // namespace
