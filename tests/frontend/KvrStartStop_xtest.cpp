// kvr started and stopped the ways users do it: through a wrapper
// ("timeout 300 <dir>/kvr") beside a shell whose command line names kvr's
// path, a second copy started from the same directory, SIGTERM at the end;
// and the temporary files that killed saves left in its directory.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/DisplayConnection.h"
#include "tests/support/FileText.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/TestPaths.h"
#include "tests/support/XvfbServer.h"

namespace {

using kvrtest::ChildProcess;
using kvrtest::ReadFileText;
using kvrtest::WriteFileText;

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

int LinesStartingWith(const std::string& text, const std::string& prefix) {
  int n = 0;
  for (size_t at = 0; at < text.size();) {
    if (text.compare(at, prefix.size(), prefix) == 0) ++n;
    const size_t nl = text.find('\n', at);
    at = nl == std::string::npos ? text.size() : nl + 1;
  }
  return n;
}

// The last pid the kernel handed out; root may set it, and the next
// process then gets the first free pid above it.
constexpr const char* kLastPid = "/proc/sys/kernel/ns_last_pid";
// The first of two copies runs above this pid, the second below half of it.
constexpr pid_t kFirstPidAbove = 2000;

pid_t LastPid() { return static_cast<pid_t>(std::atol(ReadFileText(kLastPid).c_str())); }
pid_t PidMax() {
  return static_cast<pid_t>(std::atol(ReadFileText("/proc/sys/kernel/pid_max").c_str()));
}

bool SetLastPid(pid_t pid) {
  std::ofstream out(kLastPid);
  out << pid;
  out.flush();
  return static_cast<bool>(out);
}

// Waits until the server NAME serves or the process ends; whether it serves.
bool WaitServing(Display* dpy, const std::string& name, ChildProcess& process) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (kvrtest::ImServerReady(dpy, name)) return true;
    if (process.Exited()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(KvrStartStop, WrappersAreNoCopiesASecondCopySaysWhyAndSigtermEndsQuietly) {
  const kvrtest::DisplayConnection display = kvrtest::OpenDisplay();
  ASSERT_NE(display, nullptr);
  Display* dpy = display.get();
  kvrtest::KvrProcess dist;
  ASSERT_TRUE(dist.Prepare()) << dist.Log();
  const std::string prog = dist.File("kvr");

  // Temporaries of a save whose process has ended, and of one still running.
  std::fflush(nullptr);
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  ChildProcess saving;
  ASSERT_TRUE(saving.Exec({"sleep", "300"}));
  const std::string stale = dist.File("flatAuto.dic.tmp." + std::to_string(ended) + ".3");
  const std::string inProgress = dist.File("kvr.ini.tmp." + std::to_string(saving.Pid()) + ".0");
  WriteFileText(stale, "half a save");
  WriteFileText(inProgress, "a save in progress");

  // A shell that names kvr's path, started before kvr.
  ChildProcess shell;
  ASSERT_TRUE(shell.Exec({"sh", "-c", "sleep 300", prog}));
  // kvr through a wrapper whose own command line names the path too.
  const std::string name = kvrtest::UniqueImName("KvrWrapped");
  const std::string log = dist.File("wrapped.log");
  ChildProcess wrapped;
  ASSERT_TRUE(wrapped.Exec({"timeout", "300", prog}, {{"XMODIFIERS", "@im=" + name}}, log));
  ASSERT_TRUE(WaitServing(dpy, name, wrapped)) << ReadFileText(log);
  EXPECT_FALSE(Exists(stale));
  EXPECT_TRUE(Exists(inProgress));

  // A real second copy from the same directory ends and says why.
  const std::string againLog = dist.File("again.log");
  ChildProcess again;
  ASSERT_TRUE(
      again.Exec({prog}, {{"XMODIFIERS", "@im=" + kvrtest::UniqueImName("KvrAgain")}}, againLog));
  kvrtest::ExpectCleanEnd("the second copy of kvr", again.Wait(30000), againLog);
  const std::string said = ReadFileText(againLog);
  EXPECT_NE(said.find("kvr: " + prog + " already runs (process "), std::string::npos) << said;
  EXPECT_TRUE(kvrtest::ImServerReady(dpy, name));

  // SIGTERM (timeout passes it on, and ends with kvr's own status): the
  // settings are saved as at any end, kvr exits 0 with no sanitizer
  // report, and nothing calls it abnormal.
  WriteFileText(dist.File("kvr.ini"), ";emptied while kvr runs\n");
  kill(wrapped.Pid(), SIGTERM);
  kvrtest::ExpectCleanEnd("kvr under timeout", wrapped.Wait(30000), log);
  const std::string ended_log = ReadFileText(log);
  EXPECT_EQ(ended_log.find("ended by signal"), std::string::npos) << ended_log;
  EXPECT_EQ(ended_log.find("Exception"), std::string::npos) << ended_log;
  EXPECT_NE(ReadFileText(dist.File("kvr.ini")).find("[Mainframe]"), std::string::npos)
      << ReadFileText(dist.File("kvr.ini"));
  EXPECT_FALSE(kvrtest::ImServerReady(dpy, name));
}

// Pids wrap: a second copy whose pid is below that of the kvr running
// from the same folder is a later copy all the same. It ends at once with
// the one line, and the first serves on. Before, the lower pid was taken
// for the older copy: the second went on to three lines and a box asking
// to close the other Chinese input programs. The pids are chosen through
// the kernel's ns_last_pid, which root alone may write: on a machine
// booted a moment ago every pid in use is low, so the first copy is
// started above room enough for a lower one.
TEST(KvrStartStop, ASecondCopyWithALowerPidEndsInOneLine) {
  if (geteuid() != 0 || access(kLastPid, W_OK) != 0)
    GTEST_SKIP() << "needs root to choose the next pid (" << kLastPid << ")";
  const kvrtest::DisplayConnection display = kvrtest::OpenDisplay();
  ASSERT_NE(display, nullptr);
  Display* dpy = display.get();
  // Near the end of the pids the next would wrap to the lowest free one.
  const pid_t last = LastPid();
  if (last < kFirstPidAbove || last > PidMax() - kFirstPidAbove) {
    ASSERT_TRUE(SetLastPid(kFirstPidAbove));
  }
  kvrtest::KvrProcess first;
  ASSERT_TRUE(first.Start(kvrtest::UniqueImName("KvrFirst"))) << first.Log();
  ASSERT_GT(first.Pid(), kFirstPidAbove) << "the pids wrapped while kvr started";
  const std::string prog = first.File("kvr");
  std::string againLog;
  // Other processes may take pids meanwhile: tried again until the copy's
  // pid is lower (each try is a later copy anyway, refused alike).
  pid_t lower = 0;
  for (int attempt = 0; attempt < 5 && !lower; ++attempt) {
    ASSERT_TRUE(SetLastPid(first.Pid() / 2));
    againLog = first.File("again" + std::to_string(attempt) + ".log");
    ChildProcess again;
    ASSERT_TRUE(
        again.Exec({prog}, {{"XMODIFIERS", "@im=" + kvrtest::UniqueImName("KvrLower")}}, againLog));
    if (again.Pid() < first.Pid()) lower = again.Pid();
    kvrtest::ExpectCleanEnd("the second copy of kvr", again.Wait(30000), againLog);
  }
  ASSERT_NE(lower, 0) << "no copy got a pid below " << first.Pid();
  EXPECT_EQ(kvrtest::WithoutSuppressionsNote(ReadFileText(againLog)),
            "kvr: " + prog + " already runs (process " + std::to_string(first.Pid()) +
                "); this copy ends\n");
  EXPECT_TRUE(first.Running());
  EXPECT_TRUE(kvrtest::ImServerReady(dpy, first.Name()));
}

// A profile and an association map of 100 MB (sparse) are refused from
// their size: kvr serves, says so once for each, and leaves both as they
// were when it saves at the end.
TEST(KvrStartStop, FilesFarTooLargeAreRefusedUnreadAndLeftAlone) {
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Prepare()) << kvr.Log();
  const std::string ini = kvr.File("kvr.ini"), map = kvr.File("depend1.map");
  for (const std::string& path : {ini, map}) {
    WriteFileText(path, "");
    ASSERT_EQ(truncate(path.c_str(), 100 << 20), 0);
  }
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrHuge"))) << kvr.Log();
  kvr.Stop();
  const std::string log = kvr.Log();
  const std::string iniLine =
      "kvr: " + ini + " is damaged (104857600 bytes, far larger than an ini file";
  const std::string mapLine =
      "kvr: " + map + " is damaged (104857600 bytes, far larger than an association map";
  // Said once, however often the profile is read and saved.
  EXPECT_EQ(LinesStartingWith(log, iniLine), 1) << log;
  EXPECT_EQ(LinesStartingWith(log, mapLine), 1) << log;
  for (const std::string& path : {ini, map}) {
    SCOPED_TRACE(path);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 100 << 20);
    EXPECT_LT(st.st_blocks, 64) << "written over";
  }
}

