// The installation on a scratch tree: a package (kvrsetup's directory with
// Kivra_DistributionFiles/), a system root for the all-users paths and a
// home directory. The clock is the recording host's, so the five-second
// wait costs nothing; the file operations are logged and can fail.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/InstallFolder.h"
#include "framework/SysUtil.h"
#include "framework/internal/PlatformRoot.h"
#include "installer/CMainDlg.h"
#include "installer/FileWork.h"
#include "installer/InstallTexts.h"
#include "installer/Installation.h"
#include "installer/PackageManifest.h"
#include "tests/installer/FilledText.h"
#include "tests/installer/InstallFakes.h"
#include "tests/installer/InstallFixture.h"
#include "tests/support/FileText.h"
#include "tests/support/TestPaths.h"

namespace {

using installer::CInstallation;
using installer::InstallChoice;
using installertest::Filled;

using installertest::DistributionFiles;
using installertest::Install;
using installertest::MakeDirs;
using installertest::ModeOf;
using installertest::Snapshot;
using installertest::StagingLeft;
using installertest::Write;

TEST_F(Install, AFreshInstallationForOneUserMovesEverythingIntoPlace) {
  ASSERT_EQ(Run(OneUser()), 1);
  EXPECT_TRUE(Succeeded()) << (m_errors.empty() ? "" : m_errors[0]);
  const auto tree = Snapshot(Installed());
  const std::map<std::string, std::string> want = {
      {"/doc/", "755"},
      {"/res/", "755"},
      {"/res/bar.bmp", "644 bar"},
      {"/res/keymap.bmp", "644 keymap"},
      {"/fonts/", "755"},
      {"/fonts/fonts.dir", "644 1\nwqy.ttf -x-\n"},
      {"/fonts/wqy.ttf", "644 glyphs"},
      {"/licenses/", "755"},
      {"/licenses/rime.copyright", "644 notice"},
      {"/kvr", "755 the program"},
      {"/pykeys.dic", "644 new pykeys"},
      {"/gbkflat.dic", "644 new gbkflat"},
      {"/py_1key.dic", "644 py_1key"},
      {"/Jux.rc", "644 script"},
      {"/resource.h", "644 ids"},
      {"/sort.dic", "644 sort"},
      {"/morvelui.ini", "644 [UI_STR]\n"},
      {"/tips.txt", "644 tips"},
      {"/KEYMAP.BMP", "644 upper-case keymap"},  // found without case, kept its name
      {"/CiZuFlat.igb", "644 new store"},
      {"/pycizudic.idx", "644 \x80new py index"},
      {"/py2_3ZiCi1stZuMu.idx", "644 new py2"},
      {"/pxcizudic.idx", "644 new px index"},
      {"/ciku.sums", "644 new sums"},
      {"/ch2key.bin", "644 ch2key"},
      {"/chdicres.bin", "644 chdicres"},
      {"/chndic2.bin", "644 chndic2"},
      {"/ch2py.bin", "644 ch2py"},
      {"/kivraguide.htm", "644 guide"},
      {"/extra.htm", "644 more guide"},
      {"/photo.JPG", "644 photo"},
      {"/notes.igb", "644 notes"},
  };
  EXPECT_EQ(tree, want);
  EXPECT_EQ(ModeOf(Installed()), 0755u);
  // The distribution is emptied of what was installed; names starting with
  // '.' are never taken.
  const std::map<std::string, std::string> left = {
      {"/res/", "755"}, {"/fonts/", "755"}, {"/licenses/", "755"}, {"/.hidden.txt", "644 hidden"}};
  EXPECT_EQ(Snapshot(Dist()), left);
  // The staging folder beside the installation is gone.
  EXPECT_EQ(StagingLeft(m_home), "");
  // The scripts start the installed kvr with its fonts on the font path.
  const std::string q = "'" + m_home.substr(0, m_home.find('\'')) + "'\\''s";
  const std::string head =
      "#!/bin/sh\nexport XMODIFIERS=@im=Kivra\nexport GTK_IM_MODULE=xim\n"
      "if [ -n \"$DISPLAY\" ]; then\n  xset +fp " +
      q + "/Kivra/fonts' 2>/dev/null\n  " + q + "/Kivra/kvr' &\n";
  EXPECT_EQ(kvrtest::ReadFileText(m_home + "/kvr"), head + "fi\n");
  EXPECT_EQ(kvrtest::ReadFileText(m_home + "/kivra"), head + "fi\n");
  EXPECT_EQ(kvrtest::ReadFileText(m_home + "/kvrterm"),
            head +
                "  if command -v gnome-terminal >/dev/null 2>&1; then gnome-terminal\n"
                "  elif command -v x-terminal-emulator >/dev/null 2>&1; then x-terminal-emulator\n"
                "  else xterm\n  fi\nfi\n");
  for (const char* s : {"/kvr", "/kivra", "/kvrterm"}) EXPECT_EQ(ModeOf(m_home + s), 0755u) << s;
  // At least five seconds on the host's clock, the bar at 100 at the end.
  EXPECT_EQ(m_host.sleeps, 5);
  ASSERT_FALSE(m_host.calls.empty());
  EXPECT_EQ(m_host.calls.back(), "progress 100");
  EXPECT_TRUE(m_host.questions.empty());
}

// The quoting survives a real shell: with a display the script runs
// "<home>/Kivra/kvr"; without one (a text console, ssh) it prints nothing
// and starts nothing. kvrterm falls back from gnome-terminal to the
// system's terminal, then to xterm.
TEST_F(Install, ScriptsRunFromTheShellStartTheInstalledProgramOnlyWithADisplay) {
  Write(Dist() + "/kvr", "#!/bin/sh\necho started > \"$(dirname \"$0\")/ran\"\n", 0755);
  Seal();
  ASSERT_EQ(Run(OneUser()), 1);
  // The scripts see only this PATH: the shell and dirname of the system,
  // and stand-ins for the display and terminal tools (a terminal the
  // machine itself has is never run).
  const std::string bin = m_root + "/bin";
  MakeDirs(bin);
  for (const char* tool : {"gnome-terminal", "x-terminal-emulator", "xterm", "xset"})
    Write(bin + "/" + tool,
          std::string("#!/bin/sh\necho ") + tool + " >> \"" + m_root + "/terms\"\n", 0755);
  for (const char* tool : {"sh", "dirname"}) {
    const std::string link =
        "ln -s \"$(command -v " + std::string(tool) + ")\" " + bin + "/" + tool;
    ASSERT_EQ(std::system(link.c_str()), 0) << tool;
  }
  const std::string out = m_root + "/out";
  const std::string run = "cd / && env -i PATH=" + bin + " HOME=/nonexistent ";
  ASSERT_EQ(std::system((run + "sh \"" + m_home + "/kvr\" > " + out + " 2>&1").c_str()), 0);
  ASSERT_EQ(std::system((run + "sh \"" + m_home + "/kvrterm\" >> " + out + " 2>&1").c_str()), 0);
  usleep(300000);
  EXPECT_EQ(kvrtest::ReadFileText(out), "") << "nothing printed";
  EXPECT_FALSE(installer::PathExists(Installed() + "/ran")) << "nothing started";
  EXPECT_FALSE(installer::PathExists(m_root + "/terms"));
  ASSERT_EQ(std::system((run + "DISPLAY=:97 sh \"" + m_home + "/kvr\"").c_str()), 0);
  for (int i = 0; i < 50 && kvrtest::ReadFileText(Installed() + "/ran").empty(); ++i)
    usleep(100000);
  EXPECT_EQ(kvrtest::ReadFileText(Installed() + "/ran"), "started\n");
  // kvrterm opens gnome-terminal; without it the system's terminal;
  // without that too, xterm.
  ASSERT_EQ(std::system((run + "DISPLAY=:97 sh \"" + m_home + "/kvrterm\"").c_str()), 0);
  unlink((bin + "/gnome-terminal").c_str());
  ASSERT_EQ(std::system((run + "DISPLAY=:97 sh \"" + m_home + "/kvrterm\"").c_str()), 0);
  unlink((bin + "/x-terminal-emulator").c_str());
  ASSERT_EQ(std::system((run + "DISPLAY=:97 sh \"" + m_home + "/kvrterm\"").c_str()), 0);
  EXPECT_EQ(kvrtest::ReadFileText(m_root + "/terms"),
            "xset\nxset\ngnome-terminal\nxset\nx-terminal-emulator\nxset\nxterm\n");
}

TEST_F(Install, ReinstallingAsksAboutTheOldLexiconAndOnlyNoReplacesIt) {
  // With a kvr of the installation running on, the question says what No
  // means to it (it writes nothing over the new lexicon).
  struct Case {
    int answer;
    bool kept;
    bool kvrRunsOn;
  } const cases[] = {{6, true, false}, {2, true, false}, {7, false, false}, {7, false, true}};
  // The whole set: the store and everything that points into it; the
  // package ships no association maps, so No leaves none of the old ones.
  const std::map<std::string, std::string> lexicon = {{"CiZuFlat.igb", "old store"},
                                                      {"pycizudic.idx", "\x81old py index"},
                                                      {"py2_3ZiCi1stZuMu.idx", "old py2"},
                                                      {"pxcizudic.idx", "old px index"},
                                                      {"depend1.map", "old map 1"},
                                                      {"depend2.map", "old map 2"},
                                                      {"ciku.sums", "old sums"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.answer << (c.kvrRunsOn ? " kvr runs on" : ""));
    MakeDirs(Installed());
    for (const auto& [name, content] : lexicon) Write(Installed() + "/" + name, content);
    Stage();  // a full distribution again
    m_host = installertest::RecordingInstallHost();
    m_host.answer = c.answer;
    installer::InstallChoice choice = OneUser();
    choice.kvrRunsOn = c.kvrRunsOn;
    ASSERT_EQ(Run(choice), 1);
    EXPECT_TRUE(Succeeded());
    ASSERT_EQ(m_host.questions.size(), 1u);
    EXPECT_EQ(m_host.questions[0], c.kvrRunsOn ? installer::texts::kKeepOldLexiconKvrRuns
                                               : installer::texts::kKeepOldLexicon);
    for (const auto& [name, content] : lexicon) {
      SCOPED_TRACE(name);
      const auto shipped = DistributionFiles().find(name);
      if (c.kept)
        EXPECT_EQ(kvrtest::ReadFileText(Installed() + "/" + name), content);
      else if (shipped != DistributionFiles().end())
        EXPECT_EQ(kvrtest::ReadFileText(Installed() + "/" + name), shipped->second);
      else
        EXPECT_FALSE(installer::PathExists(Installed() + "/" + name));
      // Installed or not, the package's lexicon does not stay in it.
      EXPECT_FALSE(installer::PathExists(Dist() + "/" + name));
    }
    EXPECT_EQ(kvrtest::ReadFileText(Installed() + "/gbkflat.dic"), "new gbkflat");
  }
}

TEST_F(Install, ALexiconWithoutWeightsIsReplacedWithoutAQuestion) {
  MakeDirs(Installed());
  Write(Installed() + "/CiZuFlat.igb", "old store");
  Write(Installed() + "/pycizudic.idx", "\x7fold");
  ASSERT_EQ(Run(OneUser()), 1);
  EXPECT_TRUE(m_host.questions.empty());
  EXPECT_EQ(kvrtest::ReadFileText(Installed() + "/CiZuFlat.igb"), "new store");
}

TEST_F(Install, DerivedDictionariesAndAllTheirFuzzyVariantsAreRemoved) {
  MakeDirs(Installed());
  std::vector<std::string> derived;
  for (const char* name : {"pykeys.dic", "gbkflat.dic", "flatAuto.dic", "flatAdjust.dic"}) {
    derived.push_back(name);
    for (int bits = 0; bits < 16; ++bits) {
      char suffix[8];
      std::snprintf(suffix, sizeof suffix, "%d%d%d%d", bits >> 3 & 1, bits >> 2 & 1, bits >> 1 & 1,
                    bits & 1);
      derived.push_back(std::string(name) + suffix);
    }
  }
  for (const std::string& name : derived) Write(Installed() + "/" + name, "derived");
  Write(Installed() + "/pykeys.dic.mine", "the user's");
  ASSERT_EQ(Run(OneUser()), 1);
  EXPECT_TRUE(Succeeded());
  for (const std::string& name : derived) {
    SCOPED_TRACE(name);
    const bool shipped = name == "pykeys.dic" || name == "gbkflat.dic";
    EXPECT_EQ(installer::PathExists(Installed() + "/" + name), shipped);
  }
  EXPECT_EQ(kvrtest::ReadFileText(Installed() + "/pykeys.dic.mine"), "the user's");
}

// A package built without a file the installer knows (its manifest does
// not name it) installs without it.
TEST_F(Install, AFileThePackageWasBuiltWithoutIsPassedOver) {
  unlink((Dist() + "/tips.txt").c_str());
  unlink((Dist() + "/sort.dic").c_str());
  Seal();
  ASSERT_EQ(Run(OneUser()), 1);
  EXPECT_TRUE(Succeeded());
  EXPECT_FALSE(installer::PathExists(Installed() + "/tips.txt"));
  EXPECT_EQ(kvrtest::ReadFileText(Installed() + "/kvr"), "the program");
}

// Every damage a package can come with, over a working installation: each
// is refused before anything changes, in one box that names the file; the
// installation, the launch scripts and the package stay as they were.
// The names of the distribution's files in path order: all that "rm *"
// removes (every 0: not those starting with '.'), or every other one
// (every 2).
std::vector<std::string> DistNames(int every) {
  std::vector<std::string> names;
  int i = 0;
  for (const auto& [name, content] : DistributionFiles())
    if (every == 0 ? name[0] != '.' : i++ % every == 0) names.push_back(name);
  return names;
}

TEST_F(Install, ADamagedPackageIsRefusedAndTheInstallationStaysAsItWas) {
  ASSERT_EQ(Run(OneUser()), 1);
  ASSERT_TRUE(Succeeded());
  const auto installed = Snapshot(m_home);
  namespace t = installer::texts;
  const std::string manifest = Package() + "/" + installer::kManifestName;
  auto truncate = [this](const char* name) {
    return [this, name] {
      const std::string path = Dist() + "/" + name;
      ASSERT_EQ(::truncate(path.c_str(), DistributionFiles().at(name).size() / 2), 0) << path;
    };
  };
  auto size = [](const char* name) { return std::to_string(DistributionFiles().at(name).size()); };
  auto half = [](const char* name) {
    return std::to_string(DistributionFiles().at(name).size() / 2);
  };
  struct Case {
    const char* name;
    std::function<void()> damage;
    std::string box;
  } const cases[] = {
      {"ch2py.bin cut short", truncate("ch2py.bin"),
       Filled(t::kPackageFileSize, Dist() + "/ch2py.bin", half("ch2py.bin"), size("ch2py.bin"))},
      {"gbkflat.dic cut short", truncate("gbkflat.dic"),
       Filled(t::kPackageFileSize, Dist() + "/gbkflat.dic", half("gbkflat.dic"),
              size("gbkflat.dic"))},
      {"pykeys.dic cut short", truncate("pykeys.dic"),
       Filled(t::kPackageFileSize, Dist() + "/pykeys.dic", half("pykeys.dic"), size("pykeys.dic"))},
      {"pycizudic.idx cut short", truncate("pycizudic.idx"),
       Filled(t::kPackageFileSize, Dist() + "/pycizudic.idx", half("pycizudic.idx"),
              size("pycizudic.idx"))},
      {"CiZuFlat.igb cut short", truncate("CiZuFlat.igb"),
       Filled(t::kPackageFileSize, Dist() + "/CiZuFlat.igb", half("CiZuFlat.igb"),
              size("CiZuFlat.igb"))},
      {"a file longer", [this] { Write(Dist() + "/sort.dic", "sort and more"); },
       Filled(t::kPackageFileSize, Dist() + "/sort.dic", "13", size("sort.dic"))},
      {"a file missing", [this] { unlink((Dist() + "/tips.txt").c_str()); },
       Filled(t::kIncompleteDistribution, Dist(), "tips.txt")},
      {"a file in a subfolder missing", [this] { unlink((Dist() + "/fonts/wqy.ttf").c_str()); },
       Filled(t::kIncompleteDistribution, Dist(), "fonts/wqy.ttf")},
      {"the store missing", [this] { unlink((Dist() + "/CiZuFlat.igb").c_str()); },
       Filled(t::kIncompleteDistribution, Dist(), "CiZuFlat.igb")},
      {"a byte changed", [this] { Write(Dist() + "/pykeys.dic", "new pykeyS"); },
       Filled(t::kPackageFileChanged, Dist() + "/pykeys.dic")},
      {"a byte changed in a subfolder", [this] { Write(Dist() + "/res/bar.bmp", "baR"); },
       Filled(t::kPackageFileChanged, Dist() + "/res/bar.bmp")},
      {"a folder in a file's place",
       [this] {
         unlink((Dist() + "/sort.dic").c_str());
         MakeDirs(Dist() + "/sort.dic");
       },
       Filled(t::kPackageFolder, Dist() + "/sort.dic")},
      {"the manifest missing", [&] { unlink(manifest.c_str()); }, Filled(t::kNoManifest, manifest)},
      {"the manifest cut short",
       [&] {
         const std::string text = kvrtest::ReadFileText(manifest);
         Write(manifest, text.substr(0, text.size() - 10));
       },
       Filled(t::kBadManifest, manifest,
              std::to_string(DistributionFiles().size() + std::size(installer::kPackageOwnFiles) +
                             1))},
      {"the manifest's sum of a file changed",
       [&] {
         std::string text = kvrtest::ReadFileText(manifest);
         const size_t at = text.find(" Kivra_DistributionFiles/kvr\n") - 1;
         text[at] = text[at] == '0' ? '1' : '0';
         Write(manifest, text);
       },
       Filled(t::kPackageFileChanged, Dist() + "/kvr")},
      // Emptied by an installation, or half emptied by one that was killed
      // as it took the files out: every file it lacks is counted, the
      // first named, and the box says the package is used up.
      {"an emptied package",
       [this] { ASSERT_EQ(std::system(("rm -rf '" + Dist() + "'/*").c_str()), 0); },
       installertest::MissingFilesBox(Dist(), DistNames(0))},
      {"half the package's files taken out",
       [this] {
         for (const std::string& name : DistNames(2)) unlink((Dist() + "/" + name).c_str());
       },
       installertest::MissingFilesBox(Dist(), DistNames(2))},
      {"two of the package's own files missing",
       [this] {
         unlink((Package() + "/kvrsetup.rc").c_str());
         unlink((Package() + "/license2.txt").c_str());
       },
       installertest::MissingFilesBox(Package(), {"kvrsetup.rc", "license2.txt"})},
      // Whatever the manifest does not name would be installed all the
      // same: in res/, at the top by extension, with its mode, or into
      // the lexicon's set.
      {"a file in res/ it does not name", [this] { Write(Dist() + "/res/evil.so", "code"); },
       Filled(t::kPackageFileUnlisted, Dist() + "/res/evil.so")},
      {"a text file at the top it does not name",
       [this] { Write(Dist() + "/readme-first.txt", "text"); },
       Filled(t::kPackageFileUnlisted, Dist() + "/readme-first.txt")},
      {"a program it does not name", [this] { Write(Dist() + "/kvrhelper", "program", 0755); },
       Filled(t::kPackageFileUnlisted, Dist() + "/kvrhelper")},
      {"a map of the lexicon it does not name", [this] { Write(Dist() + "/depend1.map", "a map"); },
       Filled(t::kPackageFileUnlisted, Dist() + "/depend1.map")},
      {"a hidden file it does not name", [this] { Write(Dist() + "/fonts/.x", "x"); },
       Filled(t::kPackageFileUnlisted, Dist() + "/fonts/.x")},
      {"a pipe", [this] { ASSERT_EQ(mkfifo((Dist() + "/pipe").c_str(), 0644), 0); },
       Filled(t::kPackageFileUnlisted, Dist() + "/pipe")},
      {"a pipe in a listed file's place",
       [this] {
         unlink((Dist() + "/tips.txt").c_str());
         ASSERT_EQ(mkfifo((Dist() + "/tips.txt").c_str(), 0644), 0);
       },
       Filled(t::kPackagePipe, Dist() + "/tips.txt")},
      // A link installs as a link, to whatever it names; one to a file
      // identical to the listed one is no file of the package either.
      {"a link to a system file",
       [this] { ASSERT_EQ(symlink("/etc/passwd", (Dist() + "/passwd.txt").c_str()), 0); },
       Filled(t::kPackageLink, Dist() + "/passwd.txt")},
      {"a link to an identical file in a listed file's place", [this] { LinkToACopy("tips.txt"); },
       Filled(t::kPackageLink, Dist() + "/tips.txt")},
      {"a link to an identical folder in a folder's place", [this] { LinkToACopy("res"); },
       Filled(t::kPackageLink, Dist() + "/res")},
      {"the distribution a link to an identical one",
       [this] {
         ASSERT_EQ(rename(Dist().c_str(), (Package() + "/dist.copy").c_str()), 0);
         ASSERT_EQ(symlink("dist.copy", Dist().c_str()), 0);
       },
       Filled(t::kPackageLink, Dist())},
      // The package's own files beside the distribution.
      {"the resource script missing", [this] { unlink((Package() + "/kvrsetup.rc").c_str()); },
       Filled(t::kIncompleteDistribution, Package(), "kvrsetup.rc")},
      {"the agreement missing", [this] { unlink((Package() + "/license1.txt").c_str()); },
       Filled(t::kIncompleteDistribution, Package(), "license1.txt")},
      {"the UI texts changed", [this] { Write(Package() + "/morvelui.ini", "own morvelui.inI"); },
       Filled(t::kPackageFileChanged, Package() + "/morvelui.ini")},
      {"an agreement a link to an identical file",
       [this] {
         ASSERT_EQ(
             rename((Package() + "/license2.txt").c_str(), (Package() + "/license2.copy").c_str()),
             0);
         ASSERT_EQ(symlink("license2.copy", (Package() + "/license2.txt").c_str()), 0);
       },
       Filled(t::kPackageLink, Package() + "/license2.txt")},
      {"the manifest a link to an identical one",
       [&] {
         ASSERT_EQ(rename(manifest.c_str(), (Package() + "/manifest.copy").c_str()), 0);
         ASSERT_EQ(symlink("manifest.copy", manifest.c_str()), 0);
       },
       Filled(t::kPackageLink, manifest)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(std::system(("rm -rf " + installer::ShellQuote(Package())).c_str()), 0);
    Stage();
    c.damage();
    const auto package = Snapshot(Package());
    m_host = installertest::RecordingInstallHost();
    m_ops.log.clear();
    EXPECT_EQ(Run(OneUser()), 0);
    ASSERT_EQ(m_host.messages.size(), 1u);
    EXPECT_EQ(m_host.messages[0], c.box);
    EXPECT_TRUE(m_host.questions.empty());
    EXPECT_TRUE(m_host.calls.empty()) << m_host.calls[0];
    EXPECT_TRUE(m_ops.log.empty()) << m_ops.log[0];
    EXPECT_EQ(Snapshot(Package()), package);
    EXPECT_EQ(Snapshot(m_home), installed);
  }
  // The same package whole again installs.
  ASSERT_EQ(std::system(("rm -rf " + installer::ShellQuote(Package())).c_str()), 0);
  Stage();
  m_host = installertest::RecordingInstallHost();
  ASSERT_EQ(Run(OneUser()), 1);
  EXPECT_TRUE(Succeeded());
}

// A second run from the distribution the first run emptied (or a broken
// one) must not remove the installed dictionaries and call that success.
TEST_F(Install, ADistributionWithoutTheProgramOrItsDictionariesIsRefused) {
  ASSERT_EQ(Run(OneUser()), 1);
  ASSERT_TRUE(Succeeded());
  const auto installed = Snapshot(m_home);
  for (const char* missing : {"kvr", "gbkflat.dic", "pykeys.dic"}) {
    SCOPED_TRACE(missing);
    Stage();
    unlink((Dist() + "/" + missing).c_str());
    const auto dist = Snapshot(Dist());
    m_host = installertest::RecordingInstallHost();
    m_ops.log.clear();
    EXPECT_EQ(Run(OneUser()), 0);
    ASSERT_EQ(m_host.messages.size(), 1u);
    EXPECT_NE(m_host.messages[0].find(std::string(" ") + missing + "。"), std::string::npos)
        << m_host.messages[0];
    EXPECT_TRUE(m_ops.log.empty()) << m_ops.log[0];
    EXPECT_EQ(Snapshot(Dist()), dist);
    EXPECT_EQ(Snapshot(m_home), installed);
  }
}

TEST_F(Install, AcrossFileSystemsFilesAreCopiedOverTheTargetAndTheSourcesRemoved) {
  // The copies go into place from the staging folder beside the install
  // directory; this one lies on another file system.
  m_ops.failRename = [](const std::string& from) {
    return from.find("/.kvrsetup-staging.") != std::string::npos;
  };
  // A link planted where a file is installed is replaced, not written
  // through.
  MakeDirs(Installed());
  Write(m_root + "/victim", "someone's file", 0600);
  ASSERT_EQ(symlink((m_root + "/victim").c_str(), (Installed() + "/sort.dic").c_str()), 0);
  ASSERT_EQ(Run(OneUser()), 1);
  EXPECT_TRUE(Succeeded()) << (m_errors.empty() ? "" : m_errors[0]);
  EXPECT_EQ(kvrtest::ReadFileText(Installed() + "/kvr"), "the program");
  EXPECT_EQ(ModeOf(Installed() + "/kvr"), 0755u);
  EXPECT_EQ(kvrtest::ReadFileText(Installed() + "/res/bar.bmp"), "bar");
  EXPECT_EQ(ModeOf(Installed() + "/res/bar.bmp"), 0644u);
  EXPECT_EQ(kvrtest::ReadFileText(Installed() + "/sort.dic"), "sort");
  EXPECT_EQ(kvrtest::ReadFileText(m_root + "/victim"), "someone's file");
  EXPECT_EQ(ModeOf(m_root + "/victim"), 0600u);
  EXPECT_FALSE(installer::PathExists(Dist() + "/kvr"));
  EXPECT_FALSE(installer::PathExists(Dist() + "/res/bar.bmp"));
}

// The package's folder is another user's (he built it; root runs its
// kvrsetup for all users): the installation is root's all the same, and
// so is a folder of it that an earlier installation left to him.
TEST_F(Install, ForAllUsersEveryInstalledFileIsRootsWhoeverOwnsThePackage) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the package away";
  constexpr uid_t kOther = 4321;
  MakeDirs(SysInstalled() + "/res");
  Write(SysInstalled() + "/kvr", "old program", 0777);
  ASSERT_EQ(
      std::system(("chown -R " + std::to_string(kOther) + ":" + std::to_string(kOther) + " " +
                   installer::ShellQuote(Package()) + " " + installer::ShellQuote(SysInstalled()) +
                   " && chmod 0777 " + installer::ShellQuote(SysInstalled()))
                      .c_str()),
      0);
  ASSERT_EQ(Run(AllUsers()), 1);
  EXPECT_TRUE(Succeeded() || m_host.messages.back() == installer::texts::kInstalledWithWarning)
      << (m_errors.empty() ? "" : m_errors[0]);
  int files = 0;
  const auto check = [&](const std::string& path, const struct stat& st) {
    SCOPED_TRACE(path);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_gid, 0u);
    const bool program = path == SysInstalled() + "/kvr" || path == m_root + "/sys/usr/bin/kvr" ||
                         path == m_root + "/sys/usr/bin/kivra" ||
                         path == m_root + "/sys/usr/bin/kvrterm";
    const mode_t want = S_ISDIR(st.st_mode) ? 0755 : program ? 0755 : 0644;
    EXPECT_EQ(st.st_mode & 07777, want);
    files += S_ISREG(st.st_mode);
  };
  struct stat top {};
  ASSERT_EQ(lstat(SysInstalled().c_str(), &top), 0);
  check(SysInstalled(), top);
  kvrtest::ForEachUnder(SysInstalled(), [&](const std::string& rel, const struct stat& st) {
    check(SysInstalled() + rel, st);
  });
  for (const char* script : {"/kvr", "/kivra", "/kvrterm"}) {
    struct stat st {};
    ASSERT_EQ(lstat((m_root + "/sys/usr/bin" + script).c_str(), &st), 0);
    check(m_root + "/sys/usr/bin" + script, st);
  }
  EXPECT_GE(files, 25);
  EXPECT_EQ(StagingLeft(m_root + "/sys/usr/bin"), "");
  // The package is emptied as before.
  EXPECT_FALSE(installer::PathExists(Dist() + "/kvr"));
}

