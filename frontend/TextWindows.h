// TextWindows.h: the bar's one-line text windows (the status tip under the
// bar and the tool tip), apart from X: a text wider than the screen allows
// is broken into lines between characters, and a window goes where it
// belongs (the status tip under the bar, above it when there is no room
// below) and is then moved back inside the screen.
#pragma once

#include <string>
#include <vector>

#include "base/Geometry.h"

namespace textwin {

// Measures text as the windows draw it (the bitmap-font extent of the UI
// font); tests give fixed widths.
class ITextExtent {
 public:
  virtual ~ITextExtent() = default;
  virtual CSize Extent(const char* text) = 0;
};

// The text of a window, its lines and its size.
struct Layout {
  std::vector<std::string> lines;
  int lineStep = 0;  // from one line's top to the next
  CSize size;
};

// Margins of the windows: the text starts at (kTextX, kTextY).
constexpr int kTextX = 3, kTextY = 2;
constexpr int kTextPad = 6;
constexpr int kMinTextHeight = 22;

// Lays text out for a window no wider than maxWidth; extraWidth widens the
// window beyond its text (the tool tip's 4).
Layout LayOut(const char* text, int extraWidth, int maxWidth, ITextExtent& measure);

// at moved the least so that a window of size lies inside work (its
// top-left corner when it is larger).
CPoint KeepInside(CPoint at, CSize size, const CRect& work);

// The status tip's place: under the bar's left end, above the bar when it
// would pass the bottom, inside work.
CPoint StatusTipPos(const CRect& bar, CSize size, const CRect& work);

}  // namespace textwin
