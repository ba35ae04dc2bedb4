#include "installer/CMdiApp.h"

#include <cstdio>
#include <memory>
#include <string>

#include "controls/CMsgBox.h"
#include "controls/EdtScrollBarBind.h"
#include "controls/RcCmplr.h"
#include "framework/CFont.h"
#include "framework/SysUtil.h"
#include "framework/UIStrings.h"
#include "installer/CMainDlg.h"
#include "installer/Installation.h"
#include "installer/x11/InstallerX.h"

namespace installer {

CMdiApp::CMdiApp() { m_bImeUI = 0; }

CMdiApp::~CMdiApp() = default;

int CMdiApp::InitApplication() {
  m_strShortName = "kvrsetup";
  // The editor views of the wizard's edit controls get real scroll bars.
  BindEditorScrollBars();
  if (!GetResourceCompiler()) SetResourceCompiler(std::make_unique<CRcCmplr>());
  return CWinApp::InitApplication();
}

int CMdiApp::InitInstance() {
  SetExceptionHandler(ExceptionHandler);
  InstallXErrorHandler();
  gstrUIINI = m_strProgDir + "morvelui.ini";
  // The package's fonts lie in its distribution folder, where the
  // installation takes them from.
  m_strFontDir = m_strProgDir + "Kivra_DistributionFiles/fonts";
  CreateUIFonts(0, nullptr, nullptr);
  // A package that an earlier run emptied (or a broken one) is refused
  // before the wizard offers to end a running kvr or shows a page: it
  // could install nothing. The refusal goes to the terminal too, and the
  // exit status says it: without its resource script (one of the files
  // the check names) kvrsetup has no box to show.
  if (const std::string refusal = IncompleteDistribution(static_cast<const char*>(m_strProgDir));
      !refusal.empty()) {
    std::fprintf(stderr, "kvrsetup: %s\n", refusal.c_str());
    m_nExitCode = 1;
    ChMsgbox(Utf8ToGBK(const_cast<char*>(refusal.c_str()), nullptr, nullptr), kMsgBoxOk, 1, -1);
    return 0;
  }
  {
    CMainDlg wizard(nullptr);
    wizard.SetDlgID(kWizardDlgId);
    wizard.ActModal();
  }
  return 0;
}

}  // namespace installer
