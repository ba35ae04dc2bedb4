// The three event loops: the main loop (CWinApp::Run) and the modal loops of
// dialogs and popup menus. Every event first passes Xlib's filters (the XIM
// transport is served only this way), so XIM clients are served while a
// dialog or a menu is up. Window messages skip the filters.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <optional>

#include "framework/AWnd.h"
#include "framework/AfcKernel.h"
#include "framework/CFont.h"
#include "framework/CWinApp.h"
#include "framework/ModalHosts.h"
#include "framework/x11/KernelInternal.h"

namespace afc {

int MainLoopTurn() {
  LoopHousekeeping();
  CWinApp* app = uniqueAFCAppPointer;
  XEvent* ev = app->GetCurrentEvent();
  if (!TakeEvent(ev)) {
    IdleWait();
    return 0;
  }
  if (!RouteAroundEndedGrab(ev)) return 0;
  if (HandleSelectionEvent(ev)) return 0;
  if (FilteredAway(ev)) return 0;
  PumpTimer();
  AWnd* wnd = AfcFindWnd(ev->xany.window);
  const int r = wnd ? wnd->ProcessEv(ev) : 0;
  app->HandleEvent(r);
  return 1;
}

}  // namespace afc

int CWinApp::Run() {
  for (;;) afc::MainLoopTurn();
}

namespace {

// The skeleton of the modal loops: turns until ended() holds; each pending
// event goes to handle, which returns true when the loop must stop at once.
template <class Ended, class Handle>
void RunModal(Ended ended, Handle handle) {
  while (!ended()) {
    afc::LoopHousekeeping();
    XEvent ev;
    if (!afc::TakeEvent(&ev)) {
      afc::IdleWait();
      continue;
    }
    if (!afc::RouteAroundEndedGrab(&ev)) continue;
    if (handle(&ev)) break;
  }
}

}  // namespace

int DoMenuEventLoop(unsigned long menuWindow, IMenuHost* menu) {
  if (!menu) return 0;
  // The menu acts on no timer message but of its own window's.
  const afc::TimerInterestScope interest([menuWindow](unsigned long w) { return w == menuWindow; });
  RunModal([menu] { return menu->GetMenuResult() != 0; },
           [menuWindow](XEvent* ev) {
             if (afc::FilteredAway(ev)) return false;
             PumpTimer();
             if (AWnd* wnd = AfcFindWnd(menuWindow)) wnd->ProcessEv(ev);
             return false;
           });
  return menu->GetMenuResult();
}

namespace {

bool IsEscapePress(XEvent* ev) {
  if (ev->type != KeyPress) return false;
  char text[100];
  KeySym sym = NoSymbol;
  XLookupString(&ev->xkey, text, sizeof text, &sym, nullptr);
  return sym == XK_Escape;
}

// An Alt shortcut of a dialog's control: Alt held, Ctrl not.
bool IsShortcutPress(XEvent* ev, KeySym* sym) {
  if (ev->type != KeyPress || !(ev->xkey.state & Mod1Mask) || (ev->xkey.state & ControlMask))
    return false;
  char text[16];
  *sym = NoSymbol;
  XLookupString(&ev->xkey, text, sizeof text, sym, nullptr);
  return *sym != NoSymbol;
}

// One event of a modal dialog. Returns true when the dialog has ended.
bool DialogEvent(unsigned long dialogWindow, IDialogHost* dialog, XEvent* ev) {
  if (afc::HandleSelectionEvent(ev)) return false;
  if (afc::FilteredAway(ev)) return false;
  if (IsEscapePress(ev)) {
    dialog->OnEscapeKey(ev);
    return dialog->IsDlgEnded() != 0;
  }
  KeySym shortcut = NoSymbol;
  if (IsShortcutPress(ev, &shortcut) && dialog->TakeShortcutKey(shortcut))
    return dialog->IsDlgEnded() != 0;
  if (const unsigned long capture = dialog->GetCaptureWin()) {
    if (ev->type == MotionNotify || ev->type == ButtonRelease) ev->xany.window = capture;
  }
  if (AWnd* ctrl = dialog->GetDlgCtr(ev->xany.window)) {
    ctrl->Winproc(ev);
    return dialog->IsDlgEnded() != 0;
  }
  if (ev->xany.window != dialogWindow && ev->type != Expose) return false;
  PumpTimer();
  if (AWnd* wnd = AfcFindWnd(ev->xany.window)) {
    // A window of a dialog under this one is drawn with that dialog's
    // fonts, which may be smaller than this one's.
    std::optional<UIFontOverride> own;
    if (ev->xany.window != dialogWindow) {
      if (const UIFontPair* fonts = WindowUIFonts(ev->xany.window)) own.emplace(*fonts);
    }
    wnd->ProcessEv(ev);
  }
  return dialog->IsDlgEnded() != 0;
}

}  // namespace

int DoDlgEventLoop(unsigned long dialogWindow, IDialogHost* dialog) {
  if (!dialog) return 0;
  // The loop drops the timer messages of other windows.
  const afc::TimerInterestScope interest([dialogWindow, dialog](unsigned long w) {
    return w == dialogWindow || dialog->GetDlgCtr(w) != nullptr;
  });
  RunModal([dialog] { return dialog->IsDlgEnded() != 0; },
           [dialogWindow, dialog](XEvent* ev) { return DialogEvent(dialogWindow, dialog, ev); });
  return dialog->GetDlgResult();
}
