#include "controls/CMsgBox.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/IniFile.h"
#include "base/ProgramLines.h"
#include "base/TextLines.h"
#include "controls/CtrlConsts.h"
#include "controls/DlgLayout.h"
#include "controls/internal/MsgFormat.h"
#include "framework/AfcKernel.h"
#include "framework/CFont.h"
#include "framework/CWinApp.h"
#include "framework/Colours.h"
#include "framework/UIStrings.h"
#include "framework/WinGeometry.h"

namespace {

constexpr int kTranslationBuf = 128;  // a translation in the box: at most 127 bytes
constexpr int kFormatLimit = 119;     // a translated format: at most 118 bytes
constexpr int kFormattedBuf = 160;    // a formatted text: at most 159 bytes
constexpr int kMsgCell = 16;          // cell and minimum height of the text
constexpr int kScreenMargin = 8;      // room kept between a full-width box and the screen's edges

// The format to use for format's arguments: its [UI_STR] translation when
// literal is 0 and the translation takes the same arguments, else format.
CString ChooseFormat(const char* format, int literal) {
  if (literal) return format;
  char buf[kTranslationBuf];
  const int n = GetIniFileString(gstrUIINI, "UI_STR", format, buf, kFormatLimit, format);
  if (n < 0) return format;
  if (!msgfmt::SameConversions(format, buf)) {
    programlines::SayF(
        "%s: [UI_STR] translation of \"%s\" takes other arguments; shown untranslated",
        static_cast<const char*>(gstrUIINI), format);
    return format;
  }
  return buf;
}

CString FormatMsgV(const char* format, int literal, va_list args) {
  if (!format) return "";
  const CString chosen = ChooseFormat(format, literal);
  char out[kFormattedBuf];
  std::vsnprintf(out, sizeof out, chosen, args);
  return out;
}

}  // namespace

CMsgBox::CMsgBox(AWnd* parent) : ADialog(kMsgBoxDlgId, parent) { m_nResult = IDCANCEL; }

// OK and Cancel are ADialog's (through the virtual OnOK and OnCancel).
int CMsgBox::CtrlEvProc(unsigned long window, int id, unsigned long code, XEvent* event) {
  if (window == 0 && id == kPaintNotifyId && code == 0) {
    AtDraw();
    return 1;
  }
  if (code == kCtrlEvClick && id == IDYES) {
    OnYes();
    return 1;
  }
  if (code == kCtrlEvClick && id == IDNO) {
    OnNo();
    return 1;
  }
  return ADialog::CtrlEvProc(window, id, code, event);
}

