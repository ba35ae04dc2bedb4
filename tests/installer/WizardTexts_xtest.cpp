// kvrsetup's dialogs measured as a user reads them, on the private Xvfb
// with the package's own kvrsetup.rc: each page of the wizard and each
// message box kvrsetup can show, under the English and the Chinese UI
// language of the application (the measure of GBK text follows it). No
// text wider or taller than its control, no cut tails, a box's lines
// inside it and above its buttons. Saved as
// build/screenshots/kvrsetup_<page|box>_<name>_<en|zh>.bmp.
#include "tests/controls/DialogTestApp.h"
// The dialog test application first: it brings Xlib after gtest.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "controls/CMsgBox.h"
#include "controls/EdtScrollBarBind.h"
#include "framework/SysUtil.h"
#include "framework/internal/PlatformRoot.h"
#include "installer/CMainDlg.h"
#include "installer/InstallTexts.h"
#include "tests/installer/FilledText.h"
#include "tests/installer/WizardPackage.h"
#include "tests/support/DialogMeasures.h"
#include "tests/support/FileText.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestPaths.h"
#include "tests/support/XvfbServer.h"

DialogTestApp& TheApp() {
  static DialogTestApp app;
  return app;
}

namespace {

using installertest::Filled;

CString Gbk(const std::string& utf8) {
  return Utf8ToGBK(const_cast<char*>(utf8.c_str()), nullptr, nullptr);
}

auto* const kEnv = ::testing::AddGlobalTestEnvironment(new installertest::WizardPackageEnv);

int NoKvr(const char*) { return 0; }

class WizardTexts : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_NE(TheApp().user, nullptr);
    m_oldLang = TheApp().m_nUILang;
    TheApp().m_nUILang = GetParam();
    TheApp().steps.clear();
    TheApp().watchdogFired = false;
    installer::SetKvrPidFinderForTest(NoKvr);
  }
  void TearDown() override {
    installer::SetKvrPidFinderForTest(nullptr);
    TheApp().m_nUILang = m_oldLang;
    EXPECT_FALSE(TheApp().watchdogFired) << "the dialog outlived its script";
  }
  // The language of the screenshots' names, and the screen's size when it
  // is not the usual one.
  static std::string Lang() { return (GetParam() ? "zh" : "en") + kvrtest::SharedScreenSize().tag; }
  // Once the dialog's labels are drawn: measures it and saves it.
  static void MeasureWhenDrawn(ADialog& dlg, const std::string& name) {
    TheApp().ThenWhen([&dlg] { return dialogmeasure::LabelsDrawn(dlg); },
                      [&dlg, name] {
                        SCOPED_TRACE(name + " " + Lang());
                        EXPECT_GT(dialogmeasure::CheckShownDialog(dlg), 0);
                        const CSize sz = GetWinSize(dlg.m_hWnd);
                        EXPECT_EQ(
                            kvrtest::SaveWindowShot(
                                dsply, dlg.m_hWnd, "kvrsetup_" + name + "_" + Lang(), sz.cx, sz.cy),
                            "");
                      });
  }
  int m_oldLang = 0;
};

// The three pages, walked with Return (Next) and left with Escape: nothing
// is installed.
TEST_P(WizardTexts, EachPageOfTheWizard) {
  installer::CMainDlg dlg(nullptr);
  dlg.SetDlgID(installer::kWizardDlgId);
  dlg.m_bRoot = true;  // "for all users" goes on without the root box
  for (int page = 0; page < 3; ++page) {
    TheApp().Then([&dlg, page] { EXPECT_EQ(dlg.m_nCurPage, page); });
    MeasureWhenDrawn(dlg, "page" + std::to_string(page));
    TheApp().Then([page] { TheApp().Key(page < 2 ? XK_Return : XK_Escape); });
  }
  EXPECT_EQ(dlg.ActModal(), IDCANCEL);
  EXPECT_TRUE(TheApp().steps.empty());
}

