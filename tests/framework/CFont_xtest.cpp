// The UI font sets on the private Xvfb with the distribution's font
// directory, and text drawn through them compared pixel by pixel with the
// same characters drawn from Unicode: "no missing charset" alone would also
// pass with a wrongly encoded font.
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xlib.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <map>
#include <string>

#include "framework/AfcKernel.h"
#include "framework/CFont.h"
#include "framework/CWinApp.h"
#include "framework/Colours.h"
#include "framework/Drawing.h"
#include "framework/EngineHooks.h"
#include "framework/WinGeometry.h"
#include "framework/internal/ChStrLayout.h"
#include "tests/framework/FrameworkTestApp.h"
#include "tests/framework/XPixels.h"
#include "tests/support/TestPaths.h"
#include "tests/support/XvfbServer.h"

static FrameworkTestApp theApp;
static auto* const kEnv = ::testing::AddGlobalTestEnvironment(new KernelEnv);

namespace {

#define ZHONG "\xD6\xD0"  // 中 in GBK
#define GUO "\xB9\xFA"    // 国
#define YI "\xD2\xD4"     // 以
#define HOU "\xBA\xF3"    // 后
#define SAN "\xC8\xFD"    // 三
#define SAN4 "\xC8\xFE"   // 叁, which has no Big5 form

// The engine's table for the characters used here.
unsigned short FakeGbk2Big5(unsigned short gbk) {
  static const std::map<unsigned short, unsigned short> table = {
      {0xD6D0, 0xA4A4}, {0xD2D4, 0xA548}, {0xBAF3, 0xA65A}, {0xC8FD, 0xA454}};
  auto it = table.find(gbk);
  return it == table.end() ? 0xA1BC : it->second;
}

constexpr int kX = 5, kY = 5;

class UIFonts : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::setlocale(LC_CTYPE, "C");
    s_ok = CreateUIFonts(0, &s_gbTries, &s_big5Tries);
  }
  void SetUp() override { ASSERT_EQ(s_ok, 1) << "the font directory is not on the font path?"; }
  void TearDown() override { SetEngineHooks(EngineHooks()); }

  // text (UTF-8) drawn from the Unicode face at pixel size `size` with its
  // baseline where ChBmpStrOut puts it, one character at each x of xs.
  static std::vector<bool> Reference(const std::vector<std::string>& chars,
                                     const std::vector<int>& xs, int size, int w, int h) {
    return UnicodeInk(chars, xs, kY + diplayUIFont.m_nAscent, size, w, h);
  }

  static std::vector<bool> Drawn(const char* text, int mode, int w, int h) {
    TestPixmap pm(w, h);
    ChBmpStrOut(pm.id(), pm.gc(), kX, kY, text, 0, 0, 16, 16, 0, nullptr, 0, mode, 1);
    return pm.Ink();
  }

  static inline int s_ok = 0, s_gbTries = 0, s_big5Tries = 0;
};

TEST_F(UIFonts, BothSetsAreCreatedInTheFirstLocaleAndTheLocaleIsRestored) {
  EXPECT_EQ(s_gbTries, 1);    // zh_CN.GBK
  EXPECT_EQ(s_big5Tries, 1);  // zh_TW.Big5
  EXPECT_NE(diplayUIFont.m_fontSet, nullptr);
  EXPECT_NE(diplayUIFontFan.m_fontSet, nullptr);
  EXPECT_GE(diplayUIFont.m_nHeight, 20);
  EXPECT_GT(diplayUIFont.m_nAscent, 0);
  EXPECT_GT(diplayUIFont.GetFontSize().cx, 0);
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
}

TEST_F(UIFonts, GbkZhongIsTheRealGlyph) {
  // The GBK search's first locale asks for 20 pixels.
  std::vector<bool> drawn = Drawn(ZHONG, kChStrGbk, 40, 40);
  EXPECT_GT(CountInk(drawn), 40);
  EXPECT_EQ(drawn, Reference({"\xE4\xB8\xAD"}, {kX}, 20, 40, 40));
  EXPECT_NE(drawn, Reference({"\xE5\x9B\xBD"}, {kX}, 20, 40, 40));  // 国
  EXPECT_NE(drawn, Drawn(GUO, kChStrGbk, 40, 40));
}