// kvr run directly and stopped by SIGTERM ends with status 0.
// A program folder that an installation left half moved (it carries
// kvrsetup's marker): kvr says so in one line naming kvrsetup, serves
// nothing and fails, instead of running on files of two installations.
TEST(KvrStartStop, AFolderAnInstallationLeftHalfMovedIsSaidAndNotRunFrom) {
  const kvrtest::DisplayConnection display = kvrtest::OpenDisplay();
  ASSERT_NE(display, nullptr);
  Display* dpy = display.get();
  kvrtest::KvrProcess dist;
  ASSERT_TRUE(dist.Prepare()) << dist.Log();
  WriteFileText(dist.File(".kvrsetup-incomplete"), "");
  const std::string name = kvrtest::UniqueImName("KvrCutShort");
  const std::string log = dist.File("cut-short.log");
  ChildProcess kvr;
  ASSERT_TRUE(kvr.Exec({dist.File("kvr")}, {{"XMODIFIERS", "@im=" + name}}, log));
  kvrtest::ExpectCleanEnd("kvr in a folder cut short", kvr.Wait(30000), log, 1);
  const std::string said = ReadFileText(log);
  EXPECT_NE(
      said.find("kvr: the installation in " + dist.Dir() + "/ was cut short; run kvrsetup again\n"),
      std::string::npos)
      << said;
  EXPECT_FALSE(kvrtest::ImServerReady(dpy, name));
}

