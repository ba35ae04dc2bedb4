/*
 * Computes the editor grid's geometry and the reordering a drop makes. ForControl derives margins,
 * row height and cell width from the control's size. CellAt and CellOf map between points and
 * character indices, and DropPlace turns a point into the gap that MoveZi moves a character into.
 */
#include "frontend/ZiGrid.h"

#include <algorithm>

namespace zigrid {

Layout Layout::ForControl(const CSize& size, int glyphHeight) {
  Layout l;
  // A 20-pixel glyph gives lineBelow max(24, 26) = 26 and rowH max(30, 30) = 30.
  l.lineBelow = std::max(kLineBelow, kGlyphTop + glyphHeight + 2);
  l.rowH = std::max(kRowHeight, l.lineBelow + 4);
  const int mx = size.cx / kMarginDivisor;
  const int my = size.cy / kMarginDivisor;
  l.grid = CRect(mx, my, size.cx - mx, size.cy - my);
  l.cellW = l.grid.Width() / kCellsPerRow;
  l.glyphX = (l.cellW - kGlyphWidth) / 2;
  return l;
}

bool Layout::CellAt(const CPoint& pt, int nChars, bool shifted, CRect* cell, int* index) const {
  if (nChars <= 0 || cellW <= 0) return false;
  const int rows = (nChars + kCellsPerRow - 1) / kCellsPerRow;
  const int dy = pt.y - grid.top;
  if (dy < 0) return false;
  const int r = dy / rowH;
  if (r >= rows) return false;
  // The last row holds only the remainder: 23 characters give 3 rows, the last with 3 cells.
  const int inRow = r == rows - 1 && nChars % kCellsPerRow ? nChars % kCellsPerRow : kCellsPerRow;
  const int left = grid.left - (shifted ? cellW / 2 : 0);
  const int dx = pt.x - left;
  if (dx < 0) return false;
  const int c = dx / cellW;
  if (c >= inRow) return false;
  if (cell) {
    const int x = left + c * cellW;
    const int y = grid.top + r * rowH;
    *cell = CRect(x, y, x + cellW, y + rowH);
  }
  if (index) *index = r * kCellsPerRow + c;
  return true;
}

CRect Layout::CellOf(int index) const {
  const int x = grid.left + (index % kCellsPerRow) * cellW;
  const int y = grid.top + (index / kCellsPerRow) * rowH;
  return CRect(x, y, x + cellW, y + rowH);
}

bool DropPlace(const Layout& layout, const CPoint& pt, int nChars, int* gap) {
  CRect cell;
  int index = -1;
  if (!layout.CellAt(pt, nChars, false, &cell, &index)) return false;
  *gap = pt.x - cell.left < layout.cellW / 2 ? index : index + 1;
  return true;
}

bool MoveZi(CWordArray& chars, int from, int gap) {
  const int n = chars.GetSize();
  // Gaps from and from + 1 lie on either side of the character itself and would leave the order
  // unchanged.
  if (from < 0 || from >= n || gap < 0 || gap > n || gap == from || gap == from + 1) return false;
  const uint16_t moved = chars[from];
  chars.RemoveAt(from, 1);
  // Past the character's old place the gap moved one to the left with it.
  chars.InsertTo(gap > from ? gap - 1 : gap, moved);
  return true;
}

}  // namespace zigrid
