#include "installer/CMainDlg.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/RegularFile.h"
#include "controls/CMsgBox.h"
#include "controls/CtrlConsts.h"
#include "framework/AfcKernel.h"
#include "framework/CWinApp.h"
#include "framework/SysUtil.h"
#include "framework/WinGeometry.h"
#include "framework/internal/PlatformRoot.h"
#include "installer/InstallOps.h"
#include "installer/InstallTexts.h"
#include "installer/Installation.h"
#include "installer/RunningKvr.h"
#include "installer/x11/InstallerX.h"

namespace installer {

char gszInstallPathName[256] = "/usr/bin/Kivra";
const char gszUsrBin[] = "/usr/bin";
const char szExeNameKVR[] = "kvr";

const int32_t stateCtrls[4][128] = {
    {kIdAllUsers, 1027, kIdInstallDir, 1015, kIdNext, IDCANCEL, 0},
    {kIdOwnScripts, 1018, kIdBack, kIdNext, IDCANCEL, 0},
    {kIdOtherLicense, kIdLicenseText, kIdBack, kIdNext, IDCANCEL, 0},
    {0},
};

namespace {

// The directories the wizard may replace: kvr running from them is offered
// to be ended, any other is left alone.
int DefaultFinder(const char* name) {
  std::vector<std::string> dirs = {afc::UnderPlatformRoot("/usr/bin/Kivra")};
  if (const char* home = std::getenv("HOME"); home && *home)
    dirs.push_back(std::string(home) + "/Kivra");
  return FindOwnKvrIn(name, dirs);
}
KvrPidFinder g_finder = DefaultFinder;

// The program's UTF-8 text in the GBK the framework draws.
CString Gbk(const std::string& utf8) {
  return Utf8ToGBK(const_cast<char*>(utf8.c_str()), nullptr, nullptr);
}

// The installation's view of the wizard: its progress bar, buttons and
// message boxes, and the real clock.
class WizardInstallHost : public IInstallHost {
 public:
  explicit WizardInstallHost(CMainDlg& dlg) : m_dlg(dlg) {}

  void SetProgress(int percent) override {
    if (m_dlg.m_hProgress) SendWinEvent(m_dlg.m_hProgress, WM_CTRL_SETPOS, percent, 0);
    FlushDisplay();
  }
  void HideWizardButtons() override {
    for (int id : {kIdNext, kIdBack, IDCANCEL, kIdTitle}) {
      if (const unsigned long win = m_dlg.GetCtrlWin(id)) ShowWin(0, win);
    }
    if (m_dlg.m_hProgress) ShowWin(1, m_dlg.m_hProgress);
    m_dlg.Draw(nullptr);
    FlushDisplay();
  }
  int AskYesNo(const std::string& text) override {
    return ChMsgbox(Gbk(text), kMsgBoxYesNo, 1, -1);
  }
  void ShowMessage(const std::string& text) override { ChMsgbox(Gbk(text), kMsgBoxOk, 1, -1); }
  uint32_t NowSec() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(ts.tv_sec);
  }
  void SleepSec(unsigned seconds) override { sleep(seconds); }
  bool StopAsked() override { return AfcSignalPending(); }

