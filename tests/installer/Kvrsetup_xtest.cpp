// End to end: the real kvrsetup, run from a package laid out by the
// package script, installs for one user with HOME in a scratch directory,
// driven through XTEST like a user at the keyboard; then the installed kvr
// (started and stopped by its process id, its font directory on the
// display's font path) types 中国 for "zhongguo" Space into a client.
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "installer/FileWork.h"
#include "installer/InstallTexts.h"
#include "installer/Installation.h"
#include "installer/PackageManifest.h"
#include "tests/installer/FilledText.h"
#include "tests/installer/WizardScreen.h"
#include "tests/installer/WizardShots.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/ShownPopups.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WindowsMayVanish.h"
#include "tests/support/XTestKeys.h"
#include "tests/support/XvfbServer.h"

namespace {

using installertest::Filled;

// The files (not folders) under dir, by path.
std::vector<std::string> FilesLeft(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& [path, size] : kvrtest::TreeListing(dir))
    if (size >= 0) out.push_back(path);
  return out;
}

using installertest::AddFontDir;
using installertest::FocusTop;
using installertest::MappedChildren;
using installertest::Popup;
using installertest::WaitUntil;

// Closes kvrsetup's box with Return; kvrsetup ends cleanly with status.
void CloseBoxAndExpectEnd(Display* dpy, kvrtest::ChildProcess& setup, const std::string& log,
                          int status) {
  ASSERT_TRUE(kvrtest::XTestTap(dpy, XK_Return));
  XSync(dpy, False);
  kvrtest::ExpectCleanEnd("kvrsetup", setup.Wait(30000), log, status);
}

// A link planted where kvrsetup compiled its resources into files: in the
// package's res/ beside it, at the dialog blob's name, to a file of the
// user's. Returns the file's content, which must stay.
std::string PlantBlobLink(const std::string& pkg, const std::string& victim) {
  std::ofstream(victim) << "export PATH=/usr/bin:/bin\n";
  mkdir((pkg + "/res").c_str(), 0755);
  symlink(victim.c_str(), (pkg + "/res/dlgblob.brc").c_str());
  return kvrtest::ReadFileText(victim);
}

// On the wizard's first page: all users off (the check box has the focus),
// then Next, Next, Install, each once the page before it is gone. False
// when a page stays.
bool ChooseOneUserAndInstall(Display* dpy, Window wizard, const std::string& log) {
  if (!kvrtest::XTestTap(dpy, XK_space)) return false;
  XSync(dpy, False);
  for (int page = 0; page < 3; ++page) {
    const std::set<Window> before = MappedChildren(dpy, wizard);
    if (!kvrtest::XTestTap(dpy, XK_Return)) return false;
    XSync(dpy, False);
    if (!WaitUntil([&] { return MappedChildren(dpy, wizard) != before; }, 20000)) {
      installertest::SaveWindowShot(dpy, DefaultRootWindow(dpy), "kvrsetup_stuck");
      ADD_FAILURE() << "page " << page << " stayed; focus top " << FocusTop(dpy) << ", wizard "
                    << wizard << "\n"
                    << kvrtest::ReadFileText(log);
      return false;
    }
  }
  return true;
}

