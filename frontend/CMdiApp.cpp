#include "frontend/CMdiApp.h"

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "base/AtomicFile.h"
#include "base/FolderClaim.h"
#include "base/IniFile.h"
#include "base/InstallFolder.h"
#include "base/ProgramLines.h"
#include "controls/CMsgBox.h"
#include "controls/EdtScrollBarBind.h"
#include "controls/RcCmplr.h"
#include "engine/CChnChars.h"
#include "engine/EngineHost.h"
#include "engine/InputSettings.h"
#include "framework/AfcKernel.h"
#include "framework/CFont.h"
#include "framework/SysUtil.h"
#include "framework/UIStrings.h"
#include "framework/WinGeometry.h"
#include "frontend/BarCommands.h"
#include "frontend/BarKeys.h"
#include "frontend/BarWorld.h"
#include "frontend/CMainFrame.h"
#include "frontend/EditorEngineBinding.h"
#include "frontend/FrontendHost.h"
#include "frontend/InputPanes.h"
#include "frontend/KvrExit.h"
#include "frontend/MainBar.h"
#include "frontend/NoteBox.h"
#include "frontend/Settings.h"
#include "frontend/ShippedTexts.h"
#include "frontend/XimGlue.h"
#include "frontend/internal/MainBarWindows.h"

namespace {

constexpr uint32_t kWildcardIdleSec = 2;
// Nothing for the idle work to do until an event comes.
constexpr uint32_t kIdleWorkNever = 0xffffffffu;
// How often the idle work looks at the browsers of guides while any runs.
constexpr uint32_t kGuideWatchMs = 300;
const char kToneKeys[] = "12345";

int EngineChnUI() { return cfgInputManager.ChnUI; }

// Only wildcards, tone keys and stroke keys (an empty text counts).
bool OnlyWildToneOrStroke(const CString& keys) {
  for (int i = 0; i < keys.GetLength(); ++i) {
    const char c = keys[i];
    const bool stroke = gszBiHuaMa && c && std::strchr(gszBiHuaMa, c);
    if (c != '?' && !(c && std::strchr(kToneKeys, c)) && !stroke) return false;
  }
  return true;
}

void KvrExitCallback(int sig) {
  if (sig != SIGALRM && sig != SIGCHLD) {
    // Every client is answered first: one kvr leaves waiting for a reply
    // waits for ever (see EndXimService).
    AnswerClientsBeforeEnd();
    // The pointer may rest on the bar: the keys follow it again.
    GiveBackFocusAtEnd();
    SaveAtSessionEnd(true);
    EndXimService(ghMainePane);
  }
  ExceptionHandler(sig);
}

int AskYesNo(const char* text) { return ChMsgbox(text, kMsgBoxYesNo, 0, -1); }
// 0 when the shell's kill ended the process.
int KillPid(int pid) {
  CString cmd;
  cmd.Format("kill -9 %d", pid);
  const int status = std::system(cmd);
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
}

// The one line that says this kvr saves nothing into its folder, and what
// it keeps instead, for as long as it runs.
void SayFolderShut(FolderClaim claim, const char* dir) {
  static const char kKept[] =
      "what kvr learns (new phrases, the character order, settings) is kept until it ends, not "
      "saved";
  if (claim == FolderClaim::kTaken) {
    // Named as the box at a switch of method names it: the user can tell
    // whose session holds the folder.
    const FolderHolder holder = FolderHolderAtClaim();
    if (holder.pid > 0)
      programlines::SayF("another kvr (process %d, user %s) saves into %s: %s", holder.pid,
                         holder.user.c_str(), dir, kKept);
    else
      programlines::SayF("another kvr saves into %s: %s", dir, kKept);
  } else if (claim == FolderClaim::kNotWritable)
    programlines::SayF("%s is not writable: %s", dir, kKept);
}

}  // namespace

CMdiApp::CMdiApp() { m_bEditKey = 0; }

CMdiApp::~CMdiApp() = default;

int CMdiApp::InitApplication() {
  // A folder an installation left half old, half new: its program, its
  // dictionaries and its lexicon may be of two versions. Said, and not run
  // on; the next kvrsetup makes the folder whole.
  if (const std::string cutShort = installfolder::CutShortLine(m_strProgDir.GetString());
      !cutShort.empty()) {
    programlines::Say(cutShort.c_str());
    m_nExitCode = 1;
    return 0;
  }
  m_strShortName = "Jux";
  if (!GetResourceCompiler()) SetResourceCompiler(std::make_unique<CRcCmplr>());
  BindEditorScrollBars();
  return CWinApp::InitApplication();
}

