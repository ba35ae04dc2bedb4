// BoxOnScreen.h: a window of the real kvrsetup read off the screen, for the
// end-to-end tests that cannot ask the program what it shows: whether the
// window lies wholly on the screen, and the lines of text a message box
// drew, each told Chinese or English by its ink. kvrsetup's boxes say
// everything in Chinese, then on lines of their own in English.
// Include after <gtest/gtest.h> (Xlib macros).
#pragma once

#include <X11/Xlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/RootRects.h"
#include "tests/support/ScreenDialogs.h"
#include "tests/support/Screenshot.h"

namespace installertest {

// "" when the window lies wholly on the screen, else where it lies.
inline std::string OffTheScreen(Display* dpy, Window w) {
  const kvrtest::Rect r = kvrtest::RootRect(dpy, w);
  const int sw = DisplayWidth(dpy, DefaultScreen(dpy)), sh = DisplayHeight(dpy, DefaultScreen(dpy));
  if (r.w > 0 && r.x >= 0 && r.y >= 0 && r.x + r.w <= sw && r.y + r.h <= sh) return "";
  return std::to_string(r.w) + "x" + std::to_string(r.h) + "+" + std::to_string(r.x) + "+" +
         std::to_string(r.y) + " on a screen of " + std::to_string(sw) + "x" + std::to_string(sh);
}

// A line of text as drawn: its ink's rows and columns in the box, and its
// glyphs (the ink's 8-connected parts). A glyph 11 to 16 wide and at least
// 12 high is a Chinese character (or most of one): the box draws them in
// cells of 16, and a Latin letter is at most 8 wide. Two letters may touch,
// a tall one beside one with a tail, and pass for one; so a line is Chinese
// when at least one glyph in eight is, English when at most one in sixteen
// is (no Chinese glyph in a short line), else neither.
struct DrawnLine {
  int top = 0, bottom = 0, left = 0, right = 0;  // inclusive
  int glyphs = 0, chineseGlyphs = 0;
  bool Chinese() const { return chineseGlyphs > 0 && chineseGlyphs * 8 >= glyphs; }
  bool English() const {
    return glyphs >= 3 && (glyphs < 16 ? chineseGlyphs == 0 : chineseGlyphs * 16 <= glyphs);
  }
};

inline bool IsInk(uint32_t p) {
  return ((p >> 16) & 0xff) < 0x70 && ((p >> 8) & 0xff) < 0x70 && (p & 0xff) < 0x70;
}

// The lines of dark ink in the rows above `above` of the pixels: rows of
// ink at most 3 empty rows apart make one line.
inline std::vector<DrawnLine> DrawnLines(const kvrtest::Pixels& px, int above) {
  std::vector<DrawnLine> lines;
  const int h = std::min(above, px.h);
  for (int y = 0; y < h; ++y) {
    bool ink = false;
    for (int x = 0; x < px.w && !ink; ++x) ink = IsInk(px.At(x, y));
    if (!ink) continue;
    if (!lines.empty() && y - lines.back().bottom <= 4)
      lines.back().bottom = y;
    else
      lines.push_back({y, y, px.w, -1, 0, 0});
  }
  std::vector<char> seen(px.px.size(), 0);
  std::vector<std::pair<int, int>> stack;
  for (DrawnLine& line : lines) {
    for (int y = line.top; y <= line.bottom; ++y)
      for (int x = 0; x < px.w; ++x) {
        if (seen[static_cast<size_t>(y) * px.w + x] || !IsInk(px.At(x, y))) continue;
        int x0 = x, x1 = x, y0 = y, y1 = y;
        stack.assign(1, {x, y});
        seen[static_cast<size_t>(y) * px.w + x] = 1;
        while (!stack.empty()) {
          const auto [cx, cy] = stack.back();
          stack.pop_back();
          x0 = std::min(x0, cx), x1 = std::max(x1, cx), y0 = std::min(y0, cy),
          y1 = std::max(y1, cy);
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
              const int nx = cx + dx, ny = cy + dy;
              if (nx < 0 || nx >= px.w || ny < line.top || ny > line.bottom) continue;
              char& s = seen[static_cast<size_t>(ny) * px.w + nx];
              if (s || !IsInk(px.At(nx, ny))) continue;
              s = 1;
              stack.push_back({nx, ny});
            }
        }
        ++line.glyphs;
        const int gw = x1 - x0 + 1, gh = y1 - y0 + 1;
        if (gw >= 11 && gw <= 16 && gh >= 12) ++line.chineseGlyphs;
        line.left = std::min(line.left, x0);
        line.right = std::max(line.right, x1);
      }
  }
  return lines;
}

// Reads the lines of text a message box drew above its buttons into *lines,
// and the top of its highest button (or its height) into *above: "" when the
// box lies wholly on the screen with its buttons inside it and its pixels
// could be read, else what is wrong.
inline std::string ReadBoxLines(Display* dpy, Window box, std::vector<DrawnLine>* lines,
                                int* above) {
  const std::string off = OffTheScreen(dpy, box);
  if (!off.empty()) return "the box lies off the screen: " + off;
  const kvrtest::Rect r = kvrtest::RootRect(dpy, box);
  const std::vector<kvrtest::ScreenWin> buttons = kvrtest::ViewableChildren(dpy, box);
  if (buttons.empty()) return "the box shows no button";
  *above = r.h;
  for (const kvrtest::ScreenWin& b : buttons) {
    if (b.x < 0 || b.y < 0 || b.x + b.width > r.w || b.y + b.height > r.h)
      return "a button lies outside the box";
    *above = std::min(*above, b.y);
  }
  const kvrtest::Pixels px = kvrtest::Grab(dpy, box, r.w, r.h);
  if (px.w != r.w) return "cannot read the box's pixels";
  *lines = DrawnLines(px, *above);
  return "";
}

// "" when the message box lies wholly on the screen with its buttons inside
// it, and has drawn its text inside itself, clear of its edges (8 pixels)
// and above its buttons: Chinese lines, then English ones, at least one of
// each and none that is neither. Else what is wrong.
inline std::string BoxShownWhole(Display* dpy, Window box) {
  std::vector<DrawnLine> lines;
  int above = 0;
  const std::string wrong = ReadBoxLines(dpy, box, &lines, &above);
  if (!wrong.empty()) return wrong;
  const kvrtest::Rect r = kvrtest::RootRect(dpy, box);
  int chinese = 0, english = 0;
  for (const DrawnLine& line : lines) {
    const std::string where = "the line at " + std::to_string(line.top) + " (" +
                              std::to_string(line.glyphs) + " glyphs, " +
                              std::to_string(line.chineseGlyphs) + " Chinese)";
    if (line.left < 8 || line.right >= r.w - 8) return where + " reaches the box's edge";
    if (line.bottom >= above - 2) return where + " runs into the buttons";
    if (line.Chinese()) {
      if (english) return where + " is Chinese after English";
      ++chinese;
    } else if (line.English()) {
      ++english;
    } else {
      return where + " is neither Chinese nor English";
    }
  }
  if (!chinese) return "no Chinese line drawn";
  if (!english) return "no English line drawn";
  return "";
}

}  // namespace installertest
