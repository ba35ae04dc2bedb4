// An installation cut short at every step: a child process runs it over an
// old installation and is killed (SIGKILL, as a crash or a power cut ends
// kvrsetup) just before its n-th change to the disk, for every n until the
// installation gets through. After each, the program folder is the old one
// or the new one, whole (or, where the file system cannot swap folders,
// carries the marker that says it is neither), and the next run leaves it
// new and whole with no staging folder beside it. Also: what the next run
// removes of what a cut-short run left, and what it leaves alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "base/InstallFolder.h"
#include "installer/FileWork.h"
#include "installer/InstallOps.h"
#include "installer/Installation.h"
#include "installer/ProgramFolder.h"
#include "tests/installer/InstallFixture.h"
#include "tests/support/FileText.h"
#include "tests/support/TestPaths.h"

namespace {

using installertest::Install;
using installertest::MakeDirs;
using installertest::Snapshot;
using installertest::StagingLeft;
using installertest::Write;

// The installer's operations, each counted; the killAt-th (from 1) kills
// the process before it happens. AtomicFile's operations count too.
class KillingInstallOps : public installertest::LoggingInstallOps {
 public:
  int killAt = 0;
  int count = 0;

  int Rename(const char* from, const char* to) override {
    Step();
    return LoggingInstallOps::Rename(from, to);
  }
  int Unlink(const char* path) override {
    Step();
    return LoggingInstallOps::Unlink(path);
  }
  int Exchange(const char* a, const char* b) override {
    Step();
    return LoggingInstallOps::Exchange(a, b);
  }
  int Mkdir(const char* path, mode_t mode) override {
    Step();
    return LoggingInstallOps::Mkdir(path, mode);
  }
  int Chmod(const char* path, mode_t mode) override {
    Step();
    return LoggingInstallOps::Chmod(path, mode);
  }
  int Lchown(const char* path, uid_t owner, gid_t group) override {
    Step();
    return LoggingInstallOps::Lchown(path, owner, group);
  }
  IFileOps& FileOps() override { return m_files; }

  void Step() {
    if (++count == killAt) raise(SIGKILL);
  }

 private:
  class Files : public IFileOps {
   public:
    explicit Files(KillingInstallOps& ops) : m_ops(ops) {}
    int Create(const char* path) override {
      m_ops.Step();
      return Real().Create(path);
    }
    ssize_t Write(int fd, const void* data, size_t n) override {
      m_ops.Step();
      return Real().Write(fd, data, n);
    }
    int Fchmod(int fd, mode_t mode) override { return Real().Fchmod(fd, mode); }
    int Fsync(int fd) override {
      m_ops.Step();
      return Real().Fsync(fd);
    }
    int Close(int fd) override { return Real().Close(fd); }
    int Rename(const char* from, const char* to) override {
      m_ops.Step();
      return Real().Rename(from, to);
    }
    int SyncDir(const char* dir) override {
      m_ops.Step();
      return Real().SyncDir(dir);
    }
    int Remove(const char* path) override {
      m_ops.Step();
      return Real().Remove(path);
    }

