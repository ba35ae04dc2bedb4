// Start-up through the framework's main, on a real program (AfcProbeApp):
// where it finds itself, the profile path, the locale table, refusing to
// run twice, ending on signals, and a display that cannot be opened.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/CWinApp.h"
#include "tests/support/TestPaths.h"

namespace {

// Collects one probe run. status is the raw waitpid status word and stays -1 if waitpid never
// fills it; values holds the key=value lines parsed from stdout; out and err are the captured
// text.
struct ProbeRun {
  int status = -1;
  std::map<std::string, std::string> values;
  std::string out, err;
};

// Reads the whole file in binary mode. A file that cannot be opened gives an empty string, so a
// missing output file shows up as absent keys rather than an exception.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Starts path with argv0 and extra environment; returns its pid. Output
// goes to outFile and errFile.
pid_t Start(const std::string& path, const std::string& argv0, const std::vector<std::string>& env,
            const std::string& outFile, const std::string& errFile) {
  // Flushes every stdio buffer before forking, or text still buffered in the parent would be
  // written a second time by the child.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // Redirects output in the child before exec, so the probe's stdout and stderr land in the
    // given files.
    std::freopen(outFile.c_str(), "w", stdout);
    std::freopen(errFile.c_str(), "w", stderr);
    // LC_ALL and LC_CTYPE override LANG, so both are cleared to let the LANG entry in env decide
    // the probe's locale.
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    // putenv keeps the pointer it is given, so each entry is duplicated to outlive the loop's
    // temporary strings until exec.
    for (const std::string& kv : env) putenv(strdup(kv.c_str()));
    // argv0 may differ from path, which lets a test run the file under another name, as the
    // symlink test does with "other".
    execl(path.c_str(), argv0.c_str(), static_cast<char*>(nullptr));
    // Reached only when exec fails; _exit skips the atexit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
  }
  return pid;
}

ProbeRun RunProbe(const std::string& path, const std::string& argv0, std::vector<std::string> env,
                  const kvrtest::ScratchDir& scratch) {
  // The probe writes its exit callback to this file.
  env.push_back("AFC_PROBE_OUT=" + scratch.File("cb"));
  // Adds the default "paths" mode only when the caller gave none; rfind with position 0 is a
  // prefix test, so {"LANG=C", "AFC_PROBE_MODE=run"} keeps run.
  if (std::find_if(env.begin(), env.end(), [](const std::string& s) {
        return s.rfind("AFC_PROBE_MODE=", 0) == 0;
      }) == env.end())
    env.push_back("AFC_PROBE_MODE=paths");
  const std::string out = scratch.File("out"), err = scratch.File("err");
  ProbeRun r;
  // waitpid blocks until the probe ends, so both output files are complete before they are read.
  waitpid(Start(path, argv0, env, out, err), &r.status, 0);
  r.out = ReadAll(out);
  r.err = ReadAll(err);
  std::istringstream lines(r.out);
  std::string line;
  // Splits each line at its first '=': "dir=/a=b" gives key "dir" and value "/a=b". Lines without
  // '=' are skipped, and a repeated key keeps its last value.
  while (std::getline(lines, line)) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) r.values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return r;
}

// A copy of the probe program in dir, under name.
std::string InstallProbe(const std::string& dir, const std::string& name) {
  // The mkdir result is ignored, so a directory that already exists is fine.
  mkdir(dir.c_str(), 0755);
  const std::string path = dir + "/" + name;
  std::string cmd = std::string("cp '") + AFC_PROBE_APP + "' '" + path + "'";
  // A failed copy is reported, but the path is still returned and later runs of it fail on their
  // own.
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  return path;
}

// A probe started in a mode of its own; its exit callback writes cb.
struct Running {
  pid_t pid;
  std::string cb, err;
};

