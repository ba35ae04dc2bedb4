// EventAccess.h: the few readings of an XEvent that code above the x11 layer
// needs, so that it can stay free of Xlib.
#pragma once

#include "base/Geometry.h"
#include "framework/XTypes.h"

namespace afc {
namespace x11 {

// How the base window procedure sees an event.
enum class WinprocEvent { DoubleClickMsg, LeftPress, OtherPress, Motion, Other };
WinprocEvent ClassifyForWinproc(const XEvent* event);

// The x and y of a button or motion event.
CPoint EventPoint(const XEvent* event);

// (x, y, x + width, y + height) of an Expose event.
CRect ExposeRect(const XEvent* event);

// True for an Expose event after which no more of its series follows, so a
// window that paints itself whole paints now: the server's last (count 0),
// or any sent one (InvalidateRect sends count 1, and a sent event is never
// followed by the rest of a server series).
bool EndsExposeSeries(const XEvent* event);

// True when event ends an Expose series (as above) and no Expose that ends
// a series of the same window already waits in the display's queue. A
// window that paints itself whole paints on such an event only: a change
// that moves or resizes a window and asks for its repaint gets the server's
// Expose and the sent one together, and painting on both drew it twice.
// Reads what the server has sent already; sends no request.
bool PaintsNow(const XEvent* event);

// The window an event is for.
unsigned long EventWindow(const XEvent* event);

}  // namespace x11
}  // namespace afc
