// ZiGrid.h: the geometry of the character order editor's grid
// (CZiListButton) and the move a drop makes, free of X so that tests reach
// them directly.
//
// The grid shows a syllable's characters ten to a row, rows 30 pixels
// high (more when the font's characters are taller than 20 pixels), inside
// the control less a margin of a 45th of its width (left and right) and of
// its height (top and bottom). Cell c of row r holds character r * 10 + c.
// The rule under a row runs below the characters' lower edge.
#pragma once

#include "base/CWordArray.h"
#include "base/Geometry.h"

namespace zigrid {

constexpr int kCellsPerRow = 10;
constexpr int kRowHeight = 30;
constexpr int kGlyphTop = 4;     // glyph offset from a row's top
constexpr int kGlyphWidth = 16;  // the cell of one drawn character
constexpr int kLineBelow = 24;   // the rule under a row, from its top
constexpr int kMarginDivisor = 45;
constexpr int kGlyphHeight = 16;  // the characters' height the rows are made for

struct Layout {
  CRect grid;  // empty until computed
  int cellW = 0;
  int glyphX = 0;              // glyph offset from a cell's left
  int rowH = kRowHeight;       // a row's height
  int lineBelow = kLineBelow;  // the rule under a row, from the row's top

  // The layout of a control of that size (its drawing area from (0, 0)) for
  // characters glyphHeight pixels high (the font's ascent plus descent):
  // the rule lies 2 pixels below them, at least kLineBelow from the row's
  // top, and a row ends 4 pixels below the rule, at least kRowHeight high.
  static Layout ForControl(const CSize& size, int glyphHeight = kGlyphHeight);
  bool Empty() const { return grid.Width() <= 0 || grid.Height() <= 0; }

  // The cell under pt among nChars characters: true with the cell's
  // rectangle and the character index. shifted: every cell starts half a
  // cell width further left, so the left half of a character's cell
  // names that character and the right half the next place. False when
  // pt is in no cell, or there are no characters.
  bool CellAt(const CPoint& pt, int nChars, bool shifted, CRect* cell, int* index) const;
  // The unshifted cell of character index.
  CRect CellOf(int index) const;
};

// The place a drop at pt names among nChars characters: the gap before the
// character under pt when pt lies on the left half of its cell, the gap
// after it on the right half (gaps 0 to nChars, gap i before character i).
// False when pt is on no character.
bool DropPlace(const Layout& layout, const CPoint& pt, int nChars, int* gap);

// The drop of the character at from into gap (as DropPlace gives it): the
// character leaves its place and lands between the characters on either
// side of the gap, in both directions. False, with chars unchanged, when
// the gap is on either side of the character itself or either index lies
// outside the characters.
bool MoveZi(CWordArray& chars, int from, int gap);

}  // namespace zigrid
