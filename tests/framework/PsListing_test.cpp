// FindAppPid's command match in a "ps -A" listing, on canned output and a
// made-up /proc; IsFirstInstance's running-copy check, which compares the
// programs the processes run and when they started, on a made-up /proc and
// on real processes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/internal/PsListing.h"
#include "tests/support/TestPaths.h"

TEST(PsListing, CommandNameMatchesOnlyAWholeWordInTheCommandColumn) {
  struct Case {
    const char* line;
    const char* name;
    int want;
  } const cases[] = {
      {"  PID TTY          TIME CMD\n", "kvr", 0},
      {" 4242 ?        00:00:01 kvr\n", "kvr", 4242},
      {" 4242 ?        00:00:01 kvr -x\n", "kvr", 4242},
      {" 4242 ?        00:00:01 kvr", "kvr", 4242},          // no line end
      {" 4242 ?        00:00:01 kvrsetup\n", "kvr", 0},      // longer word
      {" 4242 ?        00:00:01 /opt/kvr/bin\n", "kvr", 0},  // inside a path
      {" 4242 ?        00:00:01 fcitx\n", "kvr", 0},
      {" 1 ?        00:00:01 fcitx\n", "fcitx", 1},
      {"kvr 4242\n", "kvr", 0},                       // column 0
      {"  0 ?        00:00:00 fcitx\n", "fcitx", 0},  // pid 0
      {"  x ?        00:00:00 fcitx\n", "fcitx", 0},  // no pid
      {" 77 ?\t00:00:00\tfcitx\n", "fcitx", 77},      // TABs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(afc::PsLineNamesApp(c.line, c.name), c.want);
  }
}

TEST(PsListing, CommandColumnBeyond99DoesNotCount) {
  std::string line = " 4242 " + std::string(100, ' ') + "kvr\n";
  EXPECT_EQ(afc::PsLineNamesApp(line.c_str(), "kvr"), 0);
  line = " 4242 " + std::string(80, ' ') + "kvr\n";
  EXPECT_EQ(afc::PsLineNamesApp(line.c_str(), "kvr"), 4242);
}

TEST(PsListing, LinesArriveInPiecesAndTheWalkStopsEarly) {
  FILE* f = tmpfile();
  ASSERT_NE(f, nullptr);
  std::fputs("first\n0123456789abcdef\nthird\nfourth\n", f);
  std::rewind(f);
  std::vector<std::string> seen;
  const bool stopped = afc::ForEachPsLine(f, 8, [&](const char* piece) {
    seen.push_back(piece);
    return seen.back() == "third\n";
  });
  std::fclose(f);
  EXPECT_TRUE(stopped);
  const std::vector<std::string> want = {"first\n", "0123456", "789abcd", "ef\n", "third\n"};
  EXPECT_EQ(seen, want);
}

namespace {

// A process of a made-up /proc: its pid, comm, NUL-separated command line,
// the program file it runs (its exe link; none when empty) and its start
// time (ticks since boot; 10 times the pid when 0, so that pids rise with
// starts unless a case says otherwise).
struct FakeProcess {
  int pid;
  const char* comm;
  std::string cmdline;
  std::string exe = "";
  unsigned long long start = 0;
};

// A stat line as the kernel writes it, with the start time as field 22.
std::string StatLine(int pid, const char* comm, unsigned long long start) {
  return std::to_string(pid) + " (" + comm + ") S 1 1 1 0 -1 4194560 200 0 0 0 3 1 0 0 20 0 1 0 " +
         std::to_string(start) +
         " 2453504 900 18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 3 0 0 0 0 0\n";
}

void MakeFakeProc(const kvrtest::ScratchDir& root, const std::vector<FakeProcess>& procs) {
  mkdir(root.File("self").c_str(), 0777);  // not a pid: left out
  for (const FakeProcess& p : procs) {
    const std::string dir = root.File(std::to_string(p.pid));
    mkdir(dir.c_str(), 0777);
    std::ofstream(dir + "/comm") << p.comm << "\n";
    std::ofstream(dir + "/cmdline", std::ios::binary) << p.cmdline;
    std::ofstream(dir + "/stat") << StatLine(p.pid, p.comm, p.start ? p.start : p.pid * 10ull);
    if (!p.exe.empty()) {
      EXPECT_EQ(symlink(p.exe.c_str(), (dir + "/exe").c_str()), 0);
    }
  }
}

std::string Args(std::initializer_list<const char*> args) {
  std::string s;
  for (const char* a : args) s += std::string(a) + '\0';
  return s;
}

// The first pid FindAppPid's rule finds in a listing.
int FirstNamed(const std::string& listing, const char* name) {
  int found = 0;
  afc::ForEachListingLine(listing, 5120, [&](const char* line) {
    found = afc::PsLineNamesApp(line, name);
    return found > 0;
  });
  return found;
}

}  // namespace