TEST(Kvrsetup, InstallsForOneUserAndTheInstalledKvrTypesChinese) {
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  ASSERT_TRUE(kvrtest::HasXTest(dpy));
  kvrtest::ScratchDir scratch;
  const std::string pkg = scratch.File("package");
  const std::string home = scratch.File("home");
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  ASSERT_TRUE(installertest::LayOutPackage(pkg));
  ASSERT_TRUE(installer::PathExists(pkg + "/Kivra_DistributionFiles/kvr"));
  const std::string victim = scratch.File("bashrc");
  const std::string victimText = PlantBlobLink(pkg, victim);

  // A kvr of our own runs from the directory the installation replaces
  // (an earlier installation's): the wizard asks whether to end it before
  // its first page takes keys, and Escape says No. The kvr other tests run
  // from elsewhere is none of its business.
  ASSERT_EQ(mkdir((home + "/Kivra").c_str(), 0755), 0);
  const std::string standIn = home + "/Kivra/kvr";
  ASSERT_EQ(std::system(("cp /bin/sleep '" + standIn + "'").c_str()), 0);
  kvrtest::ChildProcess running;
  ASSERT_TRUE(running.Exec({standIn, "600"}, {}, ""));
  kvrtest::ChildProcess setup;
  ASSERT_TRUE(setup.Exec({pkg + "/kvrsetup"}, {{"HOME", home}}, scratch.File("kvrsetup.log")));
  ASSERT_TRUE(WaitUntil(
      [&] {
        const Window box = Popup(dpy, false);
        return box && Popup(dpy, true) && FocusTop(dpy) == box;
      },
      60000))
      << kvrtest::ReadFileText(scratch.File("kvrsetup.log"));
  ASSERT_TRUE(kvrtest::XTestTap(dpy, XK_Escape));
  XSync(dpy, False);
  Window wizard = 0;
  ASSERT_TRUE(WaitUntil(
      [&] {
        wizard = Popup(dpy, true);
        return wizard && !Popup(dpy, false) && FocusTop(dpy) == wizard;
      },
      60000))
      << kvrtest::ReadFileText(scratch.File("kvrsetup.log"));
  EXPECT_FALSE(running.Exited()) << "No killed the running kvr";
  ASSERT_TRUE(ChooseOneUserAndInstall(dpy, wizard, scratch.File("kvrsetup.log")));
  // The outcome box, after at least five seconds.
  const Window box = installertest::FocusedBox(dpy);
  ASSERT_NE(box, 0u);
  EXPECT_EQ(installertest::SaveWindowShot(dpy, box, "kvrsetup_outcome"), "");
  ASSERT_NO_FATAL_FAILURE(CloseBoxAndExpectEnd(dpy, setup, scratch.File("kvrsetup.log"), 0));

  // What the installation left.
  const std::string kivra = home + "/Kivra";
  struct stat st {};
  ASSERT_EQ(stat((kivra + "/kvr").c_str(), &st), 0)
      << kvrtest::ReadFileText(scratch.File("kvrsetup.log"));
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  // The package is emptied: every file it shipped moved (its folders stay).
  const std::vector<std::string> left = FilesLeft(pkg + "/Kivra_DistributionFiles");
  EXPECT_TRUE(left.empty()) << left.size() << " files left, the first " << left[0];
  // Nothing was written into the package, nor through the link there.
  EXPECT_EQ(kvrtest::ReadFileText(victim), victimText);
  struct stat link {};
  EXPECT_TRUE(lstat((pkg + "/res/dlgblob.brc").c_str(), &link) == 0 && S_ISLNK(link.st_mode));
  for (const char* f : {"/gbkflat.dic", "/pykeys.dic", "/CiZuFlat.igb", "/pycizudic.idx",
                        "/pxcizudic.idx", "/ch2key.bin", "/Jux.rc", "/fonts/fonts.dir"})
    EXPECT_TRUE(installer::PathExists(kivra + f)) << f;
  EXPECT_EQ(kvrtest::ReadFileText(home + "/.bash_profile"),
            std::string(installer::kNewShellInitHead) + installer::ShellInitBlock(home, true));
  const std::string script = kvrtest::ReadFileText(home + "/kvr");
  EXPECT_NE(script.find("xset +fp '" + kivra + "/fonts'"), std::string::npos) << script;

  // The installed kvr serves a client (once the stand-in, which it would
  // take for an older copy of itself, is gone).
  running.Kill(9);
  running.Wait(20000);
  ASSERT_TRUE(AddFontDir(dpy, kivra + "/fonts"));
  const std::string name = kvrtest::UniqueImName("Installed");
  kvrtest::ChildProcess kvr;
  ASSERT_TRUE(kvr.Exec({kivra + "/kvr"}, {{"XMODIFIERS", "@im=" + name}, {"HOME", home}},
                       scratch.File("kvr.log")));
  ASSERT_TRUE(WaitUntil([&] { return kvrtest::ImServerReady(dpy, name) || kvr.Exited(); }, 60000));
  ASSERT_TRUE(kvrtest::ImServerReady(dpy, name)) << kvrtest::ReadFileText(scratch.File("kvr.log"));
  const kvrtest::Typed typed =
      kvrtest::TypeInto(kvrtest::ClientKind::XlibUtf8, name, "<C-space>zhongguo<space><C-space>");
  ASSERT_TRUE(typed.ok) << typed.diagnosis;
  EXPECT_EQ(typed.bytes, "中国") << kvrtest::Escaped(typed.bytes);
  // TERM ends a session: the installed kvr saves and exits 0, with no
  // crash, leak or other sanitizer report.
  kvr.Kill(15);
  kvrtest::ExpectCleanEnd("the installed kvr", kvr.Wait(20000), scratch.File("kvr.log"));
  XCloseDisplay(dpy);
}

