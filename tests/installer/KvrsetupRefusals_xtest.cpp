// End to end, the real kvrsetup run as its own process from a package laid
// out by the package script and then spoiled as its owner (another user
// than the root who runs kvrsetup) could spoil it:
// - a pipe with no writer, a device that reads for ever, a link to one or
//   a folder in the place of a file it reads (its resource script and the
//   header that script includes, the UI texts, an agreement, the
//   manifest, files of the distribution): it reads none of them, shows
//   its refusal in a box in both languages, saying what is there, and
//   ends with status 1 when the box is closed;
// - a package a killed run left half emptied: one box names what it
//   lacks and says that the package is used up;
// - SIGTERM at each step before the installation moves anything ends it,
//   nothing installed, with the status of what shows (1 for a refusal, 0
//   as for Cancel).
// Every wait is for an event (the box taking the focus, the process's
// end), bounded.
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "installer/FileWork.h"
#include "installer/InstallTexts.h"
#include "installer/PackageManifest.h"
#include "tests/installer/BoxOnScreen.h"
#include "tests/installer/FilledText.h"
#include "tests/installer/WizardScreen.h"
#include "tests/installer/WizardShots.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileText.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/TestPaths.h"
#include "tests/support/XTestKeys.h"

namespace {

using installertest::Filled;
using installertest::FocusTop;
using installertest::Popup;
using installertest::WaitUntil;

// The package's owner: not root, not the user who runs kvrsetup.
constexpr const char kOwner[] = "65534:65534";

// A copy of the laid-out package at pkg, given to kOwner; false when the
// copy failed.
bool CopyPackage(const std::string& laidOut, const std::string& pkg) {
  return std::system(
             ("cp -a '" + laidOut + "' '" + pkg + "' && chown -R " + kOwner + " '" + pkg + "'")
                 .c_str()) == 0;
}

// Every file under dir, by path, with its content (anything but a regular
// file by its type, never read: a pipe or a device would not end).
std::map<std::string, std::string> Contents(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& entry : kvrtest::TreeListing(dir)) {
    const std::string& path = entry.first;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
      out[path] = "gone";
    else if (!S_ISREG(st.st_mode))
      out[path] = "type " + std::to_string(st.st_mode & S_IFMT);
    else
      out[path] = kvrtest::ReadFileText(path);
  }
  return out;
}

// "" when the box lies on the screen with its buttons inside it and has
// drawn its text inside itself, above the buttons, starting with a line of
// Chinese and ending with one of English; else what is wrong. (A box that
// names a long path has lines of Latin letters inside its Chinese half,
// which BoxShownWhole would take for its English half.)
std::string SaysChineseThenEnglish(Display* dpy, Window box) {
  std::vector<installertest::DrawnLine> lines;
  int above = 0;
  const std::string wrong = installertest::ReadBoxLines(dpy, box, &lines, &above);
  if (!wrong.empty()) return wrong;
  const kvrtest::Rect r = kvrtest::RootRect(dpy, box);
  if (lines.size() < 2) return "fewer than two lines drawn";
  for (const installertest::DrawnLine& line : lines) {
    if (line.left < 8 || line.right >= r.w - 8)
      return "the line at " + std::to_string(line.top) + " reaches the box's edge";
    if (line.bottom >= above - 2)
      return "the line at " + std::to_string(line.top) + " runs into the buttons";
  }
  if (lines.front().chineseGlyphs == 0) return "the first line is not Chinese";
  if (!lines.back().English()) return "the last line is not English";
  return "";
}

