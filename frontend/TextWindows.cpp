/*
 * Lays out the bar's text windows and places them. LayOut breaks the text to the width left after
 * padding and sizes the window from the measured lines through the caller's ITextExtent.
 * StatusTipPos puts the status tip under the bar, or above it when it would pass the work area's
 * bottom, and KeepInside then pulls it back within the work area.
 */
#include "frontend/TextWindows.h"

#include <algorithm>
#include <string_view>

#include "base/TextLines.h"

namespace textwin {

Layout LayOut(const char* text, int extraWidth, int maxWidth, ITextExtent& measure) {
  Layout out;
  const std::string_view all(text ? text : "");
  // The room for text never drops below 1, even when the padding and extraWidth exceed maxWidth.
  const int room = std::max(1, maxWidth - kTextPad - extraWidth);
  out.lines = BreakLines(all, room, [&](const char* bytes, int n) {
    const std::string one(bytes, static_cast<size_t>(n));
    return measure.Extent(one.c_str()).cx;
  });
  int width = 0, height = 0;
  for (const std::string& line : out.lines) {
    const CSize ext = measure.Extent(line.c_str());
    width = std::max<int>(width, ext.cx);
    height = std::max<int>(height, ext.cy);
  }
  out.lineStep = height + 2;
  const int lines = static_cast<int>(out.lines.size());
  out.size = CSize(width + kTextPad + extraWidth,
                   std::max(height, kMinTextHeight) + kTextPad + (lines - 1) * out.lineStep);
  return out;
}

CPoint KeepInside(CPoint at, CSize size, const CRect& work) {
  // Right and bottom are pulled in first and left and top win afterwards, so a window larger than
  // work ends at work's top-left corner.
  if (at.x + size.cx > work.right) at.x = work.right - size.cx;
  if (at.y + size.cy > work.bottom) at.y = work.bottom - size.cy;
  at.x = std::max<int>(at.x, work.left);
  at.y = std::max<int>(at.y, work.top);
  return at;
}

CPoint StatusTipPos(const CRect& bar, CSize size, const CRect& work) {
  CPoint at(bar.left, bar.bottom);
  if (at.y + size.cy > work.bottom) at.y = bar.top - size.cy;
  return KeepInside(at, size, work);
}

}  // namespace textwin