TEST_F(UIFonts, Big5DrawingConvertsThroughTheEngineAndFixesHou) {
  SetEngineHooks(EngineHooks{nullptr, &FakeGbk2Big5});
  const int size = theApp.GetDefaultFontHeight();
  std::vector<bool> zhong = Drawn(ZHONG, kChStrBig5, 40, 40);
  EXPECT_GT(CountInk(zhong), 40);
  EXPECT_EQ(zhong, Reference({"\xE4\xB8\xAD"}, {kX}, size, 40, 40));

  // 以后 in running text shows 以後; the second cell starts after the
  // first character's Big5 extent.
  const int x2 = kX + GetTextExtent(diplayUIFontFan.m_fontSet, "\xA5\x48", 2).cx;
  std::vector<bool> yihou = Drawn(YI HOU, kChStrBig5, 80, 40);
  EXPECT_EQ(yihou, Reference({"\xE4\xBB\xA5", "\xE5\xBE\x8C"}, {kX, x2}, size, 80, 40));  // 以後
  EXPECT_NE(yihou, Reference({"\xE4\xBB\xA5", "\xE5\x90\x8E"}, {kX, x2}, size, 80, 40));  // 以后
  // A lone 后 stays the empress.
  EXPECT_EQ(Drawn(HOU, kChStrBig5, 40, 40), Reference({"\xE5\x90\x8E"}, {kX}, size, 40, 40));
}

// Shown in traditional Chinese, 叁 (no Big5 form) is the real glyph from
// the GBK set, not the table's stand-in; in a NoBig5Ink scope it alone
// takes that colour.
TEST_F(UIFonts, ACharacterWithoutABig5FormIsDrawnInItsGbkForm) {
  SetEngineHooks(EngineHooks{nullptr, &FakeGbk2Big5});
  const int big5Size = theApp.GetDefaultFontHeight();
  const int x2 = kX + GetTextExtent(diplayUIFontFan.m_fontSet, "\xA4\x54", 2).cx;
  // 三 from the Big5 set, 叁 from the GBK set (20 pixels).
  const std::vector<bool> drawn = Drawn(SAN SAN4, kChStrBig5, 80, 40);
  EXPECT_GT(CountInk(drawn), 60);
  std::vector<bool> want = Reference({"\xE4\xB8\x89"}, {kX}, big5Size, 80, 40);
  const std::vector<bool> san4 = Reference({"\xE5\x8F\x81"}, {x2}, 20, 80, 40);
  for (size_t i = 0; i < want.size() && i < san4.size(); ++i) want[i] = want[i] || san4[i];
  EXPECT_EQ(drawn, want);

  // Greyed: the ink of 叁 is the grey, the ink of 三 the text's colour.
  const NoBig5Ink grey(0x808080);
  TestPixmap pm(80, 40);
  ChBmpStrOut(pm.id(), pm.gc(), kX, kY, SAN SAN4, 0, 0, 16, 16, 0, nullptr, 0, kChStrBig5, 1);
  const std::vector<unsigned long> px = pm.Pixels();
  unsigned long greyPixel = 0;
  GetClosestSysClr(0x808080, &greyPixel);
  int greyLeft = 0, greyRight = 0, black = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 80; ++x) {
      const unsigned long p = px[static_cast<size_t>(y) * 80 + x];
      if (p == greyPixel) (x < x2 ? greyLeft : greyRight)++;
      if (p == BlackPixel(dsply, scrn) && x >= x2) ++black;
    }
  EXPECT_EQ(greyLeft, 0) << "三 is greyed";
  EXPECT_EQ(black, 0) << "叁 is not greyed";
  EXPECT_EQ(greyRight, CountInk(san4));
  EXPECT_EQ(pm.Foreground(), BlackPixel(dsply, scrn)) << "the text's colour is put back";
}

TEST_F(UIFonts, ExtentOfMixedText) {
  theApp.m_nUILang = kUILangGbk;
  const CSize zhong = GetTextExtent(diplayUIFont.m_fontSet, ZHONG, 2);
  const CSize a = GetTextExtent(diplayUIFont.m_fontSet, "a", 1);
  const CSize total = ChnBmpStrExtent(ZHONG "a\t", 0, 7, 16, 0);
  EXPECT_GT(zhong.cx, 0);
  EXPECT_EQ(total.cx, zhong.cx + a.cx + 7);
  EXPECT_EQ(total.cy, std::max({zhong.cy, a.cy, 16}));
  EXPECT_EQ(ChnBmpStrExtent("", 0, 7, 16, 0), CSize(0, 16));
  theApp.m_nUILang = kUILangEnglish;
}

TEST_F(UIFonts, StrOutDrawsOneLineBelowY) {
  TestPixmap pm(60, 40);
  char text[] = ZHONG;
  EXPECT_EQ(StrOut(pm.id(), pm.gc(), 2, 0, text, 2, &diplayUIFont, GXcopy, 0x000000, 0xFFFFFF), 1);
  std::vector<bool> ink = pm.Ink();
  EXPECT_GT(CountInk(ink), 40);
  // The baseline is at y + the font's height: nothing above a descent's
  // worth of rows from the top.
  for (int x = 0; x < 60; ++x) EXPECT_FALSE(ink[x]) << x;
}

