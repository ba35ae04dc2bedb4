/*
 * Gives callers above the x11 layer what they need from an XEvent, so they stay free of Xlib. The
 * static_assert stops the build when Xlib's XEvent and afc::kXEventBytes differ in size. A window
 * message is a ClientMessage in 32-bit format that carries kWinMsgMagic in one data word.
 * WinMsgId, WinMsgWord, WinMsgInt and WinMsgLong read such a message only after IsWinMsg accepts
 * it. PaintsNow builds on EndsExposeSeries by looking ahead in the queue.
 */
#include "framework/x11/EventAccess.h"

#include <X11/Xlib.h>

#include "framework/WinMsg.h"

static_assert(sizeof(XEvent) == afc::kXEventBytes, "XEvent size differs from XTypes.h");

namespace afc {
namespace x11 {

WinprocEvent ClassifyForWinproc(const XEvent* event) {
  switch (event->type) {
    case ClientMessage:
      // WinMsgId reads the message type only from an event that passes IsWinMsg; any other event
      // gives 0.
      return WinMsgId(event) == WM_AFC_DBLCLICK ? WinprocEvent::DoubleClickMsg
                                                : WinprocEvent::Other;
    case ButtonPress:
      return event->xbutton.button == Button1 ? WinprocEvent::LeftPress : WinprocEvent::OtherPress;
    case MotionNotify: return WinprocEvent::Motion;
    default: return WinprocEvent::Other;
  }
}

CPoint EventPoint(const XEvent* event) {
  if (event->type == MotionNotify) return CPoint(event->xmotion.x, event->xmotion.y);
  return CPoint(event->xbutton.x, event->xbutton.y);
}

CRect ExposeRect(const XEvent* event) {
  const XExposeEvent& e = event->xexpose;
  return CRect(e.x, e.y, e.x + e.width, e.y + e.height);
}

bool EndsExposeSeries(const XEvent* event) {
  if (!event || event->type != Expose) return false;
  // count tells how many more Expose events of the same series the server will still send.
  return event->xexpose.count == 0 || event->xexpose.send_event;
}

bool PaintsNow(const XEvent* event) {
  if (!EndsExposeSeries(event)) return false;
  Display* display = event->xany.display;
  // With no display there is no queue to look at, so the window paints now.
  if (!display) return true;
  struct Look {
    Window window;
    bool found;
  } look{event->xany.window, false};
  // Never takes an event out of the queue: the predicate only notes a match.
  auto note = [](Display*, XEvent* queued, XPointer arg) -> Bool {
    auto* l = reinterpret_cast<Look*>(arg);
    if (queued->xany.window == l->window && EndsExposeSeries(queued)) l->found = true;
    return False;
  };
  XEvent unused;
  // The predicate never accepts an event, so the scan goes over the whole queue and never writes
  // unused.
  XCheckIfEvent(display, &unused, note, reinterpret_cast<XPointer>(&look));
  return !look.found;
}

unsigned long EventWindow(const XEvent* event) { return event->xany.window; }

}  // namespace x11
}  // namespace afc

// --- Window messages --------------------------------------------------------

bool IsWinMsg(const XEvent* event) {
  // The data.l words carry meaning only in format 32; the magic word tells the framework's own
  // messages from other ClientMessages.
  return event && event->type == ClientMessage && event->xclient.format == 32 &&
         static_cast<uint32_t>(event->xclient.data.l[kWinMsgMagicWord]) == kWinMsgMagic;
}

int WinMsgId(const XEvent* event) {
  return IsWinMsg(event) ? static_cast<int>(event->xclient.message_type) : 0;
}

uint32_t WinMsgWord(const XEvent* event, int i) {
  // Only words 0 to 2 are read; any other index, or an event that is not a window message, gives
  // 0.
  if (!IsWinMsg(event) || i < 0 || i > 2) return 0;
  return static_cast<uint32_t>(event->xclient.data.l[i]);
}

// Reads the word's bits as signed, so 0xFFFFFFFF gives -1.
int32_t WinMsgInt(const XEvent* event, int i) { return static_cast<int32_t>(WinMsgWord(event, i)); }

unsigned long WinMsgLong(const XEvent* event, int i) {
  if (!IsWinMsg(event) || i < 0 || i > 2) return 0;
  // Unlike WinMsgWord, this keeps the whole long and does not cut it to 32 bits.
  return static_cast<unsigned long>(event->xclient.data.l[i]);
}
