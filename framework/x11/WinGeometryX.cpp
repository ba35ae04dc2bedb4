// The window helpers that ask the X server.
#include <X11/Xlib.h>

#include <vector>

#include "framework/AWnd.h"
#include "framework/AfcKernel.h"
#include "framework/WinGeometry.h"
#include "framework/WinMsg.h"
#include "framework/x11/KernelInternal.h"
#include "framework/x11/WinState.h"

namespace {

// When the rectangle cannot be read, origin is left untouched. The conversions below then leave
// their point or rectangle unchanged, yet they still return 1.
bool RootOrigin(unsigned long window, CPoint* origin) {
  int x = 0, y = 0, w = 0, h = 0;
  if (!afc::RootRectOf(window, &x, &y, &w, &h)) return false;
  *origin = CPoint(x, y);
  return true;
}

// The object follows a move of its window to (x, y): the client origin by
// the same distance, the window rectangle to (x, y) keeping its size.
void FollowMove(AWnd* wnd, long x, long y) {
  // For example, with m_rcWin.left at 10 and a move to x 30, dx is 20. The client origin shifts by
  // 20 as well, and the rectangle keeps its width.
  const int dx = static_cast<int>(x) - wnd->m_rcWin.left;
  const int dy = static_cast<int>(y) - wnd->m_rcWin.top;
  wnd->m_ptClientOrg = CPoint(wnd->m_ptClientOrg.x + dx, wnd->m_ptClientOrg.y + dy);
  wnd->m_rcWin.OffsetRect(dx, dy);
}

}  // namespace

// Gives the whole size of screen 0, with no part taken off. Without a display the result is an
// empty rectangle.
void GetWindowsWorkArea(CRect* rect) {
  if (!rect) return;
  if (!dsply) {
    *rect = CRect();
    return;
  }
  *rect = CRect(0, 0, DisplayWidth(dsply, 0), DisplayHeight(dsply, 0));
}

// Comes from the kept state, which reads the server only the first time a window is asked about.
// Gives 0 by 0 when the window cannot be read.
CSize GetWinSize(unsigned long window) {
  afc::WinState known;
  if (!afc::KnownWinState(window, &known)) return CSize(0, 0);
  return CSize(known.width, known.height);
}

int IsWinShown(unsigned long window) {
  afc::WinState known;
  return afc::KnownWinState(window, &known) && known.mapped ? 1 : 0;
}

int GetWinRect(unsigned long window, CRect* rect) {
  int x = 0, y = 0, w = 0, h = 0;
  if (!rect || !afc::RootRectOf(window, &x, &y, &w, &h)) return 0;
  *rect = CRect(x, y, x + w, y + h);
  return 1;
}

int GetDrawRect(unsigned long window, CRect* rect) {
  AWnd* wnd = AfcFindWnd(window);
  if (!wnd || !rect) return 0;
  *rect = CRect(wnd->m_ptClientOrg, wnd->m_szClient);
  return 1;
}

int GetWinLang(unsigned long window) {
  AWnd* wnd = AfcFindWnd(window);
  return wnd ? wnd->m_nLang : -1;
}

int SetWinLang(unsigned long window, int lang) {
  AWnd* wnd = AfcFindWnd(window);
  if (!wnd) return -1;
  const int old = wnd->m_nLang;
  wnd->m_nLang = lang;
  return old;
}

unsigned long GetWinParent(unsigned long window) {
  afc::WinState known;
  return afc::KnownWinState(window, &known) ? known.parent : 0;
}

// WinMapped runs before the request so the serial it keeps is that of the map or unmap itself; a
// MapNotify or UnmapNotify made by an earlier request then cannot undo it. A window with no object
// gets the request but returns 0.
int ShowWin(int show, unsigned long window) {
  if (!dsply || !window) return 0;
  afc::WinMapped(window, show != 0);
  if (show)
    XMapWindow(dsply, window);
  else
    XUnmapWindow(dsply, window);
  AWnd* wnd = AfcFindWnd(window);
  if (!wnd) return 0;
  wnd->m_bHidden = show ? 0 : 1;
  wnd->AtShowWin(show ? 1 : 0);
  return PostWinEvent(window, WM_AFC_SHOW, show ? 1 : 0, 0);
}

int ScreenToWin(unsigned long window, CPoint* point) {
  CPoint o;
  if (point && RootOrigin(window, &o)) *point = CPoint(point->x - o.x, point->y - o.y);
  return 1;
}

int ScreenToWinRc(unsigned long window, CRect* rect) {
  CPoint o;
  if (rect && RootOrigin(window, &o)) rect->OffsetRect(-o.x, -o.y);
  return 1;
}

int WinToScreen(unsigned long window, CPoint* point) {
  CPoint o;
  if (point && RootOrigin(window, &o)) *point = CPoint(point->x + o.x, point->y + o.y);
  return 1;
}

int WinToScreenRc(unsigned long window, CRect* rect) {
  CPoint o;
  if (rect && RootOrigin(window, &o)) rect->OffsetRect(o.x, o.y);
  return 1;
}

