// kvrsetup's wizard run in-process on the private Xvfb from a package of
// kvrsetup.rc, resource.h and the agreement texts in a scratch directory,
// with HOME and the system root in scratch directories too. The user is
// played through XTest. The kvr the wizard finds is a sleeping child of
// the test, and the test answers No to killing it.
#include "tests/controls/DialogTestApp.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "controls/AChk.h"
#include "controls/AEdt.h"
#include "controls/CMsgBox.h"
#include "controls/CtrlConsts.h"
#include "controls/EdtScrollBarBind.h"
#include "editor/AEdtStor.h"
#include "editor/EdtScrollBar.h"
#include "framework/Clipboard.h"
#include "framework/SysUtil.h"
#include "framework/internal/PlatformRoot.h"
#include "installer/CMainDlg.h"
#include "installer/InstallTexts.h"
#include "tests/installer/InstallFakes.h"
#include "tests/installer/WizardPackage.h"
#include "tests/installer/WizardShots.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileText.h"
#include "tests/support/Screenshot.h"

DialogTestApp& TheApp() {
  static DialogTestApp app;
  return app;
}

namespace {

CString Gbk(const char* utf8) { return Utf8ToGBK(const_cast<char*>(utf8), nullptr, nullptr); }

// Whether the window is mapped (on the framework's own connection, so the
// program's requests before are seen).
bool Mapped(unsigned long window) {
  XWindowAttributes a;
  return window && XGetWindowAttributes(dsply, window, &a) && a.map_state != IsUnmapped;
}

// Whether a scroll bar of the edit control is mapped.
bool ScrollBarMapped(AEdt& edit) {
  for (int i = 0; i < 2; ++i) {
    IEdtScrollBar* bar = edit.GetScrollBar(i);
    if (bar && Mapped(bar->GetWin())) return true;
  }
  return false;
}

// The installer's real operations, which at each change they make note what
// the wizard shows then: the installation keeps events waiting until its
// outcome box, so this is what the user sees while it works.
class WatchingOps : public installertest::LoggingInstallOps {
 public:
  installer::CMainDlg* dlg = nullptr;
  int withProgress = 0;   // changes made while the progress bar was shown
  int withAgreement = 0;  // while the agreement or one of its scroll bars was

  int Rename(const char* from, const char* to) override {
    Look();
    return LoggingInstallOps::Rename(from, to);
  }
  int Unlink(const char* path) override {
    Look();
    return LoggingInstallOps::Unlink(path);
  }
  int Mkdir(const char* path, mode_t mode) override {
    Look();
    return LoggingInstallOps::Mkdir(path, mode);
  }
  int Chmod(const char* path, mode_t mode) override {
    Look();
    return LoggingInstallOps::Chmod(path, mode);
  }