// Waits for kvrsetup's box, checks that it lies on the screen with its
// text in Chinese then English, saves it as shot (unless empty), closes it
// with Return and expects kvrsetup to end with status 1 and to have said
// "kvrsetup: <box>" on its terminal.
void ExpectRefusalBox(Display* dpy, kvrtest::ChildProcess& setup, const std::string& log,
                      const std::string& box, const std::string& shot = "") {
  const Window w = installertest::FocusedBox(dpy);
  ASSERT_NE(w, 0u) << "no box; " << kvrtest::ReadFileText(log);
  EXPECT_EQ(Popup(dpy, true), 0u) << "the wizard shows with the refusal";
  // Drawn once its buttons are: the box maps them with its text.
  std::string drawn;
  WaitUntil([&] { return (drawn = SaysChineseThenEnglish(dpy, w)).empty(); }, 10000);
  EXPECT_EQ(drawn, "");
  if (!shot.empty()) {
    EXPECT_EQ(installertest::SaveWindowShot(dpy, w, shot), "");
  }
  ASSERT_TRUE(kvrtest::XTestTap(dpy, XK_Return));
  XSync(dpy, False);
  kvrtest::ExpectCleanEnd("kvrsetup", setup.Wait(30000), log, 1);
  EXPECT_NE(kvrtest::ReadFileText(log).find("kvrsetup: " + box + "\n"), std::string::npos)
      << kvrtest::ReadFileText(log);
}

// Each test: the display (with XTest) and, in a scratch folder, a package
// laid out by the package script, which each case copies to its own.
class KvrsetupRefusals : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dpy = XOpenDisplay(nullptr);
    ASSERT_NE(m_dpy, nullptr);
    ASSERT_TRUE(kvrtest::HasXTest(m_dpy));
    ASSERT_TRUE(installertest::LayOutPackage(m_laidOut));
  }
  void TearDown() override {
    if (m_dpy) XCloseDisplay(m_dpy);
  }
  // A copy of the laid-out package at *pkg (the scratch folder's `name`),
  // given to kOwner, and an empty HOME beside it at *home.
  void NewPackage(const std::string& name, std::string* pkg, std::string* home) {
    *pkg = m_scratch.File(name);
    *home = m_scratch.File(name + ".home");
    ASSERT_TRUE(CopyPackage(m_laidOut, *pkg));
    ASSERT_EQ(mkdir(home->c_str(), 0755), 0);
  }

  Display* m_dpy = nullptr;
  kvrtest::ScratchDir m_scratch;
  const std::string m_laidOut = m_scratch.File("laid-out");
};

TEST_F(KvrsetupRefusals, WhatIsNoRegularFileInThePackageIsNeverReadAndTheBoxSaysSo) {
  namespace t = installer::texts;
  const struct Kind {
    const char* name;
    std::string make;  // a shell command, with F for the file's name
  } kinds[] = {
      {"pipe", "mkfifo F"},
      {"device", "mknod F c 1 5"},  // what /dev/zero is
      {"link_to_dev_zero", "ln -s /dev/zero F"},
      {"folder", "mkdir F"},
  };
  // The box says what is there: a folder is not called missing, nor a pipe
  // a file the package does not list.
  const auto boxFor = [](const std::string& kind, const std::string& file) {
    if (kind == "pipe") return Filled(t::kPackagePipe, file);
    if (kind == "device") return Filled(t::kPackageDevice, file);
    if (kind == "folder") return Filled(t::kPackageFolder, file);
    return Filled(t::kPackageLink, file);
  };
  // The package's own files, the manifest and files of the distribution,
  // at its top and in a subfolder.
  const std::string places[] = {"kvrsetup.rc",
                                "resource.h",
                                "morvelui.ini",
                                "license1.txt",
                                installer::kManifestName,
                                std::string(installer::kDistFolder) + "/tips.txt",
                                std::string(installer::kDistFolder) + "/res/bar.bmp"};
  for (const std::string& place : places) {
    for (const Kind& kind : kinds) {
      std::string name = place.substr(0, place.find('.')) + "_" + kind.name;
      std::replace(name.begin(), name.end(), '/', '_');
      SCOPED_TRACE(name);
      std::string pkg, home;
      ASSERT_NO_FATAL_FAILURE(NewPackage(name, &pkg, &home));
      std::string make = kind.make;
      make.replace(make.find('F'), 1, "'" + place + "'");
      ASSERT_EQ(std::system(("cd '" + pkg + "' && rm '" + place + "' && " + make).c_str()), 0);
      const std::string file = pkg + "/" + place;
      const std::string box = boxFor(kind.name, file);
      const auto package = Contents(pkg + "/Kivra_DistributionFiles");
      kvrtest::ChildProcess setup;
      const std::string log = m_scratch.File(name + ".log");
      ASSERT_TRUE(setup.Exec({pkg + "/kvrsetup"}, {{"HOME", home}}, log));
      ASSERT_NO_FATAL_FAILURE(ExpectRefusalBox(m_dpy, setup, log, box));
      EXPECT_TRUE(Contents(pkg + "/Kivra_DistributionFiles") == package) << "the package changed";
      EXPECT_TRUE(Contents(home).empty()) << "something was installed";
    }
  }
}

