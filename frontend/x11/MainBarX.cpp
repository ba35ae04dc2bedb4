// The window procedures of the main bar, its status window and its tool-tip
// window: the X events they take and the lines they draw.
#include <X11/Xlib.h>

#include "engine/InputSettings.h"
#include "framework/AfcKernel.h"
#include "framework/CFont.h"
#include "framework/CWinApp.h"
#include "framework/Colours.h"
#include "framework/WinGeometry.h"
#include "framework/WinMsg.h"
#include "framework/x11/EventAccess.h"
#include "frontend/BarCommands.h"
#include "frontend/BarKeys.h"
#include "frontend/BarMouse.h"
#include "frontend/InputPanes.h"
#include "frontend/MainBar.h"
#include "frontend/XimGlue.h"
#include "frontend/internal/MainBarWindows.h"

namespace {

constexpr unsigned long kToolTipInk = 0x9A009B;
constexpr unsigned long kStatusInk = 0x0000FF;
constexpr int kTextCell = 16;

int WinMsgProc(XEvent* event) {
  switch (WinMsgId(event)) {
    case WM_KVR_KEY:
    case WM_KVR_TRIGGER: return BarKeyMessage(event);
    case WM_AFC_COMMAND: {
      const int result = OnBarCommand(WinMsgWord(event, 0));
      // A menu or a dialog took the pointer's crossings of the bar.
      KeepKeysOffBar();
      return result;
    }
    case WM_AFC_DESTROY: GiveBackFocusAtEnd(); return 1;
    case WM_KVR_ENGLISHKEY: OnEnglishKey(WinMsgWord(event, 0)); return 1;
    case WM_AFC_CREATE: OnBarCreate(event->xclient.window); return 1;
    case WM_AFC_AFTERCREATE: PlaceStatusWindow(); return 1;
    case WM_AFC_TIMER:
      // What waited long for a client's focus or for another client's keys
      // goes, even while a menu or dialog is up.
      IMSendHeld(ims);
      if (XimHeldTimer(static_cast<int>(WinMsgWord(event, 0)))) return 1;
      if (XimKeyOrderTimer(static_cast<int>(WinMsgWord(event, 0)))) return 1;
      OnBarTimer(static_cast<int>(WinMsgWord(event, 0)));
      return 1;
    default: return 1;
  }
}

// Draws a text window: its lines from (3, 2) down in ink, then a 1-pixel
// outline in the foreground the GC had before.
void DrawTextWindow(Window window, const textwin::Layout& text, unsigned long ink, int mode) {
  // One GC for both text windows, kept for the process (as the panes keep
  // theirs): what it holds from the last drawing is not sent again.
  static GC gc = GetGC(window);
  if (!gc) return;
  XClearWindow(dsply, window);
  const unsigned long before = SetFgClr(gc, ink);
  int y = textwin::kTextY;
  for (const std::string& line : text.lines) {
    ChBmpStrOut(window, gc, textwin::kTextX, y, line.c_str(), 0, 0, kTextCell, kTextCell, 0,
                nullptr, 0, mode, 1);
    y += text.lineStep;
  }
  SetFgClrPxl(gc, before);
  const CSize size = GetWinSize(window);
  if (size.cx > 0 && size.cy > 0) {
    XDrawRectangle(dsply, window, gc, 0, 0, static_cast<unsigned>(size.cx - 1),
                   static_cast<unsigned>(size.cy - 1));
  }
}

}  // namespace

int MainWndProc(XEvent* event) {
  if (!event) return 0;
  if (event->type == ClientMessage) return WinMsgProc(event);
  switch (event->type) {
    case Expose:
      if (afc::x11::PaintsNow(event)) PaintMain(event->xexpose.window, event, 0);
      return 1;
    case ButtonPress: OnBarPress(CPoint(event->xbutton.x, event->xbutton.y)); return 1;
    case ButtonRelease:
      OnBarRelease(CPoint(event->xbutton.x, event->xbutton.y));
      // After a drag, or a menu whose loop took the crossings.
      KeepKeysOffBar();
      return 1;
    case EnterNotify:
    case LeaveNotify:
    // The focus back to the pointer, which is on the bar (the window the
    // bar gave it to went).
    case FocusIn: KeepKeysOffBar(); return 1;
    case MotionNotify: OnBarMotion(CPoint(event->xmotion.x, event->xmotion.y)); return 1;
    default: return 1;
  }
}

int StatusWndProc(XEvent* event) {
  if (!afc::x11::PaintsNow(event)) return 1;
  const int chnUI = cfgInputManager.ChnUI;
  const Window w = event->xexpose.window;
  SetWinLang(w, chnUI == 2 ? kUILangBig5 : kUILangGbk);
  DrawTextWindow(w, gStatusLayout, kStatusInk, chnUI == 0 ? kChStrGbk : kChStrAuto);
  return 1;
}

int ToolTipWndProc(XEvent* event) {
  if (!afc::x11::PaintsNow(event)) return 1;
  const int mode = cfgInputManager.ChnUI < 2 ? kChStrGbk : kChStrBig5;
  DrawTextWindow(event->xexpose.window, gToolTipLayout, kToolTipInk, mode);
  return 1;
}

void RaiseBarKeepingState() {
  // Over other programs' windows, under the panes, with its tips.
  if (dsply) RaiseBarUnderPanes();
}