 private:
  CMainDlg& m_dlg;  // borrowed: the wizard owns this host
};

// How long kvr has to save what it learned and end after SIGTERM before
// SIGKILL ends it, and how long the wizard then waits for it to be gone
// before it goes on.
constexpr int kKvrSaveMs = 5000;
constexpr int kKvrGoneMs = 5000;

// An agreement is a few kilobytes; a file larger than this is shown empty.
constexpr size_t kMaxLicenseBytes = 1u << 20;

// Ends kvr as a session's end does: SIGTERM, on which it saves its lexicon,
// its learned order and its settings, then ends; SIGKILL only when it has
// not ended within kKvrSaveMs (it hangs), which loses what it learned since
// its last save. The wait polls /proc asleep, 10 ms at a time. A stopped
// kvr (Ctrl+Z in its terminal, SIGSTOP) is woken to act on the SIGTERM:
// killed stopped, it left a client that waited for its answer deaf.
// Whether SIGKILL was needed.
bool EndKvr(int pid) {
  if (kill(pid, SIGTERM) != 0) return false;
  (void)kill(pid, SIGCONT);
  if (WaitUntilEnded(pid, kKvrSaveMs)) return false;
  std::fprintf(stderr, "kvrsetup: kvr (process %d) has not ended %d s after SIGTERM; SIGKILL\n",
               pid, kKvrSaveMs / 1000);
  kill(pid, SIGKILL);
  if (!WaitUntilEnded(pid, kKvrGoneMs))
    std::fprintf(stderr, "kvrsetup: kvr (process %d) has not ended after SIGKILL\n", pid);
  return true;
}

// The last question before kvr is ended; its Yes ends kvr before the box
// goes. Closing a box hands the keyboard focus back (to the window that
// had it before, or a window manager gives it to its last client): often a
// client of kvr, which then asks kvr about its input context and waits for
// the answer. Xlib waits for that answer for ever, and the client takes no
// key again, even from a new kvr. So kvr ends while this box still holds
// the focus, and the box goes only once kvr's connection is closed and the
// X server has destroyed its windows, which its clients hear of before any
// focus change that follows.
// Nor may the click itself move the focus: the box need not hold it (the
// user may have clicked another window since it opened), and a press that
// took it would make the client ask kvr about its context just as the
// release ends kvr. Both buttons end
// the box, so the buttons need not take the focus.
class EndKvrBox : public CMsgBox {
 public:
  EndKvrBox(AWnd* parent, int pid) : CMsgBox(parent), m_pid(pid) {}
  bool PressTakesFocus() const override { return false; }
  int CtrlEvProc(unsigned long window, int id, unsigned long code, XEvent* event) override {
    if (code == kCtrlEvClick && id == IDYES && m_pid > 0) {
      // The box takes no event while kvr saves (a second at most as a
      // rule): it must hold the focus until kvr's windows are gone.
      m_bKilled = EndKvr(m_pid);
      SyncDisplay();
      m_pid = 0;
      m_bEnded = true;
    }
    return CMsgBox::CtrlEvProc(window, id, code, event);
  }
  // Yes was clicked: kvr is gone.
  bool Ended() const { return m_bEnded; }
  // It took SIGKILL: nothing of it was saved.
  bool Killed() const { return m_bKilled; }

 private:
  int m_pid;
  bool m_bEnded = false;
  bool m_bKilled = false;
};

}  // namespace

KvrPidFinder SetKvrPidFinderForTest(KvrPidFinder finder) {
  KvrPidFinder old = g_finder;
  g_finder = finder ? finder : DefaultFinder;
  return old;
}

CMainDlg::CMainDlg(AWnd* parent)
    : ADialog(kWizardDlgId, parent),
      m_strBinDir(gszUsrBin),
      m_bRoot(geteuid() == 0),
      m_pOps(&SystemInstallOps()),
      m_host(std::make_unique<WizardInstallHost>(*this)) {
  // Escape ends the wizard as Cancel does.
  m_nResult = IDCANCEL;
  // Only root can install for all users; anyone else starts on "for you".
  m_bAllUsers = m_bRoot ? 1 : 0;
}

int CMainDlg::CanGoNext() {
  if (m_nCurPage != 0 || m_bRoot) return 1;
  OnAllUsers();
  if (!m_bAllUsers) return 1;
  ChMsgbox(Gbk(texts::kAllUsersNeedsRoot), kMsgBoxOk, 1, -1);
  return 0;
}

CMainDlg::~CMainDlg() = default;

int CMainDlg::CtrlEvProc(unsigned long window, int id, unsigned long code, XEvent* event) {
  if (code == kCtrlEvClick) {
    switch (id) {
      case IDOK: OnOK(); return 1;
      case IDCANCEL: OnCancel(); return 1;
      case kIdNext: OnNext(); return 1;
      case kIdBack: OnBack(); return 1;
      case kIdOtherLicense: OnEngLicense(); return 1;
      case kIdAllUsers: OnAllUsers(); return 1;
      default: break;
    }
  }
  return ADialog::CtrlEvProc(window, id, code, event);
}

int CMainDlg::IsCtrlIdInState(int id, int page) {
  if (page < 0 || page > 3) return 0;
  for (const int32_t* p = stateCtrls[page]; *p; ++p)
    if (*p == id) return 1;
  return 0;
}

