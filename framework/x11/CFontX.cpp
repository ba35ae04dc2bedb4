// Font sets over Xlib, and the X canvas of the character walk.
#include "framework/CFont.h"

#include "framework/Colours.h"

#include <X11/Xlib.h>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/ProgramLines.h"
#include "framework/AfcKernel.h"
#include "framework/CWinApp.h"
#include "framework/Colours.h"
#include "framework/Drawing.h"
#include "framework/EngineHooks.h"
#include "framework/WinGeometry.h"
#include "framework/internal/ChStrLayout.h"

CFont diplayUIFont;
CFont diplayUIFontFan;

namespace {

// The messages, in UTF-8, when no font set of a script loads.
// 无法加载GB字体
constexpr char kNoGbFont[] =
    "\xE6\x97\xA0\xE6\xB3\x95\xE5\x8A\xA0\xE8\xBD\xBDGB\xE5\xAD\x97\xE4\xBD\x93\n";
// 无法加载Big5字体
constexpr char kNoBig5Font[] =
    "\xE6\x97\xA0\xE6\xB3\x95\xE5\x8A\xA0\xE8\xBD\xBD"
    "Big5\xE5\xAD\x97\xE4\xBD\x93\n";

// Set while CreateUIFonts searches: the attempts that fail are many and
// expected, and the search says once what it could not find, so the font
// sets' own messages stay unsaid.
bool g_searching = false;

// Appends the charsets of more (", " between them) that list does not
// hold yet: the patterns of a set and the two sets often miss the same one.
void AddCharsets(std::string& list, const std::string& more) {
  size_t start = 0;
  while (start < more.size()) {
    size_t end = more.find(", ", start);
    if (end == std::string::npos) end = more.size();
    const std::string name = more.substr(start, end - start);
    const std::string padded = ", " + list + ", ";
    if (!name.empty() && padded.find(", " + name + ", ") == std::string::npos)
      list += (list.empty() ? "" : ", ") + name;
    start = end + 2;
  }
}

struct LocaleTry {
  const char* name;
  int size;  // 0: the application's default font height
};

// The GBK search; kvrsetup starts at the second entry.
constexpr LocaleTry kGbkLocales[] = {
    {"zh_CN.GBK", 20}, {"zh_CN.GB2312", 0}, {"zh_CN", 0}, {"zh_CN.GB18030", 0}, {"zh_CN.eucCN", 0},
};
constexpr LocaleTry kBig5Locales[] = {{"zh_TW.Big5", 0}, {"zh_TW", 0}, {"zh_TW.eucTW", 0}};

// Two patterns: the family's medium regular font of that pixel size in any
// charset, and any family's at that size whose charset registry is the
// locale name. With latinFirst, the shipped scalable family's Latin-1 font
// comes before them: the bitmap fixed fonts come in a few sizes only, and
// one scaled to another size keeps letters too wide for it.
std::string PatternList(const char* family, int size, const char* locale, bool latinFirst) {
  char base[256];
  std::snprintf(base, sizeof base, "-*-%s-medium-r-normal--%d-*-*-*-*-*-*-*,-*-*", family, size);
  char list[512];
  std::snprintf(list, sizeof list, "%s-medium-r-normal--%d-*-*-*-*-*-%s-*", base, size, locale);
  if (!latinFirst) return list;
  char latin[128];
  std::snprintf(latin, sizeof latin,
                "-*-wenquanyi zen hei-medium-r-normal--%d-*-*-*-*-*-iso8859-1,", size);
  return latin + std::string(list);
}

// Tries the locales in order (skipping those the C library refuses) with
// both families; returns the 1-based number of the locale that gave a set,
// 0 when none did. *chineseMissing gets the missing charsets of the set
// made when they include a Chinese one, or, when none was made, those of
// the last attempt that lacked a Chinese one.
int SearchFontSet(CFont& font, const LocaleTry* tries, int n, int defaultHeight,
                  std::string* chineseMissing, bool latinFirst = false) {
  g_searching = true;
  struct Done {
    ~Done() { g_searching = false; }
  } done;
  for (int i = 0; i < n; ++i) {
    // A refused locale would leave the previous one in force, and the set
    // would be built for the wrong encoding.
    if (!std::setlocale(LC_CTYPE, tries[i].name)) continue;
    const int size = tries[i].size ? tries[i].size : defaultHeight;
    for (const char* family : {"fixed", "courier"}) {
      const int made =
          font.Create(dsply, PatternList(family, size, tries[i].name, latinFirst).c_str());
      const std::string& missing = font.MissingCharsets();
      if (made) {
        *chineseMissing = HasChineseCharset(missing) ? missing : std::string();
        return i + 1;
      }
      if (HasChineseCharset(missing)) *chineseMissing = missing;
    }
  }
  return 0;
}

// The program's name and directory, for the font path advice.
std::string ProgramName() {
  const char* name = uniqueAFCAppPointer ? uniqueAFCAppPointer->m_pszProgName : nullptr;
  return name && *name ? name : "kvr";
}
std::string ProgramFontDir() {
  if (uniqueAFCAppPointer && !uniqueAFCAppPointer->m_strFontDir.IsEmpty())
    return std::string(uniqueAFCAppPointer->m_strFontDir);
  const std::string dir = uniqueAFCAppPointer ? std::string(uniqueAFCAppPointer->m_strProgDir) : "";
  return dir + "fonts";
}

// Draws what the character walk lays out with as few requests as the pixels
// allow. Characters that follow each other on a line, each where the one
// before ends in its own set, are drawn as one string: the font set places
// them exactly where the walk put them one by one. Single-byte and
// double-byte characters take different fonts of a set, so the runs of each
// kind are drawn together, the single-byte ones first: the GC's font then
// changes once a text, not at every switch between digits and characters.
// Text is drawn without a background, in the GC's one foreground, so the
// order of the strings changes no pixel.
// The colour of characters drawn without their Big5 form (NoBig5Ink), -1
// while no scope is open.
long g_noBig5Ink = -1;

class XCanvas : public afc::IChStrCanvas {
 public:
  XCanvas(unsigned long window, GC gc) : m_window(window), m_gc(gc) {}
  ~XCanvas() override { Flush(); }
  XCanvas(const XCanvas&) = delete;
  XCanvas& operator=(const XCanvas&) = delete;

