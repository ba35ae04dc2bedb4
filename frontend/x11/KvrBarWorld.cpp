// kvr's own world of the main bar: the bar's commands, mouse handling and
// tool tips act on the real windows through it.
#include <X11/Xlib.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/CMsgBox.h"
#include "framework/AfcKernel.h"
#include "framework/CWinApp.h"
#include "framework/SysUtil.h"
#include "framework/WinGeometry.h"
#include "framework/WinMsg.h"
#include "frontend/BarDialogs.h"
#include "frontend/BarKeys.h"
#include "frontend/BarWorld.h"
#include "frontend/InputPanes.h"
#include "frontend/MainBar.h"
#include "frontend/PaneDrawing.h"
#include "frontend/Settings.h"
#include "frontend/ShowKeymap.h"
#include "frontend/XimGlue.h"
#include "frontend/internal/MainBarWindows.h"

namespace {

// The calls that act on the bar do nothing when ghMainePane is unset. GrabPointer, MoveBar and
// StartTipTimer are the exceptions: they pass ghMainePane on as it is.
class KvrBarWorld final : public IBarWorld {
 public:
  void PostCommand(uint32_t id) override {
    if (ghMainePane) PostWinEvent(ghMainePane, WM_AFC_COMMAND, id, 0);
  }
  void RepaintBar() override {
    if (ghMainePane) InvalidateRect(ghMainePane, nullptr, 0);
  }
  int RaiseMenu(int n) override { return ::RaiseMenu(n); }
  void MapBar(bool show) override {
    if (!ghMainePane) return;
    if (show) {
      // The focus moves before the bar maps: no key typed meanwhile
      // reaches the bar under a resting pointer.
      KeepKeysOffBar(true);
      RaiseUnderPanes(ghMainePane);
      // kSwpKeepPos and kSwpKeepSize map the bar where and as large as it last was.
      // RaiseUnderPanes has already placed it under the shown panes in the stack.
      SetWinPos(ghMainePane, 0, 0, 0, 0, kSwpKeepPos | kSwpKeepSize | kSwpShow, 0, 0);
    } else {
      // The tool tip goes with the bar. KeepKeysOffBar(false) then gives back any focus the bar
      // had handed on, since a hidden bar can no longer lie under the pointer.
      ShowWin(0, ghMainePane);
      HideToolTip();
      KeepKeysOffBar(false);
    }
  }
  bool IsBarShown() override { return ghMainePane && IsWinShown(ghMainePane); }
  void ChineseInputOn() override { XimChineseInputOn(); }
  int MessageBox(const char* text) override { return ChMsgbox(text, kMsgBoxOk, 0, -1); }
  bool OpenGuide(const char* fileName) override {
    // The guide path starts at the program directory, or at ./ when there is no application
    // object. A nonzero launch handle means a browser started, and WatchGuides then watches it.
    CString path = uniqueAFCAppPointer ? uniqueAFCAppPointer->m_strProgDir : CString("./");
    path += fileName;
    const int launch = OpenHtml(path.GetBuffer(path.GetLength()));
    path.ReleaseBuffer();
    if (launch) m_guides.push_back({launch, fileName});
    return launch != 0;
  }
  // Returns how many guides are still watched and puts the file whose browser failed in *unshown.
  // Only the first failure found is reported; guides after it are left for later calls.
  int WatchGuides(std::string* unshown) override {
    unshown->clear();
    // The idle loop asks far more often than a browser can end.
    const uint32_t now = GetMiliSecCount();
    // Polls at most once per kWatchStepMs. The unsigned subtraction still works across a wrap:
    // with m_lastWatch 4294967290 and now 20, the difference is 26, so this call is skipped.
    if (m_guides.empty() || now - m_lastWatch < kWatchStepMs)
      return static_cast<int>(m_guides.size());
    m_lastWatch = now;
    for (auto it = m_guides.begin(); it != m_guides.end();) {
      const BrowserState state = BrowserOutcome(it->launch);
      if (state == BrowserState::kWatching) {
        ++it;
        continue;
      }
      // Any state other than kWatching ends the watch of that guide, but only kFailed names a
      // file.
      const bool failed = state == BrowserState::kFailed;
      if (failed) *unshown = it->file;
      it = m_guides.erase(it);
      if (failed) break;
    }
    return static_cast<int>(m_guides.size());
  }
  void ShowTipMsg(const char* text) override { ::ShowTipMsg(text); }
  void Sleep(int seconds) override { sleep(static_cast<unsigned>(seconds)); }
  int ChangeMenuState() override { return ::ChangeMenuState(); }
  int RunDialog(int id, int32_t* fields, int count) override {
    return RunBarDialog(id, fields, count);
  }
  int SaveProfile() override { return SavePreferences(); }
  void PlaceInputPanes() override { ShowNMoveInputPanes(0); }
  void SetPaneStyle(int style) override { SetCandidateBarStyle(style); }