 private:
  void Look() {
    if (!dlg || !Mapped(dlg->m_hProgress)) return;
    ++withProgress;
    auto* edit = dynamic_cast<AEdt*>(dlg->GetCtrl(installer::kIdLicenseText));
    if (edit && (Mapped(edit->m_hWnd) || ScrollBarMapped(*edit))) ++withAgreement;
  }
};

int g_finderCalls = 0;
pid_t g_fakeKvr = 0;
int FakeFinder(const char* name) {
  ++g_finderCalls;
  return std::string(name) == "kvr" ? static_cast<int>(g_fakeKvr) : 0;
}

auto* const kEnv = ::testing::AddGlobalTestEnvironment(new installertest::WizardPackageEnv);

class Wizard : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(TheApp().user, nullptr);
    TheApp().steps.clear();
    TheApp().watchdogFired = false;
    ASSERT_TRUE(m_kvr.Exec({"sleep", "600"}));
    g_fakeKvr = m_kvr.Pid();
    g_finderCalls = 0;
    installer::SetKvrPidFinderForTest(FakeFinder);
    m_before = kvrtest::TreeListing(installertest::WizardPackageEnv::Dir());
  }
  void TearDown() override {
    installer::SetKvrPidFinderForTest(nullptr);
    EXPECT_FALSE(TheApp().watchdogFired) << "the wizard outlived its script";
    // Nothing was installed, and the kvr the test said No to still runs.
    EXPECT_EQ(kvrtest::TreeListing(installertest::WizardPackageEnv::Dir()), m_before);
    EXPECT_FALSE(m_kvr.Exited());
  }

  bool Shown(installer::CMainDlg& dlg, int id) {
    AWnd* c = dlg.GetCtrl(id);
    return c && !c->m_bHidden;
  }
  // Answers the kill question with No: Tab from Yes to No, then Return.
  void AnswerNo() {
    TheApp().Then([this] { TheApp().Key(XK_Tab); });
    TheApp().Then([this] { TheApp().Key(XK_Return); });
  }
  void Click(installer::CMainDlg& dlg, int id) {
    TheApp().Then([&dlg, id] {
      AWnd* c = dlg.GetCtrl(id);
      ASSERT_NE(c, nullptr) << id;
      CSize sz = GetWinSize(c->m_hWnd);
      TheApp().ClickAt(c->m_hWnd, 6, sz.cy / 2);
    });
  }
  // A key pressed with a modifier (Control_L, Shift_L) held.
  void KeyWith(KeySym modifier, KeySym sym) {
    TheApp().Then([modifier, sym] {
      Display* user = TheApp().user;
      const KeyCode mod = XKeysymToKeycode(user, modifier);
      const KeyCode code = XKeysymToKeycode(user, sym);
      XTestFakeKeyEvent(user, mod, True, 0);
      XTestFakeKeyEvent(user, code, True, 0);
      XTestFakeKeyEvent(user, code, False, 0);
      XTestFakeKeyEvent(user, mod, False, 0);
      XSync(user, False);
    });
  }
  // Every row of the agreement ends left of the control's vertical scroll
  // bar, measured as the control draws it: the row's end in the control's
  // font from where its text starts, against where the bar lies.
  static void FitsBesideTheScrollBar(installer::CMainDlg& dlg, const char* file) {
    SCOPED_TRACE(file);
    auto* edit = dynamic_cast<AEdt*>(dlg.GetCtrl(installer::kIdLicenseText));
    ASSERT_NE(edit, nullptr);
    IEdtScrollBar* bar = edit->GetScrollBar(1);
    ASSERT_NE(bar, nullptr);
    CRect editRc, barRc;
    XSync(dsply, False);
    ASSERT_TRUE(GetWinRect(edit->m_hWnd, &editRc));
    ASSERT_TRUE(GetWinRect(bar->GetWin(), &barRc));
    const int barLeft = barRc.left - editRc.left;
    ASSERT_GT(barLeft, 100);
    AEdtStor* doc = edit->Doc();
    ASSERT_NE(doc, nullptr);
    const int rows = doc->GetLineCount();
    EXPECT_GT(rows, 10);
    int widest = 0;
    for (int r = 0; r < rows; ++r) {
      const int px = edit->GetPixelXPosByPointXOrCharX(nullptr, r, doc->GetLineInfo(r).m_nBytes, 0,
                                                       nullptr, nullptr, nullptr, nullptr);
      ASSERT_NE(px, kNoPixelX);
      const int right = edit->m_ptTextOrigin.x + px;
      CString row;
      doc->GetLine(r, row);
      EXPECT_LE(right, barLeft) << "row " << r + 1 << ": " << row.GetString();
      widest = std::max(widest, right);
    }
    // Something was measured: the text's longer rows take most of the width.
    EXPECT_GT(widest, barLeft / 2);
  }
  void Shot(installer::CMainDlg& dlg, const char* name) {
    TheApp().Then([&dlg, name] {
      EXPECT_EQ(installertest::SaveWindowShot(TheApp().user, dlg.m_hWnd, name), "");
    });
  }

  kvrtest::ChildProcess m_kvr;
  std::map<std::string, long> m_before;
};