  CSize Extent(afc::FontSetId set, const char* bytes, int n) override {
    return GetTextExtent(Font(set).m_fontSet, bytes, n);
  }
  void Draw(afc::FontSetId set, int x, int y, const char* bytes, int n) override {
    Add(set, false, x, y, bytes, n);
  }
  void DrawWithoutBig5(int x, int y, const char* gbk, int n) override {
    Add(afc::FontSetId::kGbk, g_noBig5Ink >= 0, x, y, gbk, n);
  }
  int GbkAscent() override { return diplayUIFont.m_nAscent; }

 private:
  struct Run {
    afc::FontSetId set;
    bool wide;    // double-byte characters
    bool marked;  // drawn in the NoBig5Ink colour
    int x, y;
    int end;  // where the next character of the run would start
    std::string bytes;
  };
  void Add(afc::FontSetId set, bool marked, int x, int y, const char* bytes, int n) {
    if (!Font(set).m_fontSet || !dsply || !m_window || n <= 0) return;
    const bool wide = n > 1;
    const int advance = Extent(set, bytes, n).cx;
    int& last = m_last[wide ? 1 : 0];
    if (last >= 0) {
      Run& r = m_runs[static_cast<size_t>(last)];
      if (r.set == set && r.marked == marked && r.y == y && r.end == x) {
        r.bytes.append(bytes, static_cast<size_t>(n));
        r.end += advance;
        return;
      }
    }
    last = static_cast<int>(m_runs.size());
    m_runs.push_back(
        Run{set, wide, marked, x, y, x + advance, std::string(bytes, static_cast<size_t>(n))});
  }
  void Flush() {
    // The marked runs go last, in their colour; the text's is put back.
    for (const bool marked : {false, true}) {
      unsigned long textPixel = 0;
      bool any = false;
      for (const bool wide : {false, true}) {
        for (const Run& r : m_runs) {
          if (r.wide != wide || r.marked != marked) continue;
          if (marked && !any) textPixel = SetFgClr(m_gc, static_cast<unsigned long>(g_noBig5Ink));
          any = true;
          XmbDrawString(dsply, m_window, Font(r.set).m_fontSet, m_gc, r.x, r.y, r.bytes.data(),
                        static_cast<int>(r.bytes.size()));
        }
      }
      if (marked && any) SetFgClrPxl(m_gc, textPixel);
    }
    m_runs.clear();
    m_last[0] = m_last[1] = -1;
  }
  static CFont& Font(afc::FontSetId set) {
    return set == afc::FontSetId::kGbk ? diplayUIFont : diplayUIFontFan;
  }
  unsigned long m_window;
  GC m_gc;
  std::vector<Run> m_runs;
  int m_last[2] = {-1, -1};  // the latest run of each kind, in m_runs
};

}  // namespace

NoBig5Ink::NoBig5Ink(unsigned long rgb) : m_saved(g_noBig5Ink) {
  g_noBig5Ink = static_cast<long>(rgb & 0xFFFFFF);
}

NoBig5Ink::~NoBig5Ink() { g_noBig5Ink = m_saved; }

