// Where the input panes go: the caret lookup (the client's spot, kvr's own
// caret, a small focus window, the bar), the keys, candidate and forecast
// panes at the caret, and their keeping to the screen.
#include <gtest/gtest.h>

#include "frontend/internal/PanePlacement.h"

using namespace panes;

namespace {

const CRect kWork(0, 0, 1024, 768);
const CRect kBar(600, 700, 940, 726);

}  // namespace

TEST(PanePlacement, CaretLookup) {
  struct Case {
    const char* what;
    bool floatPane, spotInside;
    CPoint spot;
    bool ownCaret;
    bool haveFocus;
    CRect focus;
    CRect bar;
    int keysW, lettersH;
    CPoint want;
    int flag;
  } const cases[] = {
      // A spot is a caret's baseline or bottom: the keys pane (24 under the
      // point) starts 4 under it.
      {"spot inside",
       true,
       true,
       {300, 200},
       true,
       true,
       {0, 0, 800, 600},
       kBar,
       60,
       16,
       {300, 180},
       kCaretReported},
      {"own caret",
       true,
       false,
       {0, 600},
       true,
       true,
       {0, 0, 800, 600},
       kBar,
       60,
       16,
       {50, 60},
       kCaretReported},
      // 200 by 40 with fontH 16: two fifths across, 16 above the bottom.
      {"small focus window",
       true,
       false,
       {100, 340},
       false,
       true,
       {100, 300, 300, 340},
       kBar,
       60,
       16,
       {180, 324},
       kCaretInSmallWin},
      // Above the bar, then down to the focus window's bottom.
      {"large focus window",
       true,
       false,
       {0, 600},
       false,
       true,
       {0, 0, 800, 600},
       kBar,
       60,
       16,
       {604, 600},
       kCaretWinTooLarge},
      // Brought into the band from 4 text heights above the window to its
      // bottom.
      {"window 2 pixels high",
       true,
       false,
       {100, 502},
       false,
       true,
       {100, 500, 400, 502},
       kBar,
       60,
       16,
       {604, 502},
       kCaretNoWin},
      {"no focus window",
       true,
       false,
       {0, 0},
       false,
       false,
       {},
       kBar,
       60,
       16,
       {604, 642},
       kCaretNoWin},
      {"floating panes off",
       false,
       true,
       {300, 200},
       true,
       true,
       {0, 0, 800, 600},
       kBar,
       60,
       16,
       {604, 642},
       kCaretReported},
      {"bar at the right edge",
       false,
       false,
       {},
       false,
       false,
       {},
       {1000, 700, 1340, 726},
       60,
       16,
       {960, 642},
       kCaretReported},
      {"bar at the left edge",
       false,
       false,
       {},
       false,
       false,
       {},
       {-50, 700, 290, 726},
       60,
       16,
       {0, 642},
       kCaretReported},
      // Above the screen: 0, then into the band above the window.
      {"bar at the top",
       true,
       false,
       {0, 700},
       false,
       true,
       {0, 100, 1024, 700},
       {10, 20, 350, 46},
       60,
       16,
       {14, 36},
       kCaretWinTooLarge},
      // Before the keys pane has a height the band starts at the top.
      {"keys pane not sized yet",
       true,
       false,
       {0, 700},
       false,
       true,
       {0, 100, 1024, 700},
       {10, 20, 350, 46},
       0,
       0,
       {14, 100},
       kCaretWinTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CaretInputs in;
    in.floatPane = c.floatPane;
    in.spotInside = c.spotInside;
    in.spot = c.spot;
    in.ownCaret = c.ownCaret;
    in.ownCaretPt = CPoint(50, 60);
    in.haveFocusRect = c.haveFocus;
    in.focusRect = c.focus;
    in.fontH = 16;
    in.barRect = c.bar;
    in.keysW = c.keysW;
    in.lettersH = c.lettersH;
    in.work = kWork;
    const CaretResult r = CaretPos(in);
    EXPECT_EQ(r.pt.x, c.want.x);
    EXPECT_EQ(r.pt.y, c.want.y);
    EXPECT_EQ(r.flag, c.flag);
  }
}

// A spot at the top of a line (a terminal's window corner, the spot it
// never moved) is a caret's top: the keys pane goes a line under it.
TEST(PanePlacement, SpotAtALinesTop) {
  CaretInputs in;
  in.spotInside = true;
  in.spot = CPoint(31, 41);
  in.spotAtLineTop = true;
  in.work = kWork;
  const CaretResult r = CaretPos(in);
  EXPECT_EQ(r.flag, kCaretReported);
  EXPECT_EQ(r.pt.x, 31);
  EXPECT_EQ(r.pt.y, 41);
  KeysPosInputs keys;
  keys.caret = r.pt;
  keys.keysW = 60;
  keys.keysH = 32;
  keys.work = kWork;
  EXPECT_EQ(KeysPanePos(keys).pt.y, 65);
}

TEST(PanePlacement, UsingFloatPaneOnlyForAKnownCaret) {
  EXPECT_TRUE(UsingFloatPane(true, kCaretReported));
  EXPECT_TRUE(UsingFloatPane(true, kCaretInSmallWin));
  EXPECT_FALSE(UsingFloatPane(true, kCaretWinTooLarge));
  EXPECT_FALSE(UsingFloatPane(true, kCaretNoWin));
  EXPECT_FALSE(UsingFloatPane(false, kCaretReported));
}

TEST(PanePlacement, KeysPane) {
  struct Case {
    const char* what;
    CPoint caret;
    int phraseExtra;
    bool usingFloat, multiRow, parallel;
    CPoint want;
    bool jumped;
  } const cases[] = {
      {"below the caret", {300, 200}, 0, true, false, false, {288, 224}, false},
      // The small focus window's point: (left + 68, bottom + 8).
      {"in a small window", {180, 324}, 0, true, false, false, {168, 348}, false},
      {"negative spot", {5, -30}, 0, true, false, false, {0, 0}, false},
      // The window, 8 wider than the keys, ends 4 before the edge.
      {"right edge", {1000, 200}, 0, true, false, false, {952, 200 + 24}, false},
      {"right edge while building a phrase",
       {950, 100},
       100,
       true,
       false,
       false,
       {852, 124},
       false},
      // Above the caret the window ends 2 over it (the line's top).
      {"20 above the bottom", {300, 748}, 0, true, false, false, {288, 719}, true},
      {"room for one line", {300, 690}, 0, true, false, false, {288, 714}, false},
      {"no room for the rows", {300, 690}, 0, true, true, false, {288, 661}, true},
      {"no room for the parallel rows", {300, 520}, 0, true, false, true, {288, 491}, true},
      {"caret below the screen", {300, 900}, 0, true, false, false, {288, 741}, true},
      {"panes not floating", {300, 748}, 0, false, false, false, {288, 772}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeysPosInputs in;
    in.caret = c.caret;
    in.keysW = 60;
    in.keysH = 27;
    in.phraseExtra = c.phraseExtra;
    in.usingFloat = c.usingFloat;
    in.multiRow = c.multiRow;
    in.parallel = c.parallel;
    in.work = kWork;
    const KeysPos r = KeysPanePos(in);
    EXPECT_EQ(r.pt.x, c.want.x);
    EXPECT_EQ(r.pt.y, c.want.y);
    EXPECT_EQ(r.jumped, c.jumped);
  }
}

TEST(PanePlacement, CandidatePane) {
  struct Case {
    const char* what;
    CPoint caret;
    bool keysShown;
    CPoint keysPos;
    bool jumped;
    int w, h;
    bool usingFloat, parallel;
    CPoint want;
  } const cases[] = {
      {"under the keys pane",
       {300, 200},
       true,
       {288, 224},
       false,
       200,
       22,
       true,
       false,
       {288, 251}},
      {"without a keys pane", {300, 200}, false, {}, false, 200, 22, true, false, {288, 224}},
      // Ends 2 pixels before the right edge.
      {"right edge", {1000, 200}, true, {960, 224}, false, 200, 22, true, false, {822, 251}},
      {"wider than the screen", {300, 200}, false, {}, false, 1100, 22, true, false, {0, 224}},
      {"directly above a jumped keys pane",
       {300, 748},
       true,
       {288, 724},
       true,
       200,
       22,
       true,
       false,
       {288, 702}},
      {"no room below", {300, 760}, false, {}, false, 200, 22, true, false, {288, 736}},
      {"parallel rows with no room below",
       {300, 760},
       false,
       {},
       false,
       200,
       135,
       true,
       true,
       {288, 623}},
      {"parallel rows past the bottom",
       {300, 900},
       false,
       {},
       false,
       200,
       135,
       true,
       true,
       {288, 608}},
      {"panes not floating", {300, 760}, false, {}, false, 200, 22, false, false, {288, 784}},
      {"negative spot", {5, -40}, false, {}, false, 200, 22, true, false, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChoicePosInputs in;
    in.caret = c.caret;
    in.keysShown = c.keysShown;
    in.keysPos = c.keysPos;
    in.keysH = 27;
    in.keysJumped = c.jumped;
    in.choiceW = c.w;
    in.choiceH = c.h;
    in.usingFloat = c.usingFloat;
    in.parallel = c.parallel;
    in.work = kWork;
    const CPoint p = ChoicePanePos(in);
    EXPECT_EQ(p.x, c.want.x);
    EXPECT_EQ(p.y, c.want.y);
  }
}

TEST(PanePlacement, ForecastPane) {
  struct Case {
    const char* what;
    CRect work;
    CPoint caret;
    CPoint want;
  } const cases[] = {
      {"right of the caret", kWork, {300, 200}, {358, 200}},
      {"left of the caret at the right edge", kWork, {900, 200}, {622, 200}},
      {"left edge", kWork, {-100, 200}, {0, 200}},
      {"bottom edge", kWork, {300, 760}, {358, 738}},
      {"top edge", kWork, {300, -5}, {358, 0}},
      // Left of the caret would leave the screen: it stays at its left edge.
      {"narrow screen", {0, 0, 300, 768}, {200, 200}, {0, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CPoint p = ForecastPanePos(c.caret, 150, 26, c.work);
    EXPECT_EQ(p.x, c.want.x);
    EXPECT_EQ(p.y, c.want.y);
  }
}

// The keys pane with a candidate pane 888 by 31 on a 1280 by 1024 screen
// whose bar (155 by 26) has its status tip under it: at a caret the panes
// stay at it, over the bar and the tip as over nothing; without a caret
// (the point above the bar) the two panes move together off them, the
// shorter way, and stay on the screen.
TEST(PanePlacement, PanesAtTheCaretOverTheBarAndItsTip) {
  const CRect work(0, 0, 1280, 1024);
  const CRect bar(640, 874, 795, 900), tip(254, 900, 1280, 931);
  struct Case {
    const char* what;
    CPoint caret;
    Obstacles obstacles;
    bool usingFloat;
    int wantY;
    bool jumped;
  } const cases[] = {
      {"clear below the caret", {300, 200}, {bar, tip}, true, 224, false},
      // Right over the caret, the candidates over the tip and the bar.
      {"terminal at the bottom right", {1047, 966}, {bar, tip}, true, 932, true},
      {"no window of kvr shown", {1047, 966}, {}, true, 932, true},
      // Right under the caret, over the bar.
      {"the bar under the keys", {700, 850}, {bar, tip}, true, 874, false},
      {"caret on the bar's line", {300, 890}, {bar, tip}, true, 914, false},
      {"nothing but kvr's windows", {1047, 966}, {CRect(0, 0, 1280, 940), tip}, true, 932, true},
      // Without a caret the point is above the bar; the candidates under
      // the keys pane go up off the bar with it.
      {"not floating", {644, 816}, {bar, tip}, false, 811, false},
      {"not floating, clear", {644, 700}, {bar, tip}, false, 724, false},
      // Neither way has room: the panes stay where the point puts them.
      {"not floating, no room", {644, 816}, {CRect(0, 0, 1280, 1024)}, false, 840, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeysPosInputs in;
    in.caret = c.caret;
    in.keysW = 230;
    in.keysH = 32;
    in.usingFloat = c.usingFloat;
    in.work = work;
    in.choice = CSize(888, 31);
    in.obstacles = c.obstacles;
    const KeysPos r = KeysPanePos(in);
    EXPECT_EQ(r.pt.y, c.wantY);
    EXPECT_EQ(r.jumped, c.jumped);
  }
}

TEST(PanePlacement, ShiftClearTriesTheNearestEdgesFirst) {
  const CRect work(0, 0, 640, 400);
  const std::vector<CRect> panes = {CRect(100, 250, 300, 280), CRect(100, 280, 500, 311)};
  int dy = 0;
  // The bar under the second pane alone: down by 16 (its top on the bar's
  // bottom) or up by 41 (its bottom on the bar's top).
  const Obstacles bar = {CRect(320, 270, 475, 296)};
  ASSERT_TRUE(ShiftClear(panes, bar, work, 0, &dy));
  EXPECT_EQ(dy, 16);
  ASSERT_TRUE(ShiftClear(panes, bar, work, -1, &dy));
  EXPECT_EQ(dy, -41);
  // Down would pass the screen's bottom.
  const Obstacles low = {CRect(320, 270, 475, 380)};
  ASSERT_TRUE(ShiftClear(panes, low, work, 0, &dy));
  EXPECT_EQ(dy, -41);
  EXPECT_FALSE(ShiftClear(panes, low, work, 1, &dy));
  // Already clear: no move.
  ASSERT_TRUE(ShiftClear(panes, {CRect(0, 0, 50, 50)}, work, 0, &dy));
  EXPECT_EQ(dy, 0);
}

TEST(PanePlacement, ForecastPaneClearOfTheBar) {
  // The forecast pane at the caret's line meets the bar: it moves off it,
  // the shorter way.
  const Obstacles bar = {CRect(600, 700, 940, 726)};
  EXPECT_EQ(ForecastPanePos({600, 690}, 150, 26, kWork, bar).y, 674);
  EXPECT_EQ(ForecastPanePos({600, 715}, 150, 26, kWork, bar).y, 726);
}

TEST(PanePlacement, CandidatePaneAloneClearOfTheBar) {
  ChoicePosInputs in;
  in.caret = CPoint(700, 660);
  in.choiceW = 300;
  in.choiceH = 31;
  in.work = kWork;
  in.obstacles = {kBar};
  // At a caret it stays 24 under it, over the bar.
  EXPECT_EQ(ChoicePanePos(in).y, 684);
  // Without a caret it keeps clear of the bar.
  in.usingFloat = false;
  // 24 under the caret it would meet the bar (700 to 726): just over it.
  EXPECT_EQ(ChoicePanePos(in).y, 669);
  // Narrower, its arrows (49 high) beside it meet the bar too: over the
  // bar they end at its top.
  in.choiceW = 200;
  in.arrows = Arrows::kBeside;
  EXPECT_EQ(ChoicePanePos(in).y, 651);
}

// At the right edge the page arrows beside the candidate pane stay on the
// screen with it, whether the keys pane is over it or not; when the keys
// pane jumped above the caret the arrows are hidden and the pane alone
// keeps to the edge.
TEST(PanePlacement, ArrowsBesideTheCandidatePaneStayOnTheScreen) {
  const CRect work(0, 0, 640, 400);
  struct Case {
    const char* what;
    int caretX;
    bool keysShown, jumped;
    Arrows arrows;
    int wantRight;  // the right edge of the pane and its arrows
  } const cases[] = {
      {"alone, arrows beside", 630, false, false, Arrows::kBeside, 638},
      {"under the keys pane, arrows beside", 630, true, false, Arrows::kBeside, 638},
      {"no arrows", 630, false, false, Arrows::kNone, 638},
      {"keys pane jumped: arrows hidden", 630, true, true, Arrows::kBeside, 638},
      {"room to spare", 100, false, false, Arrows::kBeside, 88 + 300 + kArrowsBesideW},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChoicePosInputs in;
    in.caret = CPoint(c.caretX, 100);
    in.keysShown = c.keysShown;
    in.keysPos = CPoint(c.caretX - 12, 124);
    in.keysH = 27;
    in.keysJumped = c.jumped;
    in.choiceW = 300;
    in.choiceH = 112;
    in.work = work;
    in.arrows = c.arrows;
    const CPoint p = ChoicePanePos(in);
    const bool arrowsShown = c.arrows == Arrows::kBeside && !(c.keysShown && c.jumped);
    EXPECT_EQ(p.x + 300 + (arrowsShown ? kArrowsBesideW : 0), c.wantRight);
  }
}

// A caret on the screen's last line: the panes go above it and end over
// the whole line, whatever point of its line the client gives as its spot
// (xterm its baseline, GTK and Tk the bottom of their cursor) and whatever
// it tells of the line (its font set's height, its line spacing, or
// nothing). The line's rows are where the client draws its cursor.
TEST(PanePlacement, AboveTheCaretThePanesEndOverTheWholeLine) {
  struct Case {
    const char* what;
    int spotY;
    int toldH;                // what the client told of its line; 0 nothing
    bool baseline;            // an over-the-spot client: its spot its baseline
    int lineTop, lineBottom;  // the caret's rows on the screen
  } const cases[] = {
      // xterm, font "fixed" (ascent 11, descent 2): its spot the baseline,
      // its font set "fixed" too.
      {"xterm fixed", 750, 13, true, 739, 752},
      // xterm, font 10x20 (ascent 16, descent 4), tells the font set
      // "fixed" all the same.
      {"xterm 10x20", 748, 13, true, 732, 752},
      {"xterm 12x24", 748, 13, true, 728, 752},
      // A GTK entry tells nothing; its spot is its cursor's bottom, 17 rows.
      {"GTK entry", 760, 0, false, 743, 760},
      // mousepad at its last line: a cursor of 20 rows.
      {"GTK text view", 758, 0, false, 738, 758},
      // A client that tells its line spacing, 40, its spot the line's bottom.
      {"line spacing told", 760, 40, false, 720, 760},
      // A large over-the-spot font set: its height counts.
      {"large font set told", 760, 36, true, 726, 768},
      // Tk: its spot the bottom of its insert cursor (19 rows); a font set
      // of 14.
      {"Tk entry", 755, 14, true, 736, 755},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CaretInputs in;
    in.spotInside = true;
    in.spot = CPoint(300, c.spotY);
    in.spotLineH = c.toldH;
    in.spotAtBaseline = c.baseline;
    in.work = kWork;
    const CaretResult caret = CaretPos(in);
    ASSERT_EQ(caret.flag, kCaretReported);
    KeysPosInputs keys;
    keys.caret = caret.pt;
    keys.lineTop = caret.lineTop;
    keys.keysW = 60;
    keys.keysH = 32;
    keys.work = kWork;
    keys.choice = CSize(300, 31);
    const KeysPos k = KeysPanePos(keys);
    ASSERT_TRUE(k.jumped);
    EXPECT_LE(k.pt.y + keys.keysH, c.lineTop) << "the keys pane lies on the line";
    // Not lines away from it either.
    EXPECT_GE(k.pt.y + keys.keysH, c.lineTop - kSafeLineH);
    ChoicePosInputs choice;
    choice.caret = caret.pt;
    choice.lineTop = caret.lineTop;
    choice.keysShown = true;
    choice.keysPos = k.pt;
    choice.keysH = keys.keysH;
    choice.keysJumped = true;
    choice.choiceW = 300;
    choice.choiceH = 31;
    choice.work = kWork;
    EXPECT_EQ(ChoicePanePos(choice).y + 31, k.pt.y) << "the candidates right over the keys";
    // The candidate pane alone (the keys pane hidden) also ends over the
    // line.
    choice.keysShown = false;
    choice.keysJumped = false;
    EXPECT_LE(ChoicePanePos(choice).y + 31, c.lineTop);
    choice.parallel = true;
    choice.choiceH = 135;
    EXPECT_LE(ChoicePanePos(choice).y + 135, c.lineTop) << "parallel rows";
  }
}

// A spot at the top of a line (the corner of a terminal that never moved
// its spot) is the line's top; kvr's own caret is its caret's top.
TEST(PanePlacement, LineTopOfOtherCarets) {
  CaretInputs in;
  in.spotInside = true;
  in.spot = CPoint(31, 41);
  in.spotAtLineTop = true;
  in.spotLineH = 20;
  in.work = kWork;
  EXPECT_EQ(CaretPos(in).lineTop, 41);
  in.spotInside = false;
  in.ownCaret = true;
  in.ownCaretPt = CPoint(50, 60);
  EXPECT_EQ(CaretPos(in).lineTop, 60);
}
