// WizardShots.h: saves the part of the screen a window covers as
// <build>/screenshots/<name>.bmp, with the image generator's BMP writer; of
// a window that lies partly off the screen, the part on it.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "tests/support/RootRects.h"
#include "tests/support/TestPaths.h"
#include "tools/resgen/Canvas.h"

namespace installertest {

// "" or the reason the shot could not be saved.
inline std::string SaveWindowShot(Display* dpy, Window window, const std::string& name) {
  const kvrtest::Rect r = kvrtest::RootRect(dpy, window);
  if (r.w <= 0) return "no such window";
  const int x = std::max(r.x, 0), y = std::max(r.y, 0);
  const int w = std::min(r.x + r.w, DisplayWidth(dpy, DefaultScreen(dpy))) - x;
  const int h = std::min(r.y + r.h, DisplayHeight(dpy, DefaultScreen(dpy))) - y;
  if (w <= 0 || h <= 0) return "the window lies off the screen";
  XImage* img = XGetImage(dpy, DefaultRootWindow(dpy), x, y, w, h, AllPlanes, ZPixmap);
  if (!img) return "cannot read the screen";
  resgen::Canvas shot(w, h, 0);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      shot.FillRect(i, j, i + 1, j + 1, static_cast<uint32_t>(XGetPixel(img, i, j)) & 0xFFFFFF);
  XDestroyImage(img);
  const std::string dir = kvrtest::BinaryDir() + "/screenshots";
  mkdir(dir.c_str(), 0777);
  std::string error;
  if (!resgen::WriteFileBytes((dir + "/" + name + ".bmp").c_str(), shot.ToBmp(), &error))
    return error;
  return "";
}

}  // namespace installertest