// The same processes listed by ps (canned) and read from a made-up /proc:
// every name is found, or not, alike.
TEST(PsListing, ProcListingDecidesAsPsDoes) {
  kvrtest::ScratchDir proc;
  MakeFakeProc(proc, {{1, "systemd", Args({"/sbin/init"})},
                      {12, "kthreadd", ""},
                      {300, "fcitx5", Args({"fcitx5", "-d"})},
                      {77, "kvr", Args({"/usr/bin/Kivra/kvr"})},
                      {4242, "kvr", Args({"/usr/bin/Kivra/kvr", "-x"})},
                      {500, "vim", Args({"vim", "/usr/bin/Kivra/kvr.ini"})},
                      {900, "ibus-daemon", Args({"/usr/bin/ibus-daemon", "--xim"})}});
  const std::string psA =
      "    PID TTY          TIME CMD\n"
      "      1 ?        00:00:02 systemd\n"
      "     12 ?        00:00:00 kthreadd\n"
      "     77 pts/0    00:00:00 kvr\n"
      "    300 ?        00:00:01 fcitx5\n"
      "    500 pts/1    00:00:00 vim\n"
      "    900 ?        00:00:00 ibus-daemon\n"
      "   4242 pts/0    00:00:00 kvr\n";
  const std::string psX =
      "    PID TTY      STAT   TIME COMMAND\n"
      "      1 ?        Ss     0:02 /sbin/init\n"
      "     12 ?        S      0:00 [kthreadd]\n"
      "     77 pts/0    S      0:00 /usr/bin/Kivra/kvr\n"
      "    300 ?        Sl     0:01 fcitx5 -d\n"
      "    500 pts/1    S+     0:00 vim /usr/bin/Kivra/kvr.ini\n"
      "    900 ?        Ssl    0:00 /usr/bin/ibus-daemon --xim\n"
      "   4242 pts/0    S      0:00 /usr/bin/Kivra/kvr -x\n";
  const std::string all = afc::ProcListing(afc::PsColumns::kAll, proc.Path().c_str(), 0);
  const std::string mine = afc::ProcListing(afc::PsColumns::kMine, proc.Path().c_str(), getuid());
  for (const char* name :
       {"kvr", "fcitx5", "fcitx", "ibus-daemon", "ibus", "scim", "systemd", "kthreadd", "vim"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FirstNamed(all, name), FirstNamed(psA, name));
  }
  EXPECT_EQ(FirstNamed(all, "kvr"), 77);
  // Another user's processes are not this user's copies.
  EXPECT_EQ(afc::ProcListing(afc::PsColumns::kMine, proc.Path().c_str(), getuid() + 1), "");
  // By name among the user's own: the lines of all, of no other user.
  EXPECT_EQ(afc::ProcListing(afc::PsColumns::kMineByName, proc.Path().c_str(), getuid()), all);
  EXPECT_EQ(afc::ProcListing(afc::PsColumns::kMineByName, proc.Path().c_str(), getuid() + 1), "");
}