bool CMdiApp::StopAskedAtStart() {
  // Nothing was learned yet, and the settings were read, not changed:
  // nothing is written. The loop that would act on the signal never runs.
  if (!AfcSignalPending()) return false;
  ReleaseWindowsAndDictionary();
  m_nExitCode = 0;
  return true;
}

int CMdiApp::InitInstance() {
  // A signal that comes during the start is recorded by the handler; each
  // step below that may take long (the font search, the dictionaries, a
  // box) is followed by a look at it, so the start ends within one step.
  // 1. Exit paths and X errors.
  SetExceptionHandler(KvrExitCallback);
  InstallKvrXErrorHandlers();
  // 2. Fonts.
  int gbTries = 0, big5Tries = 0;
  CreateUIFonts(0, &gbTries, &big5Tries);
  if (StopAskedAtStart()) return 0;
  // 3. One copy at a time, and a refusal that says so.
  if (const int older = OlderCopyPid()) {
    programlines::SayF("%s%s already runs (process %d); this copy ends",
                       static_cast<const char*>(m_strProgDir), m_pszProgName, older);
    return 0;
  }
  // Another user's kvr may run from this folder: the first to start saves
  // into it, a later one learns for its session only (its saves of a
  // lexicon loaded apart would break the first one's). In an installation
  // for all users only root may write it. Either is said here, once: no
  // failed save in the folder is said after.
  SayFolderShut(ClaimFolder(m_strProgDir.GetString()), m_strProgDir.GetString());
  // Saves that a kill interrupted left their temporary files beside the
  // files they were to replace; no copy of this program runs to own them.
  RemoveStaleTempFiles(m_strProgDir);
  // 4, 5. UI texts and the profile.
  // A UI-text file that is missing or damaged is not read: its bytes would
  // be shown as the menus' texts. Every lookup then gives the English text.
  const ShippedTexts shipped = CheckShippedTexts(std::string(m_strProgDir.GetString()));
  gstrUIINI = shipped.uiTexts ? m_strProgDir + "morvelui.ini" : CString();
  StartProfile(m_strProfilePath, gstrUIINI);
  if (StopAskedAtStart()) return 0;
  // 6. Settings.
  CRect work;
  GetWindowsWorkArea(&work);
  LoadPreferences(*this, work, IsLocaleBig5());
  SetChnUIReader(EngineChnUI);
  // 7, 8. Frame and bar (hidden while starting up).
  SetBarWorld(&TheKvrBarWorld());
  frame = new CMainFrame();
  gpMainFrame = frame;
  ghMainePane = CreateMainWindow();
  if (!ghMainePane) {
    programlines::SayF("cannot create the main bar window");
    return 0;
  }
  frame->SetHdl(ghMainePane);
  InitMainWindows(ghMainePane, frame);
  // 9-11. Status window, menu states and settings saved, tool tip.
  CreateStatusWindows();
  ChangeMenuState();
  CreateToolTipWindow();
  if (StopAskedAtStart()) return 0;
  // 12. The engine, bound to kvr's windows and XIM client.
  SetEngineHost(&TheFrontendHost());
  InstallEngineHooks();
  BindEditorEngine();
  dictionary.InitFirst();
  dictionary.InitDictionary();
  if (StopAskedAtStart()) return 0;
  // 13. The input panes (missing ones are skipped by their entry points).
  CreateInputPane(0);
  // 14, 15.
  ChangeMenuState();
  Ask4ClosingChnInputAppsIfThereAreAny();
  if (StopAskedAtStart()) return 0;
  // 16. The XIM server.
  if (!InitXIM(m_argc, m_argv, ghMainePane)) {
    ChMsgbox(
        "Please close any other Chinese Input program, then run Kivra Chinese Input Engine "
        "again.",
        kMsgBoxOk, 0, -1);
    // Nothing was learned yet: let go of the windows and dictionaries
    // without writing the settings of a copy that never served.
    ReleaseWindowsAndDictionary();
    return 0;
  }
  cfgInputManager.InputMode = kEnglishInput;
  return 1;
}

