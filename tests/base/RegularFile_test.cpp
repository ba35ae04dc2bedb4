// The shared reader of files that someone else may have replaced: a pipe
// with no writer, a device that reads for ever, a folder or a link in a
// file's place is refused at once, and a regular file is read whole. A
// reader that waited would hang this test until CTest's time-out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "base/IniFile.h"
#include "base/RegularFile.h"
#include "tests/support/FileText.h"
#include "tests/support/TestPaths.h"

namespace {

using regularfile::Links;
using regularfile::Refusal;

// What may stand at a file's place, made at path; false when this system
// does not let the test make it (a device node needs root).
struct Place {
  const char* name;
  std::function<bool(const std::string& path)> make;
  Refusal followed, refused;  // the refusal with Links::kFollow, kRefuse
};

const Place kPlaces[] = {
    {"a regular file",
     [](const std::string& p) {
       kvrtest::WriteFileText(p, "text\n");
       return true;
     },
     Refusal::kNone, Refusal::kNone},
    {"a pipe without a writer", [](const std::string& p) { return mkfifo(p.c_str(), 0644) == 0; },
     Refusal::kNotRegular, Refusal::kNotRegular},
    {"a device that reads for ever (as /dev/zero)",
     [](const std::string& p) { return mknod(p.c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0; },
     Refusal::kNotRegular, Refusal::kNotRegular},
    {"a folder", [](const std::string& p) { return mkdir(p.c_str(), 0755) == 0; },
     Refusal::kNotRegular, Refusal::kNotRegular},
    {"a link to /dev/zero",
     [](const std::string& p) { return symlink("/dev/zero", p.c_str()) == 0; },
     Refusal::kNotRegular, Refusal::kLink},
    {"a link to a regular file",
     [](const std::string& p) {
       kvrtest::WriteFileText(p + ".target", "text\n");
       return symlink((p + ".target").c_str(), p.c_str()) == 0;
     },
     Refusal::kNone, Refusal::kLink},
    {"nothing", [](const std::string&) { return true; }, Refusal::kMissing, Refusal::kMissing},
};

TEST(RegularFile, OnlyARegularFileIsOpenedAndNothingElseIsWaitedFor) {
  kvrtest::ScratchDir dir;
  int n = 0;
  for (const Place& place : kPlaces) {
    SCOPED_TRACE(place.name);
    const std::string path = dir.File("f" + std::to_string(++n));
    if (!place.make(path)) {
      std::printf("skipped (%s): %s\n", place.name, std::strerror(errno));
      continue;
    }
    for (const Links links : {Links::kFollow, Links::kRefuse}) {
      const Refusal want = links == Links::kFollow ? place.followed : place.refused;
      regularfile::Why why;
      std::string text = "left over";
      const bool read = regularfile::ReadAll(path.c_str(), links, 1 << 20, &text, &why);
      EXPECT_EQ(why.refusal, want) << why.Text();
      EXPECT_EQ(read, want == Refusal::kNone);
      EXPECT_EQ(text, read ? "text\n" : "");
      FILE* f = regularfile::OpenStream(path.c_str(), links, &why);
      EXPECT_EQ(why.refusal, want);
      EXPECT_EQ(f != nullptr, want == Refusal::kNone);
      if (f) {
        // Handed back for blocking reads.
        EXPECT_EQ(fcntl(fileno(f), F_GETFL) & O_NONBLOCK, 0);
        EXPECT_NE(fcntl(fileno(f), F_GETFD) & FD_CLOEXEC, 0);
        std::fclose(f);
      }
    }
    // The ini reader is one of its users: a pipe or a device at the
    // profile's place is a file it cannot read (-1, as a missing one), told
    // at once, and the default stands.
    char value[32] = "";
    const bool readable = place.followed == Refusal::kNone;
    EXPECT_EQ(GetIniFileString(path.c_str(), "S", "k", value, sizeof value, "deflt"),
              readable ? 5 : -1);
    EXPECT_STREQ(value, "deflt");
  }
}

TEST(RegularFile, AFolderIsToldAsOneAndAFileLargerThanTheLimitIsNotRead) {
  kvrtest::ScratchDir dir;
  regularfile::Why why;
  EXPECT_EQ(regularfile::Open(dir.Path().c_str(), Links::kFollow, &why), -1);
  EXPECT_EQ(why.refusal, Refusal::kNotRegular);
  EXPECT_EQ(why.fileType, static_cast<unsigned>(S_IFDIR));
  const std::string big = dir.File("big");
  kvrtest::WriteFileText(big, std::string(1000, 'x'));
  std::string text;
  EXPECT_FALSE(regularfile::ReadAll(big.c_str(), Links::kRefuse, 999, &text, &why));
  EXPECT_EQ(why.refusal, Refusal::kError);
  EXPECT_EQ(why.err, EFBIG);
  EXPECT_EQ(text, "");
  EXPECT_TRUE(regularfile::ReadAll(big.c_str(), Links::kRefuse, 1000, &text, &why));
  EXPECT_EQ(text.size(), 1000u);
}

}  // namespace
