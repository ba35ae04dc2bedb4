#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/AtomicFile.h"
#include "tests/support/FileText.h"
#include "tests/support/TestPaths.h"

namespace {

using kvrtest::ReadFileText;
using kvrtest::WriteFileText;

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(d);
  return names;
}

// Passes every operation to the system but makes the n-th counted one (1 is
// the first) fail with EIO, or, with crash set, ends the process there the
// way a power cut would: without any cleanup. Remove is not counted: it only
// cleans up.
class FaultyOps : public IFileOps {
 public:
  FaultyOps(int failAt, bool crash) : m_failAt(failAt), m_crash(crash) {}
  int calls = 0;

  int Create(const char* p) override { return Hit() ? -1 : Sys().Create(p); }
  ssize_t Write(int fd, const void* d, size_t n) override {
    if (Hit()) return -1;
    // Short writes exercise the write loop.
    return Sys().Write(fd, d, n > 3 ? 3 : n);
  }
  int Fchmod(int fd, mode_t m) override { return Hit() ? -1 : Sys().Fchmod(fd, m); }
  int Fsync(int fd) override { return Hit() ? -1 : Sys().Fsync(fd); }
  int Close(int fd) override {
    // A failed close still releases the descriptor, as close(2) does.
    if (Hit()) {
      Sys().Close(fd);
      errno = EIO;
      return -1;
    }
    return Sys().Close(fd);
  }
  int Rename(const char* a, const char* b) override { return Hit() ? -1 : Sys().Rename(a, b); }
  int SyncDir(const char* d) override { return Hit() ? -1 : Sys().SyncDir(d); }
  int Remove(const char* p) override { return Sys().Remove(p); }

 private:
  static IFileOps& Sys() { return SystemFileOps(); }
  bool Hit() {
    if (++calls != m_failAt) return false;
    if (m_crash) _exit(0);
    errno = EIO;
    return true;
  }
  int m_failAt;
  bool m_crash;
};

const std::string kOld = "old content\nsecond line\n";
const std::string kNew = "new content, longer than the old one\nline 2\nline 3\n";

TEST(AtomicFile, ReplacesTheFileAndLeavesNothingBeside) {
  kvrtest::ScratchDir dir;
  const std::string target = dir.File("kvr.ini");
  WriteFileText(target, kOld);
  SaveError error;
  ASSERT_TRUE(WriteFileAtomic(target, kNew, &error)) << error.text;
  EXPECT_EQ(ReadFileText(target), kNew);
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"kvr.ini"});
}

TEST(AtomicFile, CreatesAMissingFile) {
  kvrtest::ScratchDir dir;
  ASSERT_TRUE(WriteFileAtomic(dir.File("new.ini"), kNew));
  EXPECT_EQ(ReadFileText(dir.File("new.ini")), kNew);
}

// A new file is never writable by others, whatever the umask, unless its
// folder is shared for writing: then it gets the folder's write bits for
// those who may read it (the group's only where the file's group is the
// folder's), and none from a sticky folder. One that holds what the user
// typed is the user's alone; an existing file keeps its mode.
TEST(AtomicFile, ANewFileGetsItsModeLessTheUmaskAndAnOldOneKeepsItsOwn) {
  struct Case {
    mode_t umask, newMode;
    bool existed;
    mode_t folder;
    mode_t want;
  } const cases[] = {
      {0, kNewFileMode, false, 0700, 0644},       {022, kNewFileMode, false, 0755, 0644},
      {077, kNewFileMode, false, 0700, 0600},     {0, kPrivateFileMode, false, 0700, 0600},
      {002, kPrivateFileMode, false, 0700, 0600}, {0, kPrivateFileMode, true, 0700, 0664},
      {022, kNewFileMode, false, 0775, 0664},     {022, kNewFileMode, false, 02775, 0664},
      {022, kNewFileMode, false, 0777, 0666},     {022, kNewFileMode, false, 01777, 0644},
      {027, kNewFileMode, false, 0777, 0660},     {077, kNewFileMode, false, 0777, 0600},
      {022, kPrivateFileMode, false, 0777, 0600}, {022, kNewFileMode, true, 0777, 0664},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << std::oct << c.umask << " " << c.newMode << " " << c.existed << " " << c.folder);
    kvrtest::ScratchDir dir;
    ASSERT_EQ(chmod(dir.Path().c_str(), c.folder), 0);
    const std::string target = dir.File("data");
    if (c.existed) {
      WriteFileText(target, kOld);
      ASSERT_EQ(chmod(target.c_str(), 0664), 0);
    }
    const mode_t old = umask(c.umask);
    const bool ok = WriteFileAtomic(target, kNew, nullptr, SystemFileOps(), true, c.newMode);
    umask(old);
    ASSERT_TRUE(ok);
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.want);
  }
}

