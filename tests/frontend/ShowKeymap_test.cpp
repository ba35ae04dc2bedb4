#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/InputSettings.h"
#include "frontend/ShowKeymap.h"

namespace {

// The settings choose one of nine pictures; in shape-code input the pinyin
// settings do not matter.
TEST(ShowKeymap, PictureNames) {
  struct Case {
    int method, std, shuangPin, scheme;
    const char* name;
  } const cases[] = {
      {kPinYin, 1, 0, 0, "keymapPYStd.bmp"},
      {kPinYin, 1, 0, 2, "keymapPYStd.bmp"},  // the scheme counts only with ShuangPin
      {kPinYin, 1, 1, 0, "keymapSPStd.bmp"},
      {kPinYin, 1, 1, 1, "keymapSPStd1.bmp"},
      {kPinYin, 1, 1, 2, "keymapSPStd2.bmp"},
      {kPinYin, 0, 0, 0, "keymapPY.bmp"},
      {kPinYin, 0, 1, 0, "keymapSP.bmp"},
      {kPinYin, 0, 1, 1, "keymapSP1.bmp"},
      {kPinYin, 0, 1, 2, "keymapSP2.bmp"},
      {kXingMa, 1, 1, 2, "keymap.bmp"},
      {kXingMa, 0, 0, 0, "keymap.bmp"},
  };
  std::set<std::string> names;
  for (const Case& c : cases) {
    typInputSettings s{};
    s.InputMthd = c.method;
    s.StdPinYin = c.std;
    s.ShuangPin = c.shuangPin;
    s.ShuangPinScheme = c.scheme;
    EXPECT_EQ(std::string(KeymapPictureName(s)), c.name)
        << c.method << " " << c.std << c.shuangPin << c.scheme;
    names.insert(c.name);
  }
  EXPECT_EQ(names.size(), 9u);
}

// The English UI shows each picture's English twin; both Chinese UIs the
// picture itself. kvrresgen draws every one of them.
TEST(ShowKeymap, EnglishUiPictureNames) {
  struct Case {
    int method, shuangPin, scheme, chnUI;
    const char* name;
  } const cases[] = {
      {kPinYin, 0, 0, 0, "keymapPYStdEn.bmp"}, {kPinYin, 1, 2, 0, "keymapSPStd2En.bmp"},
      {kXingMa, 0, 0, 0, "keymapEn.bmp"},      {kPinYin, 1, 2, 1, "keymapSPStd2.bmp"},
      {kXingMa, 0, 0, 2, "keymap.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    typInputSettings s{};
    s.InputMthd = c.method;
    s.StdPinYin = 1;
    s.ShuangPin = c.shuangPin;
    s.ShuangPinScheme = c.scheme;
    s.ChnUI = c.chnUI;
    EXPECT_EQ(std::string(KeymapPictureNameForUi(s)), c.name);
  }
}

}  // namespace

namespace {

// The keymap (816 by 426 here) on a 1280 by 1024 work area: the bottom-right
// corner unless the bar or the band of its tool tip (28 above and below the
// bar, from its left to the right edge) lies there.
TEST(ShowKeymap, PlacedClearOfTheBarAndItsToolTip) {
  const CSize size(816, 426);
  const CRect work(0, 0, 1280, 1024);
  struct Case {
    CRect bar;
    CPoint want;
  } const cases[] = {
      {CRect(), CPoint(444, 598)},                    // no bar shown
      {CRect(100, 100, 255, 126), CPoint(444, 598)},  // far from the corner
      {CRect(640, 874, 795, 900), CPoint(444, 420)},  // the default place: above it
      {CRect(100, 874, 255, 900), CPoint(444, 420)},  // left of the keymap: its tip reaches right
      {CRect(640, 600, 795, 626), CPoint(444, 146)},  // higher up: above its band
      {CRect(640, 540, 795, 566), CPoint(444, 598)},  // the band ends at 594: the corner
      {CRect(640, 300, 795, 800), CPoint(444, 598)},  // no room above: the corner
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeymapPlace(size, work, c.bar), c.want)
        << c.bar.left << "," << c.bar.top << "-" << c.bar.right << "," << c.bar.bottom;
  }
  // On a screen smaller than the picture it starts at the top-left corner;
  // one only narrower keeps the corner's height.
  EXPECT_EQ(KeymapPlace(size, CRect(0, 0, 640, 400), CRect()), CPoint(0, 0));
  EXPECT_EQ(KeymapPlace(size, CRect(0, 0, 800, 600), CRect()), CPoint(0, 174));
}

}  // namespace
