// The package manifest: the SHA-256 it sums with, the parse of its text
// (every way a damaged manifest breaks the format is refused with its
// line), the writer's text as sha256sum reads it, and the check of a
// package folder against it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "installer/FileWork.h"
#include "installer/PackageManifest.h"
#include "installer/Sha256.h"
#include "tests/support/FileText.h"
#include "tests/support/TestPaths.h"

namespace {

using installer::ManifestEntry;
using installer::PackageFault;

std::string Sum(const std::string& bytes) {
  installer::Sha256 sha;
  sha.Update(bytes.data(), bytes.size());
  return installer::HexOf(sha.Final());
}

TEST(Sha256, TheStandardTestVectors) {
  struct Case {
    std::string in;
    const char* want;
  } const cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.size());
    EXPECT_EQ(Sum(c.in), c.want);
  }
}

// Every length around the block and padding boundaries, fed whole and in
// pieces of every size, against sha256sum.
TEST(Sha256, AgreesWithSha256sumWhateverThePieces) {
  kvrtest::ScratchDir scratch;
  for (size_t n : {1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000}) {
    SCOPED_TRACE(n);
    std::string bytes;
    for (size_t i = 0; i < n; ++i) bytes += static_cast<char>(i * 131 + 7);
    kvrtest::WriteFileText(scratch.File("in"), bytes);
    const std::string out = scratch.File("out");
    ASSERT_EQ(std::system(("sha256sum '" + scratch.File("in") + "' > '" + out + "'").c_str()), 0);
    const std::string want = kvrtest::ReadFileText(out).substr(0, 64);
    EXPECT_EQ(Sum(bytes), want);
    for (size_t piece : {1, 3, 63, 64, 100}) {
      installer::Sha256 sha;
      for (size_t at = 0; at < n; at += piece)
        sha.Update(bytes.data() + at, std::min(piece, n - at));
      EXPECT_EQ(installer::HexOf(sha.Final()), want) << "pieces of " << piece;
    }
  }
}

const std::string kHead = "kvr package manifest 1 files ";
const std::string kSumA(64, 'a');
const std::string kSumB = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

TEST(ManifestParse, AWellFormedManifestGivesItsEntries) {
  std::vector<ManifestEntry> entries;
  int line = -1;
  std::string error;
  ASSERT_TRUE(installer::ParseManifest(kHead + "3\n0 " + kSumA + " a b\n9223372036854775807 " +
                                           kSumB + " res/x.bmp\n12 " + kSumA + " z\n",
                                       &entries, &line, &error))
      << error;
  EXPECT_EQ(line, 0);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].path, "a b");
  EXPECT_EQ(entries[0].nBytes, 0u);
  EXPECT_EQ(entries[1].path, "res/x.bmp");
  EXPECT_EQ(entries[1].nBytes, 9223372036854775807u);
  EXPECT_EQ(installer::HexOf(entries[1].sha256), kSumB);
  EXPECT_EQ(entries[2].nBytes, 12u);
}