int CFont::Create(Display* display, const char* patterns) {
  if (m_fontSet && m_pDisplay) XFreeFontSet(m_pDisplay, m_fontSet);
  m_fontSet = nullptr;
  m_pDisplay = nullptr;
  m_nHeight = m_nWidth = m_nAscent = 0;
  if (!display || !patterns) return 0;
  char** missing = nullptr;
  int nMissing = 0;
  char* defString = nullptr;
  XFontSet set = XCreateFontSet(display, patterns, &missing, &nMissing, &defString);
  m_strMissing.clear();
  for (int i = 0; missing && i < nMissing; ++i)
    if (missing[i]) AddCharsets(m_strMissing, missing[i]);
  if (missing) XFreeStringList(missing);
  if (!set) {
    if (!g_searching) programlines::SayF("no font set can be made of %s", patterns);
    return 0;
  }
  if (nMissing >= 2) {
    if (!g_searching)
      programlines::SayF("the fonts of %s lack %d of their charsets; not used", patterns, nMissing);
    XFreeFontSet(display, set);
    return 0;
  }
  XFontStruct** fonts = nullptr;
  char** names = nullptr;
  const int n = XFontsOfFontSet(set, &fonts, &names);
  for (int i = 0; i < n; ++i) {
    const XFontStruct* f = fonts[i];
    if (f->max_bounds.width / 2 > m_nWidth) m_nWidth = f->max_bounds.width / 2;
    if (f->ascent + f->descent > m_nHeight) {
      m_nHeight = f->ascent + f->descent;
      m_nAscent = f->ascent;
    }
  }
  m_fontSet = set;
  m_pDisplay = display;
  return 1;
}

int CreateUIFonts(int, int* gbTries, int* big5Tries) {
  // Ask for the current name (a null locale queries; an empty one would set
  // the environment's) and copy it: the next setlocale overwrites it.
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current ? current : "C";
  const int h = uniqueAFCAppPointer ? uniqueAFCAppPointer->GetDefaultFontHeight() : 16;
  const bool installer = uniqueAFCAppPointer && !uniqueAFCAppPointer->m_bImeUI;
  const LocaleTry* gbk = installer ? kGbkLocales + 1 : kGbkLocales;
  const int nGbk = static_cast<int>(std::size(kGbkLocales)) - (installer ? 1 : 0);

  int result = 0;
  std::string gbMissing, big5Missing;
  const int gbFound = SearchFontSet(diplayUIFont, gbk, nGbk, h, &gbMissing);
  if (!gbFound) {
    programlines::Say(kNoGbFont);
  } else {
    if (gbTries) *gbTries = gbFound;
    const int big5Found = SearchFontSet(diplayUIFontFan, kBig5Locales,
                                        static_cast<int>(std::size(kBig5Locales)), h, &big5Missing);
    if (!big5Found) {
      programlines::Say(kNoBig5Font);
    } else {
      if (big5Tries) *big5Tries = big5Found;
      result = 1;
    }
  }
  // A set without its Chinese fonts draws GBK bytes as Latin-1 letters:
  // say what is missing and how to mend it.
  std::string missing = gbMissing;
  AddCharsets(missing, big5Missing);
  if (!missing.empty())
    programlines::Say(FontPathAdvice(ProgramName().c_str(), ProgramFontDir(), missing).c_str());
  // Restored on failure too: the rest of the program (and the XIM server's
  // start) must not run in whichever locale the search tried last.
  std::setlocale(LC_CTYPE, saved.c_str());
  return result;
}

const UIFontPair* UIFontsAtSize(int pixels) {
  // Never destroyed: the font sets live until the process ends, like the
  // start-up ones (a map torn down at exit would lose the only pointers to
  // Xlib's font set records before the leak check).
  static auto* const made = new std::map<int, std::unique_ptr<UIFontPair>>;
  auto it = made->find(pixels);
  if (it != made->end()) return it->second.get();
  std::unique_ptr<UIFontPair> pair;
  if (dsply && pixels > 0) {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = current ? current : "C";
    // The locales CreateUIFonts tries, at this size.
    const bool installer = uniqueAFCAppPointer && !uniqueAFCAppPointer->m_bImeUI;
    std::vector<LocaleTry> gbk(std::begin(kGbkLocales) + (installer ? 1 : 0),
                               std::end(kGbkLocales));
    std::vector<LocaleTry> big5(std::begin(kBig5Locales), std::end(kBig5Locales));
    for (LocaleTry& t : gbk) t.size = pixels;
    for (LocaleTry& t : big5) t.size = pixels;
    pair = std::make_unique<UIFontPair>();
    std::string missing;
    if (!SearchFontSet(pair->gbk, gbk.data(), static_cast<int>(gbk.size()), pixels, &missing,
                       true) ||
        !SearchFontSet(pair->big5, big5.data(), static_cast<int>(big5.size()), pixels, &missing,
                       true))
      pair.reset();
    std::setlocale(LC_CTYPE, saved.c_str());
  }
  const UIFontPair* result = pair.get();
  (*made)[pixels] = std::move(pair);
  return result;
}