int CMdiApp::ExitInstance() {
  UnGrabSomeKeys();
  SavePreferences();
  ReleaseWindowsAndDictionary();
  return CWinApp::ExitInstance();
}

void CMdiApp::ReleaseWindowsAndDictionary() {
  if (ghMainePane) {
    CloseNoteBoxes();
    ExitInputPane();
    DestroyToolTipWindow();
    DestroyStatusWindows();
    if (frame) frame->UnsetHdl();
    DestroyWin(ghMainePane);
    ghMainePane = 0;
    gpMainFrame = nullptr;
    delete frame;
    frame = nullptr;
    if (gbInitDone) dictionary.CloseDictionary();
  }
}

int CMdiApp::HandleEvent(int result) {
  if (result) return 1;
  MyXEventHandler(GetCurrentEvent());
  return 1;
}

int CMdiApp::DoThingsWhenIdle(long) {
  DoOnIdle();
  return 0;
}

uint32_t CMdiApp::IdleWorkDueMs() {
  if (!frame) return kIdleWorkNever;
  // A browser of a guide is watched every few ticks until it ends.
  if (m_nGuidesWatched > 0) return kGuideWatchMs;
  // The wall clock, whose seconds are those of time(): a wait to the turn
  // of a second ends just after it.
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return ::IdleWorkDueMs(static_cast<uint32_t>(ts.tv_sec),
                         static_cast<uint32_t>(ts.tv_nsec / 1000000));
}

int CMdiApp::DoOnIdle() {
  if (!frame) return 1;
  m_nGuidesWatched = CheckGuides();
  DoIdleWork(EngineHost().Time());
  return 1;
}

void DoIdleWork(uint32_t nowSec) {
  CChnChars& d = dictionary;
  // The back copy's time is in seconds, like nowSec. The i-mode and a word
  // being built are the user's typing, not stray keys: reset for their
  // empty key string (which counts as made of such keys), the i-mode ended
  // two seconds into a pause and the Escape meant to end it went to the
  // client, and the characters chosen for the word were lost.
  if (d.m_tmKeySeqBak != 0 && nowSec - d.m_tmKeySeqBak >= kWildcardIdleSec &&
      d.m_strKeySeqBak == d.m_strKeySeq && OnlyWildToneOrStroke(d.m_strKeySeqBak) && !d.m_bIMode &&
      !d.m_nZuCiMode) {
    GetBarEngineOps().resetChnInput(0, 0, 1);
  }
  // Learning is saved a few seconds after it changed, not at exit only.
  d.SaveLexiconWhenIdle(nowSec);
  NoteBoxIdle();
}

uint32_t IdleWorkDueMs(uint32_t nowSec, uint32_t msIntoSecond) {
  const CChnChars& d = dictionary;
  // A note closed or waiting is seen to at the next tick.
  if (NoteBoxPending()) return 0;
  // Due when the clock of whole seconds reaches nowSec + seconds; a little
  // after, as time() may turn a few milliseconds after the wall clock.
  constexpr uint32_t kAfterTurnMs = 20;
  if (msIntoSecond > 999) msIntoSecond = 999;
  auto atTurn = [msIntoSecond](uint32_t seconds) -> uint64_t {
    if (seconds == kIdleWorkNever) return kIdleWorkNever;
    if (seconds == 0) return 0;
    return static_cast<uint64_t>(seconds) * 1000 - msIntoSecond + kAfterTurnMs;
  };
  // What waits for the keys to rest (the last commit's lesson) is due as
  // they have rested, not at the turn of a second up to a second later.
  const uint32_t restMs = d.MsToIdleSaveRest(nowSec);
  uint64_t ms = restMs != kIdleWorkNever ? restMs : atTurn(d.SecondsToIdleSave(nowSec));
  if (d.m_tmKeySeqBak != 0 && d.m_strKeySeqBak == d.m_strKeySeq &&
      OnlyWildToneOrStroke(d.m_strKeySeqBak) && !d.m_bIMode && !d.m_nZuCiMode) {
    const uint32_t passed = nowSec - d.m_tmKeySeqBak;
    ms = std::min(ms, atTurn(passed >= kWildcardIdleSec ? 0 : kWildcardIdleSec - passed));
  }
  if (ms == kIdleWorkNever) return kIdleWorkNever;
  return ms > kIdleWorkNever - 1 ? kIdleWorkNever - 1 : static_cast<uint32_t>(ms);
}

