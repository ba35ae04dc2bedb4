// CFont.h: the two font sets all text is drawn with, and the character-by-
// character drawing and measuring of GBK and Big5 text.
//
// A CFont wraps an X font set created in the current locale with its
// metrics. CreateUIFonts makes the user interface's sets: diplayUIFont for
// GBK, diplayUIFontFan for Big5; both live until the process ends.
// ChBmpStrOut draws a text one character at a time: ASCII always with the
// GBK set, double-byte characters with the set the window's language or the
// caller's mode picks, GBK text converted to Big5 on the fly (through the
// engine's table, EngineHooks.h) when it is shown in traditional Chinese.
// Tabs take a fixed cell; a clip rectangle makes long text wrap or stop.
//
// Text drawn with an empty font set does not appear; its cells measure 0.
#pragma once

#include <string>

#include "base/Geometry.h"
#include "framework/XDrawTypes.h"

class CFont {
 public:
  CFont() = default;
  // Creates the font set from a comma-separated pattern list in the current
  // locale. 1 on success; 0 when no set can be made or two or more charsets
  // are missing (one missing charset is accepted); the object is then empty.
  // A set the object held before is freed first.
  int Create(Display* display, const char* patterns);
  // (width, height).
  CSize GetFontSize() const { return CSize(m_nWidth, m_nHeight); }
  // The charsets the last Create found no font for, ", " between them;
  // empty when none was missing.
  const std::string& MissingCharsets() const { return m_strMissing; }

  XFontSet m_fontSet = nullptr;  // owned; lives until the process ends
  int m_nHeight = 0;             // the largest ascent + descent of the set's fonts
  int m_nWidth = 0;              // the largest maximum character width, halved
  int m_nAscent = 0;             // the ascent of the font that gave the height

 private:
  Display* m_pDisplay = nullptr;  // borrowed: the display the set belongs to
  std::string m_strMissing;
};

extern CFont diplayUIFont;     // GBK
extern CFont diplayUIFontFan;  // Big5

// Creates both UI font sets (the first argument is not used). 1 on success,
// 0 when either cannot be created (one message goes to stderr; the font
// sets tried on the way do not report their own failures). *gbTries and
// *big5Tries (when not null) get the 1-based number of the locale that
// succeeded. A locale that the C library refuses is skipped. The LC_CTYPE
// locale in force before the call is restored on every path. When a set
// lacks its Chinese charset (the program's font directory is not on the X
// font path; the text would show as Latin-1), one line on stderr says which
// directory to add and how (FontPathAdvice), naming each missing charset
// once.
int CreateUIFonts(int, int* gbTries, int* big5Tries);

// The two UI font sets at a pixel size other than the start-up one, for a
// dialog drawn smaller so that it fits on a small screen. Made once per size
// (in the locales CreateUIFonts tries) and kept until the process ends; null
// when either set cannot be made at that size.
struct UIFontPair {
  CFont gbk, big5;
};
const UIFontPair* UIFontsAtSize(int pixels);
// The start-up sets (diplayUIFont, diplayUIFontFan as CreateUIFonts made
// them), also while a UIFontOverride is in force.
const UIFontPair& StartUpUIFonts();
// Whether a UIFontOverride is in force.
bool UIFontsOverridden();
// Draws everything with the given pair instead of the start-up sets
// (diplayUIFont, diplayUIFontFan) while the object lives; scopes nest and
// must end in the reverse order they began.
class UIFontOverride {
 public:
  explicit UIFontOverride(const UIFontPair& fonts);
  ~UIFontOverride();
  UIFontOverride(const UIFontOverride&) = delete;
  UIFontOverride& operator=(const UIFontOverride&) = delete;

 private:
  CFont m_savedGbk, m_savedBig5;
};