   private:
    static IFileOps& Real() { return SystemFileOps(); }
    KillingInstallOps& m_ops;
  };
  Files m_files{*this};
};

class CutShort : public Install {
 protected:
  // The scratch tree in memory where there is a tmpfs: every run flushes
  // each file it writes, and some hundred runs on a disk take minutes. A
  // tmpfs swaps two folders as a disk's file system does.
  void SetUp() override {
    Install::SetUp();
    if (access("/dev/shm", W_OK) != 0) return;
    m_memory = std::make_unique<kvrtest::ScratchDir>("/dev/shm");
    m_root = m_memory->Path();
    Restage();
  }
  // A whole package over an old installation that learned: its lexicon
  // (No gives it up), its profile, a learned order, a file of the user's
  // and a picture the package no longer ships; nothing left of earlier runs.
  void Prepare() {
    std::error_code error;
    std::filesystem::remove_all(m_root, error);
    ASSERT_FALSE(error) << error.message();
    MakeDirs(m_root);
    Restage();
    const std::string old = Installed();
    MakeDirs(old + "/res");
    MakeDirs(old + "/doc");
    for (const auto& [name, content] :
         std::map<std::string, std::string>{{"gbkflat.dic", "old gbkflat"},
                                            {"sort.dic", "old sort"},
                                            {"CiZuFlat.igb", "old store"},
                                            {"pycizudic.idx", "\x81old py index"},
                                            {"ciku.sums", "old sums"},
                                            {"depend1.map", "old map"},
                                            {"kvr.ini", "[Config]\nInputMthd=3\n"},
                                            {"flatAuto.dic", "learned order"},
                                            {"mine.txt", "the user's"},
                                            {"res/bar.bmp", "old bar"},
                                            {"res/gone.bmp", "no longer shipped"}})
      Write(old + "/" + name, content);
    Write(old + "/kvr", "old program", 0755);
  }
  // Runs the installation in a child killed at its killAt-th change (0:
  // never); the child's wait status, and *steps the changes it counted
  // when it ran to the end.
  int RunKilledAt(int killAt, int exchangeErrno, int* steps = nullptr) {
    int counted[2] = {-1, -1};
    if (pipe(counted) != 0) return -1;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      const int devNull = open("/dev/null", O_WRONLY);
      dup2(devNull, 2);
      KillingInstallOps ops;
      ops.killAt = killAt;
      ops.exchangeErrno = exchangeErrno;
      installertest::RecordingInstallHost host;
      host.answer = 7;  // the new lexicon
      CInstallationRun(host, ops);
      const ssize_t n = write(counted[1], &ops.count, sizeof ops.count);
      _exit(n == sizeof ops.count ? 0 : 1);
    }
    close(counted[1]);
    int status = -1, count = -1;
    if (read(counted[0], &count, sizeof count) == sizeof count && steps) *steps = count;
    close(counted[0]);
    waitpid(child, &status, 0);
    return status;
  }
  void CInstallationRun(installer::IInstallHost& host, installer::IInstallOps& ops) {
    installer::CInstallation install(OneUser(), host, ops);
    install.InstallApp();
  }
  std::string Marker() const { return Installed() + "/" + installfolder::kCutShortMarker; }

  std::unique_ptr<kvrtest::ScratchDir> m_memory;
};