TEST_F(Wizard, PagesBackAndTheInstallDirectoryThenEscapeTouchesNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "the wizard starts on \"for all users\" for root only";
  installer::CMainDlg dlg(nullptr);
  dlg.SetDlgID(installer::kWizardDlgId);
  const std::string home = installertest::WizardPackageEnv::Dir() + "/home";
  AnswerNo();
  TheApp().Then([&] {
    EXPECT_EQ(g_finderCalls, 1);
    EXPECT_EQ(dlg.m_nCurPage, 0);
    EXPECT_EQ(dlg.IsBtnChecked(installer::kIdAllUsers), 1);
    EXPECT_STREQ(dlg.GetCtrl(installer::kIdInstallDir)->m_strText, "/usr/bin/Kivra");
    EXPECT_STREQ(installer::gszInstallPathName, "/usr/bin/Kivra");
    for (int id : {163, 1027, 1002, 1015, 1001, 2, 1021}) EXPECT_TRUE(Shown(dlg, id)) << id;
    for (int id : {191, 1018, 3, 1010, 1026}) EXPECT_FALSE(Shown(dlg, id)) << id;
    EXPECT_TRUE(dlg.GetCtrl(installer::kIdBack)->m_bDisabled);
    EXPECT_STREQ(dlg.GetCtrl(installer::kIdOwnScripts)->m_strText,
                 Gbk(installer::texts::kOwnScriptsCaption));
  });
  // All users off: HOME; on again: /usr/bin; off for the pictures.
  Click(dlg, installer::kIdAllUsers);
  TheApp().Then([&] {
    EXPECT_EQ(dlg.m_bAllUsers, 0);
    EXPECT_EQ(std::string(dlg.GetCtrl(installer::kIdInstallDir)->m_strText), home + "/Kivra");
    EXPECT_EQ(std::string(dlg.m_strBinDir), home);
  });
  Click(dlg, installer::kIdAllUsers);
  TheApp().Then([&] {
    EXPECT_EQ(dlg.m_bAllUsers, 1);
    EXPECT_STREQ(dlg.GetCtrl(installer::kIdInstallDir)->m_strText, "/usr/bin/Kivra");
  });
  Click(dlg, installer::kIdAllUsers);
  Shot(dlg, "kvrsetup_page0");
  TheApp().Then([] { TheApp().Key(XK_Return); });
  TheApp().Then([&] {
    EXPECT_EQ(dlg.m_nCurPage, 1);
    for (int id : {191, 1018, 3, 1001, 2, 1021}) EXPECT_TRUE(Shown(dlg, id)) << id;
    for (int id : {163, 1027, 1002, 1015, 1010}) EXPECT_FALSE(Shown(dlg, id)) << id;
  });
  Shot(dlg, "kvrsetup_page1");
  TheApp().Then([] { TheApp().Key(XK_Return); });
  TheApp().Then([&] {
    EXPECT_EQ(dlg.m_nCurPage, 2);
    EXPECT_STREQ(dlg.GetCtrl(installer::kIdNext)->m_strText,
                 Gbk(installer::texts::kInstallCaption));
    EXPECT_TRUE(Shown(dlg, installer::kIdOtherLicense));
    EXPECT_FALSE(Shown(dlg, installer::kIdOwnScripts));
    // The agreement is a multi-line edit control holding the whole text,
    // and its characters are drawn (black ink on its white well).
    auto* edit = dynamic_cast<AEdt*>(dlg.GetCtrl(installer::kIdLicenseText));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Doc()->m_bSingleLine, 0);
    EXPECT_TRUE(Shown(dlg, installer::kIdLicenseText));
    CString text;
    dlg.GetCtrlText(installer::kIdLicenseText, text);
    EXPECT_EQ(std::string(text),
              kvrtest::ReadFileText(installertest::WizardPackageEnv::Dir() + "/license1.txt"));
    const kvrtest::Pixels px =
        kvrtest::Grab(dsply, edit->m_hWnd, edit->m_szWin.cx, edit->m_szWin.cy);
    ASSERT_GT(px.w, 0);
    EXPECT_GT(px.Count(0x000000, 4, 4, px.w - 4, px.h - 4), 200);
  });
  Shot(dlg, "kvrsetup_page2");
  Click(dlg, installer::kIdOtherLicense);
  TheApp().Then([&] {
    EXPECT_EQ(dlg.IsBtnChecked(installer::kIdOtherLicense), 1);
    CString text;
    dlg.GetCtrlText(installer::kIdLicenseText, text);
    EXPECT_EQ(std::string(text),
              kvrtest::ReadFileText(installertest::WizardPackageEnv::Dir() + "/license2.txt"));
  });
  // Back twice (clicked: the button is disabled only for the tab walk).
  Click(dlg, installer::kIdBack);
  TheApp().Then([&] { EXPECT_EQ(dlg.m_nCurPage, 1); });
  Click(dlg, installer::kIdBack);
  TheApp().Then([&] {
    EXPECT_EQ(dlg.m_nCurPage, 0);
    EXPECT_FALSE(Shown(dlg, installer::kIdBack));
    EXPECT_STREQ(dlg.GetCtrl(installer::kIdNext)->m_strText, Gbk(installer::texts::kNextCaption));
    EXPECT_EQ(std::string(dlg.GetCtrl(installer::kIdInstallDir)->m_strText), home + "/Kivra");
  });
  TheApp().Then([] { TheApp().Key(XK_Escape); });
  EXPECT_EQ(dlg.ActModal(), IDCANCEL);
  EXPECT_TRUE(TheApp().steps.empty());
}