// kvrsetup again from a package that an installation emptied: it refuses
// at once, with its one box, before it offers to end the running kvr and
// before the wizard shows a page; the kvr and the installation stay.
TEST(Kvrsetup, AnEmptiedPackageIsRefusedBeforeTheOfferToEndKvr) {
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  kvrtest::ScratchDir scratch;
  const std::string pkg = scratch.File("package"), home = scratch.File("home");
  ASSERT_TRUE(installertest::LayOutPackage(pkg));
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  // What an installation leaves: the distribution moved out into the
  // installation, whose kvr (a stand-in) runs.
  ASSERT_EQ(
      std::system(("mv '" + pkg + "/Kivra_DistributionFiles' '" + home + "/Kivra' && mkdir '" +
                   pkg + "/Kivra_DistributionFiles' && cp /bin/sleep '" + home + "/Kivra/kvr'")
                      .c_str()),
      0);
  kvrtest::ChildProcess running;
  ASSERT_TRUE(running.Exec({home + "/Kivra/kvr", "600"}));
  kvrtest::ChildProcess setup;
  ASSERT_TRUE(setup.Exec({pkg + "/kvrsetup"}, {{"HOME", home}}, scratch.File("kvrsetup.log")));
  const Window box = installertest::FocusedBox(dpy);
  ASSERT_NE(box, 0u) << kvrtest::ReadFileText(scratch.File("kvrsetup.log"));
  EXPECT_EQ(Popup(dpy, true), 0u) << "the wizard shows with the refusal";
  EXPECT_EQ(installertest::SaveWindowShot(dpy, box, "kvrsetup_emptied_package"), "");
  // A refusal is a failure: the exit status says so.
  ASSERT_NO_FATAL_FAILURE(CloseBoxAndExpectEnd(dpy, setup, scratch.File("kvrsetup.log"), 1));
  // It lacks every file of the distribution: the first few are named.
  std::vector<installer::ManifestEntry> entries;
  int line = 0;
  std::string error;
  ASSERT_TRUE(installer::ParseManifest(kvrtest::ReadFileText(pkg + "/" + installer::kManifestName),
                                       &entries, &line, &error))
      << error;
  std::vector<std::string> names;
  for (const installer::ManifestEntry& e : entries)
    if (e.path.rfind("Kivra_DistributionFiles/", 0) == 0)
      names.push_back(e.path.substr(std::string("Kivra_DistributionFiles/").size()));
  EXPECT_NE(kvrtest::ReadFileText(scratch.File("kvrsetup.log"))
                .find(installertest::MissingFilesBox(pkg + "/Kivra_DistributionFiles", names)),
            std::string::npos)
      << kvrtest::ReadFileText(scratch.File("kvrsetup.log"));
  EXPECT_FALSE(running.Exited()) << "the running kvr was offered and ended";
  EXPECT_TRUE(installer::PathExists(home + "/Kivra/gbkflat.dic"));
  EXPECT_FALSE(installer::PathExists(home + "/kvr")) << "a launch script was written";
  XCloseDisplay(dpy);
}