// A script that was no regular file when the compiler read it (or its
// header) and is one again when the check reads it, as with a pipe swapped
// in and out: the package passes, but no wizard was compiled. kvrsetup
// says so in a box and ends with status 1 instead of ending without a
// word. A script without the wizard, vouched for by its manifest, makes
// the same state without the race.
TEST_F(KvrsetupRefusals, AScriptReadWithoutTheWizardIsRefusedInABox) {
  std::string pkg, home;
  ASSERT_NO_FATAL_FAILURE(NewPackage("package", &pkg, &home));
  ASSERT_EQ(std::system(("sed -i 's/^IDD_SETUPWIZARD DIALOG/IDD_NOWIZARD DIALOG/' '" + pkg +
                         "/kvrsetup.rc'")
                            .c_str()),
            0);
  std::string error;
  const std::string manifest = installer::ManifestOf(pkg, &error);
  ASSERT_FALSE(manifest.empty()) << error;
  kvrtest::WriteFileText(pkg + "/" + installer::kManifestName, manifest);
  kvrtest::ChildProcess setup;
  const std::string log = m_scratch.File("kvrsetup.log");
  ASSERT_TRUE(setup.Exec({pkg + "/kvrsetup"}, {{"HOME", home}}, log));
  ASSERT_NO_FATAL_FAILURE(
      ExpectRefusalBox(m_dpy, setup, log,
                       Filled(installer::texts::kPackageFileUnreadable, pkg + "/kvrsetup.rc",
                              "no setup wizard compiled from it")));
  EXPECT_TRUE(Contents(home).empty()) << "something was installed";
}

// The distribution's files that the manifest names, in its order, as
// paths under Kivra_DistributionFiles/.
std::vector<std::string> DistributionNames(const std::string& pkg) {
  std::vector<installer::ManifestEntry> entries;
  int line = 0;
  std::string error;
  EXPECT_TRUE(installer::ParseManifest(kvrtest::ReadFileText(pkg + "/" + installer::kManifestName),
                                       &entries, &line, &error))
      << error;
  const std::string prefix = std::string(installer::kDistFolder) + "/";
  std::vector<std::string> names;
  for (const installer::ManifestEntry& e : entries)
    if (e.path.compare(0, prefix.size(), prefix) == 0)
      names.push_back(e.path.substr(prefix.size()));
  return names;
}

// What a run killed while it emptied the package leaves: the installation
// whole and new, and about half the package's files. kvrsetup started on
// it says in one box which files are missing and that the package is used
// up, and what to do; then it ends with status 1, changing nothing.
TEST_F(KvrsetupRefusals, APackageHalfEmptiedByAKilledRunIsToldUsedUpWithItsMissingFiles) {
  std::string pkg, home;
  ASSERT_NO_FATAL_FAILURE(NewPackage("package", &pkg, &home));
  const std::string dist = pkg + "/" + installer::kDistFolder;
  const std::vector<std::string> all = DistributionNames(pkg);
  ASSERT_GT(all.size(), 20u);
  std::vector<std::string> taken;
  for (size_t i = 0; i < all.size(); i += 2) {
    ASSERT_EQ(unlink((dist + "/" + all[i]).c_str()), 0) << all[i];
    taken.push_back(all[i]);
  }
  const auto package = Contents(pkg);
  kvrtest::ChildProcess setup;
  const std::string log = m_scratch.File("kvrsetup.log");
  ASSERT_TRUE(setup.Exec({pkg + "/kvrsetup"}, {{"HOME", home}}, log));
  const std::string box = installertest::MissingFilesBox(dist, taken);
  ASSERT_NO_FATAL_FAILURE(ExpectRefusalBox(m_dpy, setup, log, box, "kvrsetup_used_up_package"));
  // Every missing file is named on the terminal.
  const std::string said = kvrtest::ReadFileText(log);
  for (const std::string& name : taken)
    EXPECT_NE(said.find("kvrsetup: Kivra_DistributionFiles/" + name + ": not in the package\n"),
              std::string::npos)
        << name;
  EXPECT_TRUE(Contents(pkg) == package) << "the package changed";
  EXPECT_TRUE(Contents(home).empty()) << "something was installed";
}

