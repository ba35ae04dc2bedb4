// DialogMeasures.h: a shown dialog measured as a user reads it, control by
// control: no text wider or taller than its control, a group title inside
// its frame, a focused check box's box clear of its label's focus frame,
// the tails of g, j, p, q, y drawn below the baseline, a combo
// box's drop list as wide as its widest row with the field showing its
// text, a list box tall enough for three rows and its scroll buttons with
// its scroll bar as long as its rows, and a
// message box on the screen, its lines inside it and above its buttons, a
// dialog and its push buttons on the screen; a
// shown popup menu's rows before its accelerator column, the accelerators
// inside the menu, with a clear gap between the columns on the screen. Used
// by the dialog and menu tests of kvr and of kvrsetup; each check reports
// through gtest.
// Include after the dialog test application (it brings Xlib after gtest).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "controls/ACmbo.h"
#include "controls/ACtrl.h"
#include "controls/ADialog.h"
#include "controls/ALbx.h"
#include "controls/AMenu.h"
#include "controls/AText.h"
#include "controls/CMsgBox.h"
#include "controls/CtrlConsts.h"
#include "controls/DlgLayout.h"
#include "framework/CFont.h"
#include "framework/WinGeometry.h"
#include "tests/support/Screenshot.h"

namespace dialogmeasure {

inline bool Dark(uint32_t p) {
  return ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) < 3 * 0x70;
}

// A window's rectangle on the root as the server has it (empty when it has
// none).
inline CRect RootRectOf(unsigned long window) {
  XWindowAttributes a;
  Window child = 0;
  int x = 0, y = 0;
  if (!window || !XGetWindowAttributes(dsply, window, &a) ||
      !XTranslateCoordinates(dsply, window, DefaultRootWindow(dsply), 0, 0, &x, &y, &child))
    return CRect();
  return CRect(x, y, x + a.width, y + a.height);
}

// Whether the rectangle lies wholly on the screen; a message when not.
inline std::string OffTheScreen(const CRect& r) {
  CRect work;
  GetWindowsWorkArea(&work);
  if (r.left >= work.left && r.top >= work.top && r.right <= work.right && r.bottom <= work.bottom)
    return "";
  return std::to_string(r.Width()) + "x" + std::to_string(r.Height()) + "+" +
         std::to_string(r.left) + "+" + std::to_string(r.top) + " on a screen of " +
         std::to_string(work.Width()) + "x" + std::to_string(work.Height());
}

// True once every shown control with a label has drawn it.
inline bool LabelsDrawn(ADialog& dlg) {
  for (AWnd* w : dlg.m_arrCtrls) {
    auto* c = dynamic_cast<ACtrl*>(w);
    if (c && !c->m_bHidden && c->m_hWnd && !c->LabelText().IsEmpty() &&
        c->m_nType != kCtrlEditField && !dynamic_cast<ACmbo*>(w) && !dynamic_cast<ALbx*>(w) &&
        c->m_rcLabel.IsRectEmpty())
      return false;
  }
  return true;
}

inline void CheckCombo(ACmbo& c) {
  if (c.GetCount() == 0) return;
  SCOPED_TRACE("combo " + std::to_string(c.m_nID));
  const int fh = c.m_list.m_nFontH > 0 ? c.m_list.m_nFontH : 20;
  int widest = 0;
  for (int i = 0; i < c.GetCount(); ++i) {
    CString row;
    c.GetLstText(i, row);
    widest = std::max(widest, ChnBmpStrExtent(row, 0, fh, fh, fh).cx);
  }
  // The drop list takes its widest row, the field shows it whole.
  const CSize list = c.m_list.GetMenuPixelSize();
  EXPECT_GE(list.cx, widest + 12);
  // The field's view draws a byte a cell (a Chinese character two).
  const CString shown = c.GetText();
  EXPECT_FALSE(shown.IsEmpty());
  EXPECT_GE(c.m_szWin.cx, shown.GetLength() * c.m_nCharWidth + 2 * c.m_ptTextOrigin.x)
      << shown.GetString();
  EXPECT_GE(c.m_szWin.cy, diplayUIFont.m_nHeight + 6);
}

inline void CheckListBox(ALbx& l) {
  SCOPED_TRACE("list " + std::to_string(l.m_nID));
  // At least three rows, each as tall as the font's cells.
  EXPECT_GE(l.m_nVisRows, 3);
  EXPECT_GE(l.m_nRowH, diplayUIFont.m_nHeight);
  // The scroll bar has room for both (square) arrow buttons and a track of
  // half a button at least.
  EXPECT_GE(2 * (l.m_szWin.cy - 6), 5 * l.m_nBarW);
  // A vertical bar alone runs down the rows (within the list's frame).
  if (l.m_pVScrl && !l.m_pVScrl->m_bHidden && (!l.m_pHScrl || l.m_pHScrl->m_bHidden)) {
    EXPECT_GE(l.m_pVScrl->m_szWin.cy, l.m_szWin.cy - 6)
        << "the scroll bar is shorter than the list";
  }
}

