// The package manifest: the SHA-256 it sums with, the parse of its text
// (every way a damaged manifest breaks the format is refused with its
// line), the writer's text as sha256sum reads it, and the check of a
// package folder against it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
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

const std::string kHead = "kvr package manifest 2 files ";
const std::string kSumA(64, 'a');
const std::string kSumB = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
const std::string kDist = "Kivra_DistributionFiles/";

// The lines of the package's own files, which every manifest names:
// those sorted before the distribution's and those after.
std::string OwnLines(bool beforeDist) {
  std::string lines;
  std::vector<std::string> own(std::begin(installer::kPackageOwnFiles),
                               std::end(installer::kPackageOwnFiles));
  std::sort(own.begin(), own.end());
  for (const std::string& f : own)
    if ((f < kDist) == beforeDist) lines += "3 " + kSumA + " " + f + "\n";
  return lines;
}
const size_t kOwn = std::size(installer::kPackageOwnFiles);

TEST(ManifestParse, AWellFormedManifestGivesItsEntries) {
  std::vector<ManifestEntry> entries;
  int line = -1;
  std::string error;
  ASSERT_TRUE(installer::ParseManifest(
      kHead + std::to_string(kOwn + 3) + "\n" + OwnLines(true) + "0 " + kSumA + " " + kDist +
          "a b\n9223372036854775807 " + kSumB + " " + kDist + "res/x.bmp\n12 " + kSumA + " " +
          kDist + "z\n" + OwnLines(false),
      &entries, &line, &error))
      << error;
  EXPECT_EQ(line, 0);
  ASSERT_EQ(entries.size(), kOwn + 3);
  const auto at = std::find_if(entries.begin(), entries.end(),
                               [](const ManifestEntry& e) { return e.path == kDist + "a b"; });
  ASSERT_NE(at, entries.end());
  EXPECT_EQ(at[0].nBytes, 0u);
  EXPECT_EQ(at[1].path, kDist + "res/x.bmp");
  EXPECT_EQ(at[1].nBytes, 9223372036854775807u);
  EXPECT_EQ(installer::HexOf(at[1].sha256), kSumB);
  EXPECT_EQ(at[2].nBytes, 12u);
}

