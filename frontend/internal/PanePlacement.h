// PanePlacement.h: where the input panes go, as pure functions of what the
// front end reads from X and the settings. InputPanes.cpp gathers the
// inputs (window rectangles, the client's spot, the bar, the pane sizes)
// and applies the results; the tests drive these functions with tables.
//
// All points and rectangles are root coordinates; the work area is the
// whole screen.
#pragma once

#include <optional>
#include <vector>

#include "base/Geometry.h"

namespace panes {

// Windows a pane keeps clear of, root rectangles. Panes at a caret stay
// there, over kvr's bar and its tips, which are stacked under the shown
// panes (InputPanes.h, RaiseUnderPanes): a pane moved off the caret made the
// user look for it, lines away from the text. Only the panes that sit above
// the bar (no caret to follow) keep clear of the bar and its tips, and the
// forecast pane of the keys and candidate panes.
using Obstacles = std::vector<CRect>;

// Whether no rectangle of panes meets one of obstacles.
bool ClearOf(const std::vector<CRect>& panes, const Obstacles& obstacles);

// The shift up or down (direction -1 up, 1 down, 0 either) of the least
// size that moves every rectangle of panes, together, clear of obstacles
// and leaves them between the work area's top and bottom; false when there
// is none. Shifts that end at an obstacle's edge are tried, smallest first.
bool ShiftClear(const std::vector<CRect>& panes, const Obstacles& obstacles, const CRect& work,
                int direction, int* dy);

// Where the page-arrow pane goes with the candidate pane: at its right
// edge from its top, or 1 under its bottom from its left; the sizes of its
// two pictures.
enum class Arrows { kNone, kBeside, kUnder };
constexpr int kArrowsBesideW = 14, kArrowsBesideH = 49;
constexpr int kArrowsUnderW = 58, kArrowsUnderH = 14;

// How a caret lookup ended (GetCaretPosFlag).
enum CaretFlag : int {
  kCaretReported = 0,     // the client's spot or kvr's own caret
  kCaretInSmallWin = 1,   // a point guessed inside a small focus window
  kCaretWinTooLarge = 2,  // a focus window too large to guess in
  kCaretNoWin = 3,        // a focus window under 3 pixels, or none
};

// How far a client's line reaches above its spot at least, whatever the
// client tells of it: what it tells may be less than its line (xterm names
// the font set "fixed", 13 high, whatever font it draws with; Tk a 14-pixel
// one beside its own fonts). An over-the-spot client's spot is its
// baseline: the line reaches up by its font's ascent, 22 at most at the
// usual terminal sizes (xterm's 10x20: 16). Any other client's spot is its
// cursor's bottom (GTK's XIM module gives nothing else): the line reaches up
// by its whole height, 17 to 20 pixels at the usual sizes (a GTK entry, a
// text view).
constexpr int kSafeAscent = 22;
constexpr int kSafeLineH = 32;
// The panes above the caret end this far above the line's top.
constexpr int kLineGap = 2;

struct CaretInputs {
  bool floatPane = true;       // useFloatPromptPane
  bool spotInside = false;     // the client's last spot lay inside its focus window
  CPoint spot;                 // gptCaretPos
  bool spotAtLineTop = false;  // it is the top of a line, not a caret's baseline or bottom
  // The client's line height as it told it (the larger of its line spacing
  // and its font set's height); 0 when it told neither.
  int spotLineH = 0;
  bool spotAtBaseline = false;  // an over-the-spot client's spot: its baseline
  bool ownCaret = false;        // kvr's own caret is in the window asked about
  CPoint ownCaretPt;            // that caret, root coordinates
  bool haveFocusRect = false;   // the focus window's rectangle could be read
  CRect focusRect;
  int fontH = 16;    // the application's default font height
  CRect barRect;     // the main bar
  int keysW = 0;     // the keys pane's width
  int lettersH = 0;  // the keys' text height; 0 before the keys pane was sized
  CRect work;
};

struct CaretResult {
  CPoint pt;
  int flag = kCaretReported;
  // The top of the caret's line: a client's spot is on its line's baseline
  // (xterm, Tk) or bottom (GTK), so the line reaches up from it by the
  // height the client told, but at least kSafeAscent or kSafeLineH.
  // Elsewhere pt is the caret's top.
  int lineTop = 0;
};

// MyGetCaretPos: the client's spot when it lay inside its focus window
// (moved up, so that the keys pane starts just under the spot, as it starts
// under the line of a caret's top; a spot at a line's top is such a top),
// else kvr's own caret in that window, else a point inside a small focus
// window; otherwise a point above the main bar, kept on the screen and, with
// floating panes, brought into the band from 4 text heights above the focus
// window down to its bottom. Without a readable focus window that band is
// not applied.
CaretResult CaretPos(const CaretInputs& in);

// UsingFloatPane: the panes follow the caret.
inline bool UsingFloatPane(bool floatPane, int flag) {
  return floatPane && flag < kCaretWinTooLarge;
}

struct KeysPosInputs {
  CPoint caret;
  std::optional<int> lineTop;  // the caret's line's top (CaretResult); none: caret.y
  int keysW = 0, keysH = 0;    // the keys pane's size (content)
  int phraseExtra = 0;         // both phrase-building widths, while building
  bool usingFloat = true;
  bool multiRow = false;  // PYSingleCharShowMultiRow
  bool parallel = false;  // PromptParallelSel
  CRect work;
  // The candidate pane(s) that go with the keys pane, their size (0 by 0:
  // none) and arrows, and what both keep clear of without a caret.
  CSize choice;
  Arrows arrows = Arrows::kNone;
  Obstacles obstacles;
};

struct KeysPos {
  CPoint pt;
  bool jumped = false;  // put above the caret for lack of room below
};

// CalcPanePos: 12 left of and 24 below the caret, on the screen; above the
// caret, ending kLineGap above its whole line, when the panes would not fit
// below it. Obstacles do not move panes
// at a caret (usingFloat); without a caret, when the keys pane and the
// candidate pane under it would meet an obstacle, both move up or down,
// the shorter way, until they are clear of them.
KeysPos KeysPanePos(const KeysPosInputs& in);

// The candidate pane's x: 12 left of the caret, on the screen.
int ChoicePaneX(int caretX, int choiceW, const CRect& work);

struct ChoicePosInputs {
  CPoint caret;
  std::optional<int> lineTop;  // the caret's line's top (CaretResult); none: caret.y
  bool keysShown = false;      // the keys pane is shown
  CPoint keysPos;              // the keys pane's last position
  int keysH = 0;               // the keys pane's height
  bool keysJumped = false;     // pane1yJumped
  int choiceW = 0, choiceH = 0;
  bool usingFloat = true;
  bool parallel = false;
  CRect work;
  Arrows arrows = Arrows::kNone;
  Obstacles obstacles;  // kept clear of without a caret and the keys pane
};

// CalcPanePos2: under the keys pane (or 24 below the caret), on the screen;
// above when the keys pane jumped (right over it) or there is no room below
// (ending kLineGap above the caret's line). Without a
// caret and without the keys pane it moves clear of obstacles by itself.
CPoint ChoicePanePos(const ChoicePosInputs& in);

// CalcPanePos4: 58 right of the caret at its height; left of the caret
// when it would pass the right edge, and up from the bottom edge; moved up
// or down clear of obstacles.
CPoint ForecastPanePos(CPoint caret, int width, int height, const CRect& work,
                       const Obstacles& obstacles = {});

}  // namespace panes
