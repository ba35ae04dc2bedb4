/*
 * Turns font sizes, dialog units and control sizes into pixel positions. UnitTenths gives a unit's
 * size in tenths of a pixel, which UnitsAt applies and DlgWindowSize wraps in MinSize plus a
 * 6-pixel frame and the caption. TenthsToFit works the other way, finding the largest scale at
 * which a window still fits, and PlaceOn then positions that window. The control helpers derive
 * each part of a check box, radio button, group box or message box from a single height.
 */
#include "controls/DlgLayout.h"

#include <algorithm>

namespace dlglayout {

// Example: 9 points at 96 dpi gives 12.0; with appDefault 14 that yields 14, which the floor then
// raises to 20.
int DlgFontHeight(int fontSize, double dpi, int appDefault) {
  const double f = fontSize * dpi / 72.0;
  int h = f > appDefault ? static_cast<int>(f) : appDefault;
  return h < 20 ? 20 : h;
}

CSize Units(CSize units, int h) { return CSize(units.cx * (h / 8), units.cy * (h / 8)); }
CPoint Units(CPoint units, int h) { return CPoint(units.x * (h / 8), units.y * (h / 8)); }

// Example: h = 20 and cellH = 23 give whole = 20 and return 23, so a unit is 2.3 pixels.
int UnitTenths(int h, int cellH) {
  const int whole = (h / 8) * 10;
  return cellH > whole ? cellH : whole;
}

CSize UnitsAt(CSize units, int tenths) {
  return CSize(units.cx * tenths / 10, units.cy * tenths / 10);
}
CPoint UnitsAt(CPoint units, int tenths) {
  return CPoint(units.x * tenths / 10, units.y * tenths / 10);
}

int ScaledFontHeight(int h, int cell, int smallCell) {
  if (cell <= 0) return h;
  // This is integer ceiling division. Example: 20 × 18 / 23 = 15.65 rounds up to 16.
  return std::max((h * smallCell + cell - 1) / cell, 1);
}

CSize DlgWindowSize(CSize units, int tenths, int captionH) {
  const CSize client = MinSize(UnitsAt(units, tenths));
  return CSize(client.cx + 6, captionH + client.cy + 6);
}

bool FitsOn(CSize win, CSize work) { return win.cx <= work.cx && win.cy <= work.cy; }

// Starts at a cap of 1000 so that a dialog with zero units still yields a value. Example: units
// (200, 100), caption 24 and work area (1024, 600) give min(1018 × 10 / 200, 570 × 10 / 100) =
// min(50, 57) = 50.
int TenthsToFit(CSize units, int captionH, CSize work) {
  int tenths = 1000;
  if (units.cx > 0) tenths = std::min(tenths, (work.cx - 6) * 10 / units.cx);
  if (units.cy > 0) tenths = std::min(tenths, (work.cy - 6 - captionH) * 10 / units.cy);
  return std::max(tenths, 1);
}

CSize MinSize(CSize size) {
  return CSize(size.cx <= 1 ? 90 : size.cx, size.cy <= 2 ? 100 : size.cy);
}

int SingleLineEditHeight(int h) { return static_cast<int>(h * 1.3 + 6.0); }

CPoint Centre(int sw, int sh, int w, int h) { return CPoint((sw - w) / 2, (sh - h) / 2); }

CPoint PlaceOn(const CRect& work, CSize win, int titleH) {
  const CPoint c = Centre(work.Width(), work.Height(), win.cx, win.cy);
  const int x = work.left + std::max(0, c.x);
  const int over = win.cy - work.Height();
  // For a window at most titleH taller than the work area, starting at work.top − over puts its
  // bottom exactly on the work area's bottom.
  const int y = over <= 0 ? work.top + c.y : over <= titleH ? work.top - over : work.top;
  return CPoint(x, y);
}

ChkGeom CheckBox(int h) {
  ChkGeom g;
  g.s = 3 * h / 5;
  g.q = g.s / 4;
  g.t = g.s / 3;
  g.textX = g.q + g.s - 1 + g.s / 4;
  return g;
}

Tick CheckTick(CRect well) {
  const int l = well.left + 1, r = well.right - 2, t = well.top + 1, b = well.bottom - 3;
  const int w = r - l;
  Tick k;
  k.foot = CPoint(l + w * 2 / 5, b);
  // The short stroke rises as far as it runs, a 45-degree slope.
  k.a = CPoint(l, b - (k.foot.x - l));
  k.b = CPoint(r, std::max(t, b - (r - k.foot.x)));
  return k;
}

RdoGeom RadioButton(int h) {
  RdoGeom g;
  g.d = static_cast<int>(h * 0.82);
  g.r = g.d / 2;
  g.cx = static_cast<int>(g.d * 0.4) + g.r;
  g.cy = g.d / 8 + g.r;
  g.textX = 2 * g.d;
  return g;
}

GrpGeom GroupBox(int x, int y, int cx, int cy, int tw, int th) {
  const int half = th / 2;
  GrpGeom g;
  g.frame = CRect(x, y + half, x + cx, y + cy);
  g.title = CRect(x + half, y, x + half + tw + 3, y + th + 3);
  return g;
}

int ProgressFill(int width, int percent) { return width * percent / 100; }

MsgBoxGeom MsgBoxSize(int type, int tw, int th, int bw, int bh) {
  const int minW = (type == 1 ? 2 : 3) * bw;
  MsgBoxGeom g;
  g.w = tw + 2 * bh > minW ? tw + 2 * bh : minW;
  g.h = 3 * (bh + th);
  g.text = CPoint(bh, 5 * th / 4);
  return g;
}

MsgBoxButtons MsgBoxButtonPos(int type, int W, int H, int bw, int bh) {
  MsgBoxButtons b;
  b.y = H - 3 * bh / 2;
  if (type == 1) {
    b.x1 = (W - bw) / 2;
    b.x2 = b.x1;
  } else {
    // Two buttons with a gap of bw/3 span 7bw/3 in total, and the second starts 4bw/3 after the
    // first.
    b.x1 = (W - 7 * bw / 3) / 2;
    b.x2 = b.x1 + 4 * bw / 3;
  }
  return b;
}

}  // namespace dlglayout
