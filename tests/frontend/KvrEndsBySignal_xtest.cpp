// Ending kvr by a signal keeps what it learned. SIGTERM (the end of a
// session, kvrsetup), SIGINT and SIGQUIT (Ctrl+C and Ctrl+\ in the terminal
// that runs kvr in the foreground, as tools/run.sh does; Ctrl+C twice, the
// second as the first one's save may run) each save and end kvr with
// status 0, reporting nothing abnormal. The lesson is a phrase built in a
// real xterm, and a word is left open after it (its first key learned the
// phrase): while a word is open nothing is saved, however long its keys
// rest, so the lesson is only in memory when the signal comes and only the
// save on the way out keeps it. SIGKILL, which no program can catch, loses
// it: the row that shows the lesson was not on disk before the end.
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/TraceLines.h"

namespace {

using kvrtest::ClientKind;

// A phrase built through Return (wo kuai, two characters picked one by
// one), then a word left open (wen). The presses the xterm forwards.
constexpr char kLesson[] = "wokuai<Return><space><space>wen";
constexpr size_t kLessonPresses = 12;
constexpr char kLearnedFile[] = "CiZuFlat.igb";
const std::string kPhrase = "\xe6\x88\x91\xe5\xbf\xab";  // 我快

struct EndCase {
  const char* name;
  int sig;
  int times;   // sent back to back
  bool saves;  // the lesson is kept
};

TEST(KvrEndsBySignal, TheOrderlyStopsSaveWhatAWordStillOpenHeld) {
  const EndCase cases[] = {
      {"SIGTERM", SIGTERM, 1, true},
      {"SIGINT twice", SIGINT, 2, true},
      {"SIGQUIT", SIGQUIT, 1, true},
      {"SIGKILL", SIGKILL, 1, false},
  };
  const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  Display* dpy = display.get();
  ASSERT_NE(dpy, nullptr);
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    kvrtest::KvrProcess kvr;
    ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("EndBySignal"))) << kvr.Log();
    const std::string path = kvr.File(kLearnedFile);
    std::vector<std::unique_ptr<kvrtest::CatXterm>> xterms;
    ASSERT_EQ(kvrtest::StartXtermsInChinese(dpy, kvr.Name(), {"60x8+0+0"}, &xterms), "")
        << kvr.Log();
    const std::string before = kvrtest::ReadFileText(path);
    const size_t from = kvrtest::TraceSize(kvr);
    ASSERT_TRUE(kvrtest::TypeKeys(dpy, kvrtest::KeysOf(kLesson), kvrtest::Pace::Strokes));
    // kvr has read the last key, so it has done with the first of the open
    // word: the signal's exit callback runs only between events.
    ASSERT_TRUE(kvrtest::TraceShows(kvr, from, [](const std::string& t) {
      return kvrtest::ForwardedPresses(t) >= kLessonPresses;
    })) << kvrtest::TraceFrom(kvr, from);
    ASSERT_EQ(kvrtest::ReadFileText(path), before) << "saved while a word was open";

    if (c.sig == SIGKILL) {
      kvr.Kill();
    } else {
      for (int i = 0; i < c.times; ++i) ASSERT_EQ(kill(kvr.Pid(), c.sig), 0);
      const int status = kvr.WaitExit(30000);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n"
                                                                 << kvr.Log();
      EXPECT_EQ(kvr.Log().find("ended by signal"), std::string::npos) << kvr.Log();
    }
    xterms.clear();
    EXPECT_EQ(kvrtest::ReadFileText(path) != before, c.saves) << kLearnedFile;

    ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("EndBySignalAgain"))) << kvr.Log();
    const kvrtest::Typed got =
        kvrtest::TypeInto(ClientKind::XlibUtf8, kvr.Name(), "<C-space>wokuai<space><C-space>");
    ASSERT_TRUE(got.ok) << got.diagnosis;
    EXPECT_EQ(got.bytes == kPhrase, c.saves) << kvrtest::Escaped(got.bytes) << "\n" << kvr.Log();
    kvr.Stop();
  }
}

}  // namespace
