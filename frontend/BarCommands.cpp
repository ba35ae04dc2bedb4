#include "frontend/BarCommands.h"

#include <cstdio>
#include <string>

#include "base/CString.h"
#include "base/FolderClaim.h"
#include "engine/CChnChars.h"
#include "engine/FrameCommands.h"
#include "engine/InputSettings.h"
#include "engine/TipText.h"
#include "engine/lexicon/LexiconFiles.h"
#include "framework/CWinApp.h"
#include "framework/UIStrings.h"
#include "frontend/BarDialogs.h"
#include "frontend/BarKeys.h"
#include "frontend/BarWorld.h"
#include "frontend/CMainFrame.h"
#include "frontend/CMdiApp.h"
#include "frontend/CommandIds.h"
#include "frontend/MainBar.h"
#include "frontend/Settings.h"

const char kMsgNewWordsHelp[] =
    "When you input new word using ZuCi method,the new word will be entered in dictionary "
    "automatically.To enter new word:type in new word's complete PinYin, then type <Enter>. In "
    "Wubi, type the full codes of its characters one after another, then <Enter>, and pick each "
    "character. The word is then typed by its word code: the first two keys of each of two "
    "characters, the first key of the first two and the first two keys of the third of three, the "
    "first key of the first three and of the last of four or more.";
const char kMsgTypeVOrAltF[] = "Please type v or right Alt+F.";
const char kMsgTypeAltF[] = "Please type right Alt+F.";
const char kMsgLexiconNotWritable[] =
    "kvr may not write its folder. What you learn here (new words, the character order, "
    "settings) is kept in memory until kvr ends and is not saved.";
const char kMsgLexiconOtherKvr[] =
    "Another kvr, started earlier from the same folder, saves the lexicon there. What you "
    "learn here (new words, the character order) is kept in memory until this kvr ends and is "
    "not saved.";
const char kMsgLexiconOtherKvrNamed[] =
    "Another kvr (process <pid>, user <user>), started earlier from the same folder, saves the "
    "lexicon there. What you learn here (new words, the character order) is kept in memory until "
    "this kvr ends and is not saved.";
const char kMsgKeymapStatus[] = "ShengDiao/BiHua Keys Distribution";
const char kMsgNoBrowser[] =
    "No web browser could be started to show the guide. Open it in a web browser yourself:";

namespace {

// 请敲数字键.字母 O 输 Ｏ；数字 0 输 十。 (GBK)
const TipText kChnNumFanTiTip = {
    "\xC7\xEB\xC7\xC3\xCA\xFD\xD7\xD6\xBC\xFC.\xD7\xD6\xC4\xB8 O \xCA\xE4 \xA3\xCF\xA3\xBB\xCA\xFD"
    "\xD7\xD6 0 \xCA\xE4 \xCA\xAE\xA1\xA3",
    "Type digits; letter O gives \xA3\xCF, digit 0 gives \xCA\xAE."};

// ---- The engine's own operations.

void OnInputMDChangeOp(int onlyMode) { dictionary.OnInputMDChange(onlyMode); }
int MakeCapHitEvenOp(int a, int b, int c) { return dictionary.MakeCapHitEven(a, b, c); }
int SetChnNumModeOp() { return dictionary.SetChnNumMode(); }
// Everything learned is saved before a switch: the store, the indexes, the
// association maps and the learned character order. (The queue of new
// phrases stays in memory across a reload.)
LexiconFiling FileLexiconOp() {
  CChnChars& d = dictionary;
  d.AddNewCiArrayToCiKu();
  d.SaveCiKuDirtyData();
  d.SavePyDic();
  const bool saved = d.m_tmCiKuChanged == 0 && !d.m_bCiZuFlatDirty && !d.m_bCiZuIdxDirty[kXingMa] &&
                     !d.m_bCiZuIdxDirty[kPinYin] && !d.m_bShouZiMuIdxDirty && !d.m_bDependDirty &&
                     !d.m_bPyFlatDirty;
  if (saved) return LexiconFiling::kSaved;
  const std::string store = d.m_strCiZuFlatPath.GetString();
  if (SavesRefusedFor(store)) return LexiconFiling::kOtherSaves;
  return lexfile::FolderShutFor(store) ? LexiconFiling::kNotWritable : LexiconFiling::kUnsaved;
}

void InitBiHuaKeysOp() { dictionary.InitBiHuaKeys(); }
void SavePyDicOp() { dictionary.SavePyDic(); }
void InitKey2ChsDicPYOp() { dictionary.InitKey2ChsDicPY(); }
void ForecastDBLoadUnloadOp() { dictionary.ForecastDBLoadUnload(); }
void ZiCiForecastingResetOp(int keep) { dictionary.ZiCiForecastingReset(keep); }
void SetPageSizeOp(int size) { dictionary.m_nPageSize = size; }
// The commit goes where the typed keys came from (the forwarded key's
// client, or the field handling the key).
void SendInputAsTypedOp() { dictionary.SendInputAsTyped(0); }

CommandEngineOps g_engineOps = EngineCommandOps();

IBarWorld& World() { return *BarWorld(); }

bool ChineseInput() { return cfgInputManager.InputMode == kChineseInput; }

void ResetInput() { GetBarEngineOps().resetChnInput(1, 0, 1); }

// Chinese input never ends by dropping what was typed: the characters
// chosen so far, then the keys not chosen yet, go to the client as typed.
// Every switch to English input runs this first (the mode toggle of F12,
// the lone Ctrl, right Alt+O, the mode cell and the menu; Ctrl+Space and
// the exit cell hiding the bar).
void KeepTypedInput() {
  if (ChineseInput()) g_engineOps.sendInputAsTyped();
}

// The status message while the keymap is shown: under a Chinese UI its
// [UI_STR] translation when there is one, looked up at the first showing
// and kept for the run.
const char* KeymapStatusText() {
  static const CString text =
      cfgInputManager.ChnUI != 0 ? LoadStringChn(kMsgKeymapStatus, 1) : CString(kMsgKeymapStatus);
  return text;
}

}  // namespace

