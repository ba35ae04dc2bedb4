/*
 * Wraps Xlib behind plain functions that take XEvent pointers and windows as unsigned long, so
 * callers need no Xlib of their own. Calls that talk to the server check the shared display dsply
 * and their pointer arguments first, and do nothing or return 0 or false without them. Key readers
 * go through XLookupString, the focus helpers pair XGetInputFocus with XSetInputFocus, and
 * ShrinkImage box-averages pixels by splitting each one into its red, green and blue fields. A
 * file-local ModalFocus record, shared by BeginModalFocus, EndModalFocus and GiveFocusBackAtExit,
 * holds the outermost modal run's focus window and revert mode until the run count drops back to
 * zero.
 */
#include "framework/x11/CtrlEvents.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "framework/AfcKernel.h"

namespace afc {
namespace x11 {

EvKind EventKind(const XEvent* event) {
  if (!event) return EvKind::kOther;
  switch (event->type) {
    case KeyPress: return EvKind::kKeyPress;
    case KeyRelease: return EvKind::kKeyRelease;
    case ButtonPress: return EvKind::kButtonPress;
    case ButtonRelease: return EvKind::kButtonRelease;
    case MotionNotify: return EvKind::kMotion;
    case Expose: return EvKind::kExpose;
    case ClientMessage: return EvKind::kClientMessage;
    case FocusIn: return EvKind::kFocusIn;
    case FocusOut: return EvKind::kFocusOut;
    default: return EvKind::kOther;
  }
}

// The text XLookupString writes is thrown away; only the keysym is kept, NoSymbol (0) when the
// lookup finds none.
unsigned long EventKeySym(XEvent* event) {
  if (!event || (event->type != KeyPress && event->type != KeyRelease)) return 0;
  char text[32];
  KeySym sym = NoSymbol;
  XLookupString(&event->xkey, text, sizeof text, &sym, nullptr);
  return sym;
}

int LookupKeyEvent(XEvent* event, char* text, int size, unsigned long* keysym,
                   unsigned long* state) {
  // The outputs are cleared before any check, so every -1 return leaves keysym and state at 0; the
  // text is emptied once the buffer is known to be usable, so a non-key event leaves it empty.
  if (keysym) *keysym = 0;
  if (state) *state = 0;
  if (!text || size < 1) return -1;
  text[0] = 0;
  if (!event || (event->type != KeyPress && event->type != KeyRelease)) return -1;
  KeySym sym = NoSymbol;
  // A rebound keysym can give a text of any length: room for the NUL is
  // kept back.
  int n = XLookupString(&event->xkey, text, size - 1, &sym, nullptr);
  // Keeps n within the buffer whatever the lookup reports: with size 8, a report of 12 becomes 7,
  // and the NUL goes at text[7].
  n = n < 0 ? 0 : (n > size - 1 ? size - 1 : n);
  text[n] = 0;
  if (keysym) *keysym = sym;
  if (state) *state = event->xkey.state;
  return n;
}

bool EventShift(const XEvent* event) {
  if (!event) return false;
  if (event->type == KeyPress || event->type == KeyRelease) return event->xkey.state & ShiftMask;
  return false;
}

unsigned int EventState(const XEvent* event) {
  if (!event) return 0;
  switch (event->type) {
    case KeyPress:
    case KeyRelease: return event->xkey.state;
    case ButtonPress:
    case ButtonRelease: return event->xbutton.state;
    case MotionNotify: return event->xmotion.state;
    default: return 0;
  }
}

bool EventButton1Held(const XEvent* event) {
  if (!event) return false;
  if (event->type == MotionNotify) return event->xmotion.state & Button1Mask;
  if (event->type == ButtonPress || event->type == ButtonRelease)
    return event->xbutton.state & Button1Mask;
  return false;
}

bool EventLosesFocus(const XEvent* event) {
  if (!event || event->type != FocusOut) return false;
  const int detail = event->xfocus.detail;
  return detail != NotifyPointer && detail != NotifyInferior;
}

void GetInputFocus(unsigned long* window, int* revert) {
  Window w = None;
  // These defaults are what the caller gets when there is no display.
  int r = RevertToParent;
  if (dsply) XGetInputFocus(dsply, &w, &r);
  if (window) *window = w;
  if (revert) *revert = r;
}

void SetInputFocus(unsigned long window, int revert) {
  if (!dsply || !window) return;
  XSetInputFocus(dsply, window, revert, CurrentTime);
}

bool FocusFollowsPointer(unsigned long focus) {
  if (focus == PointerRoot) return true;
  // Compares against the root of every screen; with no display the loop never runs and only
  // PointerRoot counts.
  for (int i = 0; dsply && i < ScreenCount(dsply); ++i) {
    if (RootWindow(dsply, i) == focus) return true;
  }
  return false;
}

void GrabPointerOwner(unsigned long window) {
  if (!dsply || !window) return;
  XGrabPointer(dsply, window, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
               GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
}

void UngrabPointer() {
  if (dsply) XUngrabPointer(dsply, CurrentTime);
}

bool TakeNewestMotion(unsigned long window, XEvent* event) {
  if (!dsply || !event) return false;
  bool any = false;
  while (XCheckTypedWindowEvent(dsply, window, MotionNotify, event)) any = true;
  return any;
}

void DrawLine(unsigned long window, GC gc, int x1, int y1, int x2, int y2) {
  if (dsply && gc) XDrawLine(dsply, window, gc, x1, y1, x2, y2);
}

void DrawOutline(unsigned long window, GC gc, int x, int y, int w, int h) {
  if (dsply && gc && w >= 0 && h >= 0) XDrawRectangle(dsply, window, gc, x, y, w, h);
}

CSize ImageSize(const XImage* image) {
  return image ? CSize(image->width, image->height) : CSize(0, 0);
}

void DestroyImage(XImage* image) {
  if (image) XDestroyImage(image);
}

namespace {

// The shift and width of a colour field of a pixel.
struct Field {
  int shift = 0;
  unsigned long mask = 0;  // the field's bits, shifted down
};
// Finds the lowest set bit of the mask: 0xF800 gives shift 11 and mask 0x1F. A zero mask gives
// mask 0, which ShrinkImage reads as having no colour fields.
Field FieldOf(unsigned long mask) {
  Field f;
  if (!mask) return f;
  while (!(mask & 1UL)) {
    mask >>= 1;
    ++f.shift;
  }
  f.mask = mask;
  return f;
}

}  // namespace

XImage* ShrinkImage(XImage* image, int width, int height) {
  if (!image || width <= 0 || height <= 0 || width > image->width || height > image->height)
    return nullptr;
  // The sub-image gives an output of the right size and pixel format; every pixel of it is
  // overwritten below.
  XImage* out = XSubImage(image, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (!out) return nullptr;
  const Field fields[3] = {FieldOf(image->red_mask), FieldOf(image->green_mask),
                           FieldOf(image->blue_mask)};
  const bool colourFields = fields[0].mask && fields[1].mask && fields[2].mask;
  const long sw = image->width, sh = image->height;
  for (long y = 0; y < height; ++y) {
    // Source rows y0 up to y1 fall into output row y. With sh 10 and height 4 the rows are 0–2,
    // 2–5, 5–7 and 7–10; max keeps each block at least one row.
    const long y0 = y * sh / height, y1 = std::max((y + 1) * sh / height, y0 + 1);
    for (long x = 0; x < width; ++x) {
      const long x0 = x * sw / width, x1 = std::max((x + 1) * sw / width, x0 + 1);
      // Without colour fields the pixel values cannot be averaged, so the block's top-left pixel
      // is copied as it is.
      if (!colourFields) {
        XPutPixel(out, static_cast<int>(x), static_cast<int>(y),
                  XGetPixel(image, static_cast<int>(x0), static_cast<int>(y0)));
        continue;
      }
      unsigned long sum[3] = {0, 0, 0};
      for (long v = y0; v < y1; ++v)
        for (long u = x0; u < x1; ++u) {
          const unsigned long p = XGetPixel(image, static_cast<int>(u), static_cast<int>(v));
          for (int c = 0; c < 3; ++c) sum[c] += (p >> fields[c].shift) & fields[c].mask;
        }
      const unsigned long n = static_cast<unsigned long>((x1 - x0) * (y1 - y0));
      unsigned long pixel = 0;
      // Adding n / 2 rounds to the nearest value: a field sum of 7 over n 4 gives (7 + 2) / 4 = 2.
      // The average is then shifted back into its field.
      for (int c = 0; c < 3; ++c) pixel |= ((sum[c] + n / 2) / n) << fields[c].shift;
      XPutPixel(out, static_cast<int>(x), static_cast<int>(y), pixel);
    }
  }
  return out;
}

namespace {
// depth counts the modal runs still open; window and revert belong to the outermost run.
struct ModalFocus {
  int depth = 0;
  unsigned long window = 0;
  int revert = kRevertToParent;
};
ModalFocus g_modalFocus;
}  // namespace

void BeginModalFocus(unsigned long window, int revert) {
  // Only the run that takes depth from 0 to 1 records its focus; nested runs only add to the
  // count.
  if (g_modalFocus.depth++ == 0) {
    g_modalFocus.window = window;
    g_modalFocus.revert = revert;
  }
}

void EndModalFocus() {
  // An End with no open run leaves depth at 0 instead of going negative; the window is forgotten
  // when the last run ends.
  if (g_modalFocus.depth > 0 && --g_modalFocus.depth == 0) g_modalFocus.window = 0;
}

void GiveFocusBackAtExit() {
  if (g_modalFocus.depth > 0) SetInputFocus(g_modalFocus.window, g_modalFocus.revert);
}

}  // namespace x11
}  // namespace afc