TEST(ManifestParse, EveryBreakOfTheFormatIsRefusedAtItsLine) {
  const std::string a = "5 " + kSumA + " " + kDist + "a\n", b = "5 " + kSumB + " " + kDist + "b\n";
  // A manifest of the distribution's lines given and the package's own
  // (which sort after them), with a count of n besides its own.
  auto withOwn = [](size_t n, const std::string& lines) {
    return kHead + std::to_string(n + kOwn) + "\n" + OwnLines(true) + lines + OwnLines(false);
  };
  auto line2 = [&](const std::string& line) { return withOwn(1, line + "\n"); };
  const std::string whole = withOwn(2, a + b);
  const int last = static_cast<int>(kOwn) + 3;  // the line of the last file
  std::string noLicense2 = withOwn(2, a + b);
  const std::string license2 = "3 " + kSumA + " license2.txt\n";
  noLicense2.erase(noLicense2.find(license2), license2.size());
  noLicense2.replace(kHead.size(), std::to_string(kOwn + 2).size(), std::to_string(kOwn + 1));
  struct Case {
    const char* name;
    std::string text;
    int line;
  } const cases[] = {
      {"empty", "", 1},
      {"no line end", kHead + "1", 1},
      {"format 1, without the package's own files",
       "kvr package manifest 1 files 1\n5 " + kSumA + " a\n", 1},
      {"another format", "kvr package manifest 3 files 1\n" + a, 1},
      {"no count", kHead + "\n" + a, 1},
      {"no file", kHead + "0\n", 1},
      {"a count with a sign", kHead + "+1\n" + a, 1},
      {"cut at a line end", whole.substr(0, whole.rfind('\n', whole.size() - 2) + 1), last},
      {"cut inside a line", whole.substr(0, whole.size() - 5), last},
      {"a line more than counted", withOwn(1, a + b), last},
      {"CR LF", kHead + "1\r\n" + a, 1},
      {"no size", line2(" " + kSumA + " " + kDist + "a"), 2},
      {"a size with a leading zero", line2("05 " + kSumA + " " + kDist + "a"), 2},
      {"a size of 2^63", line2("9223372036854775808 " + kSumA + " " + kDist + "a"), 2},
      {"a size of 20 digits", line2("18446744073709551615 " + kSumA + " " + kDist + "a"), 2},
      {"upper-case hex", line2("5 " + std::string(64, 'A') + " " + kDist + "a"), 2},
      {"a short sum", line2("5 " + kSumA.substr(1) + " " + kDist + "a"), 2},
      {"two spaces", line2("5  " + kSumA + " " + kDist + "a"), 2},
      {"no path", line2("5 " + kSumA + " "), 2},
      {"an absolute path", line2("5 " + kSumA + " /etc/passwd"), 2},
      {"a path up", line2("5 " + kSumA + " " + kDist + "res/../../x"), 2},
      {"a dot component", line2("5 " + kSumA + " " + kDist + "./x"), 2},
      {"an empty component", line2("5 " + kSumA + " " + kDist + "res//x"), 2},
      {"a trailing slash", line2("5 " + kSumA + " " + kDist + "res/"), 2},
      {"the distribution folder", line2("5 " + kSumA + " Kivra_DistributionFiles"), 2},
      {"a NUL in the path", line2("5 " + kSumA + " " + kDist + "a" + std::string(1, '\0') + "b"),
       2},
      {"a file beside the distribution not the package's own", line2("5 " + kSumA + " evil.so"), 2},
      {"a file of the distribution's name outside it",
       line2("5 " + kSumA + " Kivra_DistributionFilesX/a"), 2},
      {"unsorted", withOwn(2, b + a), 3},
      {"twice", withOwn(2, a + a), 3},
      {"one of the package's own files not named", noLicense2, 1},
      {"too large", kHead + "1\n" + a + std::string(installer::kMaxManifestBytes, '#'), 1},
  };
  {
    std::vector<ManifestEntry> entries;
    int line = 0;
    std::string error;
    ASSERT_TRUE(installer::ParseManifest(whole, &entries, &line, &error)) << error;
  }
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

// The package's own files beside its distribution, each holding its name.
void WriteOwnFiles(const std::string& pkg) {
  for (const char* f : installer::kPackageOwnFiles) kvrtest::WriteFileText(pkg + "/" + f, f);
}

// The manifest the writer makes is what sha256sum checks, and what the
// package check accepts; it names the package's own files and every file
// under the distribution folder, hidden ones and those in subfolders too,
// in byte order; nothing else beside the distribution.
TEST(ManifestOf, ListsEveryFileWithItsSizeAndSum) {
  kvrtest::ScratchDir scratch;
  const std::string pkg = scratch.Path(), dist = scratch.File("Kivra_DistributionFiles");
  ASSERT_EQ(std::system(("mkdir -p '" + dist + "/res/deep' '" + dist + "/empty'").c_str()), 0);
  WriteOwnFiles(pkg);
  kvrtest::WriteFileText(pkg + "/notes beside.txt", "not the package's");
  kvrtest::WriteFileText(dist + "/kvr", "program");
  kvrtest::WriteFileText(dist + "/a name with blanks", "");
  kvrtest::WriteFileText(dist + "/.hidden", "h");
  kvrtest::WriteFileText(dist + "/res/deep/KEYMAP.BMP", std::string(70000, 'k'));
  std::string error;
  const std::string text = installer::ManifestOf(pkg, &error);
  ASSERT_FALSE(text.empty()) << error;
  std::string own;
  for (const char* f :
       {"kvrsetup", "kvrsetup.rc", "license1.txt", "license2.txt", "morvelui.ini", "resource.h"})
    own += std::to_string(std::strlen(f)) + " " + Sum(f) + " " + f + "\n";
  EXPECT_EQ(text, kHead + "10\n" + "1 " + Sum("h") + " " + kDist + ".hidden\n" + "0 " + Sum("") +
                      " " + kDist + "a name with blanks\n" + "7 " + Sum("program") + " " + kDist +
                      "kvr\n" + "70000 " + Sum(std::string(70000, 'k')) + " " + kDist +
                      "res/deep/KEYMAP.BMP\n" + own);
  kvrtest::WriteFileText(scratch.File(installer::kManifestName), text);
  const installer::PackageCheck check = installer::CheckPackage(pkg + "/");
  EXPECT_EQ(check.fault, PackageFault::kNone) << check.file << ": " << check.detail;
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
  EXPECT_EQ(std::system(("cd '" + pkg + "' && sha256sum --quiet -c '" + scratch.File("sums") +
                         "' > /dev/null")
                            .c_str()),
            0);
}

// What the check would refuse, the writer does not write: a link, a pipe,
// a package without one of its own files or without its distribution.
TEST(ManifestOf, RefusesWhatAManifestCannotName) {
  const struct {
    const char* name;
    const char* make;   // a shell command run in the package's folder
    const char* named;  // in the error
  } cases[] = {
      {"a pipe", "mkfifo Kivra_DistributionFiles/pipe", "/Kivra_DistributionFiles/pipe"},
      {"a link to a file", "ln -s kvr Kivra_DistributionFiles/link",
       "/Kivra_DistributionFiles/link"},
      {"a link to a folder", "ln -s /etc Kivra_DistributionFiles/res",
       "/Kivra_DistributionFiles/res"},
      {"an own file a link", "mv license1.txt l && ln -s l license1.txt", "/license1.txt"},
      {"an own file missing", "rm kvrsetup.rc", "/kvrsetup.rc"},
      {"no distribution", "rm -r Kivra_DistributionFiles", "/Kivra_DistributionFiles"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kvrtest::ScratchDir scratch;
    const std::string pkg = scratch.Path();
    ASSERT_EQ(mkdir((pkg + "/Kivra_DistributionFiles").c_str(), 0755), 0);
    WriteOwnFiles(pkg);
    kvrtest::WriteFileText(pkg + "/Kivra_DistributionFiles/kvr", "program");
    ASSERT_EQ(std::system(("cd '" + pkg + "' && " + c.make).c_str()), 0);
    std::string error;
    EXPECT_EQ(installer::ManifestOf(pkg, &error), "");
    EXPECT_NE(error.find(pkg + c.named), std::string::npos) << error;
  }
}

}  // namespace