// kvrsetup swaps the new program folder in and the old one out into its
// staging folder, then removes it: a kvr of the old folder runs on from
// there ("<staging>/Kivra/kvr (deleted)"). It is still the first copy of
// the installation's kvr: one started from the new folder ends, as one
// started beside it before did, and two never save into one folder.
TEST(KvrStartStop, AKvrOfAFolderSwappedOutIsStillTheFirstCopy) {
  const kvrtest::DisplayConnection display = kvrtest::OpenDisplay();
  ASSERT_NE(display, nullptr);
  Display* dpy = display.get();
  kvrtest::KvrProcess dist;
  ASSERT_TRUE(dist.Prepare()) << dist.Log();
  kvrtest::ScratchDir scratch;
  const std::string bin = scratch.File("bin"), staging = bin + "/.kvrsetup-staging.Ab3xYz";
  const std::string prog = bin + "/Kivra/kvr";
  ASSERT_EQ(
      std::system(("mkdir -p '" + staging + "' && cp -a '" + dist.Dir() + "/.' '" + bin + "/Kivra'")
                      .c_str()),
      0);
  const std::string name = kvrtest::UniqueImName("KvrSwappedOut");
  const std::string log = scratch.File("first.log");
  ChildProcess first;
  ASSERT_TRUE(first.Exec({prog}, {{"XMODIFIERS", "@im=" + name}}, log));
  ASSERT_TRUE(WaitServing(dpy, name, first)) << ReadFileText(log);
  ASSERT_EQ(std::system(("cp -a '" + bin + "/Kivra' '" + staging + "/new' && mv '" + bin +
                         "/Kivra' '" + staging + "/Kivra' && mv '" + staging + "/new' '" + bin +
                         "/Kivra' && rm -rf '" + staging + "'")
                            .c_str()),
            0);
  const std::string againLog = scratch.File("again.log");
  ChildProcess again;
  ASSERT_TRUE(
      again.Exec({prog}, {{"XMODIFIERS", "@im=" + kvrtest::UniqueImName("KvrNew")}}, againLog));
  kvrtest::ExpectCleanEnd("kvr of the new folder", again.Wait(30000), againLog);
  const std::string said = ReadFileText(againLog);
  EXPECT_NE(said.find("kvr: " + bin + "/Kivra/kvr already runs (process " +
                      std::to_string(first.Pid()) + ")"),
            std::string::npos)
      << said;
  EXPECT_TRUE(kvrtest::ImServerReady(dpy, name));
  kill(first.Pid(), SIGTERM);
  kvrtest::ExpectCleanEnd("the first kvr", first.Wait(30000), log);
}

