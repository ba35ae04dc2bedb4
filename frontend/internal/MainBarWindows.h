// MainBarWindows.h: the pieces of the main bar that its window procedures
// (frontend/x11/MainBarX.cpp) and its drawing (frontend/MainBar.cpp) share.
// Not for other subsystems.
#pragma once

#include "base/CString.h"
#include "base/Geometry.h"
#include "framework/XDrawTypes.h"
#include "framework/XTypes.h"
#include "frontend/TextWindows.h"

// The X raster function that copies.
constexpr int kGXcopy = 3;

extern CString gstrToolTip;  // the tool tip's text
extern CSize sizStatusWnd, sizToolTipWnd;
// The lines the status and tool-tip windows draw.
extern textwin::Layout gStatusLayout, gToolTipLayout;
extern int gTimerSlow;    // the slow timer's slot; 0 none
extern XImage* hBmpPane;  // bitmap 161 decoded; null when missing

// Message 1200 of the bar: the picture sheet and the slow timer.
void OnBarCreate(unsigned long window);
// Message 1203: the status window moves to the bar's bottom-left corner
// (above the bar when there is no room below, inside the screen), keeping
// its size; moving it also hides it. Shown panes that do not
// follow a caret (they sit above the bar) are placed again.
void PlaceStatusWindow();
// Message 1000 of the bar with the timer's slot.
void OnBarTimer(int slot);
// Raises the bar, and its shown status tip and tool tip over it, above
// their siblings but the shown panes (RaiseBarUnderPanes) without moving,
// mapping or unmapping them.
void RaiseBarKeepingState();
// While the keyboard focus follows the pointer (no window manager) and the
// pointer rests on the bar, the focus goes to the window the keys would
// reach without the bar; once the pointer is off the bar, or the bar is
// not shown (barShown false: about to hide, or hidden), a focus the bar
// gave goes back to the pointer (frontend/x11/BarFocus.cpp). Asked when
// the bar is about to show, after it hid, moved or ran a menu or a
// dialog, and when the pointer crosses it. Without an argument: for the
// bar as it is shown now.
void KeepKeysOffBar(bool barShown);
void KeepKeysOffBar();
// Whether the bar holds a focus it gave.
bool BarHoldsFocus();
// As kvr ends: a focus the bar gave goes back to the pointer, and the X
// server has it before kvr's connection closes.
void GiveBackFocusAtEnd();
// The tool tip's text for the first cell bit of cells, translated through
// [UI_STR] under a Chinese UI.
CString ToolTipText(int cells);

int StatusWndProc(XEvent* event);
int ToolTipWndProc(XEvent* event);
