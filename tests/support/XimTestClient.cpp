/*
 * Runs a real Xlib XIM client. Open builds locale, display, window, input method, input context
 * and focus in that order, returning the name of the step that failed, and Close tears them down
 * in reverse. Keys enter as synthetic events or as XTEST strokes. Serve drains the connection
 * through Handle, which gives XFilterEvent the first look, keeps the context's focus in step with
 * the window's and records each key that passes, along with the text its lookup yields. The trace
 * helpers read kvr's trace file to learn when kvr is done with keys, and AskServer ends a wait
 * with a round trip.
 */
#include "tests/support/XimTestClient.h"

#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <clocale>

#include "tests/support/FileText.h"
#include "tests/support/XTestKeys.h"

namespace kvrtest {

namespace {

// Any medium font for every charset of the locale, then anything at all.
constexpr const char* kFontSetPattern =
    "-*-*-medium-r-normal--16-*-*-*-*-*-*-*,-*-*-*-*-*--*-*-*-*-*-*-*-*";

}  // namespace

std::string XimTestClient::Open(const XimClientOptions& options) {
  // Close comes first so that a second Open does not keep the previous connection and context.
  Close();
  m_options = options;
  // The locale must be set before XSupportsLocale and XSetLocaleModifiers, which act on the
  // current locale; XOpenIM then reads the modifiers.
  if (!std::setlocale(LC_ALL, options.locale.c_str())) return "setlocale " + options.locale;
  if (!XSupportsLocale()) return "XSupportsLocale " + options.locale;
  if (!XSetLocaleModifiers(("@im=" + options.imName).c_str())) return "XSetLocaleModifiers";
  m_dpy = XOpenDisplay(nullptr);
  if (!m_dpy) return "XOpenDisplay";
  // The window stays unmapped until its events are selected below.
  m_win = XCreateSimpleWindow(m_dpy, DefaultRootWindow(m_dpy), 10, 10, 200, 100, 0, 0, 0);
  m_im = XOpenIM(m_dpy, nullptr, nullptr, nullptr);
  if (!m_im) return "XOpenIM";
  XIMStyles* styles = nullptr;
  // XGetIMValues returns the name of the first value it could not get, so a non-null result is a
  // failure.
  if (XGetIMValues(m_im, XNQueryInputStyle, &styles, nullptr) || !styles)
    return "XNQueryInputStyle";
  bool offered = false;
  for (int i = 0; i < styles->count_styles; ++i)
    offered = offered || styles->supported_styles[i] == options.style;
  XFree(styles);
  if (!offered) return "style not offered";

  if (options.style & XIMPreeditPosition) {
    char** missing = nullptr;
    int nMissing = 0;
    char* defString = nullptr;
    m_fontSet = XCreateFontSet(m_dpy, kFontSetPattern, &missing, &nMissing, &defString);
    // Charsets with no font are tolerated; only a missing font set fails.
    if (missing) XFreeStringList(missing);
    if (!m_fontSet) return "XCreateFontSet";
    XPoint spot{options.spotX, options.spotY};
    // XNLineSpace is passed only when positive; otherwise the input method is left to choose.
    XVaNestedList pre =
        options.lineSpace > 0
            ? XVaCreateNestedList(0, XNSpotLocation, &spot, XNFontSet, m_fontSet, XNLineSpace,
                                  options.lineSpace, nullptr)
            : XVaCreateNestedList(0, XNSpotLocation, &spot, XNFontSet, m_fontSet, nullptr);
    m_ic = XCreateIC(m_im, XNInputStyle, options.style, XNClientWindow, m_win, XNFocusWindow, m_win,
                     XNPreeditAttributes, pre, nullptr);
    XFree(pre);
  } else {
    m_ic = XCreateIC(m_im, XNInputStyle, options.style, XNClientWindow, m_win, XNFocusWindow, m_win,
                     nullptr);
  }
  if (!m_ic) return "XCreateIC";
  // The events the input method asks to filter are added to the window's selection so that they
  // reach XFilterEvent.
  if (XGetICValues(m_ic, XNFilterEvents, &m_filterMask, nullptr)) return "XNFilterEvents";
  XSelectInput(m_dpy, m_win, KeyPressMask | KeyReleaseMask | FocusChangeMask | m_filterMask);
  XMapWindow(m_dpy, m_win);
  // The context takes the focus now; later FocusIn and FocusOut events keep it in step in Handle.
  XSetICFocus(m_ic);
  XSync(m_dpy, False);
  return "";
}

void XimTestClient::Close() {
  // Teardown runs in reverse: the context goes before its input method, and the font set and input
  // method go before the display they use.
  if (m_ic) XDestroyIC(m_ic);
  m_ic = nullptr;
  if (m_im) XCloseIM(m_im);
  m_im = nullptr;
  if (m_fontSet) XFreeFontSet(m_dpy, m_fontSet);
  m_fontSet = nullptr;
  if (m_dpy) XCloseDisplay(m_dpy);
  m_dpy = nullptr;
  m_win = None;
}

void XimTestClient::DestroyIc() {
  if (m_ic) XDestroyIC(m_ic);
  m_ic = nullptr;
}

void XimTestClient::SendKey(int type, KeySym sym, unsigned state) {
  XEvent ev{};
  ev.xkey.type = type;
  ev.xkey.display = m_dpy;
  ev.xkey.window = m_win;
  ev.xkey.root = DefaultRootWindow(m_dpy);
  ev.xkey.time = CurrentTime;
  ev.xkey.keycode = XKeysymToKeycode(m_dpy, sym);
  ev.xkey.state = state;
  ev.xkey.same_screen = True;
  // Delivered only to clients that selected this mask on m_win, which Open does for this one; the
  // keycode is 0 when no key makes sym.
  XSendEvent(m_dpy, m_win, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &ev);
}

void XimTestClient::TapKey(KeySym sym, unsigned state) {
  SendKey(KeyPress, sym, state);
  SendKey(KeyRelease, sym, state);
  // Flushes without waiting; the events are handled only when Serve runs.
  XFlush(m_dpy);
}

bool XimTestClient::XTestKey(KeySym sym, unsigned state, int holdMs, int gapMs) {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(m_dpy, &focus, &revert);
  // The focus is taken only when another window has it.
  if (focus != m_win) FocusWindow(m_dpy, m_win);
  // Each stroke reaches this client (and through it the input method)
  // before the next is made: a key the input method grabs for itself must
  // not overtake the keys this client forwards.
  if (!kvrtest::XTestKey(m_dpy, sym, state, true)) return false;
  XSync(m_dpy, False);
  Serve(holdMs);
  // The release's result is ignored, since the press has already shown that a key makes sym.
  kvrtest::XTestKey(m_dpy, sym, state, false);
  XSync(m_dpy, False);
  Serve(gapMs);
  return true;
}

void XimTestClient::TakeKeyPress(XKeyEvent* key) {
  // Looks up into 64 stack bytes first. On XBufferOverflow, n is the size needed: a 100-byte
  // commit grows big to 101 bytes and repeats the lookup on the same event.
  char small[64];
  std::string big;
  char* buf = small;
  int size = sizeof small;
  for (;;) {
    KeySym sym = 0;
    Status status = 0;
    int n = 0;
    switch (m_options.lookup) {
      case TextLookup::Mb: n = XmbLookupString(m_ic, key, buf, size, &sym, &status); break;
      case TextLookup::Utf8: n = Xutf8LookupString(m_ic, key, buf, size, &sym, &status); break;
      case TextLookup::Latin1:
        // XLookupString ignores the context, so its status is forced to XLookupChars to keep its
        // bytes.
        n = XLookupString(key, buf, size, &sym, nullptr);
        status = XLookupChars;
        break;
    }
    if (status == XBufferOverflow) {
      big.assign(static_cast<size_t>(n) + 1, '\0');
      buf = big.data();
      size = n + 1;
      continue;
    }
    // Only XLookupChars and XLookupBoth add bytes; XLookupKeySym alone and XLookupNone add
    // nothing.
    if (n > 0 && (status == XLookupChars || status == XLookupBoth))
      m_received.append(buf, static_cast<size_t>(n));
    return;
  }
}

XPoint XimTestClient::MoveSpot(short x, short y, int serveMs) {
  XPoint spot{x, y};
  XVaNestedList pre = XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
  XSetICValues(m_ic, XNPreeditAttributes, pre, nullptr);
  XFree(pre);
  Serve(serveMs);
  int rx = 0, ry = 0;
  Window child = 0;
  // The root position is computed by the server from the window's place, not asked of the input
  // method.
  XTranslateCoordinates(m_dpy, m_win, DefaultRootWindow(m_dpy), x, y, &rx, &ry, &child);
  return XPoint{static_cast<short>(rx), static_cast<short>(ry)};
}

void XimTestClient::Handle(XEvent& ev) {
  // With None, XFilterEvent uses the event's own window; true means the input method took the
  // event, which is then not recorded.
  if (XFilterEvent(&ev, None)) return;
  // As applications do: the input context has the focus while the window
  // has it.
  if (ev.type == FocusIn && ev.xfocus.window == m_win && m_ic) XSetICFocus(m_ic);
  if (ev.type == FocusOut && ev.xfocus.window == m_win && m_ic) XUnsetICFocus(m_ic);
  if (ev.type != KeyPress && ev.type != KeyRelease) return;
  // Presses and releases are both recorded, but only presses are looked up, and only while a
  // context exists.
  m_keys.push_back(ev.xkey);
  if (ev.type == KeyPress && m_ic) TakeKeyPress(&ev.xkey);
}

void XimTestClient::HandleQueuedInOwnQueue() {
  std::vector<XEvent> queue;
  while (XPending(m_dpy)) {
    queue.emplace_back();
    XNextEvent(m_dpy, &queue.back());
  }
  // Events that Xlib queues while these are handled are left for the next Serve.
  for (XEvent& ev : queue) Handle(ev);
}

void XimTestClient::Serve(int ms, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    while (XPending(m_dpy)) {
      XEvent ev;
      XNextEvent(m_dpy, &ev);
      Handle(ev);
    }
    // Queued events are drained before done is checked, so a done() that already holds at entry
    // still handles them.
    if ((done && done()) || std::chrono::steady_clock::now() >= deadline) return;
    pollfd p{ConnectionNumber(m_dpy), POLLIN, 0};
    // Sleeps at most 10 ms, waking early when the connection has data, so the deadline and done
    // are checked often.
    poll(&p, 1, 10);
  }
}