int CMsgBox::InitDlg() {
  ADialog::InitDlg();
  if (ReadChnUI() && !m_bLiteral) {
    char buf[kTranslationBuf];
    if (GetIniFileString(gstrUIINI, "UI_STR", m_strMsg, buf, sizeof buf, "") > 0) m_strMsg = buf;
  }
  int bw = 12, bh = 12;
  if (AWnd* sizer = GetCtrl(m_nMsgType == kMsgBoxYesNo ? IDYES : IDOK)) {
    bw = sizer->m_rcWin.Width();
    bh = sizer->m_rcWin.Height();
  }
  // A text wider than the screen is broken into lines between characters;
  // the box then stays on the screen.
  CRect work;
  GetWindowsWorkArea(&work);
  const int room = work.Width() - 2 * bh - 2 * kScreenMargin;
  // Measured as AtDraw draws: in the box's language.
  const int lang = GetWinLang(m_hWnd);
  // A line of mixed text may measure wider than its characters one by one
  // (the layout of a line depends on all it holds): lines are measured
  // whole and broken again, narrower, until each fits.
  int target = room;
  for (int pass = 0; pass < 8; ++pass) {
    m_lines = BreakLines(std::string_view(m_strMsg.GetString(), m_strMsg.GetLength()), target,
                         [lang](const char* bytes, int n) {
                           const std::string one(bytes, static_cast<size_t>(n));
                           return ChBmpStrWidth(one.c_str(), kMsgCell, kMsgCell, kChStrAuto, lang);
                         });
    int widest = 0;
    for (const std::string& line : m_lines)
      widest = std::max(widest, ChBmpStrWidth(line.c_str(), kMsgCell, kMsgCell, kChStrAuto, lang));
    if (widest <= room || target <= kMsgCell) break;
    target = std::max(kMsgCell, target - (widest - room));
  }
  int tw = 0, th = kMsgCell;
  for (const std::string& line : m_lines) {
    tw = std::max(tw, ChBmpStrWidth(line.c_str(), kMsgCell, kMsgCell, kChStrAuto, lang));
    th = std::max<int>(th, ChBmpStrSize(line.c_str(), kMsgCell, kMsgCell, kChStrAuto, lang).cy);
  }
  m_nLineStep = th + th / 4;
  dlglayout::MsgBoxGeom g = dlglayout::MsgBoxSize(m_nMsgType, tw, th, bw, bh);
  g.h += (static_cast<int>(m_lines.size()) - 1) * m_nLineStep;
  m_ptText = g.text;
  CPoint at = dlglayout::Centre(work.Width(), work.Height(), g.w, g.h);
  at.x = std::max<int>(work.left, work.left + at.x);
  at.y = std::max<int>(work.top, work.top + at.y);
  WinMove(m_hWnd, at.x, at.y, g.w, g.h);
  const CSize sz = GetWinSize(m_hWnd);
  const dlglayout::MsgBoxButtons b = dlglayout::MsgBoxButtonPos(m_nMsgType, sz.cx, sz.cy, bw, bh);
  auto place = [&](int id, int x) {
    if (const unsigned long win = GetCtrlWin(id)) SetWinPos(win, x, b.y, bw, bh, kSwpShow, 0, 0);
    if (AWnd* btn = GetCtrl(id)) btn->m_bHidden = 0;
  };
  if (m_nMsgType == kMsgBoxOk) {
    place(IDOK, b.x1);
    SetDefltBtn(IDOK);
  } else {
    const bool yesNo = m_nMsgType == kMsgBoxYesNo;
    place(yesNo ? IDYES : IDOK, b.x1);
    place(yesNo ? IDNO : IDCANCEL, b.x2);
    SetDefltBtn(m_nMsgDefBtn);
  }
  return 1;
}

void CMsgBox::AtDraw() {
  GC gc = GetGC(m_hWnd);
  if (!gc) return;
  const int oldMode = SetDrawMode(gc, kDrawCopy);
  const unsigned long oldFg = SetFgClr(gc, kClrText);
  int y = m_nCaptionH + m_ptText.y + 3;
  for (const std::string& line : m_lines) {
    ChBmpStrOut(m_hWnd, gc, m_ptText.x, y, line.c_str(), 0, 0, kMsgCell, kMsgCell, 0, nullptr, 0,
                kChStrAuto, 1);
    y += m_nLineStep;
  }
  SetFgClrPxl(gc, oldFg);
  SetDrawMode(gc, oldMode);
  ReleaseGC(gc);
}

int ChMsgbox(const char* text, int type, int literal, int defaultButton) {
  CWinApp* app = uniqueAFCAppPointer;
  CMsgBox box(app ? app->m_pMainWnd : nullptr);
  box.m_strMsg = text ? text : "";
  box.m_nMsgType = type;
  box.m_bLiteral = literal;
  box.m_nMsgDefBtn = defaultButton;
  return box.ActModal();
}

int ChMsgbox2V(const char* format, int type, int literal, va_list args) {
  return ChMsgbox(FormatMsgV(format, literal, args), type, 1, -1);
}

int ChMsgbox2(const char* format, int type, int literal, ...) {
  va_list args;
  va_start(args, literal);
  const int r = ChMsgbox2V(format, type, literal, args);
  va_end(args);
  return r;
}

CString ChMsgText(const char* format, int literal, ...) {
  va_list args;
  va_start(args, literal);
  const CString text = FormatMsgV(format, literal, args);
  va_end(args);
  return text;
}
