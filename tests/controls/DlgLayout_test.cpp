// The pixel arithmetic of dialogs, controls and the message box.
#include <gtest/gtest.h>

#include "controls/DlgLayout.h"

namespace {

TEST(DlgLayout, FontHeightTakesTheLargerAndAtLeast20) {
  struct Case {
    int size;
    double dpi;
    int appDefault;
    int want;
  } const cases[] = {
      {10, 96.0, 16, 20},                       // 13.3 below the default, 16 below 20
      {10, 72.0, 16, 20},  {20, 96.0, 16, 26},  // 26.7 truncated
      {10, 200.0, 16, 27},                      // 27.7
      {8, 96.0, 24, 24},                        // the default wins
      {0, 96.0, 16, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " pt at " << c.dpi);
    EXPECT_EQ(dlglayout::DlgFontHeight(c.size, c.dpi, c.appDefault), c.want);
  }
}

TEST(DlgLayout, DialogUnitsAndMinimumSizes) {
  struct Case {
    int h;
    CSize units;
    CSize want;
  } const cases[] = {
      {20, CSize(100, 50), CSize(200, 100)}, {27, CSize(100, 50), CSize(300, 150)},
      {20, CSize(0, 0), CSize(90, 100)},  // minimum sizes
      {20, CSize(1, 1), CSize(2, 100)},   // the rule applies to pixels: 2 x 2
      {8, CSize(1, 2), CSize(90, 100)},   // 1 x 2 pixels: both at their minimum
      {20, CSize(1, 2), CSize(2, 4)},     // 2 x 4 pixels is above both rules
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << ": " << c.units.cx << "x" << c.units.cy);
    const CSize px = dlglayout::MinSize(dlglayout::Units(c.units, c.h));
    EXPECT_EQ(px.cx, c.want.cx);
    EXPECT_EQ(px.cy, c.want.cy);
  }
  const CPoint p = dlglayout::Units(CPoint(7, 3), 27);
  EXPECT_EQ(p.x, 21);
  EXPECT_EQ(p.y, 9);
}

// A unit is h / 8 whole pixels or a tenth of the font's cell, whichever is
// more, kept in tenths of a pixel; sizes are truncated once, after the
// multiplication. Ten units always hold the cell.
TEST(DlgLayout, AUnitIsAnEighthOfTheFontOrATenthOfItsCell) {
  struct Case {
    int h, cellH;
    int tenths;
    CSize units, px;
  } const cases[] = {
      {20, 25, 25, CSize(100, 10), CSize(250, 25)},   // the cell wins: 2.5 px
      {20, 18, 20, CSize(100, 50), CSize(200, 100)},  // h / 8 wins: 2 px
      {27, 25, 30, CSize(7, 3), CSize(21, 9)},        // 27 / 8 is 3 whole pixels
      {16, 22, 22, CSize(3, 1), CSize(6, 2)},         // 6.6 and 2.2 truncated
      {24, 30, 30, CSize(0, 0), CSize(0, 0)},
      {7, 0, 0, CSize(5, 5), CSize(0, 0)},  // no font: nothing to measure by
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "h " << c.h << " cell " << c.cellH);
    const int tenths = dlglayout::UnitTenths(c.h, c.cellH);
    EXPECT_EQ(tenths, c.tenths);
    const CSize px = dlglayout::UnitsAt(c.units, tenths);
    EXPECT_EQ(px.cx, c.px.cx);
    EXPECT_EQ(px.cy, c.px.cy);
    const CPoint pt = dlglayout::UnitsAt(CPoint(c.units.cx, c.units.cy), tenths);
    EXPECT_EQ(pt.x, c.px.cx);
    EXPECT_EQ(pt.y, c.px.cy);
    EXPECT_GE(dlglayout::UnitsAt(CSize(0, 10), tenths).cy, c.cellH);
  }
}

