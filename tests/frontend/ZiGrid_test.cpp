// The character order grid: which cell a point names, unshifted and
// shifted by half a cell, and the move a drop makes.
#include "frontend/ZiGrid.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void Fill(CWordArray& a, const std::string& letters) {
  a.RemoveAll();
  for (char c : letters) a.Add(static_cast<uint16_t>(c));
}

std::string Letters(const CWordArray& a) {
  std::string s;
  for (int i = 0; i < a.GetSize(); ++i) s += static_cast<char>(a[i]);
  return s;
}

// A control of 450 by 225: margins 10 and 5, grid (10, 5)-(440, 220),
// cells 43 wide, glyphs 13 from a cell's left.
TEST(ZiGrid, LayoutFollowsTheControl) {
  const zigrid::Layout l = zigrid::Layout::ForControl(CSize(450, 225));
  EXPECT_EQ(l.grid, CRect(10, 5, 440, 220));
  EXPECT_EQ(l.cellW, 43);
  EXPECT_EQ(l.glyphX, 13);
  EXPECT_TRUE(zigrid::Layout().Empty());
}

// Characters taller than the rows were made for push the rule below their
// lower edge and the rows apart; characters of up to 18 pixels keep the
// rule at 24 and rows of 30.
TEST(ZiGrid, RowsFitTheCharacters) {
  struct Case {
    int glyphH, lineBelow, rowH;
  } const cases[] = {{16, 24, 30}, {18, 24, 30}, {19, 25, 30}, {22, 28, 32}, {30, 36, 40}};
  for (const Case& c : cases) {
    const zigrid::Layout l = zigrid::Layout::ForControl(CSize(450, 225), c.glyphH);
    EXPECT_EQ(l.lineBelow, c.lineBelow) << c.glyphH;
    EXPECT_EQ(l.rowH, c.rowH) << c.glyphH;
    // The rule lies below the glyph's last row and inside the row.
    EXPECT_GT(l.lineBelow, zigrid::kGlyphTop + c.glyphH - 1);
    EXPECT_LT(l.lineBelow, l.rowH);
    // Character 10 starts the second row.
    EXPECT_EQ(l.CellOf(10).top, 5 + c.rowH);
    int index = -1;
    EXPECT_TRUE(l.CellAt(CPoint(15, 5 + c.rowH), 12, false, nullptr, &index));
    EXPECT_EQ(index, 10);
  }
}

TEST(ZiGrid, CellUnderAPoint) {
  const zigrid::Layout l = zigrid::Layout::ForControl(CSize(450, 225));
  struct Case {
    CPoint pt;
    int nChars;
    bool shifted;
    int want;  // -1: no cell
  } const cases[] = {
      {{10, 5}, 12, false, 0},   // the first cell's corner
      {{52, 34}, 12, false, 0},  // its last pixel
      {{53, 5}, 12, false, 1},   // the next cell
      {{10 + 43 * 9 + 5, 10}, 12, false, 9},
      {{10 + 43 * 1 + 5, 35}, 12, false, 11},  // second row
      {{10 + 43 * 2 + 5, 35}, 12, false, -1},  // past the last row's cells
      {{15, 65}, 12, false, -1},               // below the rows
      {{9, 10}, 12, false, -1},                // left of the grid
      {{15, 10}, 0, false, -1},                // no characters
      {{10 + 20, 10}, 12, true, 0},            // left half of the first character
      {{10 + 22, 10}, 12, true, 1},            // its right half: the next place
      {{10 - 21, 10}, 12, true, 0},            // the half cell before the grid
      {{10 + 43 + 22, 35}, 12, true, -1},      // right half of the last character
  };
  for (const Case& c : cases) {
    int index = -1;
    CRect cell;
    const bool hit = l.CellAt(c.pt, c.nChars, c.shifted, &cell, &index);
    EXPECT_EQ(hit ? index : -1, c.want) << c.pt.x << "," << c.pt.y << " shifted " << c.shifted;
    if (hit && !c.shifted) {
      EXPECT_EQ(cell, l.CellOf(index));
    }
  }
}

// A drop names the gap before the character under the pointer on the left
// half of its cell and the gap after it on the right half.
TEST(ZiGrid, DropPlaceIsTheHalfOfTheCell) {
  const zigrid::Layout l = zigrid::Layout::ForControl(CSize(450, 225));
  struct Case {
    CPoint pt;
    int nChars;
    int want;  // -1: no place
  } const cases[] = {
      {{10, 10}, 12, 0},                 // the first cell's left edge
      {{10 + 20, 10}, 12, 0},            // the last pixel of its left half
      {{10 + 21, 10}, 12, 1},            // its centre: after it
      {{10 + 42, 10}, 12, 1},            // its right edge
      {{10 + 43 * 9 + 30, 10}, 12, 10},  // right half of the row's last cell
      {{10 + 43 * 1 + 30, 35}, 12, 12},  // right half of the last character
      {{10 + 43 * 1 + 5, 35}, 12, 11},   // left half of the last character
      {{10 + 43 * 2 + 5, 35}, 12, -1},   // past the last character
      {{10 + 5, 10}, 0, -1},             // no characters
  };
  for (const Case& c : cases) {
    int gap = -1;
    const bool hit = zigrid::DropPlace(l, c.pt, c.nChars, &gap);
    EXPECT_EQ(hit ? gap : -1, c.want) << c.pt.x << "," << c.pt.y;
  }
}

TEST(ZiGrid, DropMovesTheCharacterIntoTheGap) {
  struct Case {
    int from, gap;
    const char* want;
    bool moved;
  } const cases[] = {
      {3, 1, "adbce", true},   // to the left: before b
      {3, 2, "abdce", true},   // after b
      {0, 3, "bcade", true},   // to the right: before d
      {0, 4, "bcdae", true},   // after d
      {1, 3, "acbde", true},   // after its right neighbour
      {4, 0, "eabcd", true},   // the last to the front
      {0, 5, "bcdea", true},   // the first to the end
      {2, 2, "abcde", false},  // the gap before itself
      {2, 3, "abcde", false},  // the gap after itself
      {5, 0, "abcde", false},  // outside the characters
      {0, -1, "abcde", false}, {0, 6, "abcde", false},
  };
  for (const Case& c : cases) {
    CWordArray a;
    Fill(a, "abcde");
    EXPECT_EQ(zigrid::MoveZi(a, c.from, c.gap), c.moved) << c.from << "->" << c.gap;
    EXPECT_EQ(Letters(a), c.want) << c.from << "->" << c.gap;
  }
}

}  // namespace