// Every box kvrsetup shows, with its own texts (formatted with paths of a
// usual length) and buttons, as the wizard hands them to the box.
TEST_P(WizardTexts, EachMessageBox) {
  namespace t = installer::texts;
  const std::string home = "/home/someone";
  char killed[2048];
  std::snprintf(killed, sizeof killed, t::kKvrKilled, 5);
  const struct {
    const char* name;
    std::string text;
    int type;
    int literal;
  } boxes[] = {
      {"kill", Filled(t::kKillQuestion, "kvr"), kMsgBoxYesNo, 1},
      {"ready", t::kReadyQuestion, kMsgBoxYesNo, 1},
      {"killed", killed, kMsgBoxOk, 1},
      {"cannot_make_dir", t::kCannotMakeDir, kMsgBoxOk, 1},
      {"path_too_long", Filled(t::kPathTooLong, home + "/a/rather/deep/directory/Kivra"), kMsgBoxOk,
       1},
      {"incomplete",
       Filled(t::kIncompleteDistribution, home + "/kvr/Kivra_DistributionFiles", "gbkflat.dic"),
       kMsgBoxOk, 1},
      {"files_missing",
       Filled(t::kPackageFilesMissing, home + "/kvr", "2", "kvrsetup.rc, license2.txt"), kMsgBoxOk,
       1},
      {"files_missing_more",
       Filled(t::kPackageFilesMissingMore, home + "/kvr/Kivra_DistributionFiles", "33",
              "CiZuFlat.igb, KVRGUIDE.HTM, bihuaku.bin", "30"),
       kMsgBoxOk, 1},
      {"package_file_size",
       Filled(t::kPackageFileSize, home + "/kvr/Kivra_DistributionFiles/pycizudic.idx", "655360",
              "1340517"),
       kMsgBoxOk, 1},
      {"incomplete_own", Filled(t::kIncompleteDistribution, home + "/kvr", "license1.txt"),
       kMsgBoxOk, 1},
      {"package_file_unlisted",
       Filled(t::kPackageFileUnlisted, home + "/kvr/Kivra_DistributionFiles/res/evil.so"),
       kMsgBoxOk, 1},
      {"package_link", Filled(t::kPackageLink, home + "/kvr/Kivra_DistributionFiles/passwd.txt"),
       kMsgBoxOk, 1},
      {"package_not_a_file",
       Filled(t::kPackageNotAFile, home + "/kvr/Kivra_DistributionFiles/chndic2.bin"), kMsgBoxOk,
       1},
      {"package_pipe", Filled(t::kPackagePipe, home + "/kvr/Kivra_DistributionFiles/chndic2.bin"),
       kMsgBoxOk, 1},
      {"package_device",
       Filled(t::kPackageDevice, home + "/kvr/Kivra_DistributionFiles/chndic2.bin"), kMsgBoxOk, 1},
      {"package_socket",
       Filled(t::kPackageSocket, home + "/kvr/Kivra_DistributionFiles/chndic2.bin"), kMsgBoxOk, 1},
      {"package_folder",
       Filled(t::kPackageFolder, home + "/kvr/Kivra_DistributionFiles/chndic2.bin"), kMsgBoxOk, 1},
      {"package_file_changed",
       Filled(t::kPackageFileChanged, home + "/kvr/Kivra_DistributionFiles/CiZuFlat.igb"),
       kMsgBoxOk, 1},
      {"package_file_unreadable",
       Filled(t::kPackageFileUnreadable, home + "/kvr/Kivra_DistributionFiles/ch2py.bin",
              "Permission denied"),
       kMsgBoxOk, 1},
      {"no_manifest", Filled(t::kNoManifest, home + "/kvr/Kivra_DistributionFiles.manifest"),
       kMsgBoxOk, 1},
      {"bad_manifest",
       Filled(t::kBadManifest, home + "/kvr/Kivra_DistributionFiles.manifest", "12"), kMsgBoxOk, 1},
      {"keep_lexicon", t::kKeepOldLexicon, kMsgBoxYesNo, 1},
      {"keep_lexicon_kvr_runs", t::kKeepOldLexiconKvrRuns, kMsgBoxYesNo, 1},
      {"needs_root", t::kAllUsersNeedsRoot, kMsgBoxOk, 1},
      {"xim_missing",
       Filled(t::kXimScriptMissing, "/etc/X11/xinit/xinitrc.d/xinput", "/usr/bin/kvr"), kMsgBoxOk,
       1},
      {"xim_failed", Filled(t::kXimScriptFailed, "/etc/X11/xinit/xinitrc.d/xinput", "/usr/bin/kvr"),
       kMsgBoxOk, 1},
      {"startup_failed", Filled(t::kStartupFileFailed, home + "/.bash_profile", home + "/kvr"),
       kMsgBoxOk, 1},
      {"succeeded", t::kSucceeded, kMsgBoxOk, 1},
      {"warning", t::kInstalledWithWarning, kMsgBoxOk, 1},
      {"failed", t::kFailed, kMsgBoxOk, 1},
  };
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.name);
    CMsgBox box(nullptr);
    box.m_strMsg = b.literal ? Gbk(b.text) : CString(b.text.c_str());
    box.m_nMsgType = b.type;
    box.m_bLiteral = b.literal;
    MeasureWhenDrawn(box, std::string("box_") + b.name);
    TheApp().Then([] { TheApp().Key(XK_Escape); });
    EXPECT_EQ(box.ActModal(), IDCANCEL);
    EXPECT_TRUE(TheApp().steps.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, WizardTexts, ::testing::Values(0, 1000),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param ? std::string("Chinese") : std::string("English");
                         });

}  // namespace
