// The keyboard focus while the pointer rests on the main bar. Without a
// window manager the focus follows the pointer (PointerRoot, or the root
// window a program that had the focus left it on): the X server gives each
// key to the window under the pointer. The bar takes button presses, so
// the pointer cannot pass through it as it passes the panes and tips; on
// the bar, the keys typed for the client beside it went to the bar and
// were lost (the bar shown by Ctrl+Space under a resting pointer took
// every key after it).
//
// So while the pointer is on the bar, the bar hands the focus to the
// window the keys would go to if the bar were not there (the deepest
// window under the pointer beneath kvr's own windows), and gives the
// focus back to the pointer once the pointer leaves the bar or the bar
// goes. It moves the focus only when the focus follows the pointer and
// gives back only a focus it gave: a focus that a window manager or a
// program set is theirs.
#include <X11/Xlib.h>

#include "framework/AfcKernel.h"
#include "framework/WinGeometry.h"
#include "framework/x11/CtrlEvents.h"
#include "frontend/MainBar.h"
#include "frontend/internal/MainBarWindows.h"

namespace {

// The window the bar gave the focus to; None while it gave none.
Window g_givenTo = None;
// What the focus was when the bar gave it: PointerRoot or a root window.
Window g_before = None;

bool Inside(const XWindowAttributes& a, int x, int y) {
  const int b = a.border_width;
  return x >= a.x && x < a.x + a.width + 2 * b && y >= a.y && y < a.y + a.height + 2 * b;
}

// The deepest window at root point (x, y) beneath kvr's own windows: the
// one the X server would give the keys to without the bar. None when only
// the root lies there.
Window WindowUnderBar(Display* dpy, Window root, int x, int y) {
  Window r = None, parent = None;
  Window* kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy, root, &r, &parent, &kids, &n)) return None;
  Window top = None;
  // Top-level windows come bottom first.
  for (unsigned i = n; i-- > 0 && top == None;) {
    if (AfcFindWnd(kids[i])) continue;
    XWindowAttributes a;
    if (XGetWindowAttributes(dpy, kids[i], &a) && a.map_state == IsViewable && Inside(a, x, y))
      top = kids[i];
  }
  if (kids) XFree(kids);
  Window at = top;
  for (int depth = 0; at != None && depth < 32; ++depth) {
    int wx = 0, wy = 0;
    Window child = None;
    if (!XTranslateCoordinates(dpy, root, at, x, y, &wx, &wy, &child) || child == None) break;
    at = child;
  }
  return at;
}

void GiveBack(Display* dpy) {
  XSetInputFocus(dpy, g_before, RevertToPointerRoot, CurrentTime);
  g_givenTo = None;
}

}  // namespace

void KeepKeysOffBar(bool barShown) {
  Display* dpy = dsply;
  if (!dpy || !ghMainePane) return;
  Window focus = None;
  int revert = 0;
  XGetInputFocus(dpy, &focus, &revert);
  // Moved since by someone else (or the window went): not the bar's to give.
  if (g_givenTo != None && focus != g_givenTo) g_givenTo = None;
  POINT pointer{0, 0};
  CRect bar;
  const bool onBar = barShown && GetWinRect(ghMainePane, &bar) && GetPointerPos(&pointer) &&
                     pointer.x >= bar.left && pointer.x < bar.right && pointer.y >= bar.top &&
                     pointer.y < bar.bottom;
  if (!onBar || (g_givenTo == None && !afc::x11::FocusFollowsPointer(focus))) {
    if (g_givenTo != None) GiveBack(dpy);
    return;
  }
  const Window under = WindowUnderBar(dpy, RootWindow(dpy, scrn), static_cast<int>(pointer.x),
                                      static_cast<int>(pointer.y));
  if (under == g_givenTo) return;
  if (under == None) {
    GiveBack(dpy);
    return;
  }
  if (g_givenTo == None) g_before = focus;
  // Should the window go, the focus follows the pointer again.
  XSetInputFocus(dpy, under, RevertToPointerRoot, CurrentTime);
  g_givenTo = under;
}

void KeepKeysOffBar() { KeepKeysOffBar(ghMainePane && IsWinShown(ghMainePane)); }

bool BarHoldsFocus() { return g_givenTo != None; }

void GiveBackFocusAtEnd() {
  if (!dsply || g_givenTo == None) return;
  KeepKeysOffBar(false);
  // Taken by the X server before kvr's connection closes: one that finds
  // the connection gone as it sends kvr an event drops the requests it
  // has not read, and the focus stayed on the window.
  XSync(dsply, False);
}