// The message box that has the keyboard focus (its own window or one of
// its buttons); null when none has.
CMsgBox* FocusedBox() {
  AWnd* w = AfcFindWnd(GetFocusWin());
  for (; w; w = w->m_pParent)
    if (auto* box = dynamic_cast<CMsgBox*>(w)) return box;
  return nullptr;
}

// Yes to killing the running kvr asks once more, in Chinese and then in
// English as every box of kvrsetup does: the box's drawn lines are Chinese,
// then English, none of them mixed. No leaves kvr running.
TEST_F(Wizard, TheQuestionBeforeTheKillSaysItInChineseThenInEnglish) {
  installer::CMainDlg dlg(nullptr);
  dlg.SetDlgID(installer::kWizardDlgId);
  TheApp().Then([] { TheApp().Key(XK_Return); });  // Yes, the default
  TheApp().ThenWhen(
      [] { return FocusedBox() && !FocusedBox()->m_lines.empty(); },
      [] {
        CMsgBox* box = FocusedBox();
        ASSERT_NE(box, nullptr);
        ASSERT_FALSE(box->m_lines.empty());
        int chinese = 0, english = 0;
        for (const std::string& line : box->m_lines) {
          const bool gbk = std::any_of(line.begin(), line.end(), [](char c) { return c & 0x80; });
          EXPECT_TRUE(!gbk || english == 0) << "Chinese after English: " << line;
          ++(gbk ? chinese : english);
        }
        EXPECT_GT(chinese, 0);
        EXPECT_GT(english, 0);
        EXPECT_EQ(installertest::SaveWindowShot(TheApp().user, box->m_hWnd, "kvrsetup_ready_box"),
                  "");
      });
  AnswerNo();
  TheApp().Then([] { TheApp().Key(XK_Escape); });
  EXPECT_EQ(dlg.ActModal(), IDCANCEL);
  EXPECT_TRUE(TheApp().steps.empty());
}

TEST_F(Wizard, CancelOnTheAgreementPageTouchesNothing) {
  installer::CMainDlg dlg(nullptr);
  dlg.SetDlgID(installer::kWizardDlgId);
  AnswerNo();
  TheApp().Then([] { TheApp().Key(XK_Return); });
  TheApp().Then([] { TheApp().Key(XK_Return); });
  TheApp().Then([&] { EXPECT_EQ(dlg.m_nCurPage, 2); });
  Click(dlg, IDCANCEL);
  EXPECT_EQ(dlg.ActModal(), IDCANCEL);
  EXPECT_TRUE(TheApp().steps.empty());
}

