// ClientWindows.h: the real clients' windows as the end-to-end tests find
// them: a program on the PATH, a window by its title (in a window
// manager's frame too), the screen's pixels of an area, a GTK cursor found
// in pixels, and openbox started on the test's screen.
//
// Include after <gtest/gtest.h> in tests (Xlib macros).
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/FileText.h"
#include "tests/support/RootRects.h"
#include "tests/support/ScreenDialogs.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WindowsMayVanish.h"

namespace kvrtest {

// Whether program is an executable in a folder of PATH.
inline bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/usr/bin:/bin";
  size_t at = 0;
  while (at <= dirs.size()) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    if (access((dirs.substr(at, end - at) + "/" + program).c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

// The mapped window named title among under's children and, depth levels
// down, theirs (a managed window sits in its frame), or None.
inline Window FindTitledUnder(Display* dpy, Window under, const std::string& title, int depth = 2) {
  const WindowsMayVanish vanishing(dpy);
  Window found = None, root = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy, under, &root, &parent, &kids, &n)) n = 0;
  for (unsigned i = 0; i < n && found == None; ++i) {
    char* name = nullptr;
    XWindowAttributes wa;
    if (XFetchName(dpy, kids[i], &name) && name && title == name &&
        XGetWindowAttributes(dpy, kids[i], &wa) && wa.map_state == IsViewable)
      found = kids[i];
    if (name) XFree(name);
    if (found == None && depth > 1) found = FindTitledUnder(dpy, kids[i], title, depth - 1);
  }
  if (kids) XFree(kids);
  return found;
}

// The screen's pixels in area, which must lie on the screen; empty (w 0)
// when they cannot be read.
inline Pixels ScreenArea(Display* dpy, const Rect& area) {
  Pixels p;
  if (area.w <= 0 || area.h <= 0) return p;
  XImage* img =
      XGetImage(dpy, DefaultRootWindow(dpy), area.x, area.y, area.w, area.h, AllPlanes, ZPixmap);
  if (!img) return p;
  p.w = area.w;
  p.h = area.h;
  p.px.reserve(static_cast<size_t>(area.w) * area.h);
  for (int y = 0; y < area.h; ++y)
    for (int x = 0; x < area.w; ++x)
      p.px.push_back(static_cast<uint32_t>(XGetPixel(img, x, y)) & 0xFFFFFF);
  XDestroyImage(img);
  return p;
}

inline bool LightPixel(uint32_t c) {
  return (c >> 16 & 0xFF) > 0xA0 && (c >> 8 & 0xFF) > 0xA0 && (c & 0xFF) > 0xA0;
}

// A GTK entry's cursor: the longest one-pixel-wide vertical line of a dark
// grey, at least 12 high, with light pixels on both sides all along it (a
// label's and the buttons' letters are shorter, and a glyph's strokes
// touch others); w 0 when there is none.
inline Rect GtkCursorLine(const Pixels& p) {
  const auto dark = [&](int x, int y) {
    const uint32_t c = p.At(x, y);
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return std::max({r, g, b}) < 0x70 && std::max({r, g, b}) - std::min({r, g, b}) < 0x20;
  };
  Rect best;
  for (int x = 1; x + 1 < p.w; ++x) {
    for (int y = 0; y < p.h;) {
      int n = 0;
      while (y + n < p.h && dark(x, y + n) && LightPixel(p.At(x - 1, y + n)) &&
             LightPixel(p.At(x + 1, y + n)))
        ++n;
      if (n > best.h) best = {x, y, 1, n};
      y += n > 0 ? n : 1;
    }
  }
  return best.h >= 12 ? best : Rect{};
}

// The top-level window that holds w: w itself, or the window manager's
// frame around it.
inline Window FrameOf(Display* dpy, Window w) {
  Window frame = w, root = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  while (XQueryTree(dpy, frame, &root, &parent, &kids, &n) && parent != root) {
    if (kids) XFree(kids);
    kids = nullptr;
    frame = parent;
  }
  if (kids) XFree(kids);
  return frame;
}

// Makes config a GTK 3 configuration folder (for XDG_CONFIG_HOME) whose
// cursors do not blink, so that their pixels can be found.
inline void WriteSteadyCursorConfig(const std::string& config) {
  mkdir(config.c_str(), 0700);
  mkdir((config + "/gtk-3.0").c_str(), 0700);
  WriteFileText(config + "/gtk-3.0/settings.ini", "[Settings]\ngtk-cursor-blink=false\n");
}

// Whether a window manager has said that it manages the screen.
inline bool WindowManaged(Display* dpy) {
  const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  const bool managed =
      XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type, &format,
                         &n, &after, &data) == Success &&
      n == 1;
  if (data) XFree(data);
  return managed;
}

// Starts openbox (XDG_CONFIG_HOME config, its output in log) on the
// display dpy names and waits up to 10 s until it manages the screen;
// false, with why, when it does not.
inline bool StartOpenbox(Display* dpy, ChildProcess& wm, const std::string& config,
                         const std::string& log, std::string* why) {
  if (!wm.Exec({"openbox", "--sm-disable"}, {{"XDG_CONFIG_HOME", config}}, log)) {
    *why = "cannot start openbox";
    return false;
  }
  for (int i = 0; i < 200; ++i) {
    SleepMs(50);
    if (WindowManaged(dpy)) return true;
  }
  *why = "openbox does not manage the screen";
  return false;
}

}  // namespace kvrtest