TEST(KvrStartStop, SigtermEndsWithStatusZero) {
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrTerm"))) << kvr.Log();
  const int status = kvr.Stop();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(kvr.Log().find("ended by signal"), std::string::npos) << kvr.Log();
}

}  // namespace

// kvr started on an X server whose font path lacks the distribution's
// font directory (fonts of other scripts only, or none of the patterns'
// at all): what it says on stdout and stderr comes in whole lines (the
// log ends with a line feed), none of them twice, one of them telling how
// to add the directory, naming each missing charset once.
TEST(KvrStartStop, StartingWithoutTheChineseFontsSaysSoOnceInWholeLines) {
  const char* const fontPaths[] = {"/usr/share/fonts/X11/misc,built-ins", "built-ins"};
  for (const char* fontPath : fontPaths) {
    SCOPED_TRACE(fontPath);
    kvrtest::XvfbServer bare;
    ASSERT_TRUE(bare.Start(640, 480, {"-fp", fontPath})) << bare.Error();
    kvrtest::KvrProcess kvr;
    ASSERT_TRUE(
        kvr.Start(kvrtest::UniqueImName("KvrNoFonts"), 60000, {{"DISPLAY", bare.DisplayName()}}))
        << kvr.Log();
    kvr.Stop();
    // kvr's own lines, without the leak checker's summary of a sanitized
    // build (framed by lines of dashes).
    std::string log = kvr.Log();
    const size_t summary = log.find("-----\nSuppressions used:");
    if (summary != std::string::npos) log.erase(log.rfind('\n', summary) + 1);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), '\n') << log;
    std::vector<std::string> lines;
    for (size_t at = 0; at < log.size();) {
      const size_t nl = log.find('\n', at);
      const size_t end = nl == std::string::npos ? log.size() : nl;
      lines.push_back(log.substr(at, end - at));
      at = end + 1;
    }
    int advice = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      for (size_t j = i + 1; j < lines.size(); ++j)
        EXPECT_NE(lines[i], lines[j]) << "said twice:\n" << log;
      if (lines[i].find("xset +fp") == std::string::npos) continue;
      ++advice;
      const std::string tail = "; xset fp rehash";
      EXPECT_EQ(lines[i].compare(lines[i].size() - tail.size(), tail.size(), tail), 0) << lines[i];
      const size_t from = lines[i].find("the charsets ") + 13;
      const std::string charsets = lines[i].substr(from, lines[i].find(", so ") - from);
      EXPECT_NE(charsets.find("GB"), std::string::npos) << lines[i];
      std::vector<std::string> named;
      for (size_t at = 0; at <= charsets.size();) {
        const size_t comma = charsets.find(", ", at);
        const size_t end = comma == std::string::npos ? charsets.size() : comma;
        named.push_back(charsets.substr(at, end - at));
        at = end + 2;
      }
      for (size_t a = 0; a < named.size(); ++a)
        for (size_t b = a + 1; b < named.size(); ++b)
          EXPECT_NE(named[a], named[b]) << "a charset named twice: " << lines[i];
    }
    EXPECT_EQ(advice, 1) << log;
  }
}
