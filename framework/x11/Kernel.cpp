// The kernel's start and end, its globals, the idle wait and the parts of
// event handling that every loop shares.
#include "framework/AfcKernel.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "base/ProgramLines.h"
#include "framework/CWinApp.h"
#include "framework/SysUtil.h"
#include "framework/internal/Clock.h"
#include "framework/internal/KernelHooks.h"
#include "framework/internal/LocalPosts.h"
#include "framework/internal/Signals.h"
#include "framework/internal/TimerTable.h"
#include "framework/internal/WindowMap.h"
#include "framework/x11/CtrlEvents.h"
#include "framework/x11/KernelInternal.h"

Display* dsply = nullptr;
int scrn = 0;
GC gGC = nullptr;
unsigned long gpxlWhite = 0, gpxlBlack = 0;
unsigned long gpxlBright = 0, gpxlDark = 0;
double gScrnHorzRes = 96.0, gScrnVertRes = 96.0;
int gSysType = kSysUnknown;

namespace {

// Xlib's internal connections (the display's own is not among them). A
// vector and poll rather than an fd_set, so a descriptor above 1023 is safe.
std::vector<int> g_X_fds;
Atom g_atomClipboard = 0;
long g_waitLimitUs = -1;  // none
afc::LocalPosts g_ownPosts;

unsigned long AllocEdgeColour(unsigned short r, unsigned short g, unsigned short b,
                              unsigned long fallback) {
  XColor c{};
  c.red = r;
  c.green = g;
  c.blue = b;
  c.flags = DoRed | DoGreen | DoBlue;
  return XAllocColor(dsply, DefaultColormap(dsply, scrn), &c) ? c.pixel : fallback;
}

double DotsPerInch(int pixels, int millimetres) {
  if (millimetres <= 0) return 96.0;
  return pixels / (millimetres / 25.4);
}

// Sleeps for at most waitMs (TimerTable::kNever: without a limit), until the
// display's connection, one of Xlib's internal connections or the signal
// pipe has input; serves the internal connections that woke it.
void Sleep(uint32_t waitMs) {
  std::vector<pollfd> fds;
  fds.reserve(g_X_fds.size() + 2);
  if (dsply) fds.push_back(pollfd{ConnectionNumber(dsply), POLLIN, 0});
  // A terminating signal that came just before the sleep would otherwise
  // wait for the next event to be acted on.
  const int signalFd = afc::SignalWakeFd();
  if (signalFd >= 0) fds.push_back(pollfd{signalFd, POLLIN, 0});
  const size_t internalFrom = fds.size();
  for (int fd : g_X_fds) fds.push_back(pollfd{fd, POLLIN, 0});
  long long waitUs = waitMs == afc::TimerTable::kNever ? -1 : static_cast<long long>(waitMs) * 1000;
  if (g_waitLimitUs >= 0 && (waitUs < 0 || waitUs > g_waitLimitUs)) waitUs = g_waitLimitUs;
  timespec wait{};
  if (waitUs >= 0)
    wait = timespec{static_cast<time_t>(waitUs / 1000000),
                    static_cast<long>((waitUs % 1000000) * 1000)};
  if (ppoll(fds.data(), fds.size(), waitUs >= 0 ? &wait : nullptr, nullptr) <= 0 || !dsply) return;
  afc::DrainSignalWakeFd();
  for (size_t i = internalFrom; i < fds.size(); ++i) {
    if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) XProcessInternalConnection(dsply, fds[i].fd);
  }
}

// What the application's idle work asks: to run again within that many
// milliseconds. Never more often than once a tick: work that stays due
// would otherwise keep the loop from sleeping at all.
uint32_t IdleWorkWaitMs() {
  if (!uniqueAFCAppPointer) return afc::TimerTable::kNever;
  const uint32_t ms = uniqueAFCAppPointer->IdleWorkDueMs();
  return ms < afc::TimerTable::kTickMs ? afc::TimerTable::kTickMs : ms;
}

}  // namespace

int AfcKnrlInit() {
  dsply = XOpenDisplay(nullptr);
  if (!dsply) {
    const char* name = std::getenv("DISPLAY");
    programlines::SayF(
        "cannot open the X display \"%s\"; is DISPLAY right and the X server running?",
        name ? name : "");
    std::exit(1);
  }
  scrn = DefaultScreen(dsply);
  afc::InstallSignalHandlers();
  g_X_fds.clear();
  XAddConnectionWatch(dsply, reinterpret_cast<XConnectionWatchProc>(&ConnectionWatch),
                      reinterpret_cast<XPointer>(dsply));
  afc::CreateKernelTimers();
  g_atomClipboard = XInternAtom(dsply, "CLIPBOARD", False);
  if (afc::GetKernelHooks().init) afc::GetKernelHooks().init();

  gpxlWhite = WhitePixel(dsply, scrn);
  gpxlBlack = BlackPixel(dsply, scrn);
  gpxlBright = AllocEdgeColour(0xEDED, 0xEDED, 0xEDED, gpxlWhite);
  gpxlDark = AllocEdgeColour(0x9323, 0x9323, 0xA323, gpxlBlack);

  gScrnHorzRes = DotsPerInch(DisplayWidth(dsply, 0), DisplayWidthMM(dsply, scrn));
  gScrnVertRes = DotsPerInch(DisplayHeight(dsply, 0), DisplayHeightMM(dsply, scrn));
  gSysType = GetSysType();
  return gSysType;
}