// Every file under dir with its content.
std::map<std::string, std::string> Contents(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& [path, size] : kvrtest::TreeListing(dir))
    out[path] = size < 0 ? "folder" : kvrtest::ReadFileText(path);
  return out;
}

// kvrsetup from a damaged package, over a working installation whose kvr
// runs: one box names the damaged file, before the offer to end kvr and
// before any page; Return ends kvrsetup and nothing has changed, neither
// the installation nor the package.
TEST(Kvrsetup, ADamagedPackageIsRefusedInOneBoxThatNamesTheFile) {
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  ASSERT_TRUE(kvrtest::HasXTest(dpy));
  kvrtest::ScratchDir scratch;
  const std::string laidOut = scratch.File("laid-out");
  ASSERT_TRUE(installertest::LayOutPackage(laidOut));
  const std::string shipped = laidOut + "/Kivra_DistributionFiles";
  const auto sizeOf = [&](const std::string& name) {
    return std::to_string(kvrtest::ReadFileText(shipped + "/" + name).size());
  };
  namespace t = installer::texts;
  struct Case {
    const char* name;
    std::string damage;  // a shell command run in the package's folder
    std::string box;     // with <pkg> for the package's folder
  } const cases[] = {
      {"pykeys_cut_short", "truncate -s 1000 Kivra_DistributionFiles/pykeys.dic",
       Filled(t::kPackageFileSize, "<pkg>/Kivra_DistributionFiles/pykeys.dic", "1000",
              sizeOf("pykeys.dic"))},
      {"store_byte_changed",
       "printf X | dd of=Kivra_DistributionFiles/CiZuFlat.igb bs=1 seek=100 conv=notrunc "
       "2>/dev/null",
       Filled(t::kPackageFileChanged, "<pkg>/Kivra_DistributionFiles/CiZuFlat.igb")},
      {"manifest_missing", std::string("rm ") + installer::kManifestName,
       Filled(t::kNoManifest, std::string("<pkg>/") + installer::kManifestName)},
      {"library_not_listed", "cp /bin/true Kivra_DistributionFiles/res/evil.so",
       Filled(t::kPackageFileUnlisted, "<pkg>/Kivra_DistributionFiles/res/evil.so")},
      {"link_to_a_system_file", "ln -s /etc/passwd Kivra_DistributionFiles/passwd.txt",
       Filled(t::kPackageLink, "<pkg>/Kivra_DistributionFiles/passwd.txt")},
      {"agreement_missing", "rm license1.txt",
       Filled(t::kIncompleteDistribution, "<pkg>", "license1.txt")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pkg = scratch.File(c.name),
                      home = scratch.File(std::string(c.name) + ".home");
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    // The installation: what this package installs, with a kvr (a stand-in)
    // running from it.
    ASSERT_EQ(std::system(("cp -a '" + laidOut + "' '" + pkg + "' && cp -a '" + shipped + "' '" +
                           home + "/Kivra' && cp /bin/sleep '" + home + "/Kivra/kvr'")
                              .c_str()),
              0);
    ASSERT_EQ(std::system(("cd '" + pkg + "' && " + c.damage).c_str()), 0);
    const std::string victim = scratch.File(std::string(c.name) + ".bashrc");
    const std::string victimText = PlantBlobLink(pkg, victim);
    const auto installed = Contents(home);
    // The whole package: kvrsetup writes nothing into it.
    const auto package = Contents(pkg);
    const std::string manifest = kvrtest::ReadFileText(pkg + "/" + installer::kManifestName);
    kvrtest::ChildProcess running;
    ASSERT_TRUE(running.Exec({home + "/Kivra/kvr", "600"}));
    kvrtest::ChildProcess setup;
    const std::string log = scratch.File(std::string(c.name) + ".log");
    ASSERT_TRUE(setup.Exec({pkg + "/kvrsetup"}, {{"HOME", home}}, log));
    const Window box = installertest::FocusedBox(dpy);
    ASSERT_NE(box, 0u) << kvrtest::ReadFileText(log);
    EXPECT_EQ(Popup(dpy, true), 0u) << "the wizard shows with the refusal";
    EXPECT_EQ(installertest::SaveWindowShot(dpy, box, std::string("kvrsetup_damaged_") + c.name),
              "");
    ASSERT_NO_FATAL_FAILURE(CloseBoxAndExpectEnd(dpy, setup, log, 1));
    // The box's text, as kvrsetup also writes it to its log.
    std::string want = c.box;
    for (size_t at; (at = want.find("<pkg>")) != std::string::npos;) want.replace(at, 5, pkg);
    EXPECT_NE(kvrtest::ReadFileText(log).find("kvrsetup: " + want + "\n"), std::string::npos)
        << kvrtest::ReadFileText(log);
    EXPECT_FALSE(running.Exited()) << "the running kvr was offered and ended";
    running.Kill(9);
    running.Wait(20000);
    EXPECT_TRUE(Contents(home) == installed) << "the installation changed";
    EXPECT_TRUE(Contents(pkg) == package) << "the package changed";
    EXPECT_EQ(kvrtest::ReadFileText(pkg + "/" + installer::kManifestName), manifest);
    EXPECT_EQ(kvrtest::ReadFileText(victim), victimText) << "written through the link";
  }
  XCloseDisplay(dpy);
}

// A file of the package changed while the wizard shows (after the check at
// start): the installation refuses it as the start would have, in its
// box and in both languages on the terminal, and kvrsetup fails; nothing
// is installed.
TEST(Kvrsetup, AFileChangedWhileTheWizardShowsIsRefusedAndKvrsetupFails) {
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  ASSERT_TRUE(kvrtest::HasXTest(dpy));
  kvrtest::ScratchDir scratch;
  const std::string pkg = scratch.File("package"), home = scratch.File("home");
  ASSERT_TRUE(installertest::LayOutPackage(pkg));
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  kvrtest::ChildProcess setup;
  const std::string log = scratch.File("kvrsetup.log");
  ASSERT_TRUE(setup.Exec({pkg + "/kvrsetup"}, {{"HOME", home}}, log));
  Window wizard = 0;
  ASSERT_TRUE(
      WaitUntil([&] { return (wizard = Popup(dpy, true)) != 0 && FocusTop(dpy) == wizard; }, 60000))
      << kvrtest::ReadFileText(log);
  const std::string store = pkg + "/Kivra_DistributionFiles/CiZuFlat.igb";
  ASSERT_EQ(
      std::system(
          ("printf X | dd of='" + store + "' bs=1 seek=100 conv=notrunc 2>/dev/null").c_str()),
      0);
  const auto package = Contents(pkg);
  ASSERT_TRUE(ChooseOneUserAndInstall(dpy, wizard, log));
  const Window box = installertest::FocusedBox(dpy);
  ASSERT_NE(box, 0u) << kvrtest::ReadFileText(log);
  EXPECT_EQ(installertest::SaveWindowShot(dpy, box, "kvrsetup_changed_while_shown"), "");
  ASSERT_NO_FATAL_FAILURE(CloseBoxAndExpectEnd(dpy, setup, log, 1));
  EXPECT_NE(kvrtest::ReadFileText(log).find(
                "kvrsetup: " + Filled(installer::texts::kPackageFileChanged, store) + "\n"),
            std::string::npos)
      << kvrtest::ReadFileText(log);
  EXPECT_TRUE(Contents(home).empty()) << "something was installed";
  EXPECT_TRUE(Contents(pkg) == package) << "the package changed";
  XCloseDisplay(dpy);
}

// Without its resource script (or with one that has no message box)
// kvrsetup still refuses the package in a box of its own, in both
// languages, says so on the terminal and fails, changing nothing.
TEST(Kvrsetup, WithoutItsResourceScriptThePackageIsRefusedInABoxAllTheSame) {
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  ASSERT_TRUE(kvrtest::HasXTest(dpy));
  kvrtest::ScratchDir scratch;
  const std::string pkg = scratch.File("package"), home = scratch.File("home");
  ASSERT_TRUE(installertest::LayOutPackage(pkg));
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  ASSERT_EQ(unlink((pkg + "/kvrsetup.rc").c_str()), 0);
  const auto package = Contents(pkg + "/Kivra_DistributionFiles");
  kvrtest::ChildProcess setup;
  const std::string log = scratch.File("kvrsetup.log");
  ASSERT_TRUE(setup.Exec({pkg + "/kvrsetup"}, {{"HOME", home}}, log));
  const Window box = installertest::FocusedBox(dpy);
  ASSERT_NE(box, 0u) << kvrtest::ReadFileText(log);
  EXPECT_EQ(installertest::SaveWindowShot(dpy, box, "kvrsetup_damaged_script_missing"), "");
  ASSERT_NO_FATAL_FAILURE(CloseBoxAndExpectEnd(dpy, setup, log, 1));
  EXPECT_NE(kvrtest::ReadFileText(log).find(
                "kvrsetup: " +
                Filled(installer::texts::kIncompleteDistribution, pkg, "kvrsetup.rc") + "\n"),
            std::string::npos)
      << kvrtest::ReadFileText(log);
  EXPECT_TRUE(Contents(pkg + "/Kivra_DistributionFiles") == package) << "the package changed";
  EXPECT_TRUE(Contents(home).empty()) << "something was installed";
  XCloseDisplay(dpy);
}

// On a display whose font path lacks the Chinese fonts, kvrsetup says
// where the package keeps them: in its distribution folder.
TEST(Kvrsetup, OnADisplayWithoutTheChineseFontsItNamesThePackagesFontFolder) {
  kvrtest::XvfbServer bare;
  ASSERT_TRUE(bare.Start(800, 600, {"-fp", "/usr/share/fonts/X11/misc,built-ins"})) << bare.Error();
  Display* dpy = XOpenDisplay(bare.DisplayName().c_str());
  ASSERT_NE(dpy, nullptr);
  kvrtest::ScratchDir scratch;
  const std::string pkg = scratch.File("package");
  ASSERT_TRUE(installertest::LayOutPackage(pkg));
  // A package with its fonts, refused at once (no manifest): the advice
  // comes before the box.
  ASSERT_EQ(unlink((pkg + "/" + installer::kManifestName).c_str()), 0);
  ASSERT_TRUE(installer::PathExists(pkg + "/Kivra_DistributionFiles/fonts/fonts.dir"));
  kvrtest::ChildProcess setup;
  const std::string log = scratch.File("kvrsetup.log");
  ASSERT_TRUE(setup.Exec({pkg + "/kvrsetup"},
                         {{"HOME", scratch.Path()}, {"DISPLAY", bare.DisplayName()}}, log));
  const Window box = installertest::FocusedBox(dpy);
  ASSERT_NE(box, 0u) << kvrtest::ReadFileText(log);
  ASSERT_NO_FATAL_FAILURE(CloseBoxAndExpectEnd(dpy, setup, log, 1));
  const std::string fonts = pkg + "/Kivra_DistributionFiles/fonts";
  EXPECT_NE(kvrtest::ReadFileText(log).find("add " + fonts + " to the font path: xset +fp " +
                                            fonts + "; xset fp rehash\n"),
            std::string::npos)
      << kvrtest::ReadFileText(log);
  XCloseDisplay(dpy);
}

}  // namespace