// On the real /proc this test process is listed under its name and its
// command line.
TEST(PsListing, RealProcListsThisProcess) {
  const std::string comm = [] {
    std::ifstream in("/proc/self/comm");
    std::string s;
    std::getline(in, s);
    return s;
  }();
  const std::string all = afc::ProcListing(afc::PsColumns::kAll, "/proc", 0);
  const std::string own = std::to_string(getpid());
  const std::string line = std::string(5 - std::min<size_t>(5, own.size()), ' ') + own +
                           " ?        00:00:00 " + comm + "\n";
  EXPECT_NE(all.find(line), std::string::npos) << line;
  const std::string mine = afc::ProcListing(afc::PsColumns::kMine, "/proc", geteuid());
  EXPECT_NE(mine.find(" ?        S      0:00 /"), std::string::npos);
  EXPECT_EQ(afc::ProcListing(afc::PsColumns::kAll, "/no/such/proc", 0), "");
}

// A copy is a process of the user running the same program file; what a
// command line names does not count.
TEST(PsListing, OlderCopyIsAnOlderProcessRunningTheSameProgramFile) {
  kvrtest::ScratchDir proc;
  const std::string kvr = "/usr/bin/Kivra/kvr";
  MakeFakeProc(proc,
               {{12, "kthreadd", ""},
                {40, "timeout", Args({"timeout", "60", kvr.c_str()}), "/usr/bin/timeout"},
                {41, "strace", Args({"strace", "-f", kvr.c_str()}), "/usr/bin/strace"},
                {42, "sh", Args({"sh", "-c", "sleep 9", kvr.c_str()}), "/usr/bin/dash"},
                {43, "vim", Args({"vim", "/usr/bin/Kivra/kvr.ini"}), "/usr/bin/vim.basic"},
                {44, "kvrsetup", Args({"/usr/bin/Kivra/kvrsetup"}), "/usr/bin/Kivra/kvrsetup"},
                {45, "kvr", Args({"/home/me/Kivra/kvr"}), "/home/me/Kivra/kvr"},
                {60, "kvr", Args({"kvr"}), "/opt/kvr"},
                {77, "kvr", Args({"kvr"}), kvr},
                {90, "kvr", Args({"./kvr"}), kvr + " (deleted)"},
                {4242, "kvr", Args({kvr.c_str(), "-x"}), kvr},
                {9999, "kvr", Args({kvr.c_str()}), kvr}});
  struct Case {
    std::string exe;
    int ownPid;
    int want;
  } const cases[] = {
      {kvr, 9999, 77},                        // the oldest copy
      {kvr, 4242, 77},                        //
      {kvr, 90, 77},                          //
      {kvr, 77, 0},                           // the oldest: wrappers naming the path
                                              // started before it are no copies
      {"/opt/kvr", 60, 0},                    // the only copy is itself
      {kvr + " (deleted)", 9999, 77},         // our own file replaced meanwhile
      {"/usr/bin/Kivra/kvrsetup", 9999, 44},  // another program of the directory
      {"/home/me/Kivra/kvr", 9999, 45},       // the copy in another directory
      {"/opt/kvrsetup", 9999, 0},             //
      {"", 9999, 0},                          // where we run is unknown
      {kvr, 31000, 77},                       // a process whose start is unknown: the last
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exe + " " + std::to_string(c.ownPid));
    EXPECT_EQ(afc::OlderCopyOf(proc.Path().c_str(), getuid(), c.exe, c.ownPid), c.want);
  }
  // Another user's processes are not this user's copies.
  EXPECT_EQ(afc::OlderCopyOf(proc.Path().c_str(), getuid() + 1, kvr, 9999), 0);
}

