// Whether a lesson outlives a kill -9 that comes a given time after its
// word, measured as a user meets it: kvr on a copy of the distribution
// directory of its own, a real xterm with Chinese input on, a phrase built
// through Return (Wubi qimynuak, Return, Space, Space: 锁屏; pinyin wokuai,
// Return, Space, Space: 我快), SIGKILL at t after the last key, kvr
// started again on what the kill left and the phrase's code typed into a
// client of its own (Wubi qinu, pinyin wokuai, then Space). One line a
// trial: whether the phrase came back, and when the lexicon's files were
// written, from the first file to ciku.sums (the last step of a save),
// counted from the last key by the file times; then a table of lessons
// held for each kind and t.
//
// Not a test and not run by bench/run.sh: it is meant to run on a loaded
// machine (`stress-ng --cpu $(nproc)` beside it) and takes about 10 s a
// trial. Its own private Xvfb, as the X tests have.
//   LessonAfterKill [--gtest_filter=...]
//   KVR_LESSON_KINDS=wubi,pinyin  KVR_LESSON_KILL_MS=5500,6000,6500,7000
//   KVR_LESSON_TRIALS=8
//   KVR_LESSON_XLOAD=1  also keeps the X server busy: the root window read
//                       whole (xwd) again and again while the trials run
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/formats/LexiconSums.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileText.h"
#include "tests/support/FileTimes.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/ScreenDialogs.h"
#include "tests/support/TraceLines.h"

namespace {

using kvrtest::WallMs;
using kvrtest::WrittenMs;

struct Kind {
  const char* name;
  const char* profile;  // kvr.ini
  const char* build;    // typed into the xterm after Chinese input is on
  const char* again;    // typed after the restart
  const char* want;     // what `again` gives once the lesson held
};

const Kind kKinds[] = {
    {"wubi", "[Config]\nInputMthd=0\n", "qimynuak<Return><space><space>", "qinu<space>",
     "\xe9\x94\x81\xe5\xb1\x8f" /* 锁屏 */},
    {"pinyin", nullptr, "wokuai<Return><space><space>", "wokuai<space>",
     "\xe6\x88\x91\xe5\xbf\xab" /* 我快 */},
};

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, ',');)
    if (!part.empty()) parts.push_back(part);
  return parts;
}

std::string Env(const char* name, const char* otherwise) {
  const char* v = std::getenv(name);
  return v && *v ? v : otherwise;
}

// The files a save writes, each with its time now.
std::map<std::string, int64_t> SetTimes(const kvrtest::KvrProcess& kvr) {
  std::map<std::string, int64_t> times;
  for (const std::string& f : lexsums::SetFiles()) times[f] = WrittenMs(kvr.File(f));
  times[lexsums::kFileName] = WrittenMs(kvr.File(lexsums::kFileName));
  times["flatAuto.dic"] = WrittenMs(kvr.File("flatAuto.dic"));
  return times;
}

struct Trial {
  bool typed = false;    // the build reached kvr and committed
  bool held = false;     // the phrase came back after the kill
  int64_t firstMs = -1;  // the first file of the set written, after the last key
  int64_t sumsMs = -1;   // ciku.sums written, after the last key
  std::string got;       // what the code gave after the kill
};

std::string Ms(int64_t ms) { return ms < 0 ? "-" : std::to_string(ms); }

std::string Type(const kvrtest::KvrProcess& kvr, const std::string& keys) {
  const kvrtest::Typed got = kvrtest::TypeInto(kvrtest::ClientKind::XlibUtf8, kvr.Name(),
                                               "<C-space>" + keys + "<C-space>");
  EXPECT_TRUE(got.ok) << got.diagnosis;
  return got.bytes;
}