  void GrabPointer(bool grab) override {
    if (grab) {
      SetPtrGrab(ghMainePane);
    } else {
      UnsetPtrGrab();
    }
  }
  void PaintCell(int cell, bool pressed) override {
    // The pressed state travels as the kPaintPressed bit ORed onto the cell number.
    if (ghMainePane) PaintMain(ghMainePane, nullptr, cell | (pressed ? kPaintPressed : 0));
  }
  bool TakeNewestMotion(CPoint* point) override {
    if (!ghMainePane || !dsply) return false;
    XEvent ev;
    bool found = false;
    // Drains every queued motion event of the bar and keeps the last one, so a drag jumps to the
    // newest pointer position instead of replaying old ones.
    while (XCheckTypedWindowEvent(dsply, ghMainePane, MotionNotify, &ev)) {
      found = true;
      *point = CPoint(ev.xmotion.x, ev.xmotion.y);
    }
    return found;
  }
  CPoint MoveBar(int x, int y) override {
    RaiseUnderPanes(ghMainePane);
    SetWinPos(ghMainePane, x, y, 0, 0, kSwpKeepSize | kSwpShow, 0, 0);
    // Returns the position read back from the window, not the (x, y) that was asked for.
    return BarOrigin();
  }
  CPoint BarOrigin() override {
    CRect rect;
    // Returns (0, 0) when there is no bar or its rectangle cannot be read.
    if (!ghMainePane || !GetWinRect(ghMainePane, &rect)) return CPoint(0, 0);
    return CPoint(rect.left, rect.top);
  }
  void PostAfterMove() override {
    if (ghMainePane) PostWinEvent(ghMainePane, WM_AFC_AFTERCREATE, 0, 0);
  }
  uint32_t NowMs() override { return GetMiliSecCount(); }
  void StartTipTimer(int ms) override {
    StopTipTimer();
    // Any earlier timer is released first, so only one tip timer runs. A slot that NoTimer reports
    // is stored as 0, which StopTipTimer treats as no timer.
    const int slot = CreateTimer(static_cast<unsigned long>(ms), ghMainePane);
    gTimer = NoTimer(slot) ? 0 : slot;
  }
  void StopTipTimer() override {
    if (gTimer) ReleaseTimer(gTimer);
    gTimer = 0;
  }
  void ShowToolTip(int cells, CPoint pointer) override {
    POINT pt{pointer.x, pointer.y};
    ::ShowToolTip(cells, &pt);
  }
  void HideToolTip() override {
    if (ghToolTip) ShowWin(0, ghToolTip);
  }

  std::unique_ptr<AWnd> MakeKeymap(AWnd* frame) override {
    auto keymap = std::make_unique<CShowKeymap>(frame);
    // A template that cannot be built leaves no window behind.
    if (keymap->Create(kKeymapDlgId, frame) != 1) return nullptr;
    keymap->InitDlg();
    CRect work, bar;
    GetWindowsWorkArea(&work);
    // A hidden or unreadable bar reaches KeymapPlace as an empty rectangle in place of the bar.
    if (!ghMainePane || !IsWinShown(ghMainePane) || !GetWinRect(ghMainePane, &bar)) bar = CRect();
    // As big as its picture (made smaller on a small screen), clear of the
    // bar and its tool tip.
    keymap->FitPictureTo(work);
    // FittedSize is read only after FitPictureTo has sized the picture to the work area. The same
    // size is used both to place the window and to size it.
    const CSize size = keymap->FittedSize();
    const CPoint at = KeymapPlace(size, work, bar);
    SetWinPos(keymap->m_hWnd, at.x, at.y, size.cx, size.cy, kSwpShow, 0, 0);
    return keymap;
  }
  void ShowWindow(AWnd& window, bool show) override {
    if (window.m_hWnd) ShowWin(show ? 1 : 0, window.m_hWnd);
  }
  bool IsWindowShown(AWnd& window) override { return window.m_hWnd && IsWinShown(window.m_hWnd); }

 private:
  // The guides whose browsers are still watched.
  struct GuideLaunch {
    int launch;
    std::string file;
  };
  std::vector<GuideLaunch> m_guides;
  static constexpr uint32_t kWatchStepMs = 50;
  uint32_t m_lastWatch = 0;
};

}  // namespace

// A single world for the whole process, built on first use. Its guide list and watch time last as
// long as the program.
IBarWorld& TheKvrBarWorld() {
  static KvrBarWorld world;
  return world;
}