// A folder its group may write gives a new file no group write bit when
// the file's group is another (a group of the maker's the folder does not
// let in). Giving the folder away needs root: elsewhere the test skips.
TEST(AtomicFile, AFolderOfAnotherGroupGivesNoGroupWriteBit) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the folder to another group";
  kvrtest::ScratchDir dir;
  ASSERT_EQ(chown(dir.Path().c_str(), static_cast<uid_t>(-1), getegid() + 1), 0);
  ASSERT_EQ(chmod(dir.Path().c_str(), 0775), 0);
  const std::string target = dir.File("data");
  const mode_t old = umask(022);
  const bool ok = WriteFileAtomic(target, kNew);
  umask(old);
  ASSERT_TRUE(ok);
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// Fail each operation of a save in turn: the target must hold the old or the
// new content, whole, and no temporary file may be left.
TEST(AtomicFile, AFailureAtAnyStepLeavesTheOldOrTheNewFileWhole) {
  kvrtest::ScratchDir dir;
  const std::string target = dir.File("profile.ini");
  int failAt = 1;
  for (;; ++failAt) {
    SCOPED_TRACE(failAt);
    WriteFileText(target, kOld);
    chmod(target.c_str(), 0640);
    FaultyOps ops(failAt, false);
    SaveError error;
    bool ok = WriteFileAtomic(target, kNew, &error, ops);
    const std::string now = ReadFileText(target);
    EXPECT_TRUE(now == kOld || now == kNew) << now;
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"profile.ini"});
    if (ok) {
      EXPECT_EQ(now, kNew);
      EXPECT_LT(ops.calls, failAt);  // nothing failed
      break;
    }
    EXPECT_NE(error.text.find(dir.Path()), std::string::npos)
        << "the message names the file: " << error.text;
    if (now == kOld) {
      EXPECT_EQ(error.text.find("directory"), std::string::npos) << error.text;
    }
    ASSERT_LT(failAt, 100);
  }
  EXPECT_GT(failAt, 5);  // create, writes, chmod, fsync, close, rename, dir sync
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the new file keeps the old permissions";
}

// End the writer at each step without any cleanup, as a crash would.
TEST(AtomicFile, ACrashAtAnyStepLeavesTheOldOrTheNewFileWhole) {
  kvrtest::ScratchDir dir;
  const std::string target = dir.File("CiZuFlat.igb");
  for (int crashAt = 1; crashAt < 40; ++crashAt) {
    SCOPED_TRACE(crashAt);
    WriteFileText(target, kOld);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      FaultyOps ops(crashAt, true);
      bool ok = WriteFileAtomic(target, kNew, nullptr, ops);
      _exit(ok ? 3 : 4);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string now = ReadFileText(target);
    EXPECT_TRUE(now == kOld || now == kNew) << now;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) {
      EXPECT_EQ(now, kNew);
      break;
    }
    for (const std::string& n : Entries(dir.Path()))
      if (n != "CiZuFlat.igb") unlink(dir.File(n).c_str());
  }
}

TEST(AtomicFile, RefusesAReadOnlyTargetAndLeavesIt) {
  kvrtest::ScratchDir dir;
  chmod(dir.Path().c_str(), 0777);  // the folder itself stays writable
  const std::string target = dir.File("ro.ini");
  WriteFileText(target, kOld);
  chmod(target.c_str(), 0444);
  EXPECT_TRUE(kvrtest::RunAsOrdinaryUser([&] {
    SaveError error;
    return !WriteFileAtomic(target, kNew, &error) && error.text.find("ro.ini") != std::string::npos;
  }));
  EXPECT_EQ(ReadFileText(target), kOld);
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"ro.ini"});
}

TEST(AtomicFile, RootKeepsTheOwnerOfAUsersFile) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
  kvrtest::ScratchDir dir;
  const std::string target = dir.File("user.ini");
  WriteFileText(target, kOld);
  ASSERT_EQ(chown(target.c_str(), 4321, 4322), 0);
  ASSERT_TRUE(WriteFileAtomic(target, kNew));
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 4322u);
}

