/*
 * Makes fake key strokes through XTEST, which the server delivers to the focused window as if
 * typed. FakeKey queues one key's press or release wrapped in the modifier keys that state asks
 * for. XTestKey, XTestTap, XTestBurst and XTestStrokes build on it and differ in when they sync
 * with the server and how long they wait between keys. ParseKeyScript turns a script of characters
 * and <...> names into ScriptKeys, with kPauseSym marking a pause that the players sleep on
 * instead of typing.
 */
#include "tests/support/XTestKeys.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

namespace kvrtest {

bool HasXTest(Display* dpy) {
  int event = 0, error = 0, major = 0, minor = 0;
  return XTestQueryExtension(dpy, &event, &error, &major, &minor) != 0;
}

namespace {

// Presses or releases one modifier key; when no key of the keyboard makes sym, nothing is queued
// and that modifier is simply not held.
void Press(Display* dpy, KeySym sym, bool down) {
  const KeyCode code = XKeysymToKeycode(dpy, sym);
  if (code) XTestFakeKeyEvent(dpy, code, down ? True : False, CurrentTime);
}

// The fake events of one key's press or release, queued on dpy's
// connection and not yet flushed.
bool FakeKey(Display* dpy, unsigned long sym, unsigned state, bool down) {
  const KeyCode code = XKeysymToKeycode(dpy, sym);
  // Keycode 0 means no key makes sym; nothing at all is queued then.
  if (!code) return false;
  // A symbol on the second level of its key (an upper-case letter, most
  // punctuation) needs Shift.
  if (XkbKeycodeToKeysym(dpy, code, 0, 0) != sym && XkbKeycodeToKeysym(dpy, code, 0, 1) == sym) {
    state |= ShiftMask;
  }
  // Modifiers go down in this order before the key and come up in reverse after it: for
  // ControlMask|ShiftMask the server sees Control_L, Shift_L, key down, then key up, Shift_L,
  // Control_L.
  struct Mod {
    unsigned mask;
    KeySym sym;
  } const mods[] = {{ControlMask, XK_Control_L},
                    {Mod1Mask, XK_Alt_L},
                    {kRightAltMask, XK_Alt_R},
                    {ShiftMask, XK_Shift_L}};
  constexpr int kMods = sizeof mods / sizeof mods[0];
  if (down) {
    for (const Mod& m : mods) {
      if (state & m.mask) Press(dpy, m.sym, true);
    }
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
  } else {
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    for (int i = kMods - 1; i >= 0; --i) {
      if (state & mods[i].mask) Press(dpy, mods[i].sym, false);
    }
  }
  return true;
}

}  // namespace

bool XTestKey(Display* dpy, unsigned long sym, unsigned state, bool down) {
  const bool made = FakeKey(dpy, sym, state, down);
  // The sync makes the server handle the queued events before this returns.
  XSync(dpy, False);
  return made;
}

bool XTestBurst(Display* dpy, const std::vector<ScriptKey>& keys) {
  bool made = true;
  for (const ScriptKey& k : keys) {
    if (k.sym == kPauseSym) {
      // Syncing before the sleep sends the keys queued so far ahead of the pause instead of all
      // together after it.
      XSync(dpy, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(kScriptPauseMs));
      continue;
    }
    // Short-circuits: once a key cannot be made, no later key is queued, though later pauses still
    // sleep.
    made = made && FakeKey(dpy, k.sym, k.state, true) && FakeKey(dpy, k.sym, k.state, false);
  }
  XSync(dpy, False);
  return made;
}

bool XTestTap(Display* dpy, unsigned long sym, unsigned state) {
  // The release is sent only when the press was made.
  return XTestKey(dpy, sym, state, true) && XTestKey(dpy, sym, state, false);
}

bool ParseKeyScript(const std::string& script, std::vector<ScriptKey>* keys) {
  keys->clear();
  for (size_t i = 0; i < script.size(); ++i) {
    // A '<' with no later '>', or directly followed by '>', is an ordinary character: "a<b" gives
    // 'a', '<', 'b', and "<>" gives '<' then '>'.
    if (script[i] != '<' || script.find('>', i) == std::string::npos ||
        i + 1 == script.find('>', i)) {
      // A plain byte serves as its own keysym value, which matches X keysyms for printable ASCII
      // and Latin-1.
      keys->push_back({static_cast<unsigned char>(script[i]), 0});
      continue;
    }
    const size_t end = script.find('>', i);
    std::string name = script.substr(i + 1, end - i - 1);
    i = end;
    unsigned state = 0;
    // Prefixes stack in any order: "<C-S-a>" gives ControlMask|ShiftMask and the name "a". The
    // size check keeps a name that is only a prefix, such as "<S->", as the keysym name itself.
    for (;;) {
      if (name.compare(0, 2, "C-") == 0 && name.size() > 2) {
        state |= ControlMask;
      } else if (name.compare(0, 2, "A-") == 0 && name.size() > 2) {
        state |= Mod1Mask;
      } else if (name.compare(0, 2, "R-") == 0 && name.size() > 2) {
        state |= kRightAltMask;
      } else if (name.compare(0, 2, "S-") == 0 && name.size() > 2) {
        state |= ShiftMask;
      } else {
        break;
      }
      name.erase(0, 2);
    }
    // Only a bare "<pause>" is a pause; with a prefix, "pause" goes to the keysym lookup like any
    // other name.
    if (name == "pause" && state == 0) {
      keys->push_back({kPauseSym, 0});
      continue;
    }
    const KeySym sym = XStringToKeysym(name.c_str());
    // On an unknown name, keys keeps what was parsed before it.
    if (sym == NoSymbol) return false;
    keys->push_back({sym, state});
  }
  return true;
}

bool XTestStrokes(Display* dpy, const std::string& script, int pauseMs) {
  std::vector<ScriptKey> keys;
  if (!ParseKeyScript(script, &keys)) return false;
  for (const ScriptKey& k : keys) {
    if (k.sym == kPauseSym) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kScriptPauseMs));
      continue;
    }
    if (!XTestTap(dpy, k.sym, k.state)) return false;
    XSync(dpy, False);
    // The wait follows every key, the last one included.
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
  }
  return true;
}

bool XTestType(Display* dpy, const std::string& ascii) {
  for (const char c : ascii) {
    KeySym sym = static_cast<unsigned char>(c);
    // Newline becomes Return; every other character is used as its own keysym value.
    if (c == '\n') sym = XK_Return;
    if (!XTestTap(dpy, sym)) return false;
  }
  return true;
}

void FocusWindow(Display* dpy, Window win) {
  // A client just started may not have mapped its window yet, and the
  // server refuses the focus of a window not shown (BadMatch): wait until it
  // shows, 30 s at most.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  XWindowAttributes a;
  // Waiting also stops as soon as the attributes cannot be read; the focus is asked for in any
  // case.
  while (XGetWindowAttributes(dpy, win, &a) && a.map_state != IsViewable &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // RevertToParent hands the focus to win's parent if win later stops being viewable.
  XSetInputFocus(dpy, win, RevertToParent, CurrentTime);
  XSync(dpy, False);
}

}  // namespace kvrtest
