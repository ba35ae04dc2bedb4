// Mnemonic.h: the '&' of a control's text. "&Find" shows "Find" with the F
// underlined, and Alt+F acts on the control; "&&" shows one '&'. Only the
// first marked character is the control's shortcut; a '&' at the end of the
// text is dropped. X-free.
#pragma once

#include <string>

struct MnemonicText {
  std::string shown;   // the text without its marks
  int underline = -1;  // byte offset in shown of the marked character, -1 for none
  char letter = 0;     // the shortcut, an ASCII letter or digit in upper case; 0 for none
};

MnemonicText SplitMnemonic(const char* text);

// The shortcut letter of text (as SplitMnemonic), 0 without one.
char MnemonicLetter(const char* text);

// The character a key with this keysym types as a shortcut: an ASCII
// letter (in upper case) or a digit; 0 for any other key.
char ShortcutOfKeySym(unsigned long keysym);