// Pids wrap: the older copy is the one that started first, whatever its
// pid; two started in the same tick give way by pid, so exactly one of
// them runs.
TEST(PsListing, TheOlderCopyIsTheOneThatStartedFirst) {
  using afc::ProcStart;
  struct Case {
    const char* name;
    std::vector<ProcStart> copies;
    ProcStart own;
    int want;
  } const cases[] = {
      {"lower pid, started later: refused", {{30000, 500}}, {300, 900}, 30000},
      {"higher pid, started earlier: runs", {{300, 900}}, {30000, 500}, 0},
      {"lower pid, started earlier: refused", {{300, 500}}, {30000, 900}, 300},
      {"same tick, higher pid: refused", {{300, 700}}, {30000, 700}, 300},
      {"same tick, lower pid: runs", {{30000, 700}}, {300, 700}, 0},
      {"the first started of several", {{9, 800}, {20000, 100}, {500, 300}}, {700, 900}, 20000},
      {"only those started before", {{9, 950}, {20000, 1000}}, {700, 900}, 0},
      {"itself listed: no copy", {{700, 900}}, {700, 900}, 0},
      {"none", {}, {700, 900}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(afc::OldestBefore(c.copies, c.own), c.want);
  }
  // Through a made-up /proc: the copy at the lower pid started last.
  kvrtest::ScratchDir proc;
  const std::string kvr = "/usr/bin/Kivra/kvr";
  MakeFakeProc(proc, {{310, "kvr", Args({kvr.c_str()}), kvr, 88000},
                      {32000, "kvr", Args({kvr.c_str()}), kvr, 52000}});
  EXPECT_EQ(afc::OlderCopyOf(proc.Path().c_str(), getuid(), kvr, 310), 32000);
  EXPECT_EQ(afc::OlderCopyOf(proc.Path().c_str(), getuid(), kvr, 32000), 0);
}

// The start time is field 22, counted after the name's last ')': a name
// may hold blanks and parentheses of its own.
TEST(PsListing, StartTimeIsReadAfterTheName) {
  struct Case {
    std::string line;
    bool ok;
    unsigned long long want;
  } const cases[] = {
      {StatLine(77, "kvr", 123456), true, 123456},
      {StatLine(77, "a b) S 1 2 (c", 42), true, 42},
      {StatLine(77, "))", 18446744073709551615ull), true, 18446744073709551615ull},
      {StatLine(77, ") 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23", 9), true, 9},
      {"77 (kvr) S 1 1 1 0 -1 4194560 200 0 0 0 3 1 0 0 20 0 1 0\n", false, 0},  // cut short
      {"77 (kvr) S 1 1 1 0 -1 4194560 200 0 0 0 3 1 0 0 20 0 1 0 -5 1\n", false, 0},
      {"77 (kvr) S 1 1 1 0 -1 4194560 200 0 0 0 3 1 0 0 20 0 1 0 99999999999999999999 1\n", false,
       0},
      {"77 kvr S 1 1 1 0 -1 4194560 200 0 0 0 3 1 0 0 20 0 1 0 5 1\n", false, 0},  // no name
      {"", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    unsigned long long start = 0;
    EXPECT_EQ(afc::StatStartTime(c.line, &start), c.ok);
    if (c.ok) {
      EXPECT_EQ(start, c.want);
    }
  }
  // This process's own, as the kernel writes it.
  std::ifstream in("/proc/self/stat");
  const std::string own((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  unsigned long long start = 0;
  EXPECT_TRUE(afc::StatStartTime(own, &start)) << own;
}

// On real processes: "timeout 30 <dir>/kvr 30" (a copy of sleep named kvr)
// runs the wrapper and the program; only the program counts as a copy.
TEST(PsListing, RealWrapperIsNoCopyAndItsProgramIs) {
  kvrtest::ScratchDir dir;
  const std::string kvr = dir.File("kvr");
  ASSERT_EQ(std::system(("cp /bin/sleep '" + kvr + "'").c_str()), 0);
  std::fflush(nullptr);
  const pid_t wrapper = fork();
  if (wrapper == 0) {
    execlp("timeout", "timeout", "30", kvr.c_str(), "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  int copy = 0;
  for (int i = 0; i < 500 && !copy; ++i) {
    copy = afc::OlderCopyOf("/proc", geteuid(), kvr, 0x7fffffff);
    if (!copy) usleep(10000);
  }
  ASSERT_NE(copy, 0);
  EXPECT_NE(copy, wrapper);
  std::ifstream stat("/proc/" + std::to_string(copy) + "/stat");
  std::string pid, comm, state;
  int parent = 0;
  stat >> pid >> comm >> state >> parent;
  EXPECT_EQ(parent, wrapper);
  // From the copy's own view, the wrapper before it is no older copy.
  EXPECT_EQ(afc::OlderCopyOf("/proc", geteuid(), kvr, copy), 0);
  kill(wrapper, SIGTERM);  // timeout passes it on to its program
  waitpid(wrapper, nullptr, 0);
}