TEST_F(CutShort, KilledAtEveryStepTheFolderIsOldOrNewAndTheNextRunMakesItWhole) {
  const struct {
    const char* name;
    int exchangeErrno;
  } modes[] = {{"the folders swapped", 0}, {"no swap on this file system", EINVAL}};
  std::map<std::string, std::string> wholeNew;
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.name);
    ASSERT_NO_FATAL_FAILURE(Prepare());
    const auto old = Snapshot(Installed());
    int steps = 0;
    const int whole = RunKilledAt(0, mode.exchangeErrno, &steps);
    ASSERT_TRUE(WIFEXITED(whole) && WEXITSTATUS(whole) == 0) << whole;
    const auto fresh = Snapshot(Installed());
    // What the installation keeps and what it replaces, either way alike.
    EXPECT_EQ(fresh.at("/kvr"), "755 the program");
    EXPECT_EQ(fresh.at("/CiZuFlat.igb"), "644 new store");
    EXPECT_EQ(fresh.at("/kvr.ini"), "644 [Config]\nInputMthd=3\n");
    EXPECT_EQ(fresh.at("/mine.txt"), "644 the user's");
    EXPECT_EQ(fresh.at("/res/gone.bmp"), "644 no longer shipped");
    EXPECT_EQ(fresh.count("/flatAuto.dic"), 0u);
    EXPECT_EQ(fresh.count("/depend1.map"), 0u);
    EXPECT_EQ(fresh.count(std::string("/") + installfolder::kCutShortMarker), 0u);
    EXPECT_EQ(installertest::ModeOf(Installed()), 0755u);
    EXPECT_EQ(StagingLeft(m_home), "");
    if (wholeNew.empty()) {
      wholeNew = fresh;
    } else {
      EXPECT_TRUE(fresh == wholeNew) << "the slow way makes another folder";
    }
    ASSERT_GT(steps, 20);
    std::printf("%s: killed at each of %d steps\n", mode.name, steps);
    int marked = 0;
    for (int n = 1; n <= steps; ++n) {
      SCOPED_TRACE(testing::Message() << "killed at step " << n << " of " << steps);
      ASSERT_NO_FATAL_FAILURE(Prepare());
      const int status = RunKilledAt(n, mode.exchangeErrno);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
      const auto left = Snapshot(Installed());
      if (installer::PathExists(Marker())) {
        EXPECT_NE(mode.exchangeErrno, 0) << "a marker where the folders are swapped";
        EXPECT_EQ(
            installfolder::CutShortLine(Installed() + "/"),
            "kvr: the installation in " + Installed() + "/ was cut short; run kvrsetup again\n");
        ++marked;
      } else {
        EXPECT_TRUE(left == old || left == fresh) << "a mix of the two installations";
      }
      // The next run: the package is whole unless the killed run had
      // swapped the folders in and emptied it; then it is refused.
      m_host = installertest::RecordingInstallHost();
      m_host.answer = 7;
      testing::internal::CaptureStderr();
      Run(OneUser());
      testing::internal::GetCapturedStderr();
      EXPECT_TRUE(Snapshot(Installed()) == fresh);
      EXPECT_EQ(StagingLeft(m_home), "") << "a staging folder stays";
    }
    if (mode.exchangeErrno) {
      EXPECT_GT(marked, 0) << "the slow way was never cut short";
    }
  }
}

