#include "frontend/internal/PanePlacement.h"

#include <algorithm>
#include <cstdlib>

namespace panes {

namespace {

// The point above the main bar where the panes go when no caret is known.
constexpr int kBarDx = 4, kBarDy = 58;
// A focus window of at most this many font heights is small enough to put
// the panes inside it.
constexpr int kSmallWinRows = 4, kSmallWinCols = 30;
// The caret point under the keys pane's top-left corner: the top of a
// caret, whose line the keys pane starts just under.
constexpr int kCaretDx = 12, kCaretDy = 24;
// A client's spot is on its caret's baseline (xterm) or its bottom edge (Tk,
// and GTK programs through GTK's XIM module: an entry gives the bottom of
// its text area); none gives the line's height (an area or line spacing).
// The keys pane starts this far under the spot: under the descent of a
// baseline, a few pixels off a bottom edge.
constexpr int kSpotToKeys = 4;
// The keys pane's window is this much wider than its keys (PaneLayout.h).
constexpr int kKeysWindowExtraW = 8;

bool Meet(const CRect& a, const CRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The candidate pane of size at `at` and its page arrows, added to out.
void AddChoiceRects(std::vector<CRect>& out, CPoint at, CSize size, Arrows arrows) {
  if (size.cx <= 0 || size.cy <= 0) return;
  const int right = at.x + size.cx, bottom = at.y + size.cy;
  out.emplace_back(at.x, at.y, right, bottom);
  if (arrows == Arrows::kBeside)
    out.emplace_back(right, at.y, right + kArrowsBesideW, at.y + kArrowsBesideH);
  else if (arrows == Arrows::kUnder)
    out.emplace_back(at.x, bottom + 1, at.x + kArrowsUnderW, bottom + 1 + kArrowsUnderH);
}

// The width the candidate pane takes on its line: its own, and its page
// arrows' beside it, which must stay on the screen with it.
int ChoiceLineW(int choiceW, Arrows arrows) {
  return choiceW + (arrows == Arrows::kBeside ? kArrowsBesideW : 0);
}

// The keys pane at keys with the candidate pane under it, or over it when
// jumped (the arrows are hidden then).
std::vector<CRect> KeysStack(const KeysPosInputs& in, CPoint keys, bool jumped) {
  std::vector<CRect> out;
  const int w = in.keysW + in.phraseExtra + kKeysWindowExtraW;
  out.emplace_back(keys.x, keys.y, keys.x + w, keys.y + in.keysH);
  const Arrows arrows = jumped ? Arrows::kNone : in.arrows;
  const CPoint choice(ChoicePaneX(in.caret.x, ChoiceLineW(in.choice.cx, arrows), in.work),
                      jumped ? keys.y - in.choice.cy : keys.y + in.keysH);
  AddChoiceRects(out, choice, in.choice, arrows);
  return out;
}

// The y of a pane of height h above the caret's line: its bottom
// kLineGap over the line's top.
int AboveLineY(const std::optional<int>& lineTop, CPoint caret, int h) {
  return lineTop.value_or(caret.y) - kLineGap - h;
}

// The keys pane's y above the caret; a caret below the screen puts the
// window's bottom on the screen's.
int JumpedKeysY(const KeysPosInputs& in) {
  const int y = AboveLineY(in.lineTop, in.caret, in.keysH);
  return y + in.keysH > in.work.bottom ? in.work.bottom - std::max(25, in.keysH) : y;
}

// The keys pane at the caret, before kvr's own windows are looked at.
KeysPos KeysPaneAtCaret(const KeysPosInputs& in) {
  KeysPos r;
  r.pt = CPoint(in.caret.x - kCaretDx, in.caret.y + kCaretDy);
  // The window is 8 wider than the keys (and the phrase parts): it is the
  // window that ends 4 before the edge.
  const int w = in.keysW + in.phraseExtra + kKeysWindowExtraW;
  if (r.pt.x < 0)
    r.pt.x = 0;
  else if (r.pt.x + w > in.work.right)
    r.pt.x = in.work.right - w - 4;
  if (!in.usingFloat) return r;
  if (r.pt.y < 0) {
    r.pt.y = 0;
    return r;
  }
  // Room for the keys pane and the candidate pane(s) under it.
  const int below = in.parallel ? 210 : in.multiRow ? 66 : 22;
  if (in.keysH + r.pt.y + below > in.work.bottom) {
    r.jumped = true;
    r.pt.y = JumpedKeysY(in);
  }
  return r;
}

}  // namespace

bool ClearOf(const std::vector<CRect>& panes, const Obstacles& obstacles) {
  for (const CRect& p : panes)
    for (const CRect& o : obstacles)
      if (Meet(p, o)) return false;
  return true;
}

bool ShiftClear(const std::vector<CRect>& panes, const Obstacles& obstacles, const CRect& work,
                int direction, int* dy) {
  if (panes.empty()) return false;
  int top = panes.front().top, bottom = panes.front().bottom;
  for (const CRect& p : panes) {
    top = std::min(top, p.top);
    bottom = std::max(bottom, p.bottom);
  }
  // The shifts that put the panes against an obstacle's edge or on the
  // screen; of two of a size, the one down first.
  std::vector<int> shifts = {0, work.top - top, work.bottom - bottom};
  for (const CRect& o : obstacles) {
    for (const CRect& p : panes) {
      if (p.left >= o.right || o.left >= p.right) continue;
      shifts.push_back(o.bottom - p.top);
      shifts.push_back(o.top - p.bottom);
    }
  }
  std::sort(shifts.begin(), shifts.end(), [](int a, int b) {
    return std::abs(a) < std::abs(b) || (std::abs(a) == std::abs(b) && a > b);
  });
  std::vector<CRect> moved(panes.size());
  for (int s : shifts) {
    if ((direction < 0 && s > 0) || (direction > 0 && s < 0)) continue;
    if (top + s < work.top || bottom + s > work.bottom) continue;
    for (size_t i = 0; i < panes.size(); ++i) {
      moved[i] = panes[i];
      moved[i].OffsetRect(0, s);
    }
    if (ClearOf(moved, obstacles)) {
      *dy = s;
      return true;
    }
  }
  return false;
}

int ChoicePaneX(int caretX, int choiceW, const CRect& work) {
  const int x = caretX - kCaretDx;
  if (x < 0) return 0;
  if (x + choiceW > work.right) return std::max(0, work.right - choiceW - 2);
  return x;
}

CaretResult CaretPos(const CaretInputs& in) {
  CaretResult r;
  if (in.floatPane) {
    if (in.spotInside) {
      if (in.spotAtLineTop) {
        r.pt = in.spot;
        r.lineTop = in.spot.y;
      } else {
        r.pt = CPoint(in.spot.x, in.spot.y + kSpotToKeys - kCaretDy);
        r.lineTop =
            in.spot.y - std::max(in.spotLineH, in.spotAtBaseline ? kSafeAscent : kSafeLineH);
      }
      return r;
    }
    if (in.ownCaret) {
      r.pt = in.ownCaretPt;
      r.lineTop = r.pt.y;
      return r;
    }
    const CRect win = in.haveFocusRect ? in.focusRect : CRect();
    const int w = win.Width(), h = win.Height();
    if (w < 3 || h < 3) {
      r.flag = kCaretNoWin;
      r.pt = in.spot;
    } else if (h <= kSmallWinRows * in.fontH && w <= kSmallWinCols * in.fontH) {
      r.flag = kCaretInSmallWin;
      r.pt = CPoint(win.left + 2 * w / 5, win.bottom - 16);
      r.lineTop = r.pt.y;
      return r;
    } else {
      r.flag = kCaretWinTooLarge;
      r.pt = in.spot;
    }
  }
  r.pt = CPoint(in.barRect.left + kBarDx, in.barRect.top - kBarDy);
  if (r.pt.x < 0)
    r.pt.x = 0;
  else if (r.pt.x + in.keysW > in.work.right)
    r.pt.x = in.work.right - in.keysW - 4;
  if (r.pt.y < 0) r.pt.y = 0;
  if (in.floatPane && in.haveFocusRect) {
    const int m = 4 * in.lettersH;
    if (r.pt.y < in.focusRect.top - m)
      r.pt.y = in.focusRect.top - m;
    else if (r.pt.y > in.focusRect.bottom)
      r.pt.y = in.focusRect.bottom;
  }
  r.lineTop = r.pt.y;
  return r;
}

KeysPos KeysPanePos(const KeysPosInputs& in) {
  KeysPos r = KeysPaneAtCaret(in);
  if (in.usingFloat || in.obstacles.empty() || ClearOf(KeysStack(in, r.pt, r.jumped), in.obstacles))
    return r;
  int dy = 0;
  if (ShiftClear(KeysStack(in, r.pt, r.jumped), in.obstacles, in.work, 0, &dy)) r.pt.y += dy;
  return r;
}

namespace {

// The candidate pane at the caret (under or over the keys pane when shown).
CPoint ChoicePaneAtCaret(const ChoicePosInputs& in) {
  const Arrows arrows = in.keysShown && in.keysJumped ? Arrows::kNone : in.arrows;
  CPoint pt(ChoicePaneX(in.caret.x, ChoiceLineW(in.choiceW, arrows), in.work),
            in.keysShown ? in.keysPos.y + in.keysH : in.caret.y + kCaretDy);
  if (!in.usingFloat) return pt;
  if (pt.y < 0) {
    pt.y = 0;
    return pt;
  }
  const bool above =
      in.keysShown ? in.keysJumped : in.keysH + pt.y + in.choiceH - kCaretDy > in.work.bottom;
  if (!above) return pt;
  // Right over the keys pane, or over the caret's whole line (25 over the
  // screen's bottom for a caret below the screen).
  if (in.keysShown) {
    pt.y = in.keysPos.y - in.choiceH;
  } else {
    pt.y = AboveLineY(in.lineTop, in.caret, in.choiceH);
    if (pt.y + in.choiceH > in.work.bottom) pt.y = in.work.bottom - in.choiceH - 25;
  }
  return pt;
}

}  // namespace

CPoint ChoicePanePos(const ChoicePosInputs& in) {
  CPoint pt = ChoicePaneAtCaret(in);
  // At a caret it stays there; with the keys pane, the two went clear
  // together.
  if (in.usingFloat || in.keysShown || in.obstacles.empty()) return pt;
  std::vector<CRect> rects;
  AddChoiceRects(rects, pt, CSize(in.choiceW, in.choiceH), in.arrows);
  int dy = 0;
  if (!ClearOf(rects, in.obstacles) && ShiftClear(rects, in.obstacles, in.work, 0, &dy)) pt.y += dy;
  return pt;
}

CPoint ForecastPanePos(CPoint caret, int width, int height, const CRect& work,
                       const Obstacles& obstacles) {
  CPoint pt(caret.x + 58, caret.y);
  if (pt.x < 0) {
    pt.x = 0;
  } else if (pt.x + width > work.right) {
    const int limit = std::min(static_cast<int>(work.right), caret.x - 128);
    if (pt.x + width > limit) pt.x = limit - width;
    // Near the left edge of a narrow screen that leaves the screen.
    if (pt.x < 0) pt.x = 0;
  }
  if (pt.y < 0)
    pt.y = 0;
  else if (pt.y + height > work.bottom)
    pt.y = work.bottom - height - 4;
  const std::vector<CRect> rect = {CRect(pt.x, pt.y, pt.x + width, pt.y + height)};
  int dy = 0;
  if (!ClearOf(rect, obstacles) && ShiftClear(rect, obstacles, work, 0, &dy)) pt.y += dy;
  return pt;
}

}  // namespace panes