TEST(ManifestParse, EveryBreakOfTheFormatIsRefusedAtItsLine) {
  const std::string a = "5 " + kSumA + " a\n", b = "5 " + kSumB + " b\n";
  struct Case {
    const char* name;
    std::string text;
    int line;
  } const cases[] = {
      {"empty", "", 1},
      {"no line end", kHead + "1", 1},
      {"another format", "kvr package manifest 2 files 1\n" + a, 1},
      {"no count", kHead + "\n" + a, 1},
      {"no file", kHead + "0\n", 1},
      {"a count with a sign", kHead + "+1\n" + a, 1},
      {"cut at a line end", kHead + "2\n" + a, 3},
      {"cut inside a line", kHead + "2\n" + a + b.substr(0, 20), 3},
      {"a line more than counted", kHead + "1\n" + a + b, 3},
      {"CR LF", kHead + "1\r\n" + a, 1},
      {"no size", kHead + "1\n " + kSumA + " a\n", 2},
      {"a size with a leading zero", kHead + "1\n05 " + kSumA + " a\n", 2},
      {"a size of 2^63", kHead + "1\n9223372036854775808 " + kSumA + " a\n", 2},
      {"a size of 20 digits", kHead + "1\n18446744073709551615 " + kSumA + " a\n", 2},
      {"upper-case hex", kHead + "1\n5 " + std::string(64, 'A') + " a\n", 2},
      {"a short sum", kHead + "1\n5 " + kSumA.substr(1) + " a\n", 2},
      {"two spaces", kHead + "1\n5  " + kSumA + " a\n", 2},
      {"no path", kHead + "1\n5 " + kSumA + " \n", 2},
      {"an absolute path", kHead + "1\n5 " + kSumA + " /etc/passwd\n", 2},
      {"a path up", kHead + "1\n5 " + kSumA + " res/../../x\n", 2},
      {"a dot component", kHead + "1\n5 " + kSumA + " ./x\n", 2},
      {"an empty component", kHead + "1\n5 " + kSumA + " res//x\n", 2},
      {"a trailing slash", kHead + "1\n5 " + kSumA + " res/\n", 2},
      {"a NUL in the path", kHead + "1\n5 " + kSumA + " a" + std::string(1, '\0') + "b\n", 2},
      {"unsorted", kHead + "2\n" + b + a, 3},
      {"twice", kHead + "2\n" + a + a, 3},
      {"too large", kHead + "1\n" + a + std::string(installer::kMaxManifestBytes, '#'), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ManifestEntry> entries;
    int line = 0;
    std::string error;
    EXPECT_FALSE(installer::ParseManifest(c.text, &entries, &line, &error));
    EXPECT_EQ(line, c.line) << error;
    EXPECT_FALSE(error.empty());
  }
}

// The manifest the writer makes is what sha256sum checks, and what the
// package check accepts; it names every file under the folder, hidden
// ones and those in subfolders too, in byte order.
TEST(ManifestOf, ListsEveryFileWithItsSizeAndSum) {
  kvrtest::ScratchDir scratch;
  const std::string dist = scratch.File("Kivra_DistributionFiles");
  ASSERT_EQ(std::system(("mkdir -p '" + dist + "/res/deep' '" + dist + "/empty'").c_str()), 0);
  kvrtest::WriteFileText(dist + "/kvr", "program");
  kvrtest::WriteFileText(dist + "/a name with blanks", "");
  kvrtest::WriteFileText(dist + "/.hidden", "h");
  kvrtest::WriteFileText(dist + "/res/deep/KEYMAP.BMP", std::string(70000, 'k'));
  ASSERT_EQ(symlink("kvr", (dist + "/link").c_str()), 0);
  std::string error;
  const std::string text = installer::ManifestOf(dist, &error);
  ASSERT_FALSE(text.empty()) << error;
  EXPECT_EQ(text, kHead + "5\n" + "1 " + Sum("h") + " .hidden\n" + "0 " + Sum("") +
                      " a name with blanks\n" + "7 " + Sum("program") + " kvr\n" + "7 " +
                      Sum("program") + " link\n" + "70000 " + Sum(std::string(70000, 'k')) +
                      " res/deep/KEYMAP.BMP\n");
  kvrtest::WriteFileText(scratch.File(installer::kManifestName), text);
  EXPECT_EQ(installer::CheckPackage(scratch.Path() + "/").fault, PackageFault::kNone);
  // sha256sum agrees, file by file (the blank in a name is the one its
  // format allows).
  std::string sums;
  for (size_t at = text.find('\n') + 1; at < text.size();) {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    const size_t sp = line.find(' ');
    sums += line.substr(sp + 1, 64) + "  " + line.substr(sp + 66) + "\n";
    at = end + 1;
  }
  kvrtest::WriteFileText(scratch.File("sums"), sums);
  EXPECT_EQ(std::system(("cd '" + dist + "' && sha256sum --quiet -c '" + scratch.File("sums") +
                         "' > /dev/null")
                            .c_str()),
            0);
}

TEST(ManifestOf, RefusesWhatAManifestCannotName) {
  kvrtest::ScratchDir scratch;
  const std::string dist = scratch.File("d");
  ASSERT_EQ(mkdir(dist.c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((dist + "/pipe").c_str(), 0644), 0);
  std::string error;
  EXPECT_EQ(installer::ManifestOf(dist, &error), "");
  EXPECT_NE(error.find("/pipe"), std::string::npos) << error;
  EXPECT_EQ(installer::ManifestOf(scratch.File("none"), &error), "");
  EXPECT_NE(error.find("/none"), std::string::npos) << error;
}

}  // namespace
