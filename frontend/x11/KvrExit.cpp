/*
 * Installs the X error handlers: ordinary errors go to KVRXErrHandler, and a lost display
 * connection saves the session and ends the process.
 */
#include "frontend/KvrExit.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

#include "base/ProgramLines.h"
#include "framework/x11/XErrHandler.h"
#include "frontend/CMdiApp.h"

namespace {

int KvrIOErrorHandler(Display*) {
  programlines::SayF("the X connection is lost; saving and ending");
  SaveAtSessionEnd(false);
  // _exit skips atexit handlers; Xlib ends the process anyway if this handler returns.
  _exit(1);
}

}  // namespace

void InstallKvrXErrorHandlers() {
  SetXErrHandler(KVRXErrHandler);
  XSetIOErrorHandler(KvrIOErrorHandler);
}