// A flags of 0 both moves and sizes. The trailing int is not used. Whenever kSwpShow is absent
// from flags, the window is unmapped, even if it was shown before.
int SetWinPos(unsigned long window, long x, long y, long w, long h, unsigned long flags,
              unsigned long raise, int) {
  if (!dsply || !window) return 1;
  const bool move = flags == 0 || !(flags & kSwpKeepPos);
  const bool size = flags == 0 || !(flags & kSwpKeepSize);
  XWindowChanges ch{};
  unsigned mask = 0;
  if (move) {
    ch.x = static_cast<int>(x);
    ch.y = static_cast<int>(y);
    mask |= CWX | CWY;
  }
  // X refuses a size of 0; such a window keeps at least one pixel.
  if (size) {
    ch.width = w > 0 ? static_cast<int>(w) : 1;
    ch.height = h > 0 ? static_cast<int>(h) : 1;
    mask |= CWWidth | CWHeight;
  }
  // An own window already where and as large as asked, and already on
  // top, is not asked again (its kept state follows every request made).
  const bool own = AfcFindWnd(window) != nullptr;
  // Only the framework's own windows are compared, since the kept state of any other window can
  // lag behind its window manager. A request whose parts all match leaves mask empty and sends
  // nothing.
  afc::WinState was;
  if (own && afc::KnownWinState(window, &was)) {
    if (move && was.x == ch.x && was.y == ch.y) mask &= ~static_cast<unsigned>(CWX | CWY);
    if (size && was.width == ch.width && was.height == ch.height)
      mask &= ~static_cast<unsigned>(CWWidth | CWHeight);
  }
  const unsigned long one[1] = {window};
  // The root's stacking must be followed before KnownOnTop can answer; until the root's events
  // arrive, onTop is empty and the raise is sent.
  if (raise) afc::FollowRootStacking();
  if (raise && !afc::KnownOnTop(one, 1)) {
    ch.stack_mode = Above;
    mask |= CWStackMode;
    afc::StackedOnTop(one, 1);
  }
  // The kept state is set before XConfigureWindow so its serial is the configure request's own.
  if (move) afc::WinMoved(window, ch.x, ch.y);
  if (size) afc::WinResized(window, ch.width, ch.height);
  if (mask) XConfigureWindow(dsply, window, mask, &ch);
  // An own window already as asked is not asked again: its kept state
  // follows every map and unmap (they are override-redirect: no window
  // manager maps or unmaps them behind the kept state).
  const bool show = (flags & kSwpShow) != 0;
  afc::WinState known;
  const bool already =
      AfcFindWnd(window) && afc::KnownWinState(window, &known) && known.mapped == show;
  afc::WinMapped(window, show);
  if (!already) {
    if (show)
      XMapWindow(dsply, window);
    else
      XUnmapWindow(dsply, window);
  }
  if (AWnd* wnd = AfcFindWnd(window)) {
    if (move) FollowMove(wnd, x, y);
    if (size) {
      // The object keeps the width and height asked for, while the server gets at least 1 when
      // either is 0 or less.
      wnd->m_rcWin.right = wnd->m_rcWin.left + static_cast<int>(w);
      wnd->m_rcWin.bottom = wnd->m_rcWin.top + static_cast<int>(h);
      wnd->m_szWin = CSize(w, h);
    }
  }
  return 1;
}

int WinMove(unsigned long window, long x, long y, long w, long h) {
  return SetWinPos(window, x, y, w, h, kSwpShow, 0, 0);
}

// The windows come top first. The first one is raised, then XRestackWindows places each of the
// others directly under the one before it. Returns 0 and sends nothing when the kept state already
// shows this order on top.
int StackOnTop(const unsigned long* windows, int n) {
  if (!dsply || !windows || n <= 0) return 0;
  afc::FollowRootStacking();
  if (afc::KnownOnTop(windows, n)) return 0;
  afc::StackedOnTop(windows, n);
  XRaiseWindow(dsply, windows[0]);
  if (n < 2) return 1;
  std::vector<Window> list(windows, windows + n);
  XRestackWindows(dsply, list.data(), n);
  return 1;
}

int WinMoveNoSize(unsigned long window, long x, long y) {
  if (!dsply || !window) return 0;
  // The object and the kept state follow before the request, for the same reason of serials as in
  // SetWinPos.
  if (AWnd* wnd = AfcFindWnd(window)) FollowMove(wnd, x, y);
  afc::WinMoved(window, static_cast<int>(x), static_cast<int>(y));
  XMoveWindow(dsply, window, static_cast<int>(x), static_cast<int>(y));
  return 1;
}

int IsAfcWin(unsigned long window) { return AfcFindWnd(window) ? 1 : 0; }

// The server may also answer None or PointerRoot here rather than a window.
unsigned long GetFocusWin() {
  if (!dsply) return 0;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(dsply, &focus, &revert);
  return focus;
}

// The position is in root coordinates of the default screen. The call returns 0 when the pointer
// is on another screen, because XQueryPointer then answers False.
int GetPointerPos(POINT* point) {
  if (!dsply || !point) return 0;
  Window root = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(dsply, RootWindow(dsply, scrn), &root, &child, &rx, &ry, &wx, &wy, &mask))
    return 0;
  point->x = rx;
  point->y = ry;
  return 1;
}

int SetPointerPos(long x, long y) {
  if (!dsply) return 1;
  // With a source of None the pointer moves to (x, y) in root coordinates, wherever it is.
  XWarpPointer(dsply, None, RootWindow(dsply, scrn), 0, 0, 0, 0, static_cast<int>(x),
               static_cast<int>(y));
  return 1;
}