// A file of the package hard-linked to another file (someone's): the
// installed file is a new one, never that inode, and the other file keeps
// its content; only the package's name of it goes.
TEST_F(Install, AFileHardLinkedIntoThePackageIsInstalledAsANewFile) {
  const std::string other = m_root + "/someone's tips";
  Write(other, "tips", 0644);
  ASSERT_EQ(unlink((Dist() + "/tips.txt").c_str()), 0);
  ASSERT_EQ(link(other.c_str(), (Dist() + "/tips.txt").c_str()), 0);
  Seal();
  struct stat before {};
  ASSERT_EQ(stat(other.c_str(), &before), 0);
  ASSERT_EQ(Run(OneUser()), 1);
  EXPECT_TRUE(Succeeded()) << (m_errors.empty() ? "" : m_errors[0]);
  struct stat installed {
  }, after{};
  ASSERT_EQ(stat((Installed() + "/tips.txt").c_str(), &installed), 0);
  ASSERT_EQ(stat(other.c_str(), &after), 0);
  EXPECT_NE(installed.st_ino, before.st_ino);
  EXPECT_EQ(installed.st_nlink, 1u);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 1u) << "the package's name of it stays";
  EXPECT_EQ(kvrtest::ReadFileText(Installed() + "/tips.txt"), "tips");
  EXPECT_EQ(kvrtest::ReadFileText(other), "tips");
  EXPECT_FALSE(installer::PathExists(Dist() + "/tips.txt"));
}

