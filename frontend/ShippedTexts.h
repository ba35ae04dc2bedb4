// ShippedTexts.h: the text files kvr shows but never writes (the UI texts
// morvelui.ini, the tips tips.txt, the guide readme2.igb), checked once at
// the start: each one missing or damaged is named in one line on stderr
// that says what the user loses. A damaged UI-text file or tips file is not
// used at all, as its bytes would be shown as texts.
#pragma once

#include <string>
#include <string_view>

// The fault of a text file's bytes, "" when there is none: a control byte
// (TAB, CR, LF and form feed excepted) or a last line without its end.
std::string TextFault(std::string_view text);

// What the check found usable.
struct ShippedTexts {
  bool uiTexts = false;  // morvelui.ini may be read
  bool tips = false;     // tips.txt may be read
};

// Checks the three files in dir (ending with '/').
ShippedTexts CheckShippedTexts(const std::string& dir);

// Whether tips.txt passed the start's check (true until it is made).
extern bool gbTipsUsable;