int SavePreferences() {
  if (!uniqueAFCAppPointer) return 0;
  CRect bar;
  const bool haveBar = ghMainePane && GetWinRect(ghMainePane, &bar);
  return WritePreferences(*uniqueAFCAppPointer, haveBar ? &bar : nullptr);
}

void SaveAtSessionEnd(bool withDisplay) {
  if (withDisplay) {
    SavePreferences();
  } else {
    SavePreferencesNoDisplay();
  }
  if (gbInitDone) dictionary.CloseDictionary();
}

namespace {

// A new profile: the header line and, when the UI-text file's [Config]
// UseBmpFont begins with '0', that setting. Whole or not at all: a
// half-written profile is never left behind; without one kvr goes on with
// the defaults.
void CreateProfile(const char* profile, const char* uiIni) {
  std::string text = ";Init file for Kivra Chinese Input Engine\n";
  char value[64] = "";
  GetIniFileString(uiIni, "Config", "UseBmpFont", value, sizeof value, "");
  if (value[0] == '0') text += "\n[Config]\nUseBmpFont=0\n\n";
  SaveError error;
  if (WriteFileAtomic(profile, text, &error)) return;
  const std::string line = SaveFailureLine(profile, error);
  if (!line.empty()) programlines::SayF("%s", line.c_str());
}

}  // namespace

void StartProfile(const char* profile, const char* uiIni) {
  std::string fault;
  switch (CheckIniFile(profile, fault)) {
    case IniFileCheck::kSound:
    case IniFileCheck::kUnreadable:  // the reader says why, and reads defaults
      return;
    case IniFileCheck::kMissing: break;
    case IniFileCheck::kEmpty:
      // Nothing to keep: started as a missing one, but said, as the
      // settings the user had are gone.
      programlines::SayF(
          "%s is damaged (it is empty); the settings start afresh from their defaults", profile);
      break;
    case IniFileCheck::kDamaged: {
      // Read in part, its bytes would be settings nobody chose, and the
      // saves would write them back around the damage. Kept aside whole,
      // by the kvr that saves into the folder only: the first one to start,
      // which has done so before a later one comes.
      if (SavesRefusedFor(profile)) return;
      const std::string aside = std::string(profile) + ".damaged";
      if (rename(profile, aside.c_str()) != 0) {
        programlines::SayF("%s is damaged (%s) and cannot be kept aside (%s); left as it is",
                           profile, fault.c_str(), std::strerror(errno));
        return;
      }
      programlines::SayF(
          "%s is damaged (%s); kept as %s, the settings start afresh from their "
          "defaults",
          profile, fault.c_str(), aside.c_str());
      break;
    }
  }
  CreateProfile(profile, uiIni);
}

const char kMsgRivalRunning[] =
    "Another Chinese input program <%s> is running. To run Kivra, this program needs to be "
    "closed. Do you agree to close that program?";
const char kMsgCloseAllApps[] =
    "Please close all applications before proceeding. Are you ready to proceed now?";

int AskToCloseRivals(const std::function<int(const char*)>& findPid, int (*ask)(const char*),
                     int (*kill)(int)) {
  static const char* const kRivals[] = {"chinput", "fcitx", "xcin", "rfinput"};
  for (const char* name : kRivals) {
    const int pid = findPid(name);
    if (!pid) continue;
    // The format is translated (a Chinese UI), then filled: the filled text
    // has no entry of its own in [UI_STR].
    if (ask(ChMsgText(kMsgRivalRunning, 0, name)) != 6) return 0;
    if (ask(kMsgCloseAllApps) != 6) return 0;
    // A kill that failed is no closed rival.
    return kill(pid) == 0 ? 1 : 0;
  }
  return 0;
}

int Ask4ClosingChnInputAppsIfThereAreAny() {
  // One look at the process list for all the rivals (each look opens a
  // file of every process). Only the user's own: another user's input
  // method is none of this session's business, and as root the kill would
  // end it.
  const std::string listing = MyAppListing();
  return AskToCloseRivals([&](const char* name) { return FindAppPidIn(listing, name); }, AskYesNo,
                          KillPid);
}

int CanUseNonBmpFont() { return 1; }
