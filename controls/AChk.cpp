/*
 * A check box: Winproc turns Space and a completed click into Toggle, which flips m_bChecked and
 * reports it to the dialog. Draw paints the box, the tick and the label from dlglayout geometry.
 * Disabled boxes still draw, greyed, but ignore input.
 */
#include "controls/AChk.h"

#include <algorithm>

#include "controls/ABtn.h"
#include "controls/ADialog.h"
#include "controls/CheckCtrlKeys.h"
#include "controls/CtrlConsts.h"
#include "controls/DlgLayout.h"
#include "framework/AfcKernel.h"
#include "framework/CFont.h"
#include "framework/CWinApp.h"
#include "framework/Colours.h"
#include "framework/Drawing.h"
#include "framework/KeySyms.h"
#include "framework/UIStrings.h"
#include "framework/x11/CtrlEvents.h"
#include "framework/x11/EventAccess.h"

using afc::x11::EvKind;

void AChk::Init() {
  m_nType = kCtrlCheckBox;
  m_bPressed = m_bChecked = m_bNotifying = 0;
}

int AChk::Create(long x, long y, long cx, long cy, const char* text, AWnd* parent, long id) {
  ACtrl::Create(x, y, cx, cy, text, parent, id);
  return CreateCtrlWin(0);
}

int AChk::Winproc(XEvent* event) {
  switch (afc::x11::EventKind(event)) {
    case EvKind::kKeyPress: {
      const unsigned long key = afc::x11::EventKeySym(event);
      // Keys that CheckCtrlDialogKey takes are consumed here before Space or focus walking is
      // tried.
      if (m_bDisabled || CheckCtrlDialogKey(*this, key)) return 1;
      if (key == keysym::kSpace) return Toggle(event);
      if (WalkForKey(this, key, afc::x11::EventShift(event))) Draw(nullptr);
      return 1;
    }
    case EvKind::kButtonPress:
      if (m_bDisabled) return 1;
      m_bPressed = 1;
      TakeFocusAndPointer();
      Draw(event);
      return 1;
    case EvKind::kButtonRelease: {
      // The flag is read before it is cleared, so a release always ends the press and drops this
      // window's grab.
      const bool wasPressed = m_bPressed;
      if (GetPtrGrab() == m_hWnd) UnsetPtrGrab();
      m_bPressed = 0;
      if (m_bDisabled || !wasPressed) return 1;
      // The box toggles only when the release is inside it, so dragging off cancels.
      if (EventInside(event, m_szWin)) return Toggle(event);
      return 1;
    }
    default: RedrawOnPaintEvent(event, m_bPressed); return 1;
  }
}

// The state flips before the dialog is told, so its handler reads the new value. m_bNotifying
// makes a nested Toggle during that handler a no-op. Without a dialog nothing changes.
int AChk::Toggle(XEvent* event) {
  ADialog* dlg = GetDlg();
  if (!dlg || m_bNotifying) return 1;
  m_bChecked = !m_bChecked;
  m_bNotifying = 1;
  const int r = dlg->CtrlEvProc(m_hWnd, m_nID, kCtrlEvClick, nullptr);
  m_bNotifying = 0;
  Draw(event);
  return r;
}

void AChk::Draw(XEvent*) {
  CtrlGC dc(m_hWnd);
  if (!dc) return;
  GC gc = dc.get();
  const int w = m_szWin.cx, h = m_szWin.cy;
  CRect all(0, 0, w, h);
  FillClrRect(m_hWnd, gc, &all, kClrFace);
  // A hidden box still clears its area to the face colour.
  if (m_bHidden) return;
  const dlglayout::ChkGeom g = dlglayout::CheckBox(h);
  Draw3DRect(m_hWnd, gc, g.q, g.t, g.s, g.s, 1);
  CRect well(g.q + 3, g.t + 3, g.q + g.s - 1, g.t + g.s - 2);
  FillClrRect(m_hWnd, gc, &well, m_bDisabled ? kClrWellDisabled : kClrWell);
  SetFgClr(gc, kClrText);
  if (m_bChecked) {
    const dlglayout::Tick k = dlglayout::CheckTick(well);
    // Each stroke is drawn twice, one pixel apart, to make the tick two pixels thick.
    for (int dy = 0; dy < 2; ++dy) {
      afc::x11::DrawLine(m_hWnd, gc, k.a.x, k.a.y + dy, k.foot.x, k.foot.y + dy);
      afc::x11::DrawLine(m_hWnd, gc, k.foot.x, k.foot.y + dy, k.b.x, k.b.y + dy);
    }
  }
  // The label's focus frame grows left only as far as the gap after the
  // box: grown by the usual 2 pixels it lay over the box's right edge.
  DrawLabel(gc, g.textX, std::clamp(g.textX - (g.q + g.s + 1), 0, 2), 2);
}
