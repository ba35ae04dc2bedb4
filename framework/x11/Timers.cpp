// Software timers and the text caret, both driven by the 300 ms tick.
#include <X11/Xlib.h>

#include <functional>
#include <memory>
#include <utility>

#include "base/DevTrace.h"
#include "framework/AWnd.h"
#include "framework/AfcKernel.h"
#include "framework/internal/Clock.h"
#include "framework/internal/TimerTable.h"
#include "framework/internal/WindowMap.h"
#include "framework/x11/KernelInternal.h"

namespace {

// Null before CreateKernelTimers and after DestroyKernelTimers; every entry point below checks it
// first and then gives a neutral answer (CreateTimer kNoTimer, ReleaseTimer -1, PumpTimer 1,
// GetCaretWin 0).
std::unique_ptr<afc::TimerTable> g_timers;  // dwTimers
// Kept in client coordinates: DrawCaret adds the window's client origin to it, and GetCaretPt adds
// the window's root origin.
CPoint g_caretPt(3, 3);                     // caretPt, client coordinates
int g_caretH = 16;                          // caretH
int g_showCaret = 0;                        // showCaret

// The caret timer's period in timer-table ticks. A nonzero ticks in the caret entry also marks the
// caret as placed (GetCaretWin), and ClearCaret zeroes it.
constexpr uint32_t kCaretTicks = 2;

// The windows whose timers the running loop acts on; empty: all of them.
std::function<bool(unsigned long)> g_interestingWindows;

}  // namespace

namespace afc {
TimerTable* KernelTimers() { return g_timers.get(); }
void CreateKernelTimers() { g_timers = std::make_unique<TimerTable>(); }
void DestroyKernelTimers() { g_timers.reset(); }

// The window filter comes from the innermost TimerInterestScope, and an empty filter means every
// window; the caret counts only while it is shown.
TimerTable::Interest CurrentTimerInterest() {
  TimerTable::Interest interest;
  interest.window = g_interestingWindows;
  interest.caret = g_showCaret != 0;
  return interest;
}

// The filter before is moved aside and comes back in the destructor, so nested modal loops restore
// their outer loop's interest in reverse order.
TimerInterestScope::TimerInterestScope(std::function<bool(unsigned long)> wants)
    : m_before(std::move(g_interestingWindows)) {
  g_interestingWindows = std::move(wants);
}

TimerInterestScope::~TimerInterestScope() { g_interestingWindows = std::move(m_before); }
}  // namespace afc

int CreateTimer(unsigned long ms, unsigned long window) {
  if (!g_timers) return kNoTimer;
  return g_timers->Create(ms, window);
}

int ReleaseTimer(int slot) {
  if (!g_timers) return -1;
  return g_timers->Release(slot);
}

// Slots outside 0..gMaxTimers-1 are ignored. The message goes through PostToOwnWindow, so the
// framework's own window gets it without a round trip through the server.
void FireTimerEv(int slot, int count) {
  if (!g_timers || slot < 0 || slot >= gMaxTimers) return;
  afc::PostToOwnWindow(g_timers->At(slot).window, WM_AFC_TIMER, static_cast<uint32_t>(slot),
                       static_cast<uint32_t>(count));
}

// Returns 0 when no tick has passed since the last pump. The caret is drawn only on a tick where
// its timer is due while it is shown, and each drawing inverts, so the blinks alternate.
int PumpTimer() {
  if (!g_timers) return 1;
  bool caretDue = false;
  const bool ticked = g_timers->Pump(
      afc::NowMs(),
      [](int slot, uint32_t tick, unsigned long window) {
        afc::PostToOwnWindow(window, WM_AFC_TIMER, static_cast<uint32_t>(slot), tick);
      },
      &caretDue, afc::CurrentTimerInterest());
  if (!ticked) return 0;
  if (g_showCaret && caretDue) DrawCaret();
  return 1;
}

// A height of 0 keeps the height from before.
int InitCaret(unsigned long window, int height) {
  if (g_timers) {
    afc::TimerTable::Entry& e = g_timers->At(idCaretTimer);
    e.ticks = kCaretTicks;
    e.window = window;
  }
  if (height) g_caretH = height;
  DevTrace("IntCaret-win=%lu-c=%d-\n", window, g_caretH);
  return 1;
}

// Returns the previous state so a caller can restore it.
int MapCaret(int show) {
  const int old = g_showCaret;
  g_showCaret = show;
  return old;
}

CPoint SetCaretPt(CPoint pt) {
  const CPoint old = g_caretPt;
  g_caretPt = pt;
  return old;
}

unsigned long GetCaretWin() {
  if (!g_timers) return 0;
  const afc::TimerTable::Entry& e = g_timers->At(idCaretTimer);
  return e.ticks ? e.window : 0;
}

// With screen nonzero the point is in root coordinates, 5 pixels lower and held inside the window:
// a caret at (10, 40) in a 50x30 window at (100, 200) gives (110, 245), and y is cut to 230.
CPoint GetCaretPt(int screen) {
  if (!screen) return g_caretPt;
  int x = 0, y = 0, w = 0, h = 0;
  afc::RootRectOf(GetCaretWin(), &x, &y, &w, &h);
  CPoint pt(g_caretPt.x + x, g_caretPt.y + y + 5);
  if (pt.x > x + w) pt.x = x + w;
  if (pt.y > y + h) pt.y = y + h;
  return pt;
}

unsigned long ClearCaret() {
  unsigned long old = 0;
  if (g_timers) {
    afc::TimerTable::Entry& e = g_timers->At(idCaretTimer);
    old = e.window;
    e.ticks = 0;
    e.window = 0;
  }
  DevTrace("ClearCaret--\n");
  return old;
}

void DrawCaret() {
  const unsigned long window = GetCaretWin();
  if (!dsply || !window) return;
  // The GC's drawing function is read here and put back after the two lines, so later drawing with
  // this GC is not inverted.
  GC gc = GetGC(window);
  XGCValues old{};
  XGetGCValues(dsply, gc, GCFunction, &old);
  // GXnor over a foreground of 0 inverts, so a second drawing restores.
  XSetFunction(dsply, gc, GXnor);
  CPoint pt = g_caretPt;
  if (AWnd* wnd = afc::WindowMap::Find(window)) {
    pt.x += wnd->m_ptClientOrg.x;
    pt.y += wnd->m_ptClientOrg.y;
  }
  // Two lines side by side make a caret two pixels wide and g_caretH tall.
  XDrawLine(dsply, window, gc, pt.x, pt.y, pt.x, pt.y + g_caretH);
  XDrawLine(dsply, window, gc, pt.x + 1, pt.y, pt.x + 1, pt.y + g_caretH);
  XSetFunction(dsply, gc, old.function);
  ReleaseGC(gc);
}
