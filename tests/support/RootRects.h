// RootRects.h: rectangles on the root window, for the tests that compare
// where another program's window or cursor is with where kvr puts its
// panes: a window's place and size on the root, read while the window may
// vanish (then empty).
#pragma once

#include <X11/Xlib.h>

#include "tests/support/WindowsMayVanish.h"

namespace kvrtest {

// A rectangle in root coordinates; w 0: nothing found.
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// Where w is on the root, and its size; empty when it is gone.
inline Rect RootRect(Display* dpy, Window w) {
  const WindowsMayVanish vanishing(dpy);
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, w, &a)) return {};
  int rx = 0, ry = 0;
  Window child = 0;
  XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &rx, &ry, &child);
  return {rx, ry, a.width, a.height};
}

}  // namespace kvrtest
