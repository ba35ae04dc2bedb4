#include "frontend/BarKeys.h"

#include "engine/CChnChars.h"
#include "engine/InputSettings.h"
#include "framework/KeySyms.h"
#include "framework/UIStrings.h"
#include "frontend/XimGlue.h"

namespace {

BarEngineOps g_ops = EngineBarOps();

bool IsAltKey(uint32_t key) { return key == keysym::kAltL || key == keysym::kAltR; }

// Step 5: the keys that keep the English-letter record are the engine's,
// and the Alt keys (the right Alt's click converts the record). Letters keep
// it as well: the engine appends each one, and the right-Alt conversion
// needs the whole word, not only its last letter.
bool KeepsEnglishRecord(uint32_t key) {
  return IsAltKey(key) || (key >= 'A' && key <= 'Z') || dictionary.KeepsEnglishLetters(key);
}

// Shift, Control, Alt and the other modifiers, Caps Lock and Num Lock.
bool IsModifierKey(uint32_t key) {
  return (key >= 0xFFE1 && key <= 0xFFEE) || key == 0xFF7E || key == 0xFF7F ||
         (key >= 0xFE01 && key <= 0xFE0F);
}

// Keys typed or a phrase being built: what the panes show is open.
bool CompositionOpen() { return !dictionary.m_strKeySeq.IsEmpty() || dictionary.m_nZuCiMode; }

// A pressed key the engine left while a composition is open, and that
// leaves it open, stays with kvr: in the client it would act beside the
// composition the user sees (PageDown scrolling a terminal, an arrow
// moving its cursor). Modifiers still go on, so the client knows them, and
// so does a plain Return: the engine leaves it to the client on purpose
// (one or two pinyin keys stay typed while the line ends), and kept, it
// did nothing.
int KeptWhileComposing(bool wasOpen, uint32_t key, int used) {
  const bool plainReturn = key == keysym::kReturn && !dictionary.m_bCtrl && !dictionary.m_bAlt;
  if (used || !wasOpen || IsModifierKey(key) || plainReturn || !CompositionOpen()) return used;
  return 1;
}

bool EngineHoldsKeyboard() {
  return (dictionary.m_bModalBox && dictionary.m_pModalBox) || dictionary.m_pBusyMarker;
}

// The key (upper case) of the last Alt press that went back to the client;
// its release goes back as well. 0 for none.
uint32_t g_returnedAltKey = 0;

// Runs a hot key's command when it does something now; false when it would
// not, so that the key is not the bar's.
bool RunActingCommand(uint32_t id, const BarKeyWorld& world) {
  if (world.commandActs && !world.commandActs(id)) return false;
  world.runCommand(id);
  return true;
}

// Hot keys that are Chinese input's only: right Alt+V and Alt+A, whose
// commands have no handler and only keep their keys from the clients, and
// right Alt+S, the word search (its menu row and bar cell open it in either
// mode). In English input these keys are the client's (M-s, M-v, M-a).
bool RunInChineseInput(uint32_t id, const BarKeyWorld& world) {
  if (cfgInputManager.InputMode != kChineseInput) return false;
  world.runCommand(id);
  return true;
}

// The Alt hot keys; true when the key was one of them and the bar used it.
bool AltHotKey(uint32_t key, const BarKeyWorld& world) {
  const BarEngineOps& ops = GetBarEngineOps();
  const bool xingMa = cfgInputManager.IsXingMaMethod();
  switch (key) {
    case ',': return RunActingCommand(kCmdChnPunct, world);
    case 'C': return RunActingCommand(kCmdPhraseBuilding, world);
    case 'V': return RunInChineseInput(kCmdAltV, world);
    case 'A': return RunInChineseInput(kCmdAltA, world);
    case 'F':
      // Pinyin: the V-mode. Shape code: only the typed keys are cleared
      // (the pinyin lookup hook opens nothing in kvr), so with nothing
      // typed the key is the client's, as it is in English input (M-f).
      if (cfgInputManager.InputMode != kChineseInput || (xingMa && !CompositionOpen()))
        return false;
      ops.resetChnInput(1, 0, 1);
      if (!xingMa) {
        ops.translateChnKey('V', 0, 0);
      } else if (!dictionary.m_bModalBox && !dictionary.m_pBusyMarker) {
        dictionary.m_bPyLookup = 1;
        ops.juxXingMaInputPYDlg(0, &gptCaretPos);
      }
      return true;
    case 'B': return RunActingCommand(kCmdFullWidth, world);
    // Right Alt+Q would open the shape code's pinyin lookup, a hook that
    // opens nothing in kvr: the key goes on as an ordinary Alt key (M-q).
    case 'K':
    case 'J': return RunActingCommand(kCmdKeymap, world);
    case 'S': return RunInChineseInput(kCmdFindSaying, world);
    case ';':
    case 'R': ops.repeatLastChnChar(0); return true;
    case '0': return RunActingCommand(kCmdChnNumber, world);
    case '9': return RunActingCommand(kCmdChnNumberFanTi, world);
    default: return false;
  }
}

}  // namespace