// The drawing of the character walk, one XmbDrawString a character, where
// ChBmpStrOut puts each: the reference its drawing of whole runs must match.
class CharByCharCanvas : public afc::IChStrCanvas {
 public:
  CharByCharCanvas(Drawable d, GC gc) : m_d(d), m_gc(gc) {}
  CSize Extent(afc::FontSetId set, const char* bytes, int n) override {
    return GetTextExtent(Font(set).m_fontSet, bytes, n);
  }
  void Draw(afc::FontSetId set, int x, int y, const char* bytes, int n) override {
    XmbDrawString(dsply, m_d, Font(set).m_fontSet, m_gc, x, y, bytes, n);
  }
  int GbkAscent() override { return diplayUIFont.m_nAscent; }

 private:
  static CFont& Font(afc::FontSetId set) {
    return set == afc::FontSetId::kGbk ? diplayUIFont : diplayUIFontFan;
  }
  Drawable m_d;
  GC m_gc;
};

// Candidate lines, digits between characters, Big5, tabs and clipped text
// come out pixel for pixel as drawn a character at a time, in each mode.
TEST_F(UIFonts, TextDrawnInRunsMatchesTheTextDrawnCharacterByCharacter) {
  SetEngineHooks(EngineHooks{nullptr, &FakeGbk2Big5});
  const struct {
    const char* name;
    const char* text;
    int mode;
    int clipRight;  // 0: no clip
    int stopAtClip;
  } cases[] = {
      {"candidate line", "1." ZHONG GUO " 2." ZHONG " 3." GUO ZHONG " 4." YI, kChStrGbk, 0, 0},
      {"window language", "1." ZHONG GUO " 2." YI HOU "ab", kChStrAuto, 0, 0},
      {"traditional", YI HOU " 2." ZHONG "x" GUO, kChStrBig5, 0, 0},
      {"no double-byte", "a" ZHONG "b" GUO "cd", kChStrNoDouble, 0, 0},
      {"tabs", ZHONG "\t" GUO "a\tb" ZHONG, kChStrGbk, 0, 0},
      {"wrapped at the clip", ZHONG GUO "ab" ZHONG GUO YI "cd" ZHONG GUO, kChStrGbk, 60, 0},
      {"stopped at the clip", ZHONG GUO "ab" ZHONG GUO YI "cd" ZHONG GUO, kChStrGbk, 60, 1},
  };
  constexpr int kW = 400, kH = 90;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRect clip(0, 0, c.clipRight, kH);
    CRect* clipArg = c.clipRight ? &clip : nullptr;
    TestPixmap runs(kW, kH), reference(kW, kH);
    const CSize drawn = ChBmpStrOut(runs.id(), runs.gc(), kX, kY, c.text, 0, 0, 16, 16, 0, clipArg,
                                    c.stopAtClip, c.mode, 1);
    afc::ChStrStyle style;
    style.lang = GetWinLang(reference.id());
    style.mode = c.mode;
    style.gbk2Big5 = &FakeGbk2Big5;
    CharByCharCanvas oneByOne(reference.id(), reference.gc());
    const CSize laidOut =
        afc::LayOutChStr(oneByOne, style, kX, kY, c.text, 16, 16, clipArg, c.stopAtClip);
    EXPECT_EQ(drawn, laidOut);
    const std::vector<bool> ink = runs.Ink();
    EXPECT_GT(CountInk(ink), 40);
    EXPECT_EQ(runs.Pixels(), reference.Pixels());
  }
}

// A text measured in a UI language takes the room a window of that
// language draws it in, with the real fonts: the same width, and its ink
// ends inside. Under the English UI Chinese is drawn with the
// GBK set; measured in the Big5 set a candidate line came out narrower than
// drawn and its pane cut its last candidates.
TEST_F(UIFonts, MeasuredTextTakesTheRoomItIsDrawnInInEachUiLanguage) {
  SetEngineHooks(EngineHooks{nullptr, &FakeGbk2Big5});
  const int langs[] = {kUILangEnglish, kUILangGbk, kUILangBig5};
  const char* const texts[] = {"1." ZHONG GUO " 2." YI HOU " 3." ZHONG, ZHONG, "a\t" YI};
  constexpr int kW = 400, kH = 60;
  for (const int lang : langs) {
    for (const char* text : texts) {
      SCOPED_TRACE(std::string(text) + " in " + std::to_string(lang));
      theApp.m_nUILang = lang;
      const CSize measured = ChnBmpStrExtent(text, 0, 16, 16, 0);
      theApp.m_nUILang = kUILangEnglish;
      // As ChBmpStrOut draws it in a window of that language.
      TestPixmap pm(kW, kH);
      afc::ChStrStyle style;
      style.lang = lang;
      style.gbk2Big5 = &FakeGbk2Big5;
      CharByCharCanvas canvas(pm.id(), pm.gc());
      const CSize drawn = afc::LayOutChStr(canvas, style, kX, kY, text, 16, 16, nullptr, 0);
      EXPECT_EQ(measured.cx, drawn.cx);
      EXPECT_EQ(measured, ChBmpStrSize(text, 16, 16, kChStrAuto, lang));
      const std::vector<bool> ink = pm.Ink();
      ASSERT_GT(CountInk(ink), 10);
      int right = 0;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          if (ink[static_cast<size_t>(y) * kW + x]) right = std::max(right, x);
      EXPECT_LT(right, kX + measured.cx);
    }
  }
}

