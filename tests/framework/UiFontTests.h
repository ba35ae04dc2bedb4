// UiFontTests.h: the framework's UI font sets for the X tests that compare
// what kvr draws with what they draw themselves on the binary's own server
// (the same fonts): a parameterised suite that makes the sets once, and
// GBK text's ink as a one-line candidate pane draws it.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "framework/CFont.h"
#include "tests/framework/XPixels.h"

// A suite whose cases draw with the UI font sets, made once for the suite;
// s_fonts is what making them answered (1: made).
template <typename Param>
class UiFontTests : public ::testing::TestWithParam<Param> {
 protected:
  static void SetUpTestSuite() {
    std::setlocale(LC_CTYPE, "C");
    int gb = 0, big5 = 0;
    s_fonts = CreateUIFonts(0, &gb, &big5);
  }
  static inline int s_fonts = 0;
};

// The ink (w by h, row by row) of GBK text drawn as the one-line candidate
// pane draws its items: bitmap-font text of the UI font's GBK set at (0, 2).
inline std::vector<bool> PaneTextInk(const std::string& gbk, int w, int h) {
  TestPixmap pm(w, h);
  ChBmpStrOut(pm.id(), pm.gc(), 0, 2, gbk.c_str(), 0, 0, 16, 16, 0, nullptr, 0, kChStrGbk, 1);
  return pm.Ink();
}