// The checks of one control; 1 when it shows a text.
inline int CheckCtrl(ADialog& dlg, AWnd* w) {
  if (auto* lbx = dynamic_cast<ALbx*>(w)) {
    if (!lbx->m_bHidden) CheckListBox(*lbx);
    return 0;
  }
  if (auto* cmbo = dynamic_cast<ACmbo*>(w)) {
    if (!cmbo->m_bHidden) CheckCombo(*cmbo);
    return 0;
  }
  auto* c = dynamic_cast<ACtrl*>(w);
  if (!c || c->m_bHidden || !c->m_hWnd) return 0;
  switch (c->m_nType) {
    case kCtrlStaticText:
    case kCtrlGroupBox:
    case kCtrlPushButton:
    case kCtrlCheckBox:
    case kCtrlRadioButton: break;
    default: return 0;
  }
  const CString label = c->LabelText();
  if (label.IsEmpty()) return 0;
  const std::string text = label.GetString();
  SCOPED_TRACE(std::to_string(c->m_nID) + " \"" + text + "\"");
  const CRect& r = c->m_rcLabel;
  const int w0 = c->m_szWin.cx, h0 = c->m_szWin.cy;
  // The whole text cell inside the control's window: nothing cut. Its
  // width as the window draws it (in the window's language), so that a
  // measure that differs from the drawing is seen.
  EXPECT_FALSE(r.IsRectEmpty());
  EXPECT_GE(r.left, 0);
  EXPECT_LE(r.right, w0);
  const int fh = c->m_nFontH;
  const int drawnW = ChBmpStrWidth(label, fh, fh, kChStrAuto, GetWinLang(c->m_hWnd));
  EXPECT_EQ(r.Width(), drawnW) << "the label is measured other than it is drawn";
  EXPECT_LE(r.left + drawnW, w0);
  EXPECT_GE(r.top, 0);
  EXPECT_LE(r.bottom, h0);
  if (c->m_nType == kCtrlCheckBox && dlg.m_nFocusID == c->m_nID) {
    // The focus frame around the label leaves the box whole: none of its
    // colour over the box or the pixel beside it.
    const dlglayout::ChkGeom g = dlglayout::CheckBox(h0);
    const kvrtest::Pixels p = kvrtest::Grab(dsply, c->m_hWnd, w0, h0);
    EXPECT_EQ(p.Count(kClrFocusLine, 0, 0, std::min(g.q + g.s + 1, p.w), p.h), 0)
        << "the focus frame lies over the check box";
  }
  if (auto* group = dynamic_cast<AText*>(c); group && c->m_nType == kCtrlGroupBox) {
    // The title stays within its frame.
    EXPECT_LE(c->m_rcWin.left + r.right, group->m_rcFrame.right);
  }
  // A descender's tail is drawn below the baseline (not the focused
  // control: its text is drawn in the focus colour).
  if (text.find_first_of("gjpqy") != std::string::npos && dlg.m_nFocusID != c->m_nID) {
    const kvrtest::Pixels p = kvrtest::Grab(dsply, c->m_hWnd, w0, h0);
    int lowest = -1;
    for (int y = 0; y < p.h; ++y)
      for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, p.w); ++x)
        if (Dark(p.At(x, y))) lowest = y;
    EXPECT_GE(lowest, r.top + diplayUIFont.m_nAscent + 1) << "no tail below the baseline";
    EXPECT_LT(lowest, h0);
  }
  return 1;
}

// A message box draws its text itself: every line inside the box and above
// the buttons it shows.
inline void CheckMessageText(CMsgBox& box) {
  SCOPED_TRACE("message");
  ASSERT_FALSE(box.m_lines.empty());
  const CSize size = GetWinSize(box.m_hWnd);
  CRect boxRc;
  ASSERT_TRUE(GetWinRect(box.m_hWnd, &boxRc));
  // The whole box on the screen.
  CRect work;
  GetWindowsWorkArea(&work);
  EXPECT_GE(boxRc.left, work.left);
  EXPECT_LE(boxRc.right, work.right);
  EXPECT_GE(boxRc.top, work.top);
  EXPECT_LE(boxRc.bottom, work.bottom);
  int buttonsTop = size.cy;
  for (int id : {IDOK, IDCANCEL, IDYES, IDNO}) {
    AWnd* b = box.GetCtrl(id);
    CRect rc;
    if (b && !b->m_bHidden && b->m_hWnd && GetWinRect(b->m_hWnd, &rc))
      buttonsTop = std::min<int>(buttonsTop, rc.top - boxRc.top);
  }
  const int lang = GetWinLang(box.m_hWnd);
  int y = box.m_nCaptionH + box.m_ptText.y + 3;
  for (const std::string& line : box.m_lines) {
    SCOPED_TRACE(line);
    const int w = ChBmpStrWidth(line.c_str(), 16, 16, kChStrAuto, lang);
    const int h = ChnBmpStrExtent(line.c_str(), 0, 16, 16, 16).cy;
    EXPECT_GE(box.m_ptText.x, 2);
    EXPECT_LE(box.m_ptText.x + w, size.cx - 2);
    EXPECT_LE(y + h, buttonsTop);
    y += box.m_nLineStep;
  }
}