TEST_F(UIFonts, APatternThatMatchesNothingLeavesTheFontEmpty) {
  CFont font;
  const char* const pattern = "-nosuchfoundry-nosuchfamily-*-*-*--*-*-*-*-*-*-*-*";
  testing::internal::CaptureStderr();
  EXPECT_EQ(font.Create(dsply, pattern), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            std::string("kvr: no font set can be made of ") + pattern + "\n");
  EXPECT_EQ(font.m_fontSet, nullptr);
  EXPECT_EQ(font.GetFontSize(), CSize(0, 0));
}

// On an X server whose font path lacks the program's font directory the
// sets come out without their Chinese charsets (the text would show as
// Latin-1 letters); one line on stderr names the directory and the two
// commands that add it. With the directory on the path nothing is said.
TEST_F(UIFonts, AFontPathWithoutTheFontDirectoryIsNamedOnStderr) {
  kvrtest::XvfbServer bare;
  ASSERT_TRUE(bare.Start(640, 480, {"-fp", "/usr/share/fonts/X11/misc,built-ins"})) << bare.Error();
  Display* other = XOpenDisplay(bare.DisplayName().c_str());
  ASSERT_NE(other, nullptr);
  Display* const own = dsply;
  dsply = other;
  testing::internal::CaptureStderr();
  CreateUIFonts(0, nullptr, nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  dsply = own;
  // The sets again from the test's own server, which has the directory.
  testing::internal::CaptureStderr();
  const int again = CreateUIFonts(0, nullptr, nullptr);
  const std::string quiet = testing::internal::GetCapturedStderr();
  XCloseDisplay(other);
  ASSERT_EQ(again, 1);
  EXPECT_EQ(quiet, "");
  const std::string dir = std::string(uniqueAFCAppPointer->m_strProgDir) + "fonts";
  EXPECT_NE(err.find("add " + dir + " to the font path: xset +fp " + dir + "; xset fp rehash\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("GBK-0"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST(FontAdvice, ChineseCharsetsAndTheCommandLine) {
  const struct {
    const char* missing;
    bool chinese;
  } cases[] = {{"GBK-0", true},      {"ISO8859-1, gb2312.1980-0", true},
               {"BIG5-0", true},     {"CNS11643.1986-1, CNS11643.1986-2", true},
               {"ISO8859-1", false}, {"JISX0208.1983-0, KSC5601.1987-0", false},
               {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.missing);
    EXPECT_EQ(HasChineseCharset(c.missing), c.chinese);
  }
  EXPECT_EQ(FontPathAdvice("kvr", "/usr/bin/Kivra/fonts", "GBK-0"),
            "kvr: no font on the X font path has the charsets GBK-0, so Chinese text shows as "
            "other letters; add /usr/bin/Kivra/fonts to the font path: xset +fp "
            "/usr/bin/Kivra/fonts; xset fp rehash\n");
  const std::string odd = FontPathAdvice("kvr", "/home/a b/it's/fonts", "BIG5-0");
  EXPECT_NE(odd.find("xset +fp '/home/a b/it'\\''s/fonts'; xset fp rehash"), std::string::npos)
      << odd;
}

// Runs last: it points the C library at an empty locale directory.
TEST_F(UIFonts, RefusedLocalesAreSkipped) {
  kvrtest::ScratchDir empty;
  XFontSet before = diplayUIFont.m_fontSet;
  setenv("LOCPATH", empty.Path().c_str(), 1);
  int gb = -1, big5 = -1;
  testing::internal::CaptureStderr();
  const int ok = CreateUIFonts(0, &gb, &big5);
  const std::string err = testing::internal::GetCapturedStderr();
  unsetenv("LOCPATH");
  // Without the skip the sets would be built in the C locale, which has no
  // Chinese charset at all.
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(gb, -1);
  EXPECT_EQ(diplayUIFont.m_fontSet, before);
  EXPECT_NE(err.find("GB"), std::string::npos);
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
}

}  // namespace