TEST(AtomicFile, KeepsASymbolicLinkAndReplacesWhatItPointsTo) {
  kvrtest::ScratchDir dir;
  WriteFileText(dir.File("real.ini"), kOld);
  ASSERT_EQ(symlink("real.ini", dir.File("link.ini").c_str()), 0);
  ASSERT_TRUE(WriteFileAtomic(dir.File("link.ini"), kNew));
  struct stat st;
  ASSERT_EQ(lstat(dir.File("link.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFileText(dir.File("real.ini")), kNew);
}

// A file the program alone makes: the link at its name is replaced, and
// what it names (another's file, or nothing yet) is left alone.
TEST(AtomicFile, ReplaceLinkItselfReplacesTheLinkNotItsTarget) {
  kvrtest::ScratchDir dir;
  WriteFileText(dir.File("victim"), kOld);
  ASSERT_EQ(chmod(dir.File("victim").c_str(), 0600), 0);
  ASSERT_EQ(symlink(dir.File("victim").c_str(), dir.File("blob").c_str()), 0);
  ASSERT_EQ(symlink(dir.File("absent").c_str(), dir.File("dangling").c_str()), 0);
  for (const char* name : {"blob", "dangling"}) {
    SCOPED_TRACE(name);
    AtomicFile file(dir.File(name));
    file.ReplaceLinkItself();
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write(kNew.data(), kNew.size()));
    ASSERT_TRUE(file.Commit()) << file.Error();
    struct stat st {};
    ASSERT_EQ(lstat(dir.File(name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // A new file's mode, not the victim's.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 07777, kNewFileMode & ~mask);
    EXPECT_EQ(ReadFileText(dir.File(name)), kNew);
  }
  struct stat st {};
  EXPECT_EQ(ReadFileText(dir.File("victim")), kOld);
  ASSERT_EQ(stat(dir.File("victim").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_NE(lstat(dir.File("absent").c_str(), &st), 0);
}

TEST(AtomicFile, RefusesADirectoryAndAMissingFolder) {
  kvrtest::ScratchDir dir;
  SaveError error;
  EXPECT_FALSE(WriteFileAtomic(dir.Path(), kNew, &error));
  EXPECT_FALSE(WriteFileAtomic(dir.File("no/such/dir.ini"), kNew, &error));
  EXPECT_NE(error.text.find("no/such"), std::string::npos) << error.text;
}

// What is no file at the target, or a link to it there: the save neither
// writes through it (a pipe would hold it until read, a device would take
// the bytes) nor replaces it, and says what it found at the file the
// caller named (a link's target is not the user's file).
TEST(AtomicFile, RefusesAPipeADeviceAndALinkToEither) {
  kvrtest::ScratchDir dir;
  ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
  ASSERT_EQ(symlink(dir.File("pipe").c_str(), dir.File("to-pipe").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", dir.File("to-null").c_str()), 0);
  struct Case {
    const char* name;
    const char* said;
  } const cases[] = {{"pipe", "is a pipe, not a file"},
                     {"to-pipe", "is a pipe, not a file"},
                     {"to-null", "is a device, not a file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveError error;
    EXPECT_FALSE(WriteFileAtomic(dir.File(c.name), kNew, &error));
    EXPECT_NE(error.text.find(c.said), std::string::npos) << error.text;
    EXPECT_EQ(error.text.rfind(dir.File(c.name) + ": ", 0), 0u) << error.text;
  }
  struct stat st {};
  ASSERT_EQ(lstat(dir.File("pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(lstat(dir.File("to-null").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Entries(dir.Path()).size(), 3u) << "a temporary file was left";
}

// Puts something at the temporary file's name just before the save makes
// it, as another user racing the save would: a link to a file of the
// user's, a link to nothing, a pipe. The save makes its temporary under
// another name and never writes through what was put there.
class TrappingOps : public FaultyOps {
 public:
  explicit TrappingOps(std::string victim) : FaultyOps(0, false), m_victim(std::move(victim)) {}
  int Create(const char* p) override {
    int rc = 0;
    switch (m_traps++) {
      case 0: rc = symlink(m_victim.c_str(), p); break;
      case 1: rc = symlink((m_victim + ".absent").c_str(), p); break;
      case 2: rc = mkfifo(p, 0666); break;
      default: break;
    }
    EXPECT_EQ(rc, 0) << p;
    return SystemFileOps().Create(p);
  }

 private:
  std::string m_victim;
  int m_traps = 0;
};

TEST(AtomicFile, NothingPutAtTheTemporarysNameIsFollowed) {
  kvrtest::ScratchDir dir;
  const std::string victim = dir.File("victim"), target = dir.File("kvr.ini");
  WriteFileText(victim, kOld);
  WriteFileText(target, kOld);
  TrappingOps ops(victim);
  AtomicFile file(target, ops);
  ASSERT_TRUE(file.Open()) << file.Error();
  ASSERT_TRUE(file.Write(kNew.data(), kNew.size()));
  ASSERT_TRUE(file.Commit()) << file.Error();
  EXPECT_EQ(ReadFileText(target), kNew);
  EXPECT_EQ(ReadFileText(victim), kOld);
  EXPECT_NE(access((victim + ".absent").c_str(), F_OK), 0) << "made through a dangling link";
}

TEST(AtomicFile, AnAbandonedSaveRemovesItsTemporary) {
  kvrtest::ScratchDir dir;
  const std::string target = dir.File("a.ini");
  WriteFileText(target, kOld);
  {
    AtomicFile file(target);
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write(kNew.data(), kNew.size()));
    EXPECT_EQ(Entries(dir.Path()).size(), 2u);
  }
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"a.ini"});
  EXPECT_EQ(ReadFileText(target), kOld);
}

}  // namespace

// A save killed before its rename leaves its temporary; the next start
// removes those of processes that have ended, and nothing else.
TEST(AtomicFile, StaleTemporariesOfEndedProcessesAreRemoved) {
  kvrtest::ScratchDir dir;
  const std::string target = dir.File("CiZuFlat.igb");
  WriteFileText(target, kOld);
  // A real stray: a save that ends after writing its temporary.
  const pid_t killed = fork();
  ASSERT_GE(killed, 0);
  if (killed == 0) {
    FaultyOps ops(3, true);
    (void)WriteFileAtomic(target, kNew, nullptr, ops);
    _exit(5);
  }
  waitpid(killed, nullptr, 0);
  std::vector<std::string> strays;
  for (const std::string& n : Entries(dir.Path()))
    if (n != "CiZuFlat.igb") strays.push_back(n);
  ASSERT_EQ(strays.size(), 1u);
  EXPECT_EQ(strays[0].rfind("CiZuFlat.igb.tmp." + std::to_string(killed) + ".", 0), 0u)
      << strays[0];
  // A process still running (its save in progress).
  const pid_t running = fork();
  ASSERT_GE(running, 0);
  if (running == 0) {
    pause();
    _exit(0);
  }
  const std::string dead = std::to_string(killed), live = std::to_string(running);
  const std::string mine = std::to_string(getpid());
  for (const std::string& n : std::vector<std::string>{
           "flatAuto.dic.tmp." + dead + ".12", "kvr.ini.tmp." + live + ".0",
           "kvr.ini.tmp." + mine + ".3", "notes.tmp." + dead + ".x", "notes.tmp." + dead,
           "notes.tmp." + dead + ".0.bak", ".tmp." + dead + ".0", "depend1.map.tmp.0.0"})
    WriteFileText(dir.File(n), "x");
  ASSERT_EQ(mkdir(dir.File("folder.tmp." + dead + ".0").c_str(), 0755), 0);
  ASSERT_EQ(symlink(target.c_str(), dir.File("link.tmp." + dead + ".0").c_str()), 0);

  EXPECT_EQ(RemoveStaleTempFiles(dir.Path().c_str()), 2);
  std::vector<std::string> left = Entries(dir.Path());
  std::sort(left.begin(), left.end());
  std::vector<std::string> want = {".tmp." + dead + ".0",          "CiZuFlat.igb",
                                   "depend1.map.tmp.0.0",          "folder.tmp." + dead + ".0",
                                   "kvr.ini.tmp." + live + ".0",   "kvr.ini.tmp." + mine + ".3",
                                   "link.tmp." + dead + ".0",      "notes.tmp." + dead,
                                   "notes.tmp." + dead + ".0.bak", "notes.tmp." + dead + ".x"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(left, want);
  EXPECT_EQ(ReadFileText(target), kOld);
  kill(running, SIGKILL);
  waitpid(running, nullptr, 0);
  // Once that process has ended too, its temporary goes as well.
  EXPECT_EQ(RemoveStaleTempFiles(dir.Path().c_str()), 1);
  EXPECT_EQ(RemoveStaleTempFiles((dir.Path() + "/missing").c_str()), 0);
}