Trial RunTrial(Display* dpy, const Kind& kind, int64_t killMs) {
  Trial r;
  kvrtest::KvrProcess kvr;
  EXPECT_TRUE(kvr.Prepare());
  if (kind.profile) kvrtest::WriteFileText(kvr.File("kvr.ini"), kind.profile);
  if (!kvr.Start(kvrtest::UniqueImName("LessonKill"))) {
    ADD_FAILURE() << kvr.Log();
    return r;
  }
  std::vector<std::unique_ptr<kvrtest::CatXterm>> xterms;
  const std::string fault = kvrtest::StartXtermsInChinese(dpy, kvr.Name(), {"60x8+0+0"}, &xterms);
  if (!fault.empty()) {
    ADD_FAILURE() << fault << "\n" << kvr.Log();
    return r;
  }
  const std::map<std::string, int64_t> before = SetTimes(kvr);
  const size_t traced = kvrtest::TraceSize(kvr);
  if (!kvrtest::TypeKeys(dpy, kvrtest::KeysOf(kind.build), kvrtest::Pace::Strokes)) {
    ADD_FAILURE() << "cannot type";
    return r;
  }
  const int64_t lastKey = WallMs();
  // Watched until the kill, which comes at its time whatever was written.
  std::map<std::string, int64_t> seen = before;
  while (WallMs() < lastKey + killMs) {
    for (const auto& [file, ms] : SetTimes(kvr)) {
      if (ms == before.at(file)) continue;
      if (seen[file] == before.at(file)) seen[file] = ms;
    }
    kvrtest::SleepMs(5);
  }
  kvr.Kill();
  xterms.clear();
  for (const auto& [file, ms] : seen) {
    if (ms == before.at(file)) continue;
    if (r.firstMs < 0 || ms - lastKey < r.firstMs) r.firstMs = ms - lastKey;
    if (file == lexsums::kFileName) r.sumsMs = ms - lastKey;
  }
  // A commit was sent to the xterm (cat holds the line until a Return).
  r.typed = kvrtest::LinesWith(kvrtest::TraceFrom(kvr, traced), {"> ", " 63/0 "}) > 0;
  if (!kvr.Start(kvrtest::UniqueImName("LessonKillAgain"))) {
    ADD_FAILURE() << kvr.Log();
    return r;
  }
  r.got = Type(kvr, kind.again);
  r.held = r.got == kind.want;
  kvr.Stop();
  return r;
}

TEST(LessonAfterKill, LessonsHeldAfterAKillAtEachTime) {
  std::vector<const Kind*> kinds;
  for (const std::string& name : Split(Env("KVR_LESSON_KINDS", "wubi,pinyin")))
    for (const Kind& k : kKinds)
      if (name == k.name) kinds.push_back(&k);
  std::vector<int64_t> kills;
  for (const std::string& ms : Split(Env("KVR_LESSON_KILL_MS", "5500,6000,6500,7000")))
    kills.push_back(std::atoll(ms.c_str()));
  const int trials = std::atoi(Env("KVR_LESSON_TRIALS", "8").c_str());
  ASSERT_FALSE(kinds.empty());
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  kvrtest::ChildProcess xload;
  if (Env("KVR_LESSON_XLOAD", "0") == "1") {
    ASSERT_TRUE(xload.Exec({"sh", "-c", "while :; do xwd -root -silent >/dev/null; done"}));
  }
  // Before the lesson, the code gives something else.
  for (const Kind* k : kinds) {
    kvrtest::KvrProcess kvr;
    ASSERT_TRUE(kvr.Prepare());
    if (k->profile) kvrtest::WriteFileText(kvr.File("kvr.ini"), k->profile);
    ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("LessonKillFirst"))) << kvr.Log();
    ASSERT_NE(Type(kvr, k->again), k->want) << k->name << " knows the phrase already";
    kvr.Stop();
  }
  // held, typed, trials by kind and kill time; the latest ciku.sums seen.
  std::map<std::pair<std::string, int64_t>, std::vector<int>> table;
  std::map<std::string, int64_t> latestSums, earliestSums;
  // Round by round, every kind and time in each, so that a change of load
  // falls on all of them.
  for (int n = 0; n < trials; ++n) {
    for (const int64_t killMs : kills) {
      for (const Kind* k : kinds) {
        double load[3] = {0, 0, 0};
        getloadavg(load, 3);
        const Trial r = RunTrial(dpy, *k, killMs);
        std::printf(
            "[ trial ] %-6s kill %5lld ms: %s (typed %s), first file %s ms, ciku.sums %s ms "
            "after the last key, load %.1f, gave \"%s\"\n",
            k->name, static_cast<long long>(killMs), r.held ? "held" : "LOST",
            r.typed ? "yes" : "no", Ms(r.firstMs).c_str(), Ms(r.sumsMs).c_str(), load[0],
            kvrtest::Escaped(r.got).c_str());
        std::fflush(stdout);
        std::vector<int>& row = table[{k->name, killMs}];
        row.resize(3);
        row[0] += r.held ? 1 : 0;
        row[1] += r.typed ? 1 : 0;
        row[2] += 1;
        if (r.sumsMs >= 0) {
          int64_t& late = latestSums[k->name];
          late = std::max(late, r.sumsMs);
          int64_t& early = earliestSums[k->name];
          early = early == 0 ? r.sumsMs : std::min(early, r.sumsMs);
        }
      }
    }
  }
  XCloseDisplay(dpy);
  for (const auto& [key, row] : table)
    std::printf("[ figure ] %-6s kill at %5lld ms: held %d of %d (the build typed in %d)\n",
                key.first.c_str(), static_cast<long long>(key.second), row[0], row[2], row[1]);
  for (const auto& [name, late] : latestSums)
    std::printf("[ figure ] %-6s ciku.sums written %lld to %lld ms after the last key\n",
                name.c_str(), static_cast<long long>(earliestSums[name]),
                static_cast<long long>(late));
}

}  // namespace
