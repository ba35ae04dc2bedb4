/*
 * Implements the behaviour shared by dialog controls: tying a control to its dialog, making its
 * child X window, and drawing its label with a shortcut underline and a focus mark. A label goes
 * from DrawLabel through DrawMarkedCaption to DrawCaption and records where it landed in
 * m_rcLabel. Widths come from DrawnWidth, so measured and drawn text agree. CtrlGC sets up a
 * window's GC in copy mode with face and black colours and restores them when it goes.
 * TakeFocusAndPointer and RedrawOnPaintEvent serve the event handling of derived controls.
 */
#include "controls/ACtrl.h"

#include <algorithm>
#include <string>

#include "controls/ADialog.h"
#include "controls/CtrlConsts.h"
#include "controls/Mnemonic.h"
#include "framework/AfcKernel.h"
#include "framework/CFont.h"
#include "framework/CWinApp.h"
#include "framework/Colours.h"
#include "framework/Drawing.h"
#include "framework/UIStrings.h"
#include "framework/WinGeometry.h"
#include "framework/x11/CtrlEvents.h"
#include "framework/x11/EventAccess.h"

ACtrl::ACtrl(int id, AWnd* parent) {
  Init();
  m_nID = id;
  m_pParent = parent;
}

int ACtrl::Destroy() {
  if (m_hWnd) DestroyWin(m_hWnd);
  // Zeroing the handle makes a second call destroy nothing and just return 1.
  m_hWnd = 0;
  return 1;
}

int ACtrl::Create(long x, long y, long cx, long cy, const char* text, AWnd* parent, long id) {
  AWnd::Create(x, y, cx, cy, text, parent, id);
  if (m_ctrlTmpl.m_style & kCtrlStyleHidden) m_bHidden = 1;
  if (m_ctrlTmpl.m_style & kCtrlStyleDisabled) m_bDisabled = 1;
  // The client area is inset 3 pixels a side: a 100 by 24 control gets a 94 by 18 client at (3,
  // 3).
  m_ptClientOrg = CPoint(3, 3);
  m_szClient = CSize(cx - 6, cy - 6);
  return 1;
}

ADialog* ACtrl::GetDlg() const { return dynamic_cast<ADialog*>(m_pParent); }

int ACtrl::CreateCtrlWin(int style) {
  const unsigned long parentWin = m_pParent ? m_pParent->m_hWnd : 0;
  const CRect rc = m_rcWin;
  const unsigned long win = CreateWin(style, 0, rc, parentWin, nullptr, this, m_nID, this);
  if (!win) return 0;
  m_hWnd = win;
  // The size comes from CreateWin's rectangle; this call only places and maps the window.
  SetWinPos(win, rc.left, rc.top, 0, 0, kSwpKeepSize | kSwpShow, 0, 0);
  return 1;
}

CString ACtrl::ShownText() const {
  const int lang = GetUILanguage();
  // Only the GBK and Big5 UIs translate; any other language shows the text as stored.
  if (lang == kUILangGbk || lang == kUILangBig5) return LoadStringChn(m_strText, 0);
  return m_strText;
}

void ACtrl::DrawFocusMark(GC gc, CRect rect) {
  FillClrRect(m_hWnd, gc, &rect, kClrFocusFill);
  const unsigned long old = SetFgClr(gc, kClrFocusLine);
  afc::x11::DrawOutline(m_hWnd, gc, rect.left, rect.top, rect.Width(), rect.Height());
  SetFgClrPxl(gc, old);
}

void ACtrl::DrawCaption(GC gc, int x, int y, const char* text) {
  ChBmpStrOut(m_hWnd, gc, x, y, text, 0, 0, m_nFontH, m_nFontH, 0, nullptr, 0, kChStrAuto, 1);
}

char ACtrl::ShortcutLetter() const { return SplitMnemonic(ShownText()).letter; }

CString ACtrl::LabelText() const { return CString(SplitMnemonic(ShownText()).shown.c_str()); }

// The walk that draws the text, in the control's language: measured with
// the double-byte set of another language, Chinese text under the English
// UI came out narrower than drawn (a focus frame ended inside the label).
int ACtrl::DrawnWidth(const char* text) const {
  return ChBmpStrWidth(text, m_nFontH, m_nFontH, kChStrAuto, m_nLang);
}

