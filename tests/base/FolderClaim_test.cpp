// One process at a time saves into a folder: the first claims it for its
// life, a later one saves nothing there until the first is gone, and a
// kill -9 of the first lets the next one claim it. A claim is a fact of a
// whole process, so every claimant here is a child process of its own,
// reporting what it found.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/AtomicFile.h"
#include "base/FolderClaim.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileText.h"
#include "tests/support/TestPaths.h"

namespace {

using kvrtest::ChildProcess;
using kvrtest::ReadFileText;
using kvrtest::ReportLine;

const char* Name(FolderClaim c) {
  switch (c) {
    case FolderClaim::kClaimed: return "claimed";
    case FolderClaim::kTaken: return "taken";
    case FolderClaim::kNotWritable: return "not writable";
    case FolderClaim::kUnclaimed: return "unclaimed";
  }
  return "?";
}

// A child that claims dir, says what it found and what saving file there
// (a new content) and in elsewhere/file gave, then waits to be killed.
bool StartClaimant(ChildProcess& child, const std::string& dir, const std::string& elsewhere,
                   const std::string& content) {
  return child.Start([=](int fd) {
    ReportLine(fd, std::string("claim ") + Name(ClaimFolder(dir)));
    const FolderHolder holder = FolderHolderAtClaim();
    ReportLine(fd, "holder " + std::to_string(holder.pid) + " " + holder.user);
    SaveError error;
    const bool saved = WriteFileAtomic(dir + "/file", content, &error);
    ReportLine(fd, std::string("save ") + (saved ? "ok" : error.text));
    ReportLine(
        fd, std::string("said ") + (SaveFailureLine(dir + "/file", error).empty() ? "no" : "yes"));
    const bool other = WriteFileAtomic(elsewhere + "/file", content, &error);
    ReportLine(fd, std::string("elsewhere ") + (other ? "ok" : error.text));
    // A second claim changes nothing.
    ReportLine(fd, std::string("again ") + Name(ClaimFolder(elsewhere)));
    ReportLine(fd, "ready");
    pause();
    return 0;
  });
}

std::string Line(const ChildProcess& child, const std::string& prefix) {
  const std::vector<std::string> lines = child.Lines(prefix + " ");
  return lines.empty() ? "(none)" : lines[0];
}

TEST(FolderClaim, TheFirstProcessSavesAndALaterOneNotUntilTheFirstIsKilled) {
  kvrtest::ScratchDir dir, other;
  kvrtest::WriteFileText(dir.File("file"), "shipped");
  ChildProcess first, second, third;
  ASSERT_TRUE(StartClaimant(first, dir.Path(), other.Path(), "first"));
  ASSERT_TRUE(first.WaitFor("ready", 20000)) << first.Output();
  EXPECT_EQ(Line(first, "claim"), "claimed");
  EXPECT_EQ(Line(first, "save"), "ok");
  EXPECT_EQ(Line(first, "again"), "claimed");
  EXPECT_EQ(Line(first, "holder"), "0 ");

  // The second finds the folder held: its save is refused, said by
  // nobody (the program says it once at its start), and the file stays
  // the first one's; another folder it saves into as ever.
  ASSERT_TRUE(StartClaimant(second, dir.Path(), other.Path(), "second"));
  ASSERT_TRUE(second.WaitFor("ready", 20000)) << second.Output();
  EXPECT_EQ(Line(second, "claim"), "taken");
  // It can tell who holds the folder: the first, and its user.
  const passwd* me = getpwuid(geteuid());
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(Line(second, "holder"), std::to_string(first.Pid()) + " " + std::string(me->pw_name));
  EXPECT_NE(Line(second, "save").find(std::strerror(EBUSY)), std::string::npos)
      << Line(second, "save");
  EXPECT_EQ(Line(second, "said"), "no");
  EXPECT_EQ(Line(second, "elsewhere"), "ok");
  EXPECT_EQ(Line(second, "again"), "taken");
  EXPECT_EQ(ReadFileText(dir.File("file")), "first");

  // kill -9 of the first: the kernel lets go of its claim, and the next
  // process to start claims the folder and saves into it.
  first.Kill(9);
  ASSERT_TRUE(StartClaimant(third, dir.Path(), other.Path(), "third"));
  ASSERT_TRUE(third.WaitFor("ready", 20000)) << third.Output();
  EXPECT_EQ(Line(third, "claim"), "claimed");
  EXPECT_EQ(ReadFileText(dir.File("file")), "third");
  // The second stays out for its session.
  second.Kill(9);
  third.Kill(9);
}

// The holder of a folder's flock, from the kernel's list of locks: the
// device and inode must both match; a waiter holds nothing; a line cut or
// garbled names nobody.
TEST(FolderClaim, TheHolderIsReadFromTheListOfLocks) {
  const std::string locks =
      "1: POSIX  ADVISORY  WRITE 700 fe:00:5000 0 EOF\n"
      "2: FLOCK  ADVISORY  WRITE 2183 fe:00:1095386 0 EOF\n"
      "2: -> FLOCK  ADVISORY  WRITE 2999 00:2a:77 0 EOF\n"
      "3: FLOCK  ADVISORY  WRITE 31000 00:2a:77 0 EOF\n"
      "4: FLOCK  ADVISORY  WRITE 12x 00:2a:78 0 EOF\n"
      "5: FLOCK  ADVISORY  WRITE 55 00:2a\n"
      "6: FLOCK  ADVISORY\n";
  struct Case {
    unsigned major, minor;
    unsigned long ino;
    int want;
  } const cases[] = {
      {0xfe, 0, 1095386, 2183}, {0, 0x2a, 77, 31000}, {0xfe, 0, 5000, 0},  // a POSIX lock
      {0xfe, 1, 1095386, 0},    {0, 0x2a, 78, 0},     {0, 0x2a, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + ":" + std::to_string(c.minor) + ":" +
                 std::to_string(c.ino));
    EXPECT_EQ(FlockHolderIn(locks, c.major, c.minor, c.ino), c.want);
  }
  EXPECT_EQ(FlockHolderIn("", 0, 0x2a, 77), 0);
}

// What a failed save is told in: nothing in a folder this user may not
// write, found so at the claim (the program told of it at its start, as
// of a folder another process holds, above); a full disk once for the
// whole disk, in a line that says what is kept and for how long; any other
// failure once a file. Before, a folder this user may not write was told
// file by file, and a full disk once for each file it failed.
TEST(FolderClaim, AFailedSaveIsToldOnceAndNotAtAllInAFolderFoundNotWritable) {
  kvrtest::ScratchDir dir, other;
  const std::string shut = dir.Path(), open = other.Path();
  ChildProcess child;
  ASSERT_TRUE(child.Start([=](int fd) {
    // Root writes every folder: the test's folder is another user's then.
    if (geteuid() == 0) {
      if (chmod(shut.c_str(), 0755) != 0 || chmod(open.c_str(), 0777) != 0) return 125;
      if (setgid(65534) != 0 || setuid(65534) != 0) return 126;
    } else if (chmod(shut.c_str(), 0555) != 0) {
      return 125;
    }
    ReportLine(fd, std::string("claim ") + Name(ClaimFolder(shut)));
    auto told = [&](const std::string& name, const std::string& path, const SaveError& e) {
      const std::string line = SaveFailureLine(path, e);
      ReportLine(fd, name + " " + (line.empty() ? "(untold)" : line));
    };
    SaveError error;
    const bool saved = WriteFileAtomic(shut + "/kvr.ini", "x", &error);
    ReportLine(fd, std::string("saved ") + (saved ? "yes" : "no"));
    told("shut", shut + "/kvr.ini", error);
    told("shut-full", shut + "/flatAuto.dic", {"full", ENOSPC});
    told("full", open + "/CiZuFlat.igb", {"full", ENOSPC});
    told("full-again", open + "/flatAuto.dic", {"over quota", EDQUOT});
    told("io", open + "/CiZuFlat.igb", {"CiZuFlat.igb: cannot write: EIO", EIO});
    told("io-again", open + "/CiZuFlat.igb", {"CiZuFlat.igb: cannot write: EIO", EIO});
    told("io-other-file", open + "/kvr.ini", {"kvr.ini: cannot write: EIO", EIO});
    ReportLine(fd, "ready");
    return 0;
  }));
  ASSERT_TRUE(child.WaitFor("ready", 20000)) << child.Output();
  EXPECT_EQ(Line(child, "claim"), "not writable");
  EXPECT_EQ(Line(child, "saved"), "no");
  const struct {
    const char* name;
    std::string want;
  } cases[] = {
      {"shut", "(untold)"},
      {"shut-full", "(untold)"},
      {"full", "the disk of " + open +
                   " is full: what kvr learns is kept in memory and saved once there is room "
                   "again; what is unsaved when kvr ends is lost"},
      {"full-again", "(untold)"},
      {"io", "CiZuFlat.igb: cannot write: EIO"},
      {"io-again", "(untold)"},
      {"io-other-file", "kvr.ini: cannot write: EIO"},
  };
  for (const auto& c : cases) EXPECT_EQ(Line(child, c.name), c.want) << c.name;
}

}  // namespace
