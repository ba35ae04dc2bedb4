// BarCommands.h: the command half of the main bar's window procedure. A
// command (window message 273, the id in data word 0) comes from the popup
// menu, a click on a bar cell or a hot key; OnBarCommand looks the id up in
// the command table and runs its handler. A command marked Chinese-only
// does nothing in English input; one marked for the menu then updates the
// menu's checks and enables and saves the profile (ChangeMenuState); one
// marked for a repaint then repaints the bar. Ids without an entry do
// nothing.
//
// The handlers change cfgInputManager and the engine, and reach the windows
// through the bound IBarWorld (frontend/BarWorld.h) and the engine through
// CommandEngineOps, so the whole table runs in tests without X or
// dictionaries.
//
// The options, bar-style, about and tips dialogs run through
// IBarWorld::RunDialog (frontend/BarDialogs.h); the opener fills their
// fields and, on OK, applies them. The keymap window is made once through
// the world and then shown and hidden. Dialogs that kvr does not have yet
// (word search) are answered with a message box that says so.
#pragma once

#include <cstdint>

#include "base/CString.h"
#include "base/FolderClaim.h"

// What filing and saving the lexicon before a switch of method came to.
enum class LexiconFiling {
  kSaved,        // nothing learned is left unsaved
  kUnsaved,      // a save failed (a full disk): tried again, told by the engine
  kNotWritable,  // this user may not write the folder: nothing is saved
  kOtherSaves,   // another kvr holds the folder: nothing is saved by this one
};

// The engine's operations the commands call.
struct CommandEngineOps {
  // After a change of input mode (onlyMode 1) or of the method: resets the
  // input, files queued phrases, saves the lexicon, reloads what the mode
  // needs and sets the page size.
  void (*onInputMDChange)(int onlyMode);
  int (*makeCapHitEven)(int english, int, int);
  // The Chinese-number mode on or off (Chinese input only).
  int (*setChnNumMode)();
  // Files the queued new phrases into the lexicon and saves it and the
  // learned character order; whether anything learned is left unsaved, and
  // why.
  LexiconFiling (*fileLexicon)();
  // The options' effects, in the order the options dialog applies them.
  void (*initBiHuaKeys)();         // the stroke keys for the method and scheme
  void (*savePyDic)();             // the self-ordering pinyin list, when changed
  void (*initKey2ChsDicPY)();      // the pinyin characters for order and fuzziness
  void (*forecastDBLoadUnload)();  // the forecast database to match the setting
  void (*ziCiForecastingReset)(int keep);
  // The engine's page size, at once.
  void (*setPageSize)(int size);
  // What was typed goes to its client as it was typed (the characters
  // chosen for a word being built, then the keys) and the input is reset.
  void (*sendInputAsTyped)();
};
const CommandEngineOps& GetCommandEngineOps();
void SetCommandEngineOps(const CommandEngineOps& ops);
// The engine's own table.
const CommandEngineOps& EngineCommandOps();

// Runs command id. Returns 1 (the bar's result for message 273).
int OnBarCommand(uint32_t id);

// A command of a hot key or of the engine's key handling: it runs at once,
// so it takes effect before the next key is routed (a switched mode applies
// to the keys typed after it, even when they are already queued). A command
// that opens a message box or a menu is posted instead, so its modal loop
// does not run inside the key filter; so is an id without an entry.
// Returns 1.
int RunCommandInOrder(uint32_t id);

// Whether command id does something in the present input mode: false for
// an id without an entry, for a Chinese-only command in English input and
// for the Chinese-number commands, whose handlers act in Chinese input
// only. A hot key whose command would not act leaves its key to others.
bool CommandActsNow(uint32_t id);

// Shows the bar and, in English input, switches to Chinese input;
// nothing when the bar is shown. Returns 1.
int ActivatePlatform();
// The box that names a guide's file for a guide whose browser failed after
// it started (a dispatcher that found no browser), once it is known; kvr
// calls it when idle. Nothing while a dialog, a menu or such a box is up:
// the box comes once they are gone. Returns how many browsers are still
// watched (0 while it did nothing).
int CheckGuides();
// Sends what was typed as it was typed, clears the input, in Chinese input
// switches to English input, hides the bar and the tool tip; nothing when
// the bar is hidden. Returns 1.
int MakeSleepPlatform();
// The bar-style dialog (id 114); other ids only mark a dialog up and down.
// Returns 1.
int RaiseDialog(int id);

// The texts of the command message boxes.
extern const char kMsgNewWordsHelp[];
extern const char kMsgTypeVOrAltF[];
extern const char kMsgTypeAltF[];
extern const char kMsgLexiconNotWritable[];
extern const char kMsgLexiconOtherKvr[];
// The same, naming the other kvr: "<pid>" and "<user>" stand for its
// process id and its user's name.
extern const char kMsgLexiconOtherKvrNamed[];
// The box that says another kvr holds the folder, in the UI's language
// (chinese: its [UI_STR] translation), naming the holder when it is known
// (pid above 0), else kMsgLexiconOtherKvr.
CString LexiconOtherKvrText(const FolderHolder& holder, bool chinese);
// The first line of the box when a guide's browser could not be started;
// the second is the guide's path.
extern const char kMsgNoBrowser[];
// The status message while the keymap window is shown.
extern const char kMsgKeymapStatus[];
