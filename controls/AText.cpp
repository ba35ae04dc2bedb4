/*
 * Draws a static control in one of three modes: text, bitmap or group box. Create builds the
 * control through ACtrl::Create and loads the template's bitmap in bitmap mode. For a group box it
 * lays out a frame and a title window, then registers the frame with the owning dialog. Winproc
 * repaints on paint events through Draw, which fills the face and then draws the caption or the
 * vertically centred image. The control owns its image, releasing it in the destructor.
 */
#include "controls/AText.h"

#include "controls/ADialog.h"
#include "controls/CtrlConsts.h"
#include "controls/DlgLayout.h"
#include "framework/AfcKernel.h"
#include "framework/CFont.h"
#include "framework/CWinApp.h"
#include "framework/Colours.h"
#include "framework/Drawing.h"
#include "framework/ImageLoad.h"
#include "framework/UIStrings.h"
#include "framework/WinGeometry.h"
#include "framework/x11/CtrlEvents.h"
#include "framework/x11/EventAccess.h"

AText::AText(int id, AWnd* parent) : AText() {
  m_nID = id;
  m_pParent = parent;
}

AText::~AText() {
  afc::x11::DestroyImage(m_pImage);
  m_pImage = nullptr;
}

void AText::Init() {
  m_nType = kCtrlStaticText;
  m_nMode = kModeText;
  m_pImage = nullptr;
}

int AText::Create(long x, long y, long cx, long cy, const char* text, AWnd* parent, long id) {
  ACtrl::Create(x, y, cx, cy, text, parent, id);
  m_nType = m_ctrlTmpl.m_type;
  if (m_nMode == kModeBitmap) {
    // Releases any image from an earlier Create before loading the one named by the template.
    afc::x11::DestroyImage(m_pImage);
    m_pImage = LoadBmpId(m_ctrlTmpl.m_extra);
  }
  if (m_nMode != kModeGroup) return CreateCtrlWin(1);

  // An empty group title still needs a height for the layout, so one glyph of the UI language is
  // measured in place of the label.
  const bool empty = LabelText().IsEmpty();
  CSize ext = empty ? ChnBmpStrExtent(GetUILanguage() == kUILangEnglish ? "A" : "\xb0\xa1", 0,
                                      m_nFontH, m_nFontH, m_nFontH)  // 啊
                    : LabelExtent();
  // The title's window holds the font's whole cell.
  if (ext.cy < diplayUIFont.m_nHeight) ext.cy = diplayUIFont.m_nHeight;
  const dlglayout::GrpGeom g =
      dlglayout::GroupBox(static_cast<int>(x), static_cast<int>(y), static_cast<int>(cx),
                          static_cast<int>(cy), ext.cx, ext.cy);
  m_rcFrame = g.frame;
  // With no title the window shrinks to one pixel at the title's corner, so only the frame shows.
  m_rcWin = empty ? CRect(g.title.left, g.title.top, g.title.left + 1, g.title.top + 1) : g.title;
  m_szWin = CSize(m_rcWin.Width(), m_rcWin.Height());
  if (!CreateCtrlWin(1)) return 0;
  if (ADialog* dlg = GetDlg()) dlg->AddGroupFrame(m_rcFrame, m_hWnd);
  return 1;
}

int AText::Winproc(XEvent* event) {
  RedrawOnPaintEvent(event, false);
  return 1;
}

void AText::Draw(XEvent*) {
  CtrlGC dc(m_hWnd);
  if (!dc) return;
  GC gc = dc.get();
  SetFgClr(gc, kClrText);
  const int w = m_szWin.cx, h = m_szWin.cy;
  CRect all(0, 0, w, h);
  FillClrRect(m_hWnd, gc, &all, kClrFace);
  if (m_nMode != kModeBitmap) {
    // One pixel above the text when the cell leaves it room.
    const int y = GetUILanguage() == kUILangBig5 || h - diplayUIFont.m_nHeight < 1 ? 0 : 1;
    DrawMarkedCaption(gc, 1, y);
  } else if (m_pImage) {
    const CSize img = afc::x11::ImageSize(m_pImage);
    // Centres the image vertically; an image taller than the window is drawn from the top rather
    // than at a negative y.
    const int y = (h - img.cy) / 2 > 0 ? (h - img.cy) / 2 : 0;
    AfcPutImage(dsply, m_hWnd, gc, m_pImage, 0, 0, 0, y, img.cx, img.cy, kDrawCopy);
  }
}