// A user other than root who keeps "for all users" is told on Next that
// it needs root, stays on the first page and can choose "for you".
TEST_F(Wizard, ANonRootUserIsToldThatAllUsersNeedsRootAndMayChooseForYou) {
  installer::CMainDlg dlg(nullptr);
  dlg.SetDlgID(installer::kWizardDlgId);
  dlg.m_bRoot = false;
  dlg.m_bAllUsers = 1;  // as if he ticked it
  AnswerNo();
  TheApp().Then([] { TheApp().Key(XK_Return); });  // Next: the box
  TheApp().Then([] {
    EXPECT_EQ(installertest::SaveWindowShot(TheApp().user, DefaultRootWindow(TheApp().user),
                                            "kvrsetup_needs_root"),
              "");
  });
  TheApp().Then([] { TheApp().Key(XK_Return); });  // OK
  TheApp().Then([&] {
    EXPECT_EQ(dlg.m_nCurPage, 0);
    EXPECT_EQ(dlg.m_bAllUsers, 1);
  });
  Click(dlg, installer::kIdAllUsers);
  TheApp().Then([] { TheApp().Key(XK_Return); });
  TheApp().Then([&] {
    EXPECT_EQ(dlg.m_nCurPage, 1);
    EXPECT_EQ(dlg.m_bAllUsers, 0);
    EXPECT_EQ(std::string(installer::gszInstallPathName),
              installertest::WizardPackageEnv::Dir() + "/home/Kivra");
  });
  TheApp().Then([] { TheApp().Key(XK_Escape); });
  EXPECT_EQ(dlg.ActModal(), IDCANCEL);
  EXPECT_TRUE(TheApp().steps.empty());
}

// The agreement is read, selected and copied, never changed: Space,
// letters, deleting keys and both paste keys leave it as it was. Both texts
// are wrapped to the control's width beside its scroll bar.
TEST_F(Wizard, TheAgreementIsReadOnlyAndFitsTheControl) {
  installer::CMainDlg dlg(nullptr);
  dlg.SetDlgID(installer::kWizardDlgId);
  AnswerNo();
  TheApp().Then([] { TheApp().Key(XK_Return); });
  TheApp().Then([] { TheApp().Key(XK_Return); });
  std::string shown;
  TheApp().Then([&] {
    ASSERT_EQ(dlg.m_nCurPage, 2);
    CString text;
    dlg.GetCtrlText(installer::kIdLicenseText, text);
    shown = text.GetString();
    EXPECT_FALSE(shown.empty());
    auto* edit = dynamic_cast<AEdt*>(dlg.GetCtrl(installer::kIdLicenseText));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetReadOnly(), 1);
    EXPECT_EQ(dlg.m_nFocusID, installer::kIdNext);
    FitsBesideTheScrollBar(dlg, "license1.txt");
  });
  // A read-only text is no tab stop: Shift+Tab from Next passes over it
  // (and over the disabled Back) to the check box.
  TheApp().Then([] { TheApp().Key(XK_Tab, true); });
  TheApp().Then([&] { EXPECT_EQ(dlg.m_nFocusID, installer::kIdOtherLicense); });
  // Something to paste: the clipboard belongs to the main window.
  TheApp().Then([&] {
    TheApp().InitMainWindows(dlg.m_hWnd, &dlg);
    char pasted[] = "pasted";
    EXPECT_EQ(SetClipbrdText(pasted, 0), 1);
  });
  Click(dlg, installer::kIdLicenseText);
  for (KeySym k : {XK_space, XK_a, XK_Delete, XK_BackSpace})
    TheApp().Then([k] { TheApp().Key(k); });
  KeyWith(XK_Control_L, XK_v);
  KeyWith(XK_Shift_L, XK_Insert);
  TheApp().Then([&] {
    CString text;
    dlg.GetCtrlText(installer::kIdLicenseText, text);
    EXPECT_EQ(std::string(text), shown);
  });
  Shot(dlg, "kvrsetup_agreement_selected");
  // The same paste key does reach a control that may be written.
  TheApp().Then([&] {
    auto* edit = dynamic_cast<AEdt*>(dlg.GetCtrl(installer::kIdLicenseText));
    ASSERT_NE(edit, nullptr);
    edit->SetReadOnly(0);
  });
  KeyWith(XK_Control_L, XK_v);
  TheApp().Then([&] {
    CString text;
    dlg.GetCtrlText(installer::kIdLicenseText, text);
    EXPECT_NE(std::string(text).find("pasted"), std::string::npos);
    ClearMyClipboard();
    TheApp().InitMainWindows(0, nullptr);
  });
  Click(dlg, installer::kIdOtherLicense);
  TheApp().Then([&] {
    CString text;
    dlg.GetCtrlText(installer::kIdLicenseText, text);
    EXPECT_EQ(std::string(text),
              kvrtest::ReadFileText(installertest::WizardPackageEnv::Dir() + "/license2.txt"));
    FitsBesideTheScrollBar(dlg, "license2.txt");
  });
  TheApp().Then([] { TheApp().Key(XK_Escape); });
  EXPECT_EQ(dlg.ActModal(), IDCANCEL);
}