// A file of the package changed after the installation checked it (the
// check and the copy read it apart): the copy is what is checked, so the
// change is refused as at start, in the same words on the terminal, and
// nothing changes: neither the installation nor the rest of the package,
// and no staging folder stays.
TEST_F(Install, AFileChangedBetweenTheCheckAndTheCopyIsRefusedAndNothingChanges) {
  ASSERT_EQ(Run(OneUser()), 1);
  ASSERT_TRUE(Succeeded());
  const auto installed = Snapshot(m_home);
  namespace t = installer::texts;
  struct Case {
    const char* name;
    std::function<void()> swap;
    std::string box;
  } const cases[] = {
      {"a byte changed", [this] { Write(Dist() + "/kvr", "the progrAm", 0755); },
       Filled(t::kPackageFileChanged, Dist() + "/kvr")},
      {"a byte changed in a subfolder", [this] { Write(Dist() + "/fonts/wqy.ttf", "glyphS"); },
       Filled(t::kPackageFileChanged, Dist() + "/fonts/wqy.ttf")},
      {"grown", [this] { Write(Dist() + "/sort.dic", "sort and more"); },
       Filled(t::kPackageFileSize, Dist() + "/sort.dic", "13", "4")},
      {"gone", [this] { unlink((Dist() + "/tips.txt").c_str()); },
       Filled(t::kIncompleteDistribution, Dist(), "tips.txt")},
      {"a link to an identical file", [this] { LinkToACopy("tips.txt"); },
       Filled(t::kPackageLink, Dist() + "/tips.txt")},
      {"a folder on the way a link to an identical one", [this] { LinkToACopy("res"); },
       Filled(t::kPackageLink, Dist() + "/res/bar.bmp")},
      {"a pipe",
       [this] {
         unlink((Dist() + "/sort.dic").c_str());
         ASSERT_EQ(mkfifo((Dist() + "/sort.dic").c_str(), 0644), 0);
       },
       Filled(t::kPackagePipe, Dist() + "/sort.dic")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(std::system(("rm -rf " + installer::ShellQuote(Package())).c_str()), 0);
    Stage();
    m_host = installertest::RecordingInstallHost();
    m_ops.log.clear();
    std::map<std::string, std::string> package;
    CInstallation install(OneUser(), m_host, m_ops);
    install.SetAfterPackageCheckForTest([&] {
      c.swap();
      package = Snapshot(Package());
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(install.InstallApp(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(install.Installed());
    ASSERT_EQ(m_host.messages.size(), 1u);
    EXPECT_EQ(m_host.messages[0], c.box);
    EXPECT_NE(err.find("kvrsetup: " + c.box + "\n"), std::string::npos) << err;
    EXPECT_TRUE(m_host.calls.empty()) << m_host.calls[0];
    EXPECT_TRUE(m_ops.log.empty()) << m_ops.log[0];
    EXPECT_EQ(Snapshot(Package()), package);
    EXPECT_EQ(Snapshot(m_home), installed);
  }
}

TEST_F(Install, AMoveThatFailsMakesTheOutcomeAFailure) {
  m_ops.renameErrno = EACCES;
  m_ops.failRename = [](const std::string& from) {
    return from.find("/gbkflat.dic") != std::string::npos;
  };
  ASSERT_EQ(Run(OneUser()), 1);
  ASSERT_FALSE(m_host.messages.empty());
  EXPECT_EQ(m_host.messages.back(), installer::texts::kFailed);
  ASSERT_FALSE(m_errors.empty());
  EXPECT_NE(m_errors[0].find("gbkflat.dic"), std::string::npos);
  // A program folder without it is no whole one: it never takes the old
  // one's place (here, there was none), and the package stays whole.
  EXPECT_FALSE(installer::PathExists(Installed()));
  EXPECT_EQ(kvrtest::ReadFileText(Dist() + "/gbkflat.dic"), "new gbkflat");
  EXPECT_EQ(kvrtest::ReadFileText(Dist() + "/kvr"), "the program");
  EXPECT_EQ(StagingLeft(m_home), "");
  // Over an installation, that installation stays as it was.
  m_ops.failRename = nullptr;
  m_host = installertest::RecordingInstallHost();
  ASSERT_EQ(Run(OneUser()), 1);
  ASSERT_TRUE(Succeeded());
  Write(Installed() + "/kvr.ini", "[Config]\n");
  const auto installed = Snapshot(Installed());
  Stage();
  m_ops.failRename = [](const std::string& from) {
    return from.find("/gbkflat.dic") != std::string::npos;
  };
  m_host = installertest::RecordingInstallHost();
  ASSERT_EQ(Run(OneUser()), 1);
  EXPECT_EQ(m_host.messages.back(), installer::texts::kFailed);
  EXPECT_TRUE(Snapshot(Installed()) == installed);
}

// A reinstallation whose exchange of the two folders is refused as such
// (the old folder in an overlay's lower layer gives EXDEV; a file system or
// a kernel without the call) moves nothing: it takes the file-by-file way
// under the marker and succeeds. Any other failure of the exchange fails
// the installation with the old folder whole and the package full.
TEST_F(Install, AnExchangeRefusedTakesTheMarkedWayAndAnyOtherFailureChangesNothing) {
  ASSERT_EQ(Run(OneUser()), 1);
  ASSERT_TRUE(Succeeded());
  const struct {
    const char* name;
    int err;
    bool installs;
  } cases[] = {
      {"EXDEV: the old folder in an overlay's lower layer", EXDEV, true},
      {"EINVAL: a file system without the exchange", EINVAL, true},
      {"ENOSYS: a kernel without the call", ENOSYS, true},
      {"EOPNOTSUPP", EOPNOTSUPP, true},
      {"EIO", EIO, false},
      {"ENOSPC", ENOSPC, false},
      {"EACCES", EACCES, false},
      {"EBUSY", EBUSY, false},
  };
  const std::string marker = Installed() + "/" + installfolder::kCutShortMarker;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Stage();
    Write(Installed() + "/kvr.ini", "[Config]\nInputMthd=3\n");
    Write(Installed() + "/CiZuFlat.igb", "old store");
    const auto old = Snapshot(Installed());
    const auto package = Snapshot(Package());
    m_host = installertest::RecordingInstallHost();
    m_host.answer = 7;  // the new lexicon
    m_ops.log.clear();
    m_ops.exchangeErrno = c.err;
    testing::internal::CaptureStderr();
    ASSERT_EQ(Run(OneUser()), 1);
    const std::string said = testing::internal::GetCapturedStderr();
    m_ops.exchangeErrno = 0;
    EXPECT_EQ(std::count_if(m_ops.log.begin(), m_ops.log.end(),
                            [](const std::string& l) { return l.rfind("exchange ", 0) == 0; }),
              1);
    EXPECT_FALSE(installer::PathExists(marker));
    EXPECT_EQ(StagingLeft(m_home), "");
    if (c.installs) {
      EXPECT_TRUE(Succeeded()) << said;
      EXPECT_EQ(kvrtest::ReadFileText(Installed() + "/CiZuFlat.igb"), "new store");
      EXPECT_EQ(kvrtest::ReadFileText(Installed() + "/kvr.ini"), "[Config]\nInputMthd=3\n");
      EXPECT_FALSE(installer::PathExists(Dist() + "/kvr")) << "the package was not emptied";
    } else {
      ASSERT_FALSE(m_host.messages.empty());
      EXPECT_EQ(m_host.messages.back(), installer::texts::kFailed);
      EXPECT_NE(said.find(std::strerror(c.err)), std::string::npos) << said;
      EXPECT_TRUE(Snapshot(Installed()) == old) << "the old installation changed";
      EXPECT_TRUE(Snapshot(Package()) == package) << "the package changed";
    }
  }
}

// The same on a real overlay, as on the root of a container or a live
// system: the old installation in the lower layer, where the kernel
// refuses the exchange with EXDEV. The installation, run in a child with a
// mount namespace of its own, takes the marked way and ends new and whole.
// Needs root and overlayfs; skipped without them.
TEST_F(Install, OverAnInstallationInAnOverlaysLowerLayerAReinstallSucceeds) {
  ASSERT_EQ(Run(OneUser()), 1);
  ASSERT_TRUE(Succeeded());
  Write(Installed() + "/kvr.ini", "[Config]\nInputMthd=3\n");
  Write(Installed() + "/CiZuFlat.igb", "old store");
  const std::string lower = m_root + "/lower", upper = m_root + "/upper", work = m_root + "/work";
  ASSERT_EQ(rename(m_home.c_str(), lower.c_str()), 0);
  MakeDirs(m_home);
  MakeDirs(upper);
  MakeDirs(work);
  Stage();
  const std::string marker = Installed() + "/" + installfolder::kCutShortMarker;
  // The child's verdict: 0 installed new and whole, 2 cannot mount (skip),
  // 3 the exchange was not refused, 1 anything else.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      _exit(2);
    const std::string options = "lowerdir=" + lower + ",upperdir=" + upper + ",workdir=" + work;
    if (mount("overlay", m_home.c_str(), "overlay", 0, options.c_str()) != 0) _exit(2);
    m_host = installertest::RecordingInstallHost();
    m_host.answer = 7;  // the new lexicon
    const int ran = Run(OneUser());
    const bool exchanged =
        std::any_of(m_ops.log.begin(), m_ops.log.end(),
                    [](const std::string& l) { return l.rfind("exchange ", 0) == 0; });
    const bool whole =
        ran == 1 && Succeeded() && !installer::PathExists(marker) &&
        kvrtest::ReadFileText(Installed() + "/CiZuFlat.igb") == "new store" &&
        kvrtest::ReadFileText(Installed() + "/kvr.ini") == "[Config]\nInputMthd=3\n" &&
        StagingLeft(m_home).empty();
    for (const std::string& e : m_errors) std::fprintf(stderr, "error: %s\n", e.c_str());
    _exit(!exchanged ? 3 : whole ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no overlay can be mounted here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: no exchange was tried; 1: not installed whole";
}

// A stop asked for (SIGTERM to kvrsetup) at any of the installation's
// steps before the folders move ends it there: nothing installed, no
// launch script, the old installation and the package as they were, the
// staging folder gone. One asked for after the move is not heeded: the
// installation ends whole.
TEST_F(Install, AStopAskedForBeforeTheFoldersMoveChangesNothing) {
  ASSERT_EQ(Run(OneUser()), 1);
  ASSERT_TRUE(Succeeded());
  // How often a whole run asks.
  Stage();
  m_host = installertest::RecordingInstallHost();
  m_host.stopAt = 1000;
  ASSERT_EQ(Run(OneUser()), 1);
  ASSERT_TRUE(Succeeded());
  const int asks = m_host.stopAsks;
  ASSERT_GE(asks, 4) << "the check, the copy, the new folder and its files";
  for (int at = 1; at <= asks; ++at) {
    SCOPED_TRACE("stopped at ask " + std::to_string(at) + " of " + std::to_string(asks));
    Stage();
    Write(Installed() + "/kvr.ini", "[Config]\nInputMthd=3\n");
    unlink((m_home + "/kvr").c_str());
    const auto old = Snapshot(Installed());
    const auto package = Snapshot(Package());
    m_host = installertest::RecordingInstallHost();
    m_host.stopAt = at;
    m_ops.log.clear();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run(OneUser()), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("kvrsetup: asked to end before anything was installed; nothing changed\n"),
              std::string::npos)
        << said;
    EXPECT_TRUE(m_host.messages.empty()) << m_host.messages[0];
    EXPECT_TRUE(Snapshot(Installed()) == old) << "the old installation changed";
    EXPECT_TRUE(Snapshot(Package()) == package) << "the package changed";
    EXPECT_FALSE(installer::PathExists(m_home + "/kvr")) << "a launch script was written";
    EXPECT_EQ(StagingLeft(m_home), "");
    EXPECT_TRUE(std::none_of(m_ops.log.begin(), m_ops.log.end(), [&](const std::string& l) {
      return l.find(Installed()) != std::string::npos;
    })) << "an operation on the installation";
  }
}

// Root removes and sets modes in the install directory; links planted
// there are removed, never followed, and earlier 0777 modes go.
TEST_F(Install, LinksInTheInstallDirectoryAreRemovedNotFollowed) {
  MakeDirs(SysInstalled());
  chmod(SysInstalled().c_str(), 0777);
  Write(m_root + "/secret", "secret", 0600);
  ASSERT_EQ(symlink((m_root + "/secret").c_str(), (SysInstalled() + "/flatAuto.dic0110").c_str()),
            0);
  Write(m_root + "/sys/etc/X11/xinit/xinitrc.d/xinput",
        kvrtest::ReadFileText(std::string(KVR_TEST_SOURCE_DIR_FOR_FIXTURES) + "/zh_CN_chinput.in"));
  ASSERT_EQ(Run(AllUsers()), 1);
  EXPECT_TRUE(Succeeded()) << (m_errors.empty() ? "" : m_errors[0]);
  EXPECT_FALSE(installer::PathExists(SysInstalled() + "/flatAuto.dic0110"));
  EXPECT_EQ(ModeOf(m_root + "/secret"), 0600u);
  EXPECT_EQ(kvrtest::ReadFileText(m_root + "/secret"), "secret");
  EXPECT_EQ(ModeOf(SysInstalled()), 0755u);
  for (const auto& line : m_ops.log)
    EXPECT_EQ(line.find(m_root + "/secret"), std::string::npos) << line;
}

TEST_F(Install, ForAllUsersTheXinputScriptIsEditedAndTheScriptsGoToUsrBin) {
  const std::string xinput = m_root + "/sys/etc/X11/xinit/xinitrc.d/xinput";
  const std::string original =
      kvrtest::ReadFileText(std::string(KVR_TEST_SOURCE_DIR_FOR_FIXTURES) + "/zh_CN_chinput.in");
  Write(xinput, original, 0755);
  ASSERT_EQ(Run(AllUsers()), 1);
  EXPECT_TRUE(Succeeded());
  EXPECT_EQ(
      kvrtest::ReadFileText(xinput),
      kvrtest::ReadFileText(std::string(KVR_TEST_SOURCE_DIR_FOR_FIXTURES) + "/zh_CN_chinput.want"));
  EXPECT_EQ(kvrtest::ReadFileText(xinput + ".kvrbk"), original);
  EXPECT_EQ(ModeOf(xinput), 0755u);
  EXPECT_EQ(kvrtest::ReadFileText(m_root + "/sys/usr/bin/kvr"),
            "#!/bin/sh\nexport XMODIFIERS=@im=Kivra\nexport GTK_IM_MODULE=xim\n"
            "if [ -n \"$DISPLAY\" ]; then\n  xset +fp '/usr/bin/Kivra/fonts' 2>/dev/null\n"
            "  '/usr/bin/Kivra/kvr' &\nfi\n");
  EXPECT_EQ(kvrtest::ReadFileText(SysInstalled() + "/kvr"), "the program");
  EXPECT_FALSE(installer::PathExists(m_home + "/.bash_profile"));
}

// What the guides say of the installation is what the installer does:
// the place it offers for all users (the one-user place is the same name
// under the home directory), and every setting they name is one the start
// script it writes exports.
TEST_F(Install, TheGuidesStateThePlacesAndSettingsOfTheInstallation) {
  const std::string place = std::string(installer::gszUsrBin) + "/Kivra";
  const std::vector<std::string> readme =
      kvrtest::CodeSpans(kvrtest::ReadFileText(kvrtest::DistDir() + "/readme2.igb"));
  EXPECT_NE(std::find(readme.begin(), readme.end(), place), readme.end());
  EXPECT_NE(std::find(readme.begin(), readme.end(), place.substr(place.rfind('/') + 1)),
            readme.end());
  ASSERT_EQ(Run(OneUser()), 1);
  EXPECT_EQ(Installed(), m_home + place.substr(place.rfind('/')));
  const std::string script = kvrtest::ReadFileText(m_home + "/kvr");
  int settings = 0;
  for (const char* guide : {"readme2.igb", "kivraguide.htm"}) {
    for (const std::string& code :
         kvrtest::CodeSpans(kvrtest::ReadFileText(kvrtest::DistDir() + "/" + guide))) {
      if (code.find('=') == std::string::npos) continue;
      ++settings;
      EXPECT_NE(script.find("\nexport " + code + "\n"), std::string::npos) << guide << ": " << code;
    }
  }
  EXPECT_GE(settings, 3);
}

TEST_F(Install, AnXinputScriptThatCannotBeEditedIsReportedAndTheFilesStay) {
  const std::string xinput = m_root + "/sys/etc/X11/xinit/xinitrc.d/xinput";
  Write(xinput, "XIM_PROGRAM=/usr/bin/other\n");
  ASSERT_EQ(Run(AllUsers()), 1);
  ASSERT_EQ(m_host.messages.size(), 2u);
  EXPECT_NE(m_host.messages[0].find("/etc/X11/xinit/xinitrc.d/xinput"), std::string::npos);
  EXPECT_NE(m_host.messages[0].find("/usr/bin/kvr"), std::string::npos);
  EXPECT_EQ(m_host.messages[1], installer::texts::kInstalledWithWarning);
  EXPECT_EQ(kvrtest::ReadFileText(xinput), "XIM_PROGRAM=/usr/bin/other\n");
  EXPECT_EQ(kvrtest::ReadFileText(SysInstalled() + "/kvr"), "the program");
  EXPECT_TRUE(installer::PathExists(m_root + "/sys/usr/bin/kvrterm"));
}

TEST_F(Install, OnRedFlagRfinputIsBackedUpAndNoScriptSetsXModifiers) {
  const std::string rfinput = m_root + "/sys/usr/bin/rfinput";
  Write(rfinput, "#!/bin/sh\nexec chinput\n", 0755);
  ASSERT_EQ(Run(AllUsers(kSysRedFlag)), 1);
  EXPECT_TRUE(Succeeded());
  EXPECT_EQ(kvrtest::ReadFileText(rfinput + ".kvrbk"), "#!/bin/sh\nexec chinput\n");
  for (const char* s : {"/rfinput", "/kvr", "/kivra", "/kvrterm"}) {
    SCOPED_TRACE(s);
    const std::string text = kvrtest::ReadFileText(m_root + "/sys/usr/bin" + s);
    EXPECT_EQ(text.find("XMODIFIERS"), std::string::npos);
    EXPECT_NE(text.find("'/usr/bin/Kivra/kvr' &\n"), std::string::npos);
    EXPECT_EQ(ModeOf(m_root + "/sys/usr/bin" + s), 0755u);
  }
  // Installing again keeps the first backup.
  Restage();
  ASSERT_EQ(Run(AllUsers(kSysRedFlag)), 1);
  EXPECT_EQ(kvrtest::ReadFileText(rfinput + ".kvrbk"), "#!/bin/sh\nexec chinput\n");
}

TEST_F(Install, TheUserCanKeepTheStartupFilesToHimself) {
  InstallChoice c = OneUser();
  c.editStartup = false;
  ASSERT_EQ(Run(c), 1);
  EXPECT_TRUE(Succeeded());
  EXPECT_FALSE(installer::PathExists(m_home + "/.bash_profile"));
  EXPECT_TRUE(installer::PathExists(m_home + "/kvr"));
}

TEST_F(Install, AnInstallPathTooLongForItsBufferIsRefused) {
  InstallChoice c = OneUser();
  c.binDir = m_home + "/" + std::string(250, 'd');
  EXPECT_EQ(Run(c), 0);
  ASSERT_EQ(m_host.messages.size(), 1u);
  EXPECT_NE(m_host.messages[0].find(std::string(250, 'd')), std::string::npos);
  EXPECT_TRUE(m_ops.log.empty());
}

TEST_F(Install, AnInstallDirectoryThatCannotBeMadeEndsTheInstallation) {
  Write(Installed(), "a file where the directory goes");
  EXPECT_EQ(Run(OneUser()), 0);
  ASSERT_EQ(m_host.messages.size(), 1u);
  EXPECT_EQ(m_host.messages[0], installer::texts::kCannotMakeDir);
  EXPECT_EQ(kvrtest::ReadFileText(Dist() + "/kvr"), "the program");
}

// --- ~/.bash_profile -------------------------------------------------------

TEST_F(Install, ANewBashProfileSourcesProfileFirstThenHoldsOneBlock) {
  Write(m_home + "/.profile", "export FROM_PROFILE=read\n");
  ASSERT_EQ(Run(OneUser()), 1);
  // A login shell still reads ~/.profile, which the new file shadows.
  const std::string out = m_root + "/login.out";
  ASSERT_EQ(std::system(("env -i HOME=" + installer::ShellQuote(m_home) +
                         " PATH=/usr/bin:/bin bash -l -c 'echo \"$FROM_PROFILE\"' > " +
                         installer::ShellQuote(out) + " 2>&1")
                            .c_str()),
            0);
  EXPECT_EQ(kvrtest::ReadFileText(out), "read\n");
  const std::string q = "'" + m_home.substr(0, m_home.find('\'')) + "'\\''s";
  const std::string block =
      "# >>> Kivra input method (written by kvrsetup) >>>\n"
      "export XMODIFIERS=@im=Kivra\nexport GTK_IM_MODULE=xim\n"
      "if [ -n \"$DISPLAY\" ]; then\n  xset +fp " +
      q + "/Kivra/fonts' 2>/dev/null\n  " + q +
      "/Kivra/kvr' &\nfi\n"
      "# <<< Kivra input method <<<\n";
  EXPECT_EQ(kvrtest::ReadFileText(m_home + "/.bash_profile"),
            std::string(installer::kNewShellInitHead) + block);
  EXPECT_EQ(block, installer::ShellInitBlock(m_home, true));
}

TEST_F(Install, AnExistingBashProfileKeepsItsLinesAndGetsTheBlockOnce) {
  const std::string mine = "export PATH=$HOME/bin:$PATH\nalias ll='ls -l'";  // no final LF
  Write(m_home + "/.bash_profile", mine, 0600);
  ASSERT_EQ(Run(OneUser()), 1);
  const std::string block = installer::ShellInitBlock(m_home, true);
  EXPECT_EQ(kvrtest::ReadFileText(m_home + "/.bash_profile"), mine + "\n" + block);
  EXPECT_EQ(ModeOf(m_home + "/.bash_profile"), 0600u);
  // Installed twice: still one block.
  Restage();
  ASSERT_EQ(Run(OneUser()), 1);
  EXPECT_EQ(kvrtest::ReadFileText(m_home + "/.bash_profile"), mine + "\n" + block);
}

TEST(ShellInitBlock, AnEarlierBlockIsReplacedWhereItStands) {
  const std::string old = installer::ShellInitBlock("/old/home", true);
  const std::string fresh = installer::ShellInitBlock("/new/home", true);
  const std::string text = "before\n" + old + "after\n";
  EXPECT_EQ(installer::WithShellInitBlock(text, true, fresh), "before\n" + fresh + "after\n");
  EXPECT_EQ(installer::WithShellInitBlock("", true, fresh), fresh);
}

}  // namespace

namespace {

// What the stock systems the installer meets do to an installation for all
// users, case by case: what ends up on disk and what the user is told.
TEST_F(Install, TheSystemsAndTrapsAnInstallationForAllUsersMeets) {
  enum class Trap {
    kNone,
    kNoXinput,
    kReadOnlyEtc,
    kLinkAtKvr,
    kLinkAtKivra,
    kLinkAtKvrterm,
    kNotRoot
  };
  struct Case {
    const char* name;
    Trap trap;
    bool installed;           // the program and the three scripts are in place
    const char* lastBox;      // the outcome
    const char* firstBoxHas;  // in the first box when there are two
  } const cases[] = {
      {"a system with xinput", Trap::kNone, true, installer::texts::kSucceeded, nullptr},
      {"Debian: no xinput", Trap::kNoXinput, true, installer::texts::kInstalledWithWarning,
       "/etc/X11/xinit/xinitrc.d/xinput"},
      {"read-only /etc", Trap::kReadOnlyEtc, true, installer::texts::kInstalledWithWarning,
       "/usr/bin/kvr"},
      {"a link at /usr/bin/kvr", Trap::kLinkAtKvr, true, installer::texts::kSucceeded, nullptr},
      {"a link at /usr/bin/kivra", Trap::kLinkAtKivra, true, installer::texts::kSucceeded, nullptr},
      {"a link at /usr/bin/kvrterm", Trap::kLinkAtKvrterm, true, installer::texts::kSucceeded,
       nullptr},
      {"not root", Trap::kNotRoot, false, installer::texts::kAllUsersNeedsRoot, nullptr},
  };
  const std::string xinput = m_root + "/sys/etc/X11/xinit/xinitrc.d/xinput";
  const std::string original =
      kvrtest::ReadFileText(std::string(KVR_TEST_SOURCE_DIR_FOR_FIXTURES) + "/zh_CN_chinput.in");
  const std::string usrBin = m_root + "/sys/usr/bin";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(std::system(("rm -rf " + installer::ShellQuote(m_root + "/sys")).c_str()), 0);
    Restage();
    m_host = installertest::RecordingInstallHost();
    m_ops.files = installertest::FaultyFileOps();
    m_ops.log.clear();
    if (c.trap != Trap::kNoXinput) Write(xinput, original, 0755);
    if (c.trap == Trap::kReadOnlyEtc) {
      m_ops.files.failKind = "create";  // EIO on the first file made: the backup in /etc
      m_ops.files.failAt = 1;
    }
    // A link at a script's place points at the installed program (an
    // earlier, hand-made installation): writing through it would replace
    // the program with a script that starts itself.
    const char* linked = c.trap == Trap::kLinkAtKvr       ? "/kvr"
                         : c.trap == Trap::kLinkAtKivra   ? "/kivra"
                         : c.trap == Trap::kLinkAtKvrterm ? "/kvrterm"
                                                          : nullptr;
    if (linked) {
      MakeDirs(SysInstalled());
      Write(SysInstalled() + "/kvr", "old program", 0755);
      ASSERT_EQ(symlink((SysInstalled() + "/kvr").c_str(), (usrBin + linked).c_str()), 0);
    }
    InstallChoice choice = AllUsers();
    choice.root = c.trap != Trap::kNotRoot;
    const auto distBefore = Snapshot(Dist());
    Run(choice);
    ASSERT_FALSE(m_host.messages.empty());
    EXPECT_EQ(m_host.messages.back(), c.lastBox);
    if (c.firstBoxHas) {
      ASSERT_EQ(m_host.messages.size(), 2u);
      EXPECT_NE(m_host.messages[0].find(c.firstBoxHas), std::string::npos) << m_host.messages[0];
      EXPECT_NE(m_host.messages[0].find("/usr/bin/kvr"), std::string::npos)
          << "what the user can do instead";
    } else {
      EXPECT_EQ(m_host.messages.size(), 1u) << m_host.messages[0];
    }
    if (!c.installed) {
      EXPECT_TRUE(m_ops.log.empty()) << m_ops.log[0];
      EXPECT_FALSE(installer::PathExists(SysInstalled()));
      EXPECT_FALSE(installer::PathExists(usrBin + "/kvr"));
      EXPECT_EQ(Snapshot(Dist()), distBefore) << "the package stays whole";
      Stage();
      continue;
    }
    EXPECT_EQ(kvrtest::ReadFileText(SysInstalled() + "/kvr"), "the program");
    EXPECT_EQ(ModeOf(SysInstalled() + "/kvr"), 0755u);
    for (const char* script : {"/kvr", "/kivra", "/kvrterm"}) {
      SCOPED_TRACE(script);
      struct stat st {};
      ASSERT_EQ(lstat((usrBin + script).c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode)) << "a link was replaced, not written through";
      EXPECT_EQ(st.st_mode & 07777, 0755u);
      EXPECT_NE(kvrtest::ReadFileText(usrBin + script).find("'/usr/bin/Kivra/kvr' &\n"),
                std::string::npos);
    }
    // The xinput script is edited only where it could be.
    if (c.trap == Trap::kNoXinput) {
      EXPECT_FALSE(installer::PathExists(xinput));
    } else if (c.trap == Trap::kReadOnlyEtc) {
      EXPECT_EQ(kvrtest::ReadFileText(xinput), original);
    } else {
      EXPECT_EQ(kvrtest::ReadFileText(xinput),
                kvrtest::ReadFileText(std::string(KVR_TEST_SOURCE_DIR_FOR_FIXTURES) +
                                      "/zh_CN_chinput.want"));
    }
    // What the user was told to do is not refused: the installed program
    // starts from the launch script the warning names.
    EXPECT_EQ(access((usrBin + "/kvr").c_str(), X_OK), 0);
    Stage();
  }
}

// A reinstallation from the same package finds its own shipped lexicon:
// nothing was learned, so nothing is asked and the files are replaced.
TEST_F(Install, TheShippedLexiconReadsAsNotLearned) {
  MakeDirs(Installed());
  for (const char* name :
       {"CiZuFlat.igb", "pycizudic.idx", "py2_3ZiCi1stZuMu.idx", "pxcizudic.idx"})
    Write(Installed() + "/" + name, DistributionFiles().at(name));
  ASSERT_EQ(Run(OneUser()), 1);
  EXPECT_TRUE(Succeeded());
  EXPECT_TRUE(m_host.questions.empty());
  // One phrase learned (the store grew): asked again.
  Stage();
  Write(Installed() + "/CiZuFlat.igb", std::string("new store") + "learned");
  m_host = installertest::RecordingInstallHost();
  ASSERT_EQ(Run(OneUser()), 1);
  EXPECT_EQ(m_host.questions.size(), 1u);
  // Associations learned (a map the package does not ship) beside the
  // shipped store and indexes: asked, and Yes keeps the map with its store.
  Stage();
  for (const char* name :
       {"CiZuFlat.igb", "pycizudic.idx", "py2_3ZiCi1stZuMu.idx", "pxcizudic.idx"})
    Write(Installed() + "/" + name, DistributionFiles().at(name));
  Write(Installed() + "/depend2.map", "learned associations");
  m_host = installertest::RecordingInstallHost();
  ASSERT_EQ(Run(OneUser()), 1);
  EXPECT_EQ(m_host.questions.size(), 1u);
  EXPECT_EQ(kvrtest::ReadFileText(Installed() + "/depend2.map"), "learned associations");
}

// A pipe put in a listed file's place after the check looked at the file
// and before it opens it to sum it (the package's owner can do that while
// root's kvrsetup shows its pages): an open that waited for a writer would
// hold kvrsetup for ever. The check refuses it at once, saying that it is
// no regular file: the one at start and the one the installation runs
// again. The check runs in the test's thread; should it block, a guard
// opens the pipe's write end after a while, which lets the open return,
// and the test fails instead of hanging.
TEST_F(Install, APipeInAFilesPlaceIsRefusedAtOnceByEveryCheck) {
  const std::string pipe = Dist() + "/sort.dic";
  const std::string box = Filled(installer::texts::kPackagePipe, pipe);
  struct Case {
    const char* name;
    std::function<std::string()> check;  // the refusal shown
  } const cases[] = {
      {"the check at start", [this] { return installer::IncompleteDistribution(Package() + "/"); }},
      {"the check of the installation",
       [this] {
         m_host = installertest::RecordingInstallHost();
         CInstallation install(OneUser(), m_host, m_ops);
         EXPECT_EQ(install.InstallApp(), 0);
         EXPECT_FALSE(installer::PathExists(Installed())) << "nothing installed";
         return m_host.messages.empty() ? std::string() : m_host.messages.back();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage();
    installer::SetBeforeSumForTest([&](const std::string& path) {
      if (path != pipe) return;
      ASSERT_EQ(unlink(pipe.c_str()), 0);
      ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    });
    std::mutex m;
    std::condition_variable cv;
    bool done = false, blocked = false;
    std::thread guard([&] {
      std::unique_lock<std::mutex> lock(m);
      if (cv.wait_for(lock, std::chrono::seconds(30), [&] { return done; })) return;
      blocked = true;
      // A reader waits in open: a writer that comes and goes lets it on.
      const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) close(fd);
    });
    testing::internal::CaptureStderr();
    const std::string refusal = c.check();
    testing::internal::GetCapturedStderr();
    {
      std::lock_guard<std::mutex> lock(m);
      done = true;
    }
    cv.notify_one();
    guard.join();
    installer::SetBeforeSumForTest(nullptr);
    EXPECT_FALSE(blocked) << "the check waited on the pipe";
    EXPECT_EQ(refusal, box);
    unlink(pipe.c_str());
  }
}

}  // namespace