void CMainDlg::ManageStateCtrls(int page) {
  for (int other = 0; other <= m_nLastPage; ++other) {
    if (other == page) continue;
    for (const int32_t* p = stateCtrls[other]; *p; ++p) {
      if (IsCtrlIdInState(*p, page)) continue;
      // An edit control takes its scroll bars with it at once (AEdt), so
      // the agreement's bar does not stay over the progress bar while the
      // installation keeps events waiting.
      if (const unsigned long win = GetCtrlWin(*p)) ShowWin(0, win);
    }
  }
  if (page < 0 || page > 3) return;
  for (const int32_t* p = stateCtrls[page]; *p; ++p) {
    if (const unsigned long win = GetCtrlWin(*p)) ShowWin(1, win);
  }
}

// A hidden control keeps no keyboard focus (X gives it to the dialog, which
// takes no keys): Next takes it, so Return goes on working.
void CMainDlg::FocusNextIfHidden() {
  AWnd* focused = GetCtrl(m_nFocusID);
  if (m_nFocusID >= 0 && focused && !focused->m_bHidden) return;
  if (GetCtrl(kIdNext)) SetCtrlFocus(kIdNext);
}

// Done before the page changes, not after: between the control's going and
// Next's taking the focus, a key typed ahead (Return, Return) would reach
// the dialog and be lost.
void CMainDlg::FocusNextIfLeaving(int page) {
  if (m_nFocusID < 0 || IsCtrlIdInState(m_nFocusID, page) || !GetCtrl(kIdNext)) return;
  for (int other = 0; other <= m_nLastPage; ++other) {
    if (other != page && IsCtrlIdInState(m_nFocusID, other)) {
      SetCtrlFocus(kIdNext);
      return;
    }
  }
}

void CMainDlg::InitState(int page) {
  if (page == 0) {
    OnAllUsers();
    if (const unsigned long back = GetCtrlWin(kIdBack)) EnableWin(back, 0);
  }
  if (page == 2) {
    SetCtrlText(kIdNext, Gbk(texts::kInstallCaption));
    OnEngLicense();
  } else {
    SetCtrlText(kIdNext, Gbk(texts::kNextCaption));
  }
  if (page <= m_nLastPage) FocusNextIfHidden();
}

void CMainDlg::OnNext() {
  if (!CanGoNext()) return;
  ++m_nCurPage;
  FocusNextIfLeaving(m_nCurPage);
  ManageStateCtrls(m_nCurPage);
  InitState(m_nCurPage);
  if (m_nCurPage > m_nLastPage) OnOK();
}

void CMainDlg::OnBack() {
  if (!CanGoBack() || m_nCurPage <= 0) return;
  --m_nCurPage;
  FocusNextIfLeaving(m_nCurPage);
  ManageStateCtrls(m_nCurPage);
  InitState(m_nCurPage);
}

void CMainDlg::OnAllUsers() {
  m_bAllUsers = IsBtnChecked(kIdAllUsers) != 0 ? 1 : 0;
  if (m_bAllUsers) {
    m_strBinDir = gszUsrBin;
  } else if (const char* home = std::getenv("HOME")) {
    m_strBinDir = home;
  }
  CString path;
  path.Format("%s/Kivra", static_cast<const char*>(m_strBinDir));
  // A path that does not fit is shown whole but not taken: the
  // installation refuses it with a message.
  if (static_cast<size_t>(path.GetLength()) < sizeof gszInstallPathName)
    std::snprintf(gszInstallPathName, sizeof gszInstallPathName, "%s",
                  static_cast<const char*>(path));
  else
    gszInstallPathName[0] = 0;
  SetCtrlText(kIdInstallDir, path);
}

void CMainDlg::OnEngLicense() {
  const CString dir = uniqueAFCAppPointer ? uniqueAFCAppPointer->m_strProgDir : CString();
  CString path;
  path.Format("%slicense%d.txt", static_cast<const char*>(dir),
              IsBtnChecked(kIdOtherLicense) > 0 ? 2 : 1);
  // Read as the check reads the package's files: a regular file only, no
  // link (RegularFile.h). One that cannot be read shows an empty text.
  std::string text;
  if (!regularfile::ReadAll(path, regularfile::Links::kRefuse, kMaxLicenseBytes, &text, nullptr))
    text.clear();
  SetCtrlText(kIdLicenseText, CString(text.c_str()));  // up to the first NUL
}