Running StartProbe(const std::string& prog, const char* mode, const kvrtest::ScratchDir& scratch,
                   const std::string& tag) {
  // The tag keeps the files of several probes in one scratch directory apart.
  Running r{0, scratch.File(tag + "_cb"), scratch.File(tag + "_err")};
  r.pid =
      Start(prog, prog, {"LANG=C", std::string("AFC_PROBE_MODE=") + mode, "AFC_PROBE_OUT=" + r.cb},
            scratch.File(tag + "_out"), r.err);
  return r;
}

int WaitStatus(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// Polls every 10 ms, 2000 times, so it gives up after about 20 seconds.
bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 2000; ++i) {
    if (access(path.c_str(), F_OK) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace

// The name the program was started with gives launch and the profile's base name, while prog and
// dir follow the real file behind the symlink.
TEST(StartUp, SymlinkFindsTheRealDirectoryAndNamesTheProfileAfterItself) {
  kvrtest::ScratchDir scratch;
  const std::string realDir = scratch.File("real"), linkDir = scratch.File("links");
  const std::string prog = InstallProbe(realDir, "kvrprobe");
  mkdir(linkDir.c_str(), 0755);
  ASSERT_EQ(symlink(prog.c_str(), (linkDir + "/other").c_str()), 0);

  ProbeRun direct = RunProbe(prog, prog, {"LANG=C"}, scratch);
  EXPECT_EQ(direct.status, 0);
  EXPECT_EQ(direct.values["prog"], "kvrprobe");
  EXPECT_EQ(direct.values["dir"], realDir + "/");
  EXPECT_EQ(direct.values["launch"], "kvrprobe");
  EXPECT_EQ(direct.values["profile"], realDir + "/kvrprobe.ini");
  EXPECT_EQ(direct.values["starting"], "1");
  EXPECT_EQ(direct.values["pid_ok"], "1");

  // argv0 is "other", not the link's full path, so launch must come from argv0.
  ProbeRun linked = RunProbe(linkDir + "/other", "other", {"LANG=C"}, scratch);
  EXPECT_EQ(linked.values["prog"], "kvrprobe");
  EXPECT_EQ(linked.values["dir"], realDir + "/");
  EXPECT_EQ(linked.values["launch"], "other");
  EXPECT_EQ(linked.values["profile"], realDir + "/other.ini");
}

TEST(StartUp, LocaleTable) {
  kvrtest::ScratchDir scratch;
  const std::string prog = InstallProbe(scratch.File("d"), "kvrprobe");
  struct Case {
    const char* lang;
    const char* wantLang;
    const char* wantLocale;
  } const cases[] = {
      {"zh_TW.Big5", "1001", "zh_TW.Big5"},     {"zh_CN.GB18030", "1000", "zh_CN.GB18030"},
      {"zh_CN.GB2312", "1000", "zh_CN.GB2312"}, {"zh_CN", "1000", "zh_CN"},
      {"zh_CN.GBK", "0", "zh_CN.GBK"},          {"zh_CN.UTF-8", "0", "zh_CN.UTF-8"},
      {"en_US.UTF-8", "0", "en_US.UTF-8"},      {"C", "0", "C"},
      {"xx_YY.NOPE", "1000", "zh_CN.gb18030"},  // unsupported: the fallback
  };
  // Each case is a separate probe run, since the locale is fixed at start-up.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    ProbeRun r = RunProbe(prog, prog, {std::string("LANG=") + c.lang}, scratch);
    EXPECT_EQ(r.values["lang"], c.wantLang);
    EXPECT_EQ(r.values["locale"], c.wantLocale);
  }
  // The unsupported locale is run again to check that the fallback is reported on stderr.
  ProbeRun bad = RunProbe(prog, prog, {"LANG=xx_YY.NOPE"}, scratch);
  EXPECT_NE(bad.err.find("kvr: the locale \"xx_YY.NOPE\" is not installed\n"), std::string::npos)
      << bad.err;
}

// Calls the mapping directly. The case of the name is ignored ("ZH_cn.gb2312" matches), and the
// three flags are set to 0 or 1 even when the result is -1.
TEST(StartUp, LocaleNamesToUILanguage) {
  struct Case {
    const char* name;
    int lang, gb2312, gb18030, big5;
  } const cases[] = {
      {"zh_CN", 1000, 1, 0, 0},
      {"ZH_cn.gb2312", 1000, 1, 0, 0},
      {"zh_CN.gb18030", 1000, 0, 1, 0},
      {"zh_TW.BIG5", 1001, 0, 0, 1},
      {"zh_TW", -1, 0, 0, 0},
      {"zh_CN.GBK", -1, 0, 0, 0},
      {"", -1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting at -1 makes any flag the call leaves untouched fail the check.
    int a = -1, b = -1, d = -1;
    EXPECT_EQ(UILangOfLocale(c.name, &a, &b, &d), c.lang);
    EXPECT_EQ(a, c.gb2312);
    EXPECT_EQ(b, c.gb18030);
    EXPECT_EQ(d, c.big5);
  }
}

// Without a profile the defaults -7 and "dflt" come back. "12abc" reads as 12, and an empty value
// falls back to the default for numbers and strings alike.
TEST(StartUp, ProfileValuesAndDefaults) {
  kvrtest::ScratchDir scratch;
  const std::string dir = scratch.File("d");
  const std::string prog = InstallProbe(dir, "kvrprobe");
  ProbeRun missing = RunProbe(prog, prog, {"LANG=C"}, scratch);
  EXPECT_EQ(missing.values["int_num"], "-7");
  EXPECT_EQ(missing.values["str_name"], "dflt");

  // The temporary stream closes at the end of the statement, so the file is complete before the
  // probe starts.
  std::ofstream(dir + "/kvrprobe.ini") << "[Config]\nNum=42\nDigits=12abc\nEmpty=\nName=hello\n";
  // AFC_PROBE_WRITE names a key for the probe to write; the file must then contain Written=-12.
  ProbeRun r = RunProbe(prog, prog, {"LANG=C", "AFC_PROBE_WRITE=Written"}, scratch);
  EXPECT_EQ(r.values["int_num"], "42");
  EXPECT_EQ(r.values["int_digits"], "12");
  EXPECT_EQ(r.values["int_empty"], "-7");
  EXPECT_EQ(r.values["int_missing"], "-7");
  EXPECT_EQ(r.values["str_name"], "hello");
  EXPECT_EQ(r.values["str_empty"], "dflt");
  EXPECT_EQ(r.values["write"], "1");
  EXPECT_NE(ReadAll(dir + "/kvrprobe.ini").find("Written=-12"), std::string::npos);
}

// ".rc" is appended unless the name already ends in it. The test is case-sensitive, so "x.RC"
// becomes "x.RC.rc", and an empty name gives no rc line.
TEST(StartUp, ResourceScriptPathFromTheShortName) {
  kvrtest::ScratchDir scratch;
  const std::string dir = scratch.File("d");
  const std::string prog = InstallProbe(dir, "kvrprobe");
  struct Case {
    const char* shortName;
    const char* want;
  } const cases[] = {
      {"Jux", "/Jux.rc"}, {"kvrsetup.rc", "/kvrsetup.rc"}, {"x.RC", "/x.RC.rc"}, {"", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shortName);
    ProbeRun r = RunProbe(prog, prog, {"LANG=C", std::string("AFC_PROBE_SHORTNAME=") + c.shortName},
                          scratch);
    if (c.want) {
      EXPECT_EQ(r.values["rc"], dir + c.want);
      EXPECT_EQ(r.values["saved"], "1");
    } else {
      EXPECT_EQ(r.values.count("rc"), 0u);
    }
  }
}

TEST(StartUp, AnOlderCopyInTheSameDirectoryMakesTheNewOneQuit) {
  kvrtest::ScratchDir scratch;
  const std::string progA = InstallProbe(scratch.File("a"), "kvrprobe");
  const std::string progB = InstallProbe(scratch.File("b"), "kvrprobe");
  const Running first = StartProbe(progA, "run", scratch, "first");
  // Waits until the first probe is running, so the later starts can see it.
  ASSERT_TRUE(WaitForFile(first.cb + ".ready"));

  // The same file started again reports first=0. A copy in another directory reports first=1, and
  // a second run-mode start prints "second" and exits with 0.
  ProbeRun again = RunProbe(progA, progA, {"LANG=C"}, scratch);
  EXPECT_EQ(again.values["first"], "0");
  ProbeRun elsewhere = RunProbe(progB, progB, {"LANG=C"}, scratch);
  EXPECT_EQ(elsewhere.values["first"], "1");
  ProbeRun secondRun = RunProbe(progA, progA, {"LANG=C", "AFC_PROBE_MODE=run"}, scratch);
  EXPECT_NE(secondRun.out.find("second"), std::string::npos);
  EXPECT_EQ(secondRun.status, 0);

  // SIGTERM gives an orderly exit with status 0, and the exit callback records the signal number.
  kill(first.pid, SIGTERM);
  const int status = WaitStatus(first.pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadAll(first.cb), "exit 15\n");
}

// A hang-up also exits with 0 and calls the exit callback, here with 1, and prints no "ended by
// signal" message.
TEST(StartUp, HangUpEndsQuietlyWithTheExitCallback) {
  kvrtest::ScratchDir scratch;
  const std::string prog = InstallProbe(scratch.File("a"), "kvrprobe");
  const Running probe = StartProbe(prog, "run", scratch, "hup");
  ASSERT_TRUE(WaitForFile(probe.cb + ".ready"));
  kill(probe.pid, SIGHUP);
  const int status = WaitStatus(probe.pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadAll(probe.cb), "exit 1\n");
  EXPECT_EQ(ReadAll(probe.err).find("ended by signal"), std::string::npos);
}

// In segv mode the probe dies by SIGSEGV, leaves no callback file, and reports the crash on
// stderr.
TEST(StartUp, ACrashIsNotAnOrderlyExit) {
  kvrtest::ScratchDir scratch;
  const std::string prog = InstallProbe(scratch.File("a"), "kvrprobe");
  const Running probe = StartProbe(prog, "segv", scratch, "segv");
  const int status = WaitStatus(probe.pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  EXPECT_NE(access(probe.cb.c_str(), F_OK), 0);  // no exit callback: nothing to trust
  EXPECT_NE(ReadAll(probe.err).find(": crashed (signal 11)"), std::string::npos);
}

TEST(StartUp, NoDisplayIsAClearFailure) {
  kvrtest::ScratchDir scratch;
  const std::string prog = InstallProbe(scratch.File("a"), "kvrprobe");
  // A display on which no server is expected makes start-up exit with 1 and name the display.
  ProbeRun r = RunProbe(prog, prog, {"LANG=C", "DISPLAY=:4999"}, scratch);
  ASSERT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 1);
  EXPECT_NE(r.err.find("cannot open the X display \":4999\""), std::string::npos) << r.err;
}

// The call returns the length of an absolute path. A buffer too small for the path gives 0 and an
// empty string, and a size of 0 gives 0.
TEST(StartUp, ExePathIsReadSafely) {
  char big[4096];
  const int n = GetExePathNFileName(big, sizeof big);
  ASSERT_GT(n, 0);
  EXPECT_EQ(big[0], '/');
  char tiny[4];
  EXPECT_EQ(GetExePathNFileName(tiny, sizeof tiny), 0);  // would be cut: refused
  EXPECT_STREQ(tiny, "");
  EXPECT_EQ(GetExePathNFileName(tiny, 0), 0);
}
