#include "framework/x11/XErrHandler.h"
#include "base/ProgramLines.h"

#include <cstdio>

namespace {
int (*g_previousHandler)(Display*, XErrorEvent*) = nullptr;
}

int KVRXErrHandler(Display* display, XErrorEvent* event) {
  // A client's window that went away while kvr still spoke of it (the keys
  // grabbed on it, its focus or spot): an everyday event, not worth a line.
  if (event->error_code == BadWindow) return 0;
  char text[1024] = "";
  XGetErrorText(display, event->error_code, text, sizeof text);
  programlines::SayF("%s", text);
  return 0;
}

void SetXErrHandler(int (*handler)(Display*, XErrorEvent*)) {
  g_previousHandler = XSetErrorHandler(handler);
}