CString LexiconOtherKvrText(const FolderHolder& holder, bool chinese) {
  const char* text = holder.pid > 0 ? kMsgLexiconOtherKvrNamed : kMsgLexiconOtherKvr;
  CString shown = chinese ? LoadStringChn(text, 1) : CString(text);
  if (holder.pid <= 0) return shown;
  // The pid first: a user name is anything, "<pid>" too.
  shown.Replace("<pid>", std::to_string(holder.pid).c_str());
  shown.Replace("<user>", holder.user.c_str());
  return shown;
}

namespace {

// The box of a guide no browser shows: it names the file, so that the user
// can open it another way.
void NoBrowserBox(const char* fileName) {
  CString text =
      cfgInputManager.ChnUI != 0 ? LoadStringChn(kMsgNoBrowser, 1) : CString(kMsgNoBrowser);
  text += "\n";
  if (uniqueAFCAppPointer) text += uniqueAFCAppPointer->m_strProgDir;
  text += fileName;
  World().MessageBox(text);
}

void OpenGuideAndReset(const char* fileName) {
  if (!World().OpenGuide(fileName)) NoBrowserBox(fileName);
  ResetInput();
}

// ---- The command table.

enum : uint8_t {
  kChnOnly = 1,     // does nothing in English input
  kMenu = 2,        // then ChangeMenuState (saves the profile)
  kRepaint = 4,     // then the bar is repainted
  kOpensBox = 8,    // opens a message box or a menu (a modal loop of its own)
  kActsInChn = 16,  // its handler acts in Chinese input only (the marks still apply)
};

struct CommandCtx {
  CMainFrame& frame;
  CMdiApp& app;
};

struct CommandEntry {
  uint32_t id;
  uint8_t marks;
  void (*run)(CommandCtx&);
};

// The engine posts these ids itself (engine/FrameCommands.h); the table must
// answer the same numbers.
static_assert(kCmdToggleInputMode == framecmd::kToggleInputMode, "engine's mode toggle");
static_assert(kCmdClearInput == framecmd::kClearInput, "engine's clear input");
static_assert(kCmdAltA == framecmd::kAltA, "engine's right Alt+A");

const CommandEntry kCommands[] = {
    {kCmdToggleInputMode, kMenu | kRepaint, [](CommandCtx& c) { c.frame.OnInputmodeToggle(); }},
    {kCmdHelpMenu, kOpensBox, [](CommandCtx&) { World().RaiseMenu(2); }},
    {kCmdAbout, kOpensBox, [](CommandCtx& c) { c.app.OnAppAbout(); }},
    {kCmdPrefsMenu, kOpensBox, [](CommandCtx&) { World().RaiseMenu(1); }},
    {kCmdPrintKeymap, 0, [](CommandCtx& c) { c.frame.OnPrintkeymap(); }},
    {kCmdKeymap, kChnOnly | kMenu | kRepaint | kOpensBox,
     [](CommandCtx& c) { c.frame.OnShowkeymap(); }},
    {kCmdRepeatLast, 0, [](CommandCtx& c) { c.frame.OnRepeatlastchnchar(); }},
    {kCmdChnNumber, kMenu | kRepaint | kActsInChn, [](CommandCtx& c) { c.frame.OnInputChnnum(); }},
    {kCmdChnNumberFanTi, kMenu | kRepaint | kActsInChn,
     [](CommandCtx& c) { c.frame.OnInputChnnumFanti(); }},
    {kCmdGuide, 0, [](CommandCtx& c) { c.frame.OnReadme2(); }},
    {kCmdChnPunct, kChnOnly | kMenu | kRepaint,
     [](CommandCtx& c) { c.app.OnOptionChnpunctuation(); }},
    {kCmdReadme, 0, [](CommandCtx& c) { c.frame.OnReadme3(); }},
    {kCmdKvrGuide, 0, [](CommandCtx& c) { c.frame.OnReadme4(); }},
    {kCmdUiEnglish, kMenu, [](CommandCtx& c) { c.app.OnChgUi(); }},
    {kCmdTips, kOpensBox, [](CommandCtx& c) { c.frame.OnAppTips(); }},
    {kCmdMainMenu, kOpensBox, [](CommandCtx&) { World().RaiseMenu(0); }},
    {kCmdClearInput, 0, [](CommandCtx& c) { c.frame.OnClearinputbuffer(); }},
    // The menu and the bar follow an accepted dialog only (OnInputoptions).
    {kCmdInputOptions, kOpensBox, [](CommandCtx& c) { c.frame.OnInputoptions(); }},
    {kCmdToggleInputMethod, kChnOnly | kMenu | kRepaint | kOpensBox,
     [](CommandCtx& c) { c.frame.OnToggleInputmethod(); }},
    {kCmdFanTi, kMenu | kRepaint, [](CommandCtx& c) { c.frame.OnFanTiJianTiToggle(); }},
    {kCmdPhraseBuilding, kChnOnly | kMenu, [](CommandCtx& c) { c.frame.OnInputmthdCizu(); }},
    {kCmdSlideShow, 0, [](CommandCtx& c) { c.frame.OnSlideshow(); }},
    {kCmdReSelect, 0, [](CommandCtx& c) { c.app.OnViewCiReselect(); }},
    {kCmdShowBar, 0, [](CommandCtx&) { ActivatePlatform(); }},
    {kCmdHideBar, 0, [](CommandCtx&) { MakeSleepPlatform(); }},
    {kCmdFullWidth, kChnOnly | kMenu | kRepaint,
     [](CommandCtx& c) { c.app.OnOptionChnfullsize(); }},
    {kCmdHelpNewWords, kOpensBox, [](CommandCtx&) { World().MessageBox(kMsgNewWordsHelp); }},
    {kCmdDelayedReset, 0,
     [](CommandCtx&) {
       World().Sleep(1);
       ResetInput();
     }},
    {kCmdAddSpace, kMenu, [](CommandCtx& c) { c.frame.OnAddspacetochn(); }},
    {kCmdUiSimplified, kMenu, [](CommandCtx& c) { c.app.OnChgUi1(); }},
    {kCmdUiTraditional, kMenu, [](CommandCtx& c) { c.app.OnChgUi2(); }},
    {kCmdBarStyle, kOpensBox, [](CommandCtx&) { RaiseDialog(114); }},
    {kCmdResetInput, 0, [](CommandCtx&) { ResetInput(); }},
    {kCmdHelpSymbols, kOpensBox,
     [](CommandCtx&) {
       const bool plainPinYin = cfgInputManager.IsPinYinMethod() && !cfgInputManager.ShuangPin;
       World().MessageBox(plainPinYin ? kMsgTypeVOrAltF : kMsgTypeAltF);
     }},
    {kCmdFindSaying, kOpensBox, [](CommandCtx& c) { c.frame.OnFindASaying(); }},
};

const CommandEntry* FindCommand(uint32_t id) {
  for (const CommandEntry& e : kCommands) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

}  // namespace

const CommandEngineOps& EngineCommandOps() {
  static const CommandEngineOps ops = {
      OnInputMDChangeOp,      MakeCapHitEvenOp, SetChnNumModeOp,    FileLexiconOp,
      InitBiHuaKeysOp,        SavePyDicOp,      InitKey2ChsDicPYOp, ForecastDBLoadUnloadOp,
      ZiCiForecastingResetOp, SetPageSizeOp,    SendInputAsTypedOp};
  return ops;
}
const CommandEngineOps& GetCommandEngineOps() { return g_engineOps; }
void SetCommandEngineOps(const CommandEngineOps& ops) { g_engineOps = ops; }

int OnBarCommand(uint32_t id) {
  const CommandEntry* entry = FindCommand(id);
  CMdiApp* app = dynamic_cast<CMdiApp*>(uniqueAFCAppPointer);
  if (!entry || !gpMainFrame || !app || !BarWorld()) return 1;
  if ((entry->marks & kChnOnly) && !ChineseInput()) return 1;
  CommandCtx ctx{*gpMainFrame, *app};
  entry->run(ctx);
  if (entry->marks & kMenu) World().ChangeMenuState();
  if (entry->marks & kRepaint) World().RepaintBar();
  return 1;
}

bool CommandActsNow(uint32_t id) {
  const CommandEntry* entry = FindCommand(id);
  if (!entry) return false;
  if (entry->marks & (kChnOnly | kActsInChn)) return ChineseInput();
  return true;
}

int RunCommandInOrder(uint32_t id) {
  const CommandEntry* entry = FindCommand(id);
  if (entry && !(entry->marks & kOpensBox)) return OnBarCommand(id);
  if (BarWorld()) World().PostCommand(id);
  return 1;
}

int ActivatePlatform() {
  IBarWorld* w = BarWorld();
  if (!w || w->IsBarShown()) return 1;
  if (!ChineseInput()) RunCommandInOrder(kCmdToggleInputMode);
  w->MapBar(true);
  return 1;
}

int CheckGuides() {
  static bool boxUp = false;
  IBarWorld* w = BarWorld();
  if (!w || boxUp || gbDlgUp || gbMnuUp) return 0;
  std::string unshown;
  const int watched = w->WatchGuides(&unshown);
  if (unshown.empty()) return watched;
  // The box runs a loop of its own, which comes back here when idle.
  boxUp = true;
  NoBrowserBox(unshown.c_str());
  boxUp = false;
  return watched;
}

int MakeSleepPlatform() {
  IBarWorld* w = BarWorld();
  if (!w || !w->IsBarShown()) return 1;
  KeepTypedInput();
  if (gpMainFrame) gpMainFrame->OnClearinputbuffer();
  if (ChineseInput()) RunCommandInOrder(kCmdToggleInputMode);
  w->MapBar(false);
  return 1;
}

// ---- CMainFrame's handlers.

void CMainFrame::OnInputmodeToggle() {
  typInputSettings& c = cfgInputManager;
  if (c.InputMode == kEnglishInput) {
    c.InputMode = kChineseInput;
    if (BarWorld()) World().ChineseInputOn();
  } else if (dictionary.m_bIMode) {
    RunCommandInOrder(kCmdClearInput);
    return;
  } else {
    KeepTypedInput();
    c.InputMode = kEnglishInput;
  }
  g_engineOps.onInputMDChange(1);
  g_engineOps.makeCapHitEven(c.InputMode == kEnglishInput, 0, 0);
  if (BarWorld()) World().RepaintBar();
}

void CMainFrame::OnToggleInputmethod() {
  typInputSettings& c = cfgInputManager;
  if (dictionary.m_nEngineMissing != kBothInstalled) {
    World().MessageBox(c.IsXingMaMethod() ? "PinYin Not Installed!" : "XingMa Not Installed!");
    return;
  }
  // What the user taught the engine is filed under the method it was learned
  // in and saved before the phrase indexes are reloaded for the other
  // method. A lexicon that cannot be saved (an installation for all users,
  // whose directory users may not write; a folder another kvr holds) stays
  // in memory through the switch; the user is told so, and why, once a
  // run, not at every switch. A save that failed otherwise (a full disk)
  // is told by the engine's note once the user rests, as every failed
  // save is: a box here too told one failure twice.
  ResetInput();
  const LexiconFiling filed = g_engineOps.fileLexicon();
  const bool shut = filed == LexiconFiling::kOtherSaves || filed == LexiconFiling::kNotWritable;
  if (shut && !m_bWarnedUnsaved) {
    m_bWarnedUnsaved = true;
    if (filed == LexiconFiling::kOtherSaves)
      World().MessageBox(LexiconOtherKvrText(FolderHolderAtClaim(), c.ChnUI != 0));
    else
      World().MessageBox(kMsgLexiconNotWritable);
  }
  c.InputMthd = c.IsXingMaMethod() ? kPinYin : kXingMa;
  c.useCizu = 1;
  g_engineOps.onInputMDChange(0);
}

void CMainFrame::OnFanTiJianTiToggle() {
  typInputSettings& c = cfgInputManager;
  c.FanTi = !c.FanTi;
  c.ChnUI = c.FanTi ? 2 : 1;
  SetAppUiLang(c.ChnUI);
}

void CMainFrame::OnInputChnnum() { g_engineOps.setChnNumMode(); }

void CMainFrame::OnInputChnnumFanti() {
  if (!ChineseInput()) return;
  CChnChars& d = dictionary;
  d.m_bChnNumFanTi = !d.m_bChnNumFanTi;
  if (d.m_bChnNumFanTi) {
    d.m_bChnNum = 0;
    ResetInput();
    d.ForgetLastCommit();
  }
  SetChnNumModeUsingRdOnlyPane();
  d.m_strTip = d.m_bChnNumFanTi ? kChnNumFanTiTip : "";
  World().ShowTipMsg(d.m_strTip);
}

void CMainFrame::OnInputmthdCizu() {
  typInputSettings& c = cfgInputManager;
  c.useCizu = c.IsXingMaMethod() ? !c.useCizu : 1;
}

void CMainFrame::OnAddspacetochn() {
  cfgInputManager.AddSpaceInOutput = !cfgInputManager.AddSpaceInOutput;
}

void CMainFrame::OnClearinputbuffer() { ResetInput(); }

void CMainFrame::OnShowkeymap() {
  IBarWorld& w = World();
  bool shown;
  if (m_pKeymap) {
    shown = !w.IsWindowShown(*m_pKeymap);
    w.ShowWindow(*m_pKeymap, shown);
  } else {
    m_pKeymap = w.MakeKeymap(this);
    shown = m_pKeymap && w.IsWindowShown(*m_pKeymap);
  }
  w.ShowTipMsg(shown ? KeymapStatusText() : "");
}
void CMainFrame::OnAppTips() {
  typInputSettings& c = cfgInputManager;
  int32_t fields[kTipsFieldCount] = {};
  fields[kTipsAtStart] = c.TipAtStart;
  fields[kTipsNum] = c.TipNum;
  const int result = World().RunDialog(kDlgTips, fields, kTipsFieldCount);
  // The tip shown stays the last one shown, however the dialog ends; the
  // profile gets both with its next save.
  c.TipNum = fields[kTipsNum];
  if (result == 1) c.TipAtStart = fields[kTipsAtStart];
}
void CMainFrame::OnFindASaying() {
  IBarWorld* world = BarWorld();
  if (!world) return;
  gbDlgUp = 1;
  world->RunDialog(kDlgFindSaying, nullptr, 0);
  gbDlgUp = 0;
}

void CMainFrame::OnReadme2() { OpenGuideAndReset("kivraguide.htm"); }
void CMainFrame::OnReadme3() { OpenGuideAndReset("readme2.igb"); }
void CMainFrame::OnReadme4() { OpenGuideAndReset("KVRGUIDE.HTM"); }

void CMainFrame::OnInputmodeChn() {
  const bool wasChinese = ChineseInput();
  cfgInputManager.InputMode = kChineseInput;
  if (!wasChinese && BarWorld()) World().ChineseInputOn();
  g_engineOps.onInputMDChange(1);
  g_engineOps.makeCapHitEven(0, 0, 0);
}

void CMainFrame::OnInputmodeEnglish() {
  KeepTypedInput();
  cfgInputManager.InputMode = kEnglishInput;
  g_engineOps.onInputMDChange(1);
  g_engineOps.makeCapHitEven(1, 0, 0);
}

void CMainFrame::OnInputmthdXingMa() {
  cfgInputManager.InputMthd = kXingMa;
  cfgInputManager.useCizu = 1;
  g_engineOps.onInputMDChange(0);
}

void CMainFrame::OnInputmthdPinyin() {
  cfgInputManager.InputMthd = kPinYin;
  cfgInputManager.StdPinYin = 1;
  cfgInputManager.useCizu = 1;
  g_engineOps.onInputMDChange(0);
}

// ---- CMdiApp's handlers.

void CMdiApp::OnOptionChnpunctuation() {
  cfgInputManager.UseChnPunctMark = !cfgInputManager.UseChnPunctMark;
}

void CMdiApp::OnOptionChnfullsize() { cfgInputManager.FullSize = !cfgInputManager.FullSize; }

void CMdiApp::OnChgUi() {
  cfgInputManager.ChnUI = 0;
  SetAppUiLang(0);
}

void CMdiApp::OnChgUi1() {
  cfgInputManager.ChnUI = 1;
  SetAppUiLang(1);
}

void CMdiApp::OnChgUi2() {
  cfgInputManager.ChnUI = 2;
  SetAppUiLang(2);
}

void CMdiApp::OnViewCiReselect() { GetBarEngineOps().processKeyMsg(kKeyWithAlt, '-', 0); }