// SIGTERM ends kvrsetup at each step before the installation moves
// anything: as it starts, while its refusal shows, while it offers to end
// a running kvr, on the wizard's first page. It says so and ends with the
// status of what shows: 1 for a refusal, else 0 as Cancel would; nothing
// is installed, the running kvr runs on.
TEST_F(KvrsetupRefusals, SigtermEndsItAtEveryStepBeforeTheMoves) {
  const struct Step {
    const char* name;
    std::string spoil;  // a shell command run in the package's folder
    bool kvrRuns;       // a kvr (a stand-in) runs from the installation
    int status;         // kvrsetup's exit status
    // The window that shows when the signal comes; 0 for none.
    std::function<Window()> shown;
  } steps[] = {
      {"as_it_starts", "", false, 0, nullptr},
      {"refusal_box", "rm kvrsetup.rc && mkfifo kvrsetup.rc", false, 1,
       [this] { return installertest::FocusedBox(m_dpy); }},
      {"offer_to_end_kvr", "", true, 0, [this] { return installertest::FocusedBox(m_dpy); }},
      {"first_page", "", false, 0,
       [this] {
         Window w = 0;
         WaitUntil([&] { return (w = Popup(m_dpy, true)) != 0 && FocusTop(m_dpy) == w; }, 60000);
         return w;
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    std::string pkg, home;
    ASSERT_NO_FATAL_FAILURE(NewPackage(step.name, &pkg, &home));
    if (!step.spoil.empty()) {
      ASSERT_EQ(std::system(("cd '" + pkg + "' && " + step.spoil).c_str()), 0);
    }
    kvrtest::ChildProcess running;
    if (step.kvrRuns) {
      ASSERT_EQ(
          std::system(
              ("mkdir '" + home + "/Kivra' && cp /bin/sleep '" + home + "/Kivra/kvr'").c_str()),
          0);
      ASSERT_TRUE(running.Exec({home + "/Kivra/kvr", "600"}));
    }
    const auto installed = Contents(home);
    // (Not the package's own files: a pipe may be among them.)
    const auto package = Contents(pkg + "/Kivra_DistributionFiles");
    kvrtest::ChildProcess setup;
    const std::string log = m_scratch.File(std::string(step.name) + ".log");
    ASSERT_TRUE(setup.Exec({pkg + "/kvrsetup"}, {{"HOME", home}}, log));
    if (step.shown) {
      ASSERT_NE(step.shown(), 0u) << kvrtest::ReadFileText(log);
    }
    setup.Kill(SIGTERM);
    const int status = setup.Wait(30000);
    if (step.shown) {
      EXPECT_EQ(status, step.status) << kvrtest::ReadFileText(log);
      EXPECT_NE(
          kvrtest::ReadFileText(log).find("kvrsetup: ended by signal 15; nothing was installed\n"),
          std::string::npos)
          << kvrtest::ReadFileText(log);
    } else {
      // Before its handler is in place the signal ends it as any process.
      EXPECT_TRUE(status == 0 || status == 1 || status == 100 + SIGTERM) << status;
    }
    EXPECT_TRUE(Contents(home) == installed) << "the installation changed";
    EXPECT_TRUE(Contents(pkg + "/Kivra_DistributionFiles") == package) << "the package changed";
    if (step.kvrRuns) {
      EXPECT_FALSE(running.Exited()) << "the running kvr was ended";
      running.Kill(9);
      running.Wait(20000);
    }
  }
}

}  // namespace