// While the wizard installs, its last page shows the progress bar and
// nothing of the agreement: the agreement's scroll bar goes with it at
// once, although no events are served until the outcome box.
TEST_F(Wizard, TheInstallingPageShowsTheProgressBarAndNoScrollBarOfTheAgreement) {
  // A package and a home of its own: this wizard installs.
  kvrtest::ScratchDir scratch;
  const std::string pkg = scratch.Path() + "/pkg", home = scratch.Path() + "/home";
  for (const std::string& d : {pkg, pkg + "/Kivra_DistributionFiles", home})
    ASSERT_EQ(mkdir(d.c_str(), 0755), 0) << d;
  for (const char* name : {"license1.txt", "license2.txt"})
    std::ofstream(pkg + "/" + name, std::ios::binary)
        << kvrtest::ReadFileText(installertest::WizardPackageEnv::Dir() + "/" + name);
  ASSERT_TRUE(installertest::WriteStandInDistribution(pkg));
  const CString oldProgDir = TheApp().m_strProgDir;
  const std::string oldHome = std::getenv("HOME");
  TheApp().m_strProgDir = (pkg + "/").c_str();
  setenv("HOME", home.c_str(), 1);

  WatchingOps ops;
  int result = 0;
  {
    installer::CMainDlg dlg(nullptr);
    dlg.SetDlgID(installer::kWizardDlgId);
    dlg.m_bAllUsers = 0;  // for this user, into the scratch home
    dlg.m_pOps = &ops;
    ops.dlg = &dlg;
    AnswerNo();
    TheApp().Then([] { TheApp().Key(XK_Return); });
    TheApp().Then([] { TheApp().Key(XK_Return); });
    // The agreement overflows its control: its vertical bar is up.
    TheApp().ThenWhen(
        [&] {
          auto* edit = dynamic_cast<AEdt*>(dlg.GetCtrl(installer::kIdLicenseText));
          return edit && ScrollBarMapped(*edit);
        },
        [&] {
          EXPECT_EQ(dlg.m_nCurPage, 2);
          auto* edit = dynamic_cast<AEdt*>(dlg.GetCtrl(installer::kIdLicenseText));
          ASSERT_NE(edit, nullptr);
          EXPECT_TRUE(ScrollBarMapped(*edit));
          EXPECT_FALSE(Mapped(dlg.m_hProgress));
        });
    TheApp().Then([] { TheApp().Key(XK_Return); });  // Install
    // The outcome box is up; the installing page is behind it.
    TheApp().Then([&] {
      EXPECT_EQ(dlg.m_nCurPage, 3);
      EXPECT_TRUE(Mapped(dlg.m_hProgress));
      auto* edit = dynamic_cast<AEdt*>(dlg.GetCtrl(installer::kIdLicenseText));
      ASSERT_NE(edit, nullptr);
      EXPECT_FALSE(Mapped(edit->m_hWnd));
      EXPECT_FALSE(ScrollBarMapped(*edit));
      EXPECT_GT(ops.withProgress, 0) << "no change made while the progress bar showed";
      EXPECT_EQ(ops.withAgreement, 0) << "the agreement showed while installing";
      EXPECT_EQ(installertest::SaveWindowShot(TheApp().user, DefaultRootWindow(TheApp().user),
                                              "kvrsetup_installing"),
                "");
    });
    TheApp().Then([] { TheApp().Key(XK_Return); });  // OK
    result = dlg.ActModal();
  }
  TheApp().m_strProgDir = oldProgDir;
  setenv("HOME", oldHome.c_str(), 1);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(TheApp().steps.empty());
  EXPECT_EQ(kvrtest::ReadFileText(home + "/Kivra/kvr"), "kvr");
}

}  // namespace