int CMainDlg::InitDlg() {
  ADialog::InitDlg();
  SetDefltBtn(kIdNext);
  SetCtrlText(kIdOwnScripts, Gbk(texts::kOwnScriptsCaption));
  SetBtnCheck(kIdAllUsers, m_bAllUsers);
  OnAllUsers();
  m_hProgress = GetCtrlWin(kIdProgress);
  m_nCurPage = -1;
  OnNext();
  if (const int pid = g_finder(szExeNameKVR)) OfferToEndKvr(pid);
  return 1;
}

void CMainDlg::OfferToEndKvr(int pid) {
  m_bKvrRunsOn = true;
  char text[2048];
  std::snprintf(text, sizeof text, texts::kKillQuestion, szExeNameKVR);
  if (ChMsgbox(Gbk(text), kMsgBoxYesNo, 1, -1) != IDYES) return;
  CWinApp* app = uniqueAFCAppPointer;
  EndKvrBox ready(app ? app->m_pMainWnd : nullptr, pid);
  ready.m_strMsg = Gbk(texts::kReadyQuestion);
  ready.m_nMsgType = kMsgBoxYesNo;
  ready.m_bLiteral = 1;
  ready.ActModal();
  if (!ready.Ended()) return;
  m_bKvrRunsOn = false;
  // Said once kvr's windows are gone and the question has closed: what was
  // lost, and that a client left waiting for the hung kvr must be started
  // again.
  if (ready.Killed()) {
    std::snprintf(text, sizeof text, texts::kKvrKilled, kKvrSaveMs / 1000);
    ChMsgbox(Gbk(text), kMsgBoxOk, 1, -1);
  }
}

CInstallation& CMainDlg::Installation() {
  if (!m_install) {
    InstallChoice choice;
    choice.progDir =
        uniqueAFCAppPointer ? static_cast<const char*>(uniqueAFCAppPointer->m_strProgDir) : "";
    choice.binDir = static_cast<const char*>(m_strBinDir);
    choice.allUsers = m_bAllUsers != 0;
    choice.editStartup = IsBtnChecked(kIdOwnScripts) <= 0;
    choice.sysType = gSysType;
    choice.root = m_bRoot;
    choice.kvrRunsOn = m_bKvrRunsOn;
    m_install = std::make_unique<CInstallation>(choice, *m_host, *m_pOps);
  }
  return *m_install;
}

int CMainDlg::InstallApp() {
  m_install.reset();  // the choices as they stand now
  return Installation().InstallApp();
}

int CMainDlg::ShownStatus() const {
  if (!m_install) return -1;
  switch (m_install->ShownOutcome()) {
    case CInstallation::Outcome::kNone: return -1;
    case CInstallation::Outcome::kNotInstalled: return 1;
    case CInstallation::Outcome::kInstalled: return 0;
  }
  return -1;
}

void CMainDlg::OnOK() {
  InstallApp();
  // A refused or failed installation ends kvrsetup with status 1, as a
  // refusal at start does.
  if (m_install && !m_install->Installed() && uniqueAFCAppPointer)
    uniqueAFCAppPointer->m_nExitCode = 1;
  ADialog::OnOK();
}

int CMainDlg::InstallFiles() { return Installation().InstallFiles(); }
int CMainDlg::InstallAFile(const char* name) { return Installation().InstallAFile(name); }
int CMainDlg::CopyFiles(const char* subdir, const char* extension) {
  return Installation().CopyFiles(subdir, extension);
}
int CMainDlg::CreateBinKvrScript(const char* path) {
  return Installation().CreateBinKvrScript(path);
}
int CMainDlg::CreateBinKvrXTerm(const char* path) { return Installation().CreateBinKvrXTerm(path); }
int CMainDlg::ModifyUserHomeShellInitFile() { return Installation().ModifyUserHomeShellInitFile(); }
int CMainDlg::ModifyRedflagSys() { return Installation().ModifyRedflagSys(); }
int CMainDlg::ModifyXimScript() { return Installation().ModifyXimScript(); }

}  // namespace installer
