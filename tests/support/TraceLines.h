// TraceLines.h: a running kvr's XIM trace (KVR_XIM_TRACE, which
// KvrProcess sets) as the end-to-end tests read it: what was added since a
// point, the lines that hold given parts, and a wait for the trace to show
// something; the focus made to follow the pointer onto a window, waited
// for in the trace. A line of a message reads "<ms> <way> c<connection>
// <major>/<minor> ic <id>...", way '<' for read and '>' for sent.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/FileText.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/RootRects.h"

namespace kvrtest {

// Asks ready every 10 ms until it holds or timeoutMs pass; whether it held.
inline bool PollUntil(const std::function<bool()>& ready, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

inline size_t TraceSize(const KvrProcess& kvr) { return ReadFileText(kvr.TracePath()).size(); }

// kvr's trace from byte `from` on.
inline std::string TraceFrom(const KvrProcess& kvr, size_t from) {
  const std::string all = ReadFileText(kvr.TracePath());
  return from < all.size() ? all.substr(from) : "";
}

// Calls use with each line of a trace (without its newline), in order.
inline void ForEachLine(const std::string& trace,
                        const std::function<void(const std::string& line)>& use) {
  size_t at = 0;
  while (at < trace.size()) {
    size_t end = trace.find('\n', at);
    if (end == std::string::npos) end = trace.size();
    use(trace.substr(at, end - at));
    at = end + 1;
  }
}

// Lines of a trace that hold every one of the parts.
inline size_t LinesWith(const std::string& trace, const std::vector<std::string>& parts) {
  size_t n = 0, at = 0;
  while (at < trace.size()) {
    size_t end = trace.find('\n', at);
    if (end == std::string::npos) end = trace.size();
    const std::string line = trace.substr(at, end - at);
    bool all = true;
    for (const std::string& p : parts) all = all && line.find(p) != std::string::npos;
    n += all ? 1 : 0;
    at = end + 1;
  }
  return n;
}

// Waits up to 30 s until kvr's trace from byte `from` on satisfies done;
// false at once when kvr has ended.
template <typename Done>
bool TraceShows(const KvrProcess& kvr, size_t from, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done(TraceFrom(kvr, from))) {
    if (std::chrono::steady_clock::now() >= deadline || !kvr.Running()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The requests of a client that tell kvr its context gained or lost the
// focus (XIM_SET_IC_FOCUS, XIM_UNSET_IC_FOCUS), as kvr read them.
inline size_t FocusChanges(const std::string& trace) {
  return LinesWith(trace, {" < c", " 58/"}) + LinesWith(trace, {" < c", " 59/"});
}
// The key presses clients forwarded (XIM_FORWARD_EVENT), as kvr read them.
inline size_t ForwardedPresses(const std::string& trace) {
  return LinesWith(trace, {" < c", " 60/", " type 2 "});
}
// The key releases clients forwarded, as kvr read them.
inline size_t ForwardedReleases(const std::string& trace) {
  return LinesWith(trace, {" < c", " 60/", " type 3 "});
}
// Whether kvr is done with every key event the trace shows it read: its
// line for each ("key c… kept" or "… back") once it has answered or kept
// it. A client waits for kvr's answer to each key it forwards.
inline bool ForwardedKeysDone(const std::string& trace) {
  return LinesWith(trace, {" key c"}) >= LinesWith(trace, {" < c", " 60/"});
}

// Makes the keyboard focus follow the pointer, as the X server has it
// without a window manager (focus PointerRoot, or the root window, where a
// program that had the focus leaves it when it ends), and puts the pointer
// on win's middle; true once kvr has taken the focus-in of win's context.
inline bool FocusFollowsPointerOnto(Display* dpy, const KvrProcess& kvr, Window win,
                                    Window focus = PointerRoot) {
  const size_t from = TraceSize(kvr);
  const Rect r = RootRect(dpy, win);
  const Window root = DefaultRootWindow(dpy);
  XSetInputFocus(dpy, focus, RevertToPointerRoot, CurrentTime);
  // Off the window first: the pointer may rest on it already (the screen's
  // middle), and its focus-in may have come before.
  XWarpPointer(dpy, None, root, 0, 0, 0, 0, DisplayWidth(dpy, 0) - 1, DisplayHeight(dpy, 0) - 1);
  XWarpPointer(dpy, None, root, 0, 0, 0, 0, r.x + r.w / 2, r.y + r.h / 2);
  XSync(dpy, False);
  return TraceShows(kvr, from,
                    [](const std::string& t) { return t.find(" focus-in ") != std::string::npos; });
}

}  // namespace kvrtest
