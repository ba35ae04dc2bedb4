// Main of the test binaries that talk to an X server: starts a private Xvfb,
// points DISPLAY at it for the whole binary, and stops it at the end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <string>

#include "tests/support/XvfbServer.h"

namespace kvrtest {
namespace {
XvfbServer* g_shared = nullptr;
}
XvfbServer* SharedXvfb() { return g_shared; }

SharedScreen SharedScreenSize() {
  SharedScreen s;
  const char* asked = std::getenv("KVR_XVFB_SCREEN");
  int w = 0, h = 0;
  if (asked && std::sscanf(asked, "%dx%d", &w, &h) == 2 && w >= 320 && h >= 200) {
    s.width = w;
    s.height = h;
    s.tag = std::string("_") + std::to_string(w) + "x" + std::to_string(h);
  }
  return s;
}
}  // namespace kvrtest

// Xlib keeps some per-process tables (the locale converters' charset lists)
// for the life of the process; LeakSanitizer would report them as leaks.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:_XlcAddCT\nleak:_XlcCreateLC\nleak:_XlcCreateLocaleDataBase\nleak:_XOpenLC\n";
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  kvrtest::XvfbServer server;
  const kvrtest::SharedScreen screen = kvrtest::SharedScreenSize();
  if (!server.Start(screen.width, screen.height, kvrtest::KvrFontArgs())) {
    std::fprintf(stderr, "cannot start Xvfb: %s\n", server.Error().c_str());
    return 1;
  }
  kvrtest::g_shared = &server;
  setenv("DISPLAY", server.DisplayName().c_str(), 1);
  int rc = RUN_ALL_TESTS();
  kvrtest::g_shared = nullptr;
  server.Stop();
  return rc;
}