// The pair a window and the windows inside it are drawn with whichever
// pair is in force when their events come: a dialog drawn smaller than the
// box opened from it is redrawn under the box (an Expose the box's loop
// serves) with its own fonts, not the box's. Kept until set to null;
// fonts must outlive the window (the start-up pair and those of
// UIFontsAtSize live until the process ends).
void SetWindowUIFonts(unsigned long window, const UIFontPair* fonts);
// The pair of window or of its nearest ancestor that has one; null when
// none has.
const UIFontPair* WindowUIFonts(unsigned long window);

// Whether a list of charset names (", " between them) holds a Chinese one
// (GB2312, GBK, GB18030, Big5, CNS 11643).
bool HasChineseCharset(const std::string& charsets);
// The line that tells the user to add fontDir to the X font path, naming
// the program and the missing charsets.
std::string FontPathAdvice(const char* program, const std::string& fontDir,
                           const std::string& missing);
// Does nothing; 1.
int DeleteUIFonts(int);

// While an object lives, the characters that ChBmpStrOut is to show in
// traditional Chinese but that have no Big5 form (drawn in their GBK form
// with the GBK set) take the colour rgb (0xRRGGBB) instead of the text's:
// the input panes grey the candidates a Big5 client cannot receive. Scopes
// nest; without one such characters take the text's colour.
class NoBig5Ink {
 public:
  explicit NoBig5Ink(unsigned long rgb);
  ~NoBig5Ink();
  NoBig5Ink(const NoBig5Ink&) = delete;
  NoBig5Ink& operator=(const NoBig5Ink&) = delete;

 private:
  long m_saved;  // the colour of the scope around, -1 none
};

// Drawing modes of ChBmpStrOut.
constexpr int kChStrAuto = 0;      // by the window's language
constexpr int kChStrNoDouble = 1;  // double-byte cells stay blank
constexpr int kChStrGbk = 2;       // double-byte characters with the GBK set
constexpr int kChStrBig5 = 3;      // ... with the Big5 set

// Draws the NUL-terminated text at (x, y) (top of the line) in window with
// gc, character by character, and returns the sum of the cells' widths and
// the sum of their heights. A TAB (and, in mode 1, a double-byte character)
// takes a cell of (cellW, cellH). With clip, a character drawn beyond its
// right edge ends the drawing (stopAtClip) or makes the next one start at
// the first x, cellH * 3 / 2 lower. textIsGbk says whether the text is GBK
// (converted when Big5 is wanted) or already Big5. The sixth, seventh and
// tenth arguments are not used. Null text: (0, 0).
CSize ChBmpStrOut(unsigned long window, GC gc, int x, int y, const char* text, int, int, int cellW,
                  int cellH, int, CRect* clip, int stopAtClip, int mode, int textIsGbk);
// GBK text as ChBmpStrOut draws it in mode in a window of language lang
// (GetWinLang), as one line: (the width it takes, its tallest cell but at
// least cellH). The same walk, nothing drawn: each character is measured
// in the font set and with the bytes it is drawn with. Windows that size
// themselves to what they draw measure with it.
CSize ChBmpStrSize(const char* text, int cellW, int cellH, int mode, int lang);
// The width of ChBmpStrSize.
int ChBmpStrWidth(const char* text, int cellW, int cellH, int mode, int lang);
// Measures GBK text as one line the way a window in the application's UI
// language draws it (ChBmpStrSize in the automatic mode): (sum of the
// widths, the largest height but at least tabH); a TAB counts (tabW, tabH).
// So under the English UI a text with Chinese is measured in the GBK set it
// is drawn with. The second and fifth arguments are not used.
CSize ChnBmpStrExtent(const char* text, int, int tabW, int tabH, int);
// Draws nothing; 1.
int ChnGBorBig5TextOut(GC, int, int, const char*, int, int);

// A device-context shell that nothing draws through.
class CDC {
 public:
  int IsPrinting() const { return m_bPrinting; }
  template <class... A>
  int CreateDC(A&&...) {
    return 1;
  }
  int CreateCompatibleDC(CDC*) { return 1; }
  int m_bPrinting = 0;
};