namespace {

// The requests still in Xlib's buffer when the process ends go with the
// connection, unsent: a dialog's last one gives the keyboard focus back to
// the window that had it, and without it the server moved the focus off the
// program's destroyed windows to None or the root, where no window took a
// key. A round trip also has every error of those requests reported.
void SyncAtExit() {
  if (dsply) XSync(dsply, False);
}

}  // namespace

void AfcKnrlExit() {
  SyncAtExit();
  afc::DestroyKernelTimers();
}

void ConnectionWatch(Display*, char*, int fd, int opening, char**) {
  auto it = std::find(g_X_fds.begin(), g_X_fds.end(), fd);
  if (opening) {
    if (it == g_X_fds.end()) g_X_fds.push_back(fd);
  } else if (it != g_X_fds.end()) {
    g_X_fds.erase(it);
  }
}

void AfcRunPendingSignal() {
  // Set once the exit callback has begun: a second signal (Ctrl+C pressed
  // again while the save runs) that a loop inside the callback finds is
  // dropped, or the callback would start its saves again over its own.
  static bool s_exiting = false;
  const int sig = afc::TakePendingSignal();
  if (!sig || s_exiting) return;
  s_exiting = true;
  // The exit callback ends the process: the focus a modal dialog took goes
  // back first.
  afc::x11::GiveFocusBackAtExit();
  SyncAtExit();
  if (funcUserExceptionHandler) funcUserExceptionHandler(sig);
  std::exit(0);
}

bool AfcSignalPending() { return afc::PendingSignal() != 0; }

namespace afc {

unsigned long ClipboardAtom() { return g_atomClipboard; }

void LoopHousekeeping() {
  AfcRunPendingSignal();
  WindowMap::Bury();
}

void IdleWait() {
  if (uniqueAFCAppPointer) uniqueAFCAppPointer->DoThingsWhenIdle(1);
  // What the idle work asked for goes out, and an event that came in
  // meanwhile (a reply reads the events ahead of it into Xlib's queue) is
  // handled at once: the connection would not wake the sleep for it. So is
  // a message the idle work posted to a window of the program's own.
  const bool queued = !g_ownPosts.Empty() || (dsply && XEventsQueued(dsply, QueuedAfterFlush) > 0);
  const uint32_t waitMs =
      IdleWaitMs(KernelTimers(), NowMs(), queued, CurrentTimerInterest(), IdleWorkWaitMs());
  if (waitMs > 0) Sleep(waitMs);
  // Also after an event: events the filters take (the XIM transport's)
  // never reach the pump of the loops' dispatch, and a client that types
  // on must not hold the timers up.
  PumpTimer();
}

LocalPosts& OwnPosts() { return g_ownPosts; }

bool TakeEvent(XEvent* ev) {
  if (!dsply) return false;
  if (!g_ownPosts.Empty()) {
    if (g_ownPosts.FirstIsDue(XEventsQueued(dsply, QueuedAlready))) {
      TakeOwnPost(ev);
      return true;
    }
    // Events are queued ahead of the first message.
    XNextEvent(dsply, ev);
    g_ownPosts.EventTaken();
    return true;
  }
  if (!XPending(dsply)) return false;
  XNextEvent(dsply, ev);
  return true;
}

long SetIdleWaitLimitForTest(long usec) {
  const long old = g_waitLimitUs;
  g_waitLimitUs = usec;
  return old;
}

bool HandleSelectionEvent(XEvent* event) {
  const KernelHooks& hooks = GetKernelHooks();
  if (event->type == SelectionRequest) {
    const XSelectionRequestEvent& req = event->xselectionrequest;
    if (req.selection != g_atomClipboard || !hooks.serveRequest || !hooks.hasText) return false;
    const unsigned long mainWin = uniqueAFCAppPointer ? uniqueAFCAppPointer->m_hMainWnd : 0;
    if (mainWin && XGetSelectionOwner(dsply, g_atomClipboard) == mainWin && hooks.hasText())
      hooks.serveRequest(event);
    return false;
  }
  if (event->type == SelectionClear) {
    if (event->xselectionclear.selection != g_atomClipboard) return false;
    if (hooks.clear) hooks.clear();
    return true;
  }
  return false;
}

bool FilteredAway(XEvent* event) {
  if (IsWinMsg(event)) return false;
  return XFilterEvent(event, None) == True;
}

}  // namespace afc