// A shown resource menu (after its first painting): every row text, as the
// menu's window draws it, ends before the accelerator column and every
// accelerator inside the menu's frame; on the screen the two columns of
// pixels before the accelerator column are bare in every row but the
// highlighted one (a text drawn over the accelerators is seen there; a
// glyph may reach one pixel past its advance, into the column's margin). The
// number of rows with a text.
inline int CheckShownMenu(AMenu& menu) {
  SCOPED_TRACE("menu");
  EXPECT_NE(menu.m_hWnd, 0UL);
  if (!menu.m_hWnd) return 0;
  const int lang = GetWinLang(menu.m_hWnd);
  const int fh = menu.m_nFontH;
  EXPECT_GE(menu.m_nRowH, diplayUIFont.m_nHeight + 2);
  EXPECT_EQ(OffTheScreen(RootRectOf(menu.m_hWnd)), "") << "the menu";
  const kvrtest::Pixels p = kvrtest::Grab(dsply, menu.m_hWnd, menu.m_size.cx, menu.m_size.cy);
  EXPECT_EQ(p.w, menu.m_size.cx);
  if (p.w != menu.m_size.cx) return 0;
  const uint32_t face = p.At(menu.m_size.cx - 4, menu.m_size.cy / 2);
  int texts = 0;
  for (int i = 0; i < menu.m_arrTexts.GetSize(); ++i) {
    const CString& text = menu.m_arrTexts[i];
    if (text.IsEmpty()) continue;  // a separator
    ++texts;
    const std::string shown = text.GetString();
    SCOPED_TRACE(std::to_string(i) + " \"" + shown + "\"");
    const int w = ChBmpStrWidth(text, fh, fh, kChStrAuto, lang);
    EXPECT_LE(menu.m_nTextX + w, menu.m_nAccelX);
    const CString& accel = menu.m_arrAccelTexts[i];
    EXPECT_LE(menu.m_nAccelX + ChBmpStrWidth(accel, fh, fh, kChStrAuto, lang), menu.m_size.cx - 3);
    if (i == menu.m_nCurRow) continue;
    // The row's glyphs, clear of the highlight and the separators' lines.
    const int top = i == 0 ? 7 : menu.m_arrRowBottoms[i - 1] - 2;
    const int bottom = std::min<int>(top + diplayUIFont.m_nHeight, menu.m_size.cy - 3);
    int ink = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = std::max(menu.m_nAccelX - 2, 0); x < menu.m_nAccelX; ++x)
        ink += p.At(x, y) != face;
    EXPECT_EQ(ink, 0) << "the row text runs into the accelerator column";
  }
  return texts;
}

// The dialog's window and every push button the user can see lie on the
// screen, whatever its size; of a dialog taller than the screen (at the
// smallest font it is drawn with), the part below its title bar.
inline void CheckOnTheScreen(ADialog& dlg) {
  SCOPED_TRACE("on the screen");
  CRect work, rect = RootRectOf(dlg.m_hWnd);
  GetWindowsWorkArea(&work);
  if (rect.Height() > work.Height()) rect.top += dlg.m_nCaptionH + 3;
  EXPECT_EQ(OffTheScreen(rect), "") << "the dialog";
  for (AWnd* w : dlg.m_arrCtrls) {
    auto* c = dynamic_cast<ACtrl*>(w);
    if (!c || c->m_nType != kCtrlPushButton || !c->m_hWnd || !IsWinShown(c->m_hWnd)) continue;
    EXPECT_EQ(OffTheScreen(RootRectOf(c->m_hWnd)), "")
        << "button " << c->m_nID << " \"" << c->LabelText().GetString() << "\"";
  }
}

// Draws every control again now that the dialog is shown and checks each;
// the number of controls that showed a text.
inline int CheckShownDialog(ADialog& dlg) {
  for (AWnd* w : dlg.m_arrCtrls) w->Draw(nullptr);
  dlg.Draw(nullptr);
  if (auto* box = dynamic_cast<CMsgBox*>(&dlg)) box->AtDraw();  // its text, drawn on paint
  XSync(dsply, False);
  int texts = 0;
  for (AWnd* w : dlg.m_arrCtrls) texts += CheckCtrl(dlg, w);
  if (auto* box = dynamic_cast<CMsgBox*>(&dlg)) CheckMessageText(*box);
  CheckOnTheScreen(dlg);
  return texts;
}

}  // namespace dialogmeasure
