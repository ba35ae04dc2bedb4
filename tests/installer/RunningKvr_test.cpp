// The kvr the wizard may offer to end: only one of the user's own that
// runs from a directory the installation replaces.
#include "installer/RunningKvr.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "installer/FileWork.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestPaths.h"

namespace {

TEST(RunningKvr, OnlyAKvrFromAReplacedDirectoryIsFound) {
  kvrtest::ScratchDir dir;
  const std::string kivra = dir.File("Kivra"), other = dir.File("build");
  ASSERT_EQ(
      std::system(("mkdir -p " + installer::ShellQuote(kivra) + " " + installer::ShellQuote(other) +
                   " && cp /bin/sleep " + installer::ShellQuote(kivra + "/kvr"))
                      .c_str()),
      0);
  kvrtest::ChildProcess kvr;
  ASSERT_TRUE(kvr.Exec({kivra + "/kvr", "600"}));
  int found = 0;
  for (int i = 0; i < 100 && !found; ++i) {
    found = installer::FindOwnKvrIn("kvr", {other, kivra});
    if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(found, kvr.Pid());
  EXPECT_EQ(installer::FindOwnKvrIn("kvr", {other}), 0) << "elsewhere: none of our business";
  EXPECT_EQ(installer::FindOwnKvrIn("kvr", {kivra + "/sub"}), 0);
  EXPECT_EQ(installer::FindOwnKvrIn("sleep", {kivra}), 0) << "only the name asked for";
  kvr.Kill(9);
  kvr.Wait(5000);
}

TEST(RunningKvr, ExeInsideMeansBelowTheDirectory) {
  struct Case {
    const char* exe;
    const char* dir;
    bool inside;
  } const cases[] = {
      {"/usr/bin/Kivra/kvr", "/usr/bin/Kivra", true},
      {"/usr/bin/Kivra/kvr (deleted)", "/usr/bin/Kivra/", true},
      {"/usr/bin/KivraOld/kvr", "/usr/bin/Kivra", false},
      {"/usr/bin/Kivra", "/usr/bin/Kivra", false},
      {"/home/u/Kivra/kvr", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exe);
    EXPECT_EQ(installer::ExeInside(c.exe, c.dir), c.inside);
  }
}

}  // namespace

// The wait reads the state after the name's last ')' (a name may hold one)
// and counts a zombie as ended: its X connection is closed by then.
TEST(RunningKvr, WaitUntilEndedReadsTheStateAfterTheName) {
  struct Case {
    const char* stat;  // nullptr: no such process
    bool ended;
  } const cases[] = {{nullptr, true},
                     {"4242 (kvr) S 1 4242", false},
                     {"4242 (k) Z) S 1 4242", false},
                     {"4242 (k) S) Z 1 4242", true},
                     {"4242 (kvr) X 1 4242", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stat ? c.stat : "none");
    kvrtest::ScratchDir proc;
    if (c.stat) {
      ASSERT_EQ(std::system(("mkdir " + installer::ShellQuote(proc.File("4242")) +
                             " && printf '%s\\n' " + installer::ShellQuote(c.stat) + " > " +
                             installer::ShellQuote(proc.File("4242/stat")))
                                .c_str()),
                0);
    }
    EXPECT_EQ(installer::WaitUntilEnded(4242, 30, proc.Path().c_str()), c.ended);
  }
}