const BarEngineOps& GetBarEngineOps() { return g_ops; }
void SetBarEngineOps(const BarEngineOps& ops) { g_ops = ops; }

int RouteBarKey(bool pressed, uint32_t key, uint32_t state, const BarKeyWorld& world) {
  CChnChars& d = dictionary;
  const BarEngineOps& ops = GetBarEngineOps();
  d.m_bAlt = (state & 0x8) ? 1 : 0;
  d.m_bCtrl = (state & 0x4) ? 1 : 0;
  d.m_bShift = (state & 0x1) ? 1 : 0;
  d.m_nXState = state;
  if (key >= 'a' && key <= 'z') {
    key -= 'a' - 'A';
  } else if (!pressed && key == keysym::kAltR) {
    d.m_bAlt = 0;
  }
  if (pressed && !KeepsEnglishRecord(key)) d.ForgetEnglishLetters();
  // Escape hides a shown keymap when the keymap command acts (Chinese
  // input); otherwise it is an ordinary key.
  if (pressed && key == keysym::kEscape && world.keymapShown &&
      RunActingCommand(kCmdKeymap, world)) {
    return 1;
  }
  if (EngineHoldsKeyboard()) return 1;

  // The engine's key messages carry no flags from the bar (0): the second
  // word of 9102 is a handle, not key flags.
  if (!pressed) {
    if (IsNavigationKey(key) && d.m_strKeySeq.IsEmpty()) return 1;
    if (g_returnedAltKey != 0 && key == g_returnedAltKey) {
      g_returnedAltKey = 0;
      return 0;
    }
    if (d.m_bAlt) return 1;
    if (IsAltKey(key)) {
      ops.processKeyMsg(kAltReleasedAlone, key, 0);
      return 1;
    }
    return ops.processKeyMsg(kKeyReleaseNoAlt, key, 0);
  }
  if (!d.m_bAlt && !IsAltKey(key)) {
    if (key == keysym::kF12 && cfgInputManager.ChnEnglshSwitchKey == 0) {
      world.runCommand(kCmdToggleInputMode);
      return 1;
    }
    if (key == keysym::kSpace && d.m_bCtrl) {
      world.runCommand(world.barShown ? kCmdHideBar : kCmdShowBar);
      return 1;
    }
    if (key == 'J' && d.m_bCtrl) {
      world.runCommand(kCmdFanTi);
      return 1;
    }
    const bool open = CompositionOpen();
    return KeptWhileComposing(open, key, ops.processKeyMsg(kKeyPressNoAlt, key, 0));
  }
  if (!d.m_bLeftAlt && AltHotKey(key, world)) return 1;
  const bool open = CompositionOpen();
  const int used = KeptWhileComposing(open, key, ops.processKeyMsg(kKeyWithAlt, key, 0));
  if (!IsAltKey(key)) g_returnedAltKey = used ? 0 : key;
  return used;
}

void OnEnglishKey(uint32_t keysym) {
  CChnChars& d = dictionary;
  if ((keysym >= 'A' && keysym <= 'Z') || (keysym >= 'a' && keysym <= 'z')) {
    GetBarEngineOps().doEnglishKeyDown(keysym);
  } else {
    const int switchKey = cfgInputManager.ChnEnglshSwitchKey;
    const bool keep =
        (keysym == keysym::kF12 && switchKey == 0) ||
        ((keysym == keysym::kControlL || keysym == keysym::kControlR) && switchKey == 1) ||
        (keysym == keysym::kEscape && d.m_bIMode);
    if (!keep) d.ForgetEnglishLetters();
  }
  d.m_bEngTipShown = 0;
}
