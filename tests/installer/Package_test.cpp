// The installation package holds what the build made, byte for byte, and
// nothing of the builder's own typing. kvr runs from build/dist and keeps
// its profile, its learned order and what its lexicon learned there; the
// build makes the distribution in its stage, mirrors it into build/dist
// (cmake/MirrorDist.cmake) and lays the package out from the stage
// (installer/MakePackage.cmake). Both scripts run here as the build runs
// them, on a copy of this build's stage, and the build's own package
// target is checked against the stage.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "installer/FileWork.h"
#include "installer/Installation.h"
#include "installer/PackageManifest.h"
#include "tests/support/FileText.h"
#include "tests/support/TestPaths.h"

namespace {

using Tree = std::map<std::string, std::string>;

// Every file under dir (links as their target's bytes), by its path
// relative to dir.
Tree FilesUnder(const std::string& dir) {
  Tree out;
  kvrtest::ForEachUnder(
      dir,
      [&](const std::string& rel, const struct stat& st) {
        if (!S_ISDIR(st.st_mode)) out[rel] = kvrtest::ReadFileText(dir + rel);
      },
      true);
  return out;
}

std::string Q(const std::string& s) { return installer::ShellQuote(s); }

int RunScript(const std::string& script, const std::string& args) {
  const std::string cmd =
      std::string(KVR_CMAKE_COMMAND) + " " + args + " -P " + Q(kvrtest::SourceDir() + script);
  return std::system(cmd.c_str());
}

int Mirror(const std::string& from, const std::string& to, const std::string& tmp) {
  return RunScript("/cmake/MirrorDist.cmake",
                   "-DFROM=" + Q(from) + " -DTO=" + Q(to) + " -DTMP=" + Q(tmp));
}

int LayOutPackage(const std::string& dist, const std::string& out) {
  return RunScript("/installer/MakePackage.cmake", "-DDIST=" + Q(dist) + " -DOUT=" + Q(out));
}

// What a package's Kivra_DistributionFiles/ must hold: the stage, less the
// installer's own files (beside it) and the build's bookkeeping.
Tree Shipped(Tree stage) {
  for (const char* f :
       {"/kvrsetup", "/kvrsetup.rc", "/license1.txt", "/license2.txt", "/res/.resgen.stamp"})
    stage.erase(f);
  return stage;
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Sets the file's times seconds from now (a file written earlier or later).
// The manifest beside a laid-out package is what the installer writes and
// reads: every file named, and the check passes.
void ExpectManifestNamesAllAndPasses(const std::string& pkg) {
  std::string error;
  const std::string manifest = installer::ManifestOf(pkg, &error);
  ASSERT_FALSE(manifest.empty()) << error;
  EXPECT_EQ(kvrtest::ReadFileText(pkg + "/" + installer::kManifestName), manifest);
  const installer::PackageCheck check = installer::CheckPackage(pkg + "/");
  EXPECT_EQ(check.fault, installer::PackageFault::kNone) << check.file << ": " << check.detail;
}

void Age(const std::string& path, int seconds) {
  struct timeval now {};
  gettimeofday(&now, nullptr);
  now.tv_sec += seconds;
  const struct timeval times[2] = {now, now};
  ASSERT_EQ(utimes(path.c_str(), times), 0) << path;
}

const char* const kLexicon[] = {"/CiZuFlat.igb", "/pycizudic.idx", "/py2_3ZiCi1stZuMu.idx",
                                "/pxcizudic.idx"};
// Files kvr makes beside itself as it runs: its profile, the learned
// order, the compiled resource script, the trace the tests ask for.
const char* const kMadeByKvr[] = {"/kvr.ini", "/flatAuto.dic", "/Juxblob.brc", "/xim-trace.log"};

// kvr used from the folder the build mirrored its distribution into, then
// a rebuild, then the package: the rebuild keeps what kvr learned and
// wrote there (unless the build made that file anew), and the package
// holds exactly what the build made, however kvr was used.
TEST(Package, HoldsWhatTheBuildMadeHoweverKvrWasUsedInTheRunFolder) {
  kvrtest::ScratchDir scratch;
  const std::string stage = scratch.File("stage"), run = scratch.File("dist"),
                    tmp = scratch.File("mirror.tmp"), pkg = scratch.File("package");
  ASSERT_EQ(std::system(("cp -a " + Q(kvrtest::DistDir()) + " " + Q(stage)).c_str()), 0);
  const Tree made = FilesUnder(stage);
  for (const char* f : kLexicon) ASSERT_EQ(made.count(f), 1u) << f;
  ASSERT_EQ(Mirror(stage, run, tmp), 0);
  EXPECT_EQ(FilesUnder(run), made);

  // kvr ran from the run folder: it learned (its lexicon files rewritten
  // after the build made them) and wrote files of its own.
  for (const char* f : kLexicon) {
    Write(run + f, made.at(f) + "learned");
    Age(run + f, 5);
  }
  for (const char* f : kMadeByKvr) Write(run + f, "the builder's own");
  Tree used = FilesUnder(run);

  // A rebuild that made nothing anew keeps all of it.
  ASSERT_EQ(Mirror(stage, run, tmp), 0);
  EXPECT_EQ(FilesUnder(run), used);
  // One that made the pinyin index anew puts that one in place; the rest
  // of what kvr wrote stays.
  Write(stage + "/pycizudic.idx", "made anew");
  Age(stage + "/pycizudic.idx", 60);
  ASSERT_EQ(Mirror(stage, run, tmp), 0);
  used["/pycizudic.idx"] = "made anew";
  EXPECT_EQ(FilesUnder(run), used);
  EXPECT_FALSE(installer::PathExists(tmp));

  // The package: the stage, byte for byte, none of the builder's files.
  ASSERT_EQ(LayOutPackage(stage, pkg), 0);
  const Tree packed = FilesUnder(pkg + "/Kivra_DistributionFiles");
  EXPECT_TRUE(packed == Shipped(FilesUnder(stage))) << "the package differs from the stage";
  for (const char* f : kMadeByKvr) EXPECT_EQ(packed.count(f), 0u) << f;
  for (const char* f : kLexicon)
    EXPECT_EQ(packed.at(f).find("learned"), std::string::npos) << f << " holds what kvr learned";
  for (const char* f : installer::kPackageOwnFiles)
    EXPECT_TRUE(installer::PathExists(pkg + "/" + f)) << f;
}

// The package script on a small stage of its own: the manifest it writes
// is the one ManifestOf writes and the check passes; a stage holding a
// symbolic link (which the check would refuse) makes no package.
TEST(Package, TheScriptWritesTheManifestTheCheckReadsAndMakesNoPackageWithALink) {
  kvrtest::ScratchDir scratch;
  const std::string stage = scratch.File("stage"), pkg = scratch.File("package");
  ASSERT_EQ(std::system(("mkdir -p " + Q(stage + "/res")).c_str()), 0);
  for (const char* f : installer::kPackageOwnFiles) Write(stage + "/" + f, f);
  for (const char* f : {"kvr", "gbkflat.dic", "res/bar.bmp"}) Write(stage + "/" + f, f);
  ASSERT_EQ(LayOutPackage(stage, pkg), 0);
  ExpectManifestNamesAllAndPasses(pkg);

  for (const char* link : {"res/passwd.txt", "fonts"}) {
    SCOPED_TRACE(link);
    const std::string at = stage + "/" + link;
    ASSERT_EQ(symlink(link[0] == 'r' ? "/etc/passwd" : "/usr/share/fonts", at.c_str()), 0);
    EXPECT_NE(LayOutPackage(stage, scratch.File("with-link")), 0);
    ASSERT_EQ(unlink(at.c_str()), 0);
  }
}

// The build's own package target lays out what this build made (its
// stage): nothing that a kvr run from build/dist made or changed there,
// which a file of the test's own in build/dist stands for.
TEST(Package, TheBuildsPackageTargetLaysOutTheStage) {
  const std::string marker = kvrtest::BinaryDir() + "/dist/Package_test.kvr.ini";
  Write(marker, "the builder's own");
  const std::string cmd = std::string(KVR_CMAKE_COMMAND) + " --build " + Q(kvrtest::BinaryDir()) +
                          " --target kvr_package > /dev/null";
  const int built = std::system(cmd.c_str());
  std::remove(marker.c_str());
  ASSERT_EQ(built, 0) << cmd;
  const std::string pkg = kvrtest::BinaryDir() + "/package";
  const Tree packed = FilesUnder(pkg + "/Kivra_DistributionFiles");
  EXPECT_TRUE(packed == Shipped(FilesUnder(kvrtest::DistDir())))
      << "the package is not the stage " << kvrtest::DistDir();
  // Beside it the manifest of what it holds and of the package's own
  // files, as the installer writes and reads the format: every file
  // named, the check passes.
  ExpectManifestNamesAllAndPasses(pkg);
  EXPECT_EQ(installer::IncompleteDistribution(pkg + "/"), "");
  EXPECT_NE(kvrtest::DistDir(), kvrtest::BinaryDir() + "/dist") << "the tests run what kvr ran";
}

}  // namespace