CSize ACtrl::LabelExtent() const {
  const CString text = LabelText();
  return ChBmpStrSize(text, m_nFontH, m_nFontH, kChStrAuto, m_nLang);
}

void ACtrl::DrawMarkedCaption(GC gc, int x, int y) {
  const MnemonicText label = SplitMnemonic(ShownText());
  DrawCaption(gc, x, y, label.shown.c_str());
  m_rcLabel = CRect(x, y, x + DrawnWidth(label.shown.c_str()), y + diplayUIFont.m_nHeight);
  if (label.underline < 0) return;
  // The marked character is underlined just below the baseline.
  const std::string before = label.shown.substr(0, static_cast<size_t>(label.underline));
  // A lead byte of 0x81 or above starts a double-byte character, so the underline spans two bytes,
  // else one.
  const int n = static_cast<unsigned char>(label.shown[label.underline]) >= 0x81 ? 2 : 1;
  const std::string marked = label.shown.substr(static_cast<size_t>(label.underline), n);
  const int x0 = x + DrawnWidth(before.c_str());
  const int cw = DrawnWidth(marked.c_str());
  const int baseline = y + diplayUIFont.m_nAscent + 1;
  // A marked character one pixel wide or less gets no underline.
  if (cw > 1) afc::x11::DrawLine(m_hWnd, gc, x0, baseline, x0 + cw - 1, baseline);
}

void ACtrl::DrawLabel(GC gc, int x, int growX, int minFree) {
  const int w = m_szWin.cx, h = m_szWin.cy;
  CSize ext = LabelExtent();
  // The text's cell is the font's ascent plus descent: centred whole, the
  // tails of g, p and y stay inside.
  ext.cy = std::max<int>(ext.cy, diplayUIFont.m_nHeight);
  // Example: w 100 and text width 40 give x 30 and growX 15, so the focus mark spans 15 to 85.
  if (x < 0) x = (w - ext.cx) / 2;
  if (growX < 0) growX = (w - ext.cx) / 4;
  int y = (h - ext.cy) / 2;
  ADialog* dlg = GetDlg();
  if (dlg && dlg->m_nFocusID == m_nID) {
    // Example: h 24 and cell 16 leave 4 pixels free; with minFree 3 the mark grows 3 up and down.
    const int dy = (h - ext.cy) / 2 > minFree ? 3 : 0;
    DrawFocusMark(gc, CRect(x - growX, y - dy, x + ext.cx + growX, y + ext.cy + dy));
    SetFgClr(gc, kClrFocusLine);
  }
  // In the Big5 UI the text rises to two thirds of its centred offset: 6 becomes 4.
  if (GetUILanguage() == kUILangBig5) y = 2 * y / 3;
  DrawMarkedCaption(gc, x, y);
}

CtrlGC::CtrlGC(unsigned long window) : m_gc(window ? GetGC(window) : nullptr) {
  // Without a window or a GC nothing was changed, so the destructor restores nothing; callers test
  // the object before drawing.
  if (!m_gc) return;
  m_oldMode = SetDrawMode(m_gc, kDrawCopy);
  m_oldBk = SetBkClr(m_gc, kClrFace);
  m_oldFg = SetFgClrPxl(m_gc, gpxlBlack);
}

CtrlGC::~CtrlGC() {
  if (!m_gc) return;
  SetFgClrPxl(m_gc, m_oldFg);
  SetBkClrPxl(m_gc, m_oldBk);
  SetDrawMode(m_gc, m_oldMode);
  ReleaseGC(m_gc);
}

void ACtrl::TakeFocusAndPointer() {
  // The focus moves before the grab, so the focused control's redraw precedes the pointer capture.
  if (ADialog* dlg = GetDlg(); dlg && dlg->PressTakesFocus()) dlg->SetCtrlFocus(m_nID);
  SetPtrGrab(m_hWnd);
}

bool ACtrl::RedrawOnPaintEvent(XEvent* event, bool pressed) {
  switch (afc::x11::EventKind(event)) {
    case afc::x11::EvKind::kMotion:
      if (pressed) Draw(event);
      return true;
    case afc::x11::EvKind::kExpose:
      // An Expose of another window is still reported as handled, but it is not drawn.
      if (afc::x11::EventWindow(event) == m_hWnd) Draw(event);
      return true;
    default: return false;
  }
}
