// BarClicks.h: kvr's main bar as the end-to-end tests find and click it:
// the shown windows of the bar's size, and a click of the first button at
// a point of the one shown bar, sent to the bar's window (the pointer does
// not move, so no other window can take the click).
//
// Include after <gtest/gtest.h> in tests (Xlib macros).
#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "tests/support/ShownPopups.h"

namespace kvrtest {

// The mapped top-level override-redirect windows of that size.
inline std::vector<Window> ShownWindowsOfSize(Display* dpy, int width, int height) {
  std::vector<Window> found;
  for (const ShownPopup& p : ShownPopups(dpy))
    if (p.attr.width == width && p.attr.height == height) found.push_back(p.window);
  return found;
}

// A click (press and release of button 1) at (x, y) of window w, sent to
// it; flushed.
inline void ClickWindowAt(Display* dpy, Window w, int x, int y) {
  for (int type : {ButtonPress, ButtonRelease}) {
    XEvent ev{};
    ev.xbutton.type = type;
    ev.xbutton.display = dpy;
    ev.xbutton.window = w;
    ev.xbutton.root = DefaultRootWindow(dpy);
    ev.xbutton.x = x;
    ev.xbutton.y = y;
    ev.xbutton.button = Button1;
    ev.xbutton.same_screen = True;
    XSendEvent(dpy, w, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &ev);
  }
  XFlush(dpy);
}

// A click at (x, y) of the one shown bar of that size; false when there is
// no display or not exactly one such bar.
inline bool ClickBar(int width, int height, int x, int y) {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return false;
  const std::vector<Window> bars = ShownWindowsOfSize(dpy, width, height);
  if (bars.size() == 1) ClickWindowAt(dpy, bars[0], x, y);
  XCloseDisplay(dpy);
  return bars.size() == 1;
}

}  // namespace kvrtest
