// DisplayConnection.h: a connection to an X server that is closed with its
// object. A test that skips, or stops at a failed assertion, after opening
// one leaves nothing open: a connection left open is a leak that fails the
// whole program in a sanitized build.
#pragma once

#include <X11/Xlib.h>

#include <memory>

namespace kvrtest {

struct DisplayCloser {
  void operator()(Display* dpy) const {
    if (dpy) XCloseDisplay(dpy);
  }
};

using DisplayConnection = std::unique_ptr<Display, DisplayCloser>;

// The display name names (DISPLAY when null); null when it cannot be
// opened.
inline DisplayConnection OpenDisplay(const char* name = nullptr) {
  return DisplayConnection(XOpenDisplay(name));
}

}  // namespace kvrtest