// A dialog too large for the screen: the unit that fits, and a smaller
// font whose scaled heights still hold its cell in a list row and a field.
TEST(DlgLayout, ADialogTooLargeForTheScreenTakesASmallerUnit) {
  struct Case {
    CSize units, work;
    int tenths;  // the largest that fits
  } const cases[] = {
      {CSize(340, 262), CSize(800, 600), 21},   // the input options: 569 / 262
      {CSize(340, 262), CSize(1024, 600), 21},  // the same on a wide screen
      {CSize(340, 262), CSize(640, 480), 17},   // 449 / 262
      {CSize(300, 228), CSize(640, 480), 19},   // the word search: 634 / 300 = 21
      {CSize(320, 232), CSize(640, 480), 19},   // the order editor
      {CSize(10, 10), CSize(20, 30), 1},        // no room at all: at least 1
      {CSize(0, 0), CSize(640, 480), 1000},     // no size to fit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.units.cx << "x" << c.units.cy << " on " << c.work.cx << "x" << c.work.cy);
    const int t = dlglayout::TenthsToFit(c.units, 25, c.work);
    EXPECT_EQ(t, c.tenths);
    if (c.units.cx == 0 || t == 1) continue;
    EXPECT_TRUE(dlglayout::FitsOn(dlglayout::DlgWindowSize(c.units, t, 25), c.work));
    EXPECT_FALSE(dlglayout::FitsOn(dlglayout::DlgWindowSize(c.units, t + 1, 25), c.work));
  }
  EXPECT_EQ(dlglayout::DlgWindowSize(CSize(340, 262), 25, 25), CSize(856, 686));
  EXPECT_TRUE(dlglayout::FitsOn(CSize(800, 600), CSize(800, 600)));
  EXPECT_FALSE(dlglayout::FitsOn(CSize(801, 600), CSize(800, 600)));
  EXPECT_FALSE(dlglayout::FitsOn(CSize(800, 601), CSize(800, 600)));
  // Scaled heights round up: a row of h x 1.3 holds the smaller cell as
  // 20 x 1.3 holds 25.
  for (int cell = 12; cell < 25; ++cell) {
    SCOPED_TRACE(cell);
    const int h = dlglayout::ScaledFontHeight(20, 25, cell);
    EXPECT_LE(h, 20);
    EXPECT_GE(static_cast<int>(h * 1.3), cell);
    EXPECT_GE(dlglayout::SingleLineEditHeight(h), cell + 6);
  }
  EXPECT_EQ(dlglayout::ScaledFontHeight(20, 25, 17), 14);
  EXPECT_EQ(dlglayout::ScaledFontHeight(20, 25, 25), 20);
  EXPECT_EQ(dlglayout::ScaledFontHeight(20, 0, 17), 20);  // no cell to scale by
}

// Where a dialog goes: centred when it fits; one too tall for the screen
// gives up its title bar first, so that its bottom row (its buttons) shows.
TEST(DlgLayout, ADialogIsPlacedWithItsButtonsOnTheScreen) {
  struct Case {
    CRect work;
    CSize win;
    CPoint at;
  } const cases[] = {
      {CRect(0, 0, 800, 600), CSize(720, 581), CPoint(40, 9)},     // fits: centred
      {CRect(0, 0, 640, 480), CSize(618, 502), CPoint(11, -22)},   // 22 too tall: title up
      {CRect(0, 0, 640, 480), CSize(618, 508), CPoint(11, -28)},   // the whole title bar
      {CRect(0, 0, 640, 480), CSize(618, 509), CPoint(11, 0)},     // more: the top stays
      {CRect(0, 0, 640, 480), CSize(700, 300), CPoint(0, 90)},     // too wide: left edge
      {CRect(10, 20, 650, 500), CSize(618, 502), CPoint(21, -2)},  // a work area not at 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.win.cx << "x" << c.win.cy << " on " << c.work.Width()
                                    << "x" << c.work.Height());
    const CPoint at = dlglayout::PlaceOn(c.work, c.win, 28);
    EXPECT_EQ(at.x, c.at.x);
    EXPECT_EQ(at.y, c.at.y);
  }
}