bool XimTestClient::ServeUntilBack(char c, int maxMs, size_t times) {
  // With times 2, "a\tb\t" is done (the last byte is a Tab and there are two); "\tab" is not,
  // since its last byte is not a Tab.
  const auto back = [&] {
    return !m_received.empty() && m_received.back() == c &&
           static_cast<size_t>(std::count(m_received.begin(), m_received.end(), c)) >= times;
  };
  Serve(maxMs, back);
  if (!back()) return false;
  // Only the final c is removed; earlier ones stay in m_received.
  m_received.pop_back();
  return true;
}

bool XimTestClient::ReleasesTraced(const std::string& tracePath, size_t from, KeySym sym,
                                   size_t n) const {
  // kvr's line: "<ms> key c<id> ic <id> type 3 code <code> kept|back".
  const std::string release = " type " + std::to_string(KeyRelease) + " code " +
                              std::to_string(XKeysymToKeycode(m_dpy, sym)) + " ";
  const std::string trace = ReadFileText(tracePath);
  size_t seen = 0;
  for (size_t at = from, end; seen < n && at < trace.size(); at = end + 1) {
    end = trace.find('\n', at);
    // Only complete lines count, and counting stops once n are seen.
    if (end == std::string::npos) break;  // a line still being written
    const std::string line = trace.substr(at, end - at);
    if (line.find(" key c") != std::string::npos && line.find(release) != std::string::npos) ++seen;
  }
  return seen >= n;
}

bool XimTestClient::ServeUntilKeysDone(const std::string& tracePath, size_t from,
                                       const std::vector<KeySym>& keys, int maxMs) {
  // With no keys, only the round trip is needed.
  if (keys.empty()) return AskServer();
  // n is how often the last key occurs: for {a, Tab, b, Tab}, two traced Tab releases are awaited.
  const size_t n = static_cast<size_t>(std::count(keys.begin(), keys.end(), keys.back()));
  const auto done = [&] { return ReleasesTraced(tracePath, from, keys.back(), n); };
  Serve(maxMs, done);
  // done is checked again because Serve may have stopped at the deadline.
  return done() && AskServer();
}

bool XimTestClient::AskServer() {
  if (!m_ic) return false;
  XPoint* spot = nullptr;
  // Getting a preedit attribute is a request kvr must answer; Xlib allocates the returned point,
  // which is freed below.
  XVaNestedList pre = XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
  const char* failed = XGetICValues(m_ic, XNPreeditAttributes, pre, nullptr);
  XFree(pre);
  if (spot) XFree(spot);
  return failed == nullptr;
}

// Only the records are cleared; the connection and the context stay open.
void XimTestClient::Clear() {
  m_received.clear();
  m_keys.clear();
}

}  // namespace kvrtest
