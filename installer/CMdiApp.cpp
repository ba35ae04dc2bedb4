#include "installer/CMdiApp.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/ProgramLines.h"
#include "controls/CMsgBox.h"
#include "controls/EdtScrollBarBind.h"
#include "controls/RcCmplr.h"
#include "framework/CFont.h"
#include "framework/SysUtil.h"
#include "framework/UIStrings.h"
#include "installer/CMainDlg.h"
#include "installer/InstallTexts.h"
#include "installer/Installation.h"
#include "installer/x11/InstallerX.h"

namespace installer {
namespace {

// The message box of the script kvrsetup ships (GBK, ids as numbers: no
// header), for a package whose script is missing or has no box: its
// refusal is shown all the same.
constexpr char kBuiltInMsgBoxScript[] =
    " DIALOG DISCARDABLE 0, 0, 200, 60\n"
    "STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION\n"
    "CAPTION \"Kivra\"\n"
    "FONT 10, \"Sans\"\n"
    "BEGIN\n"
    "  PUSHBUTTON \"\xC8\xB7\xB6\xA8 OK\",IDOK,10,40,50,14,NOT WS_VISIBLE | WS_TABSTOP\n"
    "END\n";

// Whether the compiled script holds the dialog id.
bool CompiledDialog(int dlgId) {
  CString id;
  id.Format("%d", dlgId);
  typDlg found;
  CRcCmplr* rc = AppRcCmplr();
  return rc && rc->m_mapDlgs.Lookup(id, found);
}

// Makes sure the message box can be built: when the compiled script has
// none, the built-in one is compiled (from a private temporary file, as
// the compiler reads files) and takes the script's place.
void EnsureMsgBox(CWinApp& app) {
  if (CompiledDialog(kMsgBoxDlgId)) return;
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/kvrsetup.XXXXXX";
  if (!mkdtemp(dir.data())) return;
  const std::string path = dir + "/msgbox.rc";
  auto rc = std::make_unique<CRcCmplr>();
  rc->EchoReports(false);
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    const bool written = std::fprintf(f, "%d%s", kMsgBoxDlgId, kBuiltInMsgBoxScript) > 0;
    if (std::fclose(f) == 0 && written && rc->LoadGuiResFromRC(path.c_str()))
      app.SetResourceCompiler(std::move(rc));
  }
  std::remove(path.c_str());
  rmdir(dir.c_str());
}

// kvrsetup's exit callback, for a terminating signal (SIGTERM, Ctrl+C in
// its terminal) that one of its loops took: the wizard's pages, a box, or
// the outcome box after an installation. Up to the swap of the folders an
// installation builds in its staging folder only, and one that the
// signal found there has given up (IInstallHost::StopAsked) before it
// comes here; a staging folder left by a stop inside a box goes with the
// next run. The status is the one the box on the screen stands for: 1
// for a refusal or a failure, 0 once kvr is installed, and before either
// 0 as for Cancel (nothing was installed).
void EndAtSignal(int sig) {
  const int shown = theApp.m_pWizard ? theApp.m_pWizard->ShownStatus() : -1;
  const int status = shown >= 0 ? shown : theApp.m_nExitCode;
  std::fprintf(stderr, "kvrsetup: ended by signal %d; %s\n", sig,
               shown == 0   ? "kvr is installed"
               : shown == 1 ? "kvr is not installed"
                            : "nothing was installed");
  std::exit(status);
}

// kvrsetup's compiled resources stay in memory. Its folder is the
// package's, which may be another user's: a file written there goes where
// a link planted in its place points (root's kvrsetup would replace that
// user's choice of root's files), and the package is exactly what its
// manifest lists.
class InMemoryRcCmplr : public CRcCmplr {
 public:
  int SaveGuiRes() override { return 1; }
};

}  // namespace

CMdiApp::CMdiApp() {
  m_bImeUI = 0;
  // The lines the shared code writes begin as the installer's own do.
  programlines::SetProgram("kvrsetup");
}

CMdiApp::~CMdiApp() = default;

int CMdiApp::InitApplication() {
  m_strShortName = "kvrsetup";
  // The editor views of the wizard's edit controls get real scroll bars.
  BindEditorScrollBars();
  if (!GetResourceCompiler()) {
    auto rc = std::make_unique<InMemoryRcCmplr>();
    // The package holds regular files only (PackageManifest.h): a link in
    // the script's or its header's place is not followed, and the check
    // then refuses the package.
    rc->SetLinks(regularfile::Links::kRefuse);
    SetResourceCompiler(std::move(rc));
  }
  return CWinApp::InitApplication();
}

int CMdiApp::InitInstance() {
  SetExceptionHandler(EndAtSignal);
  InstallXErrorHandler();
  gstrUIINI = m_strProgDir + "morvelui.ini";
  // The package's fonts lie in its distribution folder, where the
  // installation takes them from.
  m_strFontDir = m_strProgDir + "Kivra_DistributionFiles/fonts";
  CreateUIFonts(0, nullptr, nullptr);
  // A package that an earlier run emptied (or a broken one) is refused
  // before the wizard offers to end a running kvr or shows a page: it
  // could install nothing. The refusal goes to the terminal too, and the
  // exit status says it; the box is built-in when the package's resource
  // script (one of the files the check names) is missing.
  std::string refusal = IncompleteDistribution(static_cast<const char*>(m_strProgDir));
  // A package that passed but whose script was read without the wizard:
  // its script or the header it includes was no regular file when the
  // compiler read it, and became one for the check (changed between the
  // two). The wizard would end at once without a word.
  if (refusal.empty() && !CompiledDialog(kWizardDlgId)) {
    char text[2048];
    std::snprintf(text, sizeof text, texts::kPackageFileUnreadable,
                  (std::string(static_cast<const char*>(m_strProgDir)) + "kvrsetup.rc").c_str(),
                  "no setup wizard compiled from it");
    refusal = text;
  }
  if (!refusal.empty()) {
    std::fprintf(stderr, "kvrsetup: %s\n", refusal.c_str());
    m_nExitCode = 1;
    EnsureMsgBox(*this);
    ChMsgbox(Utf8ToGBK(const_cast<char*>(refusal.c_str()), nullptr, nullptr), kMsgBoxOk, 1, -1);
    return 0;
  }
  {
    CMainDlg wizard(nullptr);
    wizard.SetDlgID(kWizardDlgId);
    m_pWizard = &wizard;
    wizard.ActModal();
    m_pWizard = nullptr;
  }
  return 0;
}

}  // namespace installer
