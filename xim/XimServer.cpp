// XimServer.cpp: the public calls, each a thin step into the server's
// method table.
#include "xim/XimServer.h"

#include <cstring>
#include <new>

#include "xim/internal/Xi18nCore.h"
#include "xim/internal/Xi18nX.h"

namespace {

// Walks the name/value pairs up to the null name and returns the value of the first "modifiers"
// pair, read as a string pointer; a null list or no such pair gives null.
const char* FindModifiers(const XIMArg* args) {
  for (const XIMArg* a = args; a && a->name; ++a) {
    if (std::strcmp(a->name, IMModifiers) == 0) return reinterpret_cast<const char*>(a->value);
  }
  return nullptr;
}

}  // namespace

XIMS IMOpenIMList(Display* dpy, const XIMArg* args) {
  if (!dpy) return nullptr;
  const char* modifiers = FindModifiers(args);
  // An absent or empty modifiers string is accepted, as is "Xi18n"; any other value is refused
  // before anything is allocated.
  if (modifiers && *modifiers && std::strcmp(modifiers, "Xi18n") != 0) return nullptr;
  // Value-initialised, so sync starts at 0 and protocol at null; with nothrow, a failed allocation
  // returns null instead of throwing.
  XIMS ims = new (std::nothrow) _XIMS{};
  if (!ims) return nullptr;
  ims->methods = &Xi18n_im_methods;
  ims->core.display = dpy;
  ims->protocol = static_cast<Xi18nCore*>(ims->methods->setup(dpy, args));
  // If setup yields no core or openIM fails, the handle is freed and the caller gets null.
  if (!ims->protocol || !ims->methods->openIM(ims)) {
    delete ims;
    return nullptr;
  }
  return ims;
}

const char* IMSetIMValuesList(XIMS ims, const XIMArg* args) {
  return ims->methods->setIMValues(ims, args);
}

const char* IMGetIMValuesList(XIMS ims, const XIMArg* args) {
  return ims->methods->getIMValues(ims, args);
}

// A null handle still returns 1; closeIM runs first because it uses the handle that delete then
// frees.
int IMCloseIM(XIMS ims) {
  if (!ims) return 1;
  ims->methods->closeIM(ims);
  delete ims;
  return 1;
}

int IMForwardEvent(XIMS ims, IMForwardEventStruct* call_data) {
  return ims->methods->forwardEvent(ims, call_data);
}

int IMCommitString(XIMS ims, IMCommitStruct* call_data) {
  return ims->methods->commitString(ims, call_data);
}

int IMCallCallback(XIMS ims, IMProtocol* call_data) {
  return ims->methods->callCallback(ims, call_data);
}

int IMPreeditStart(XIMS ims, IMProtocol* call_data) {
  return ims->methods->preeditStart(ims, call_data);
}

int IMPreeditEnd(XIMS ims, IMProtocol* call_data) {
  return ims->methods->preeditEnd(ims, call_data);
}

int IMSyncXlib(XIMS ims, IMProtocol* call_data) { return ims->methods->syncXlib(ims, call_data); }

void IMSendHeld(XIMS ims) {
  if (ims && ims->protocol) _Xi18nSendHeldAll(ims);
}

bool IMWaitsForFocus(XIMS ims) { return ims && ims->protocol && _Xi18nWaitsForFocus(ims); }

bool IMOwesAnswers(XIMS ims) { return ims && ims->protocol && _Xi18nOwesAnswers(ims); }

bool IMForwardsKeys(XIMS ims, uint16_t connect_id, uint16_t icid) {
  return ims && ims->protocol && _Xi18nForwardsKeys(Xi18nOf(ims), connect_id, icid);
}

// Counts the open connections by walking the core's linked list of clients, giving 0 without a
// handle or core.
int IMConnections(XIMS ims) {
  if (!ims || !ims->protocol) return 0;
  int n = 0;
  for (Xi18nClient* c = Xi18nOf(ims)->address.clients; c; c = c->next) ++n;
  return n;
}

void IMWithdraw(XIMS ims) {
  if (!ims || !ims->protocol) return;
  DeleteXi18nAtom(Xi18nOf(ims));
  // XFlush sends the atom deletion to the X server now, instead of leaving it in Xlib's output
  // buffer.
  XFlush(ims->core.display);
}