// The tick in the well of a check box (as AChk cuts it from the box): a
// short stroke down to the foot and a longer one up to a right end higher
// than the start, both passes (the second a pixel lower) inside the well.
TEST(DlgLayout, TheTickRisesToTheRightInsideItsWell) {
  struct Case {
    int h;
    CPoint a, foot, b;  // 0 0: only the shape is checked
  } const cases[] = {
      {20, CPoint(7, 9), CPoint(9, 11), CPoint(12, 8)},
      {25, CPoint(7, 12), CPoint(10, 15), CPoint(15, 10)},
      {30, {}, {}, {}},
      {40, {}, {}, {}},
      {50, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "h " << c.h);
    const dlglayout::ChkGeom g = dlglayout::CheckBox(c.h);
    const CRect well(g.q + 3, g.t + 3, g.q + g.s - 1, g.t + g.s - 2);
    const dlglayout::Tick k = dlglayout::CheckTick(well);
    if (c.a != CPoint(0, 0)) {
      EXPECT_EQ(k.a, c.a);
      EXPECT_EQ(k.foot, c.foot);
      EXPECT_EQ(k.b, c.b);
    }
    for (const CPoint& p : {k.a, k.foot, k.b}) {
      EXPECT_GE(p.x, well.left);
      EXPECT_LT(p.x, well.right);
      EXPECT_GE(p.y, well.top);
      EXPECT_LT(p.y + 1, well.bottom);
    }
    EXPECT_LT(k.a.x, k.foot.x);
    EXPECT_LT(k.foot.x, k.b.x);
    EXPECT_GT(k.foot.y, k.a.y);
    EXPECT_GT(k.a.y, k.b.y);
    EXPECT_GT(k.b.x - k.foot.x, k.foot.x - k.a.x);  // the long stroke
  }
}

TEST(DlgLayout, SingleLineEditHeightAndCentring) {
  EXPECT_EQ(dlglayout::SingleLineEditHeight(20), 32);
  EXPECT_EQ(dlglayout::SingleLineEditHeight(27), 41);
  const CPoint wide = dlglayout::Centre(800, 600, 1001, 100);
  EXPECT_EQ(wide.x, -100);  // a dialog wider than the screen starts left of it
  EXPECT_EQ(wide.y, 250);
}

TEST(DlgLayout, CheckBoxRadioButtonGroupBoxAndProgress) {
  const dlglayout::ChkGeom c = dlglayout::CheckBox(20);
  EXPECT_EQ(c.s, 12);
  EXPECT_EQ(c.q, 3);
  EXPECT_EQ(c.t, 4);
  EXPECT_EQ(c.textX, 17);
  const dlglayout::RdoGeom r = dlglayout::RadioButton(20);
  EXPECT_EQ(r.d, 16);
  EXPECT_EQ(r.r, 8);
  EXPECT_EQ(r.cx, 14);
  EXPECT_EQ(r.cy, 10);
  EXPECT_EQ(r.textX, 32);
  const dlglayout::GrpGeom g = dlglayout::GroupBox(10, 40, 200, 100, 60, 20);
  EXPECT_EQ(g.frame, CRect(10, 50, 210, 140));
  EXPECT_EQ(g.title, CRect(20, 40, 83, 63));
  EXPECT_EQ(dlglayout::ProgressFill(200, 50), 100);
  EXPECT_EQ(dlglayout::ProgressFill(200, 0), 0);
  EXPECT_EQ(dlglayout::ProgressFill(199, 33), 65);
}

TEST(DlgLayout, MessageBoxSizeAndButtons) {
  struct Case {
    int type, tw, th, bw, bh;
    int w, h, tx, ty;
  } const cases[] = {
      {1, 10, 16, 100, 28, 200, 132, 28, 20},  // one button: twice its width
      {2, 10, 16, 100, 28, 300, 132, 28, 20},  // two: three times
      {3, 10, 16, 100, 28, 300, 132, 28, 20},
      {1, 400, 20, 100, 28, 456, 144, 28, 25},  // a long text: text + 2 button heights
      {2, 12, 16, 12, 12, 36, 84, 12, 20},      // template without buttons: 12 x 12
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " text " << c.tw);
    const dlglayout::MsgBoxGeom g = dlglayout::MsgBoxSize(c.type, c.tw, c.th, c.bw, c.bh);
    EXPECT_EQ(g.w, c.w);
    EXPECT_EQ(g.h, c.h);
    EXPECT_EQ(g.text.x, c.tx);
    EXPECT_EQ(g.text.y, c.ty);
  }
  const dlglayout::MsgBoxButtons one = dlglayout::MsgBoxButtonPos(1, 200, 132, 100, 28);
  EXPECT_EQ(one.x1, 50);
  EXPECT_EQ(one.y, 90);
  const dlglayout::MsgBoxButtons two = dlglayout::MsgBoxButtonPos(2, 300, 132, 100, 28);
  EXPECT_EQ(two.x1, 33);   // (300 - 233) / 2
  EXPECT_EQ(two.x2, 166);  // + 133
  EXPECT_EQ(two.y, 90);
}

}  // namespace