// What the clean-up of an earlier run's staging folders removes: folders
// of that name pattern that are this user's and that no run holds; never a
// link (nor what it names), a file, another user's folder or a name that
// merely looks alike.
TEST(LeftoverStaging, OnlyOurOwnFoldersOfThatNameGo) {
  kvrtest::ScratchDir dir;
  const std::string bin = dir.File("bin");
  MakeDirs(bin + "/.kvrsetup-staging.Ab3xYz/Kivra/res");
  Write(bin + "/.kvrsetup-staging.Ab3xYz/Kivra/res/bar.bmp", "old");
  Write(bin + "/.kvrsetup-staging.Ab3xYz/kvr", "copy", 0755);
  // A folder of it that lost its write permission goes too.
  MakeDirs(bin + "/.kvrsetup-staging.q0Q0q0/Kivra");
  Write(bin + "/.kvrsetup-staging.q0Q0q0/Kivra/kvr.ini", "[Config]\n");
  ASSERT_EQ(chmod((bin + "/.kvrsetup-staging.q0Q0q0/Kivra").c_str(), 0555), 0);
  MakeDirs(dir.File("victim"));
  Write(dir.File("victim/precious"), "precious");
  ASSERT_EQ(symlink(dir.File("victim").c_str(), (bin + "/.kvrsetup-staging.Link12").c_str()), 0);
  Write(bin + "/.kvrsetup-staging.File12", "a file");
  MakeDirs(bin + "/.kvrsetup-staging.Long123");  // seven characters
  MakeDirs(bin + "/.kvrsetup-staging.");
  MakeDirs(bin + "/kvrsetup-staging.Ab3xYz");
  MakeDirs(bin + "/.kvrsetup-staging.Busy12");
  const int busy = open((bin + "/.kvrsetup-staging.Busy12").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(busy, 0);
  ASSERT_EQ(flock(busy, LOCK_EX), 0);
  bool others = false;
  if (geteuid() == 0) {
    MakeDirs(bin + "/.kvrsetup-staging.Other1");
    others = chown((bin + "/.kvrsetup-staging.Other1").c_str(), 4321, 4321) == 0;
  }
  EXPECT_EQ(installer::RemoveLeftoverStaging(bin), 2);
  EXPECT_FALSE(installer::PathExists(bin + "/.kvrsetup-staging.Ab3xYz"));
  EXPECT_FALSE(installer::PathExists(bin + "/.kvrsetup-staging.q0Q0q0"));
  for (const char* stays :
       {".kvrsetup-staging.Link12", ".kvrsetup-staging.File12", ".kvrsetup-staging.Long123",
        ".kvrsetup-staging.", "kvrsetup-staging.Ab3xYz", ".kvrsetup-staging.Busy12"}) {
    SCOPED_TRACE(stays);
    EXPECT_TRUE(installer::PathExists(bin + "/" + stays));
  }
  EXPECT_EQ(kvrtest::ReadFileText(dir.File("victim/precious")), "precious");
  if (others) {
    EXPECT_TRUE(installer::PathExists(bin + "/.kvrsetup-staging.Other1"));
  }
  close(busy);
  // Let go of, the busy one is a leftover like any other.
  EXPECT_EQ(installer::RemoveLeftoverStaging(bin), 1);
}

// A run that was killed left its staging folder (the copies, the new
// program folder half built); the next run removes it and installs.
TEST_F(Install, TheNextRunRemovesTheStagingFolderAKilledRunLeft) {
  const std::string left = m_home + "/.kvrsetup-staging.Zz9Zz9";
  MakeDirs(left + "/Kivra/res");
  Write(left + "/Kivra/kvr", "half", 0755);
  ASSERT_EQ(Run(OneUser()), 1);
  EXPECT_TRUE(Succeeded());
  EXPECT_EQ(StagingLeft(m_home), "");
}

TEST(InstallFolder, StagingNamesAndTheirFoldersAsTheInstalledOnes) {
  const struct {
    const char* name;
    bool staging;
  } names[] = {{".kvrsetup-staging.Ab3xYz", true},  {".kvrsetup-staging.000000", true},
               {".kvrsetup-staging.Ab3xY", false},  {".kvrsetup-staging.Ab3xYz1", false},
               {".kvrsetup-staging.Ab3x-z", false}, {"kvrsetup-staging.Ab3xYz", false},
               {".kvrsetup-staging.Ab3x/z", false}, {"", false}};
  for (const auto& n : names) {
    SCOPED_TRACE(n.name);
    EXPECT_EQ(installfolder::IsStagingName(n.name), n.staging);
  }
  const struct {
    const char* path;
    const char* installed;
  } paths[] = {
      {"/usr/bin/.kvrsetup-staging.Ab3xYz/Kivra/kvr", "/usr/bin/Kivra/kvr"},
      {"/home/u/.kvrsetup-staging.Ab3xYz/Kivra/res/bar.bmp", "/home/u/Kivra/res/bar.bmp"},
      {"/usr/bin/Kivra/kvr", "/usr/bin/Kivra/kvr"},
      {"/usr/bin/.kvrsetup-staging.Ab3xY/Kivra/kvr", "/usr/bin/.kvrsetup-staging.Ab3xY/Kivra/kvr"},
      {"/usr/bin/.kvrsetup-staging.Ab3xYz", "/usr/bin/.kvrsetup-staging.Ab3xYz"},
      {"/usr/bin/.kvrsetup-staging.Ab3xYz/", "/usr/bin/.kvrsetup-staging.Ab3xYz/"},
  };
  for (const auto& p : paths) {
    SCOPED_TRACE(p.path);
    EXPECT_EQ(installfolder::SwappedOutAsInstalled(p.path), p.installed);
  }
  kvrtest::ScratchDir dir;
  const std::string prog = dir.Path() + "/";
  EXPECT_EQ(installfolder::CutShortLine(prog), "");
  Write(prog + installfolder::kCutShortMarker, "");
  EXPECT_EQ(installfolder::CutShortLine(prog),
            "kvr: the installation in " + prog + " was cut short; run kvrsetup again\n");
}

}  // namespace