namespace {
int g_overrides = 0;   // UIFontOverride objects alive
UIFontPair g_startUp;  // the sets before the first of them
}  // namespace

const UIFontPair& StartUpUIFonts() {
  if (!g_overrides) {
    g_startUp.gbk = diplayUIFont;
    g_startUp.big5 = diplayUIFontFan;
  }
  return g_startUp;
}

bool UIFontsOverridden() { return g_overrides > 0; }

UIFontOverride::UIFontOverride(const UIFontPair& fonts)
    : m_savedGbk(diplayUIFont), m_savedBig5(diplayUIFontFan) {
  if (!g_overrides) StartUpUIFonts();
  ++g_overrides;
  diplayUIFont = fonts.gbk;
  diplayUIFontFan = fonts.big5;
}

UIFontOverride::~UIFontOverride() {
  diplayUIFont = m_savedGbk;
  diplayUIFontFan = m_savedBig5;
  --g_overrides;
}

namespace {
std::map<unsigned long, const UIFontPair*>& WindowFonts() {
  static auto* const fonts = new std::map<unsigned long, const UIFontPair*>;
  return *fonts;
}
}  // namespace

void SetWindowUIFonts(unsigned long window, const UIFontPair* fonts) {
  if (!window) return;
  if (fonts)
    WindowFonts()[window] = fonts;
  else
    WindowFonts().erase(window);
}

const UIFontPair* WindowUIFonts(unsigned long window) {
  const auto& fonts = WindowFonts();
  if (fonts.empty()) return nullptr;
  // A dialog's controls and their inner windows lie a few levels below it.
  for (int depth = 0; window && depth < 16; ++depth) {
    const auto it = fonts.find(window);
    if (it != fonts.end()) return it->second;
    window = GetWinParent(window);
  }
  return nullptr;
}

int DeleteUIFonts(int) { return 1; }

bool HasChineseCharset(const std::string& charsets) {
  size_t start = 0;
  while (start < charsets.size()) {
    size_t end = charsets.find(", ", start);
    if (end == std::string::npos) end = charsets.size();
    std::string name = charsets.substr(start, end - start);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name.rfind("GB", 0) == 0 || name.rfind("BIG5", 0) == 0 || name.rfind("CNS", 0) == 0)
      return true;
    start = end + 2;
  }
  return false;
}

std::string FontPathAdvice(const char* program, const std::string& fontDir,
                           const std::string& missing) {
  // Quoted for the shell when it holds more than plain path characters.
  std::string arg = fontDir;
  if (fontDir.find_first_not_of(
          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._+-") !=
      std::string::npos) {
    arg = "'";
    for (char c : fontDir) arg += c == '\'' ? std::string("'\\''") : std::string(1, c);
    arg += "'";
  }
  return std::string(program) + ": no font on the X font path has the charsets " + missing +
         ", so Chinese text shows as other letters; add " + fontDir +
         " to the font path: xset +fp " + arg + "; xset fp rehash\n";
}

CSize ChBmpStrOut(unsigned long window, GC gc, int x, int y, const char* text, int, int, int cellW,
                  int cellH, int, CRect* clip, int stopAtClip, int mode, int textIsGbk) {
  afc::ChStrStyle style;
  style.lang = GetWinLang(window);
  style.mode = mode;
  style.textIsGbk = textIsGbk;
  style.installer = uniqueAFCAppPointer && !uniqueAFCAppPointer->m_bImeUI;
  style.gbk2Big5 = &EngineGbk2Big5;
  XCanvas canvas(window, gc);
  return afc::LayOutChStr(canvas, style, x, y, text, cellW, cellH, clip, stopAtClip);
}

CSize ChBmpStrSize(const char* text, int cellW, int cellH, int mode, int lang) {
  afc::ChStrStyle style;
  style.lang = lang;
  style.mode = mode;
  style.installer = uniqueAFCAppPointer && !uniqueAFCAppPointer->m_bImeUI;
  style.gbk2Big5 = &EngineGbk2Big5;
  XCanvas canvas(0, nullptr);  // measures, draws nothing
  return afc::MeasureChStr(canvas, style, text, cellW, cellH);
}

int ChBmpStrWidth(const char* text, int cellW, int cellH, int mode, int lang) {
  return ChBmpStrSize(text, cellW, cellH, mode, lang).cx;
}

CSize ChnBmpStrExtent(const char* text, int, int tabW, int tabH, int) {
  const int uiLang = uniqueAFCAppPointer ? uniqueAFCAppPointer->m_nUILang : kUILangEnglish;
  return ChBmpStrSize(text, tabW, tabH, kChStrAuto, uiLang);
}

int ChnGBorBig5TextOut(GC, int, int, const char*, int, int) { return 1; }
