// Running a dialog: the modal run, the dialog window's own events, focus and
// tab stops, Return, radio groups and the member-variable exchange.
#include <algorithm>

#include "controls/ABtn.h"
#include "controls/AChk.h"
#include "controls/ADialog.h"
#include "controls/ARdo.h"
#include "controls/CtrlConsts.h"
#include "controls/Mnemonic.h"
#include "controls/internal/DlgCtrlSeam.h"
#include "framework/AfcKernel.h"
#include "framework/CWinApp.h"
#include "framework/KeySyms.h"
#include "framework/WinGeometry.h"
#include "framework/WinMsg.h"
#include "framework/x11/CtrlEvents.h"
#include "framework/x11/EventAccess.h"

namespace {

using afc::x11::EvKind;

// The drag state, one for all dialogs (only one is dragged at a time).
struct DragState {
  // Set by a press on the dialog window that no base handler took, kept in step with button 1
  // during motion, and cleared on release.
  bool buttonDown = false;
  // True only while a press in the caption strip holds the pointer grab; motion then moves the
  // window.
  bool dragging = false;
  // The press point in window coordinates. The window moves by the pointer's offset from it, so
  // the same spot stays under the pointer.
  CPoint press{0, 0};
};
DragState g_drag;

// A null window never matches, so callers may pass a lookup that found nothing.
bool IsType(AWnd* w, int type) { return w && w->m_nType == type; }

}  // namespace

int ADialog::ActModal() {
  // The focus in force before the dialog is restored at its end, so the caller's window gets the
  // keyboard back.
  unsigned long oldFocus = 0;
  int oldRevert = afc::x11::kRevertToParent;
  afc::x11::GetInputFocus(&oldFocus, &oldRevert);
  afc::x11::BeginModalFocus(oldFocus, oldRevert);
  // Create returns 1 on success; any other value counts as failure.
  if (Create() != 1) {
    afc::x11::EndModalFocus();
    // Nothing exists to interact with (no template, or X refused the
    // window): the dialog ends at once as cancelled instead of waiting for
    // an Escape that no window of its own can receive.
    Destroy();
    return IDCANCEL;
  }
  CWinApp* app = uniqueAFCAppPointer;
  // When the application has no main window yet, the first dialog run becomes it.
  if (app && !app->m_hMainWnd) app->m_hMainWnd = m_hWnd;
  // Member variables are attached and pushed into the controls before the first focus is chosen
  // and before any event is handled.
  InitDlg();
  AfterInitDlg();
  DoDlgEventLoop(m_hWnd, this);
  m_bQuit = 0;
  // The focus goes back before the window goes, not after: a destroyed
  // window that holds the focus hands it to the root, and a window manager
  // that sees the root take it gives it to a client of its own, often only
  // after the next dialog (a box after a box, the wizard after its box) has
  // taken it, which then never holds the keyboard.
  afc::x11::SetInputFocus(oldFocus, oldRevert);
  Destroy();
  afc::x11::EndModalFocus();
  return m_nResult;
}

// The dialog is shown without a modal loop and marked as taking no focus, so SetCtrlFocus only
// records the focused control and no first focus is chosen. It returns 1, or 0 after destroying a
// dialog that could not be created.
int ADialog::ShowBeside() {
  m_bTakesNoFocus = 1;
  if (Create() != 1) {
    Destroy();
    return 0;
  }
  InitDlg();
  return 1;
}

int ADialog::InitDlg() {
  // Attaching must come first, because SyncMemVars only visits controls that already carry a
  // variable.
  MemVarAttaches();
  SyncMemVars(0);
  return 1;
}

void ADialog::OnOK() {
  // Controls are copied into the variables before the dialog ends. OnCancel skips this, so
  // cancelling leaves every attached variable as it was when last synced.
  SyncMemVars(1);
  QuitDlg(IDOK);
}

void ADialog::OnCancel() { QuitDlg(IDCANCEL); }

void ADialog::OnEscapeKey(XEvent* ev) {
  // A control that wants Escape, such as an edit field with engine input open, gets the key
  // instead of the dialog closing.
  auto* ctrl = dynamic_cast<ACtrl*>(GetDlgCtr(afc::x11::EventWindow(ev)));
  if (ctrl && ctrl->TakesEscape()) {
    ctrl->Winproc(ev);
    return;
  }
  OnEscape();
}

int ADialog::CtrlEvProc(unsigned long window, int id, unsigned long code, XEvent* event) {
  // The event is kept for handlers that draw during this call; for a WM_CTRL_EVENT message it is
  // null.
  m_pExposeEv = event;
  if (code == kCtrlEvClick && id == IDOK) {
    OnOK();
    return 1;
  }
  if (code == kCtrlEvClick && id == IDCANCEL) {
    OnCancel();
    return 1;
  }
  return AWnd::CtrlEvProc(window, id, code, event);
}

int ADialog::Winproc(XEvent* event) {
  switch (afc::x11::EventKind(event)) {
    case EvKind::kButtonPress: return OnButtonPress(event);
    case EvKind::kButtonRelease: return OnButtonRelease(event);
    case EvKind::kMotion: return OnMotion(event);
    case EvKind::kExpose:
      // Exposures of child windows are left to the controls. Only the dialog's own window is
      // painted here, and then handlers get a paint notification.
      if (afc::x11::EventWindow(event) != m_hWnd) return 1;
      Draw(event);
      CtrlEvProc(0, kPaintNotifyId, 0, event);
      return 1;
    case EvKind::kClientMessage:
      if (WinMsgId(event) == WM_CTRL_EVENT) {
        // A control's report packs its window, ID and event code into words 0, 1 and 2 of the
        // message.
        return CtrlEvProc(WinMsgWord(event, 0), WinMsgInt(event, 1), WinMsgWord(event, 2), nullptr);
      }
      if (WinMsgId(event) == WM_AFC_DBLCLICK) return AWnd::Winproc(event);
      return 1;
    default: return 1;
  }
}

int ADialog::OnButtonPress(XEvent* event) {
  // A nonzero result from the base handler ends the press here and drops any drag state.
  const int counted = AWnd::Winproc(event);
  if (counted) {
    g_drag = DragState();
    return counted;
  }
  g_drag.buttonDown = true;
  const CPoint pt = afc::x11::EventPoint(event);
  const CSize sz = GetWinSize(m_hWnd);
  // Only the top strip, caption height plus 3 pixels deep, starts a drag. With a 20-pixel caption,
  // presses at y 0 to 22 do.
  if (pt.x >= 0 && pt.y >= 0 && pt.x < sz.cx && pt.y < m_nCaptionH + 3) {
    afc::x11::GrabPointerOwner(m_hWnd);
    g_drag.press = pt;
    g_drag.dragging = true;
  }
  return CtrlEvProc(m_hWnd, m_nDlgID, kCtrlEvPress, event);
}

int ADialog::OnButtonRelease(XEvent* event) {
  if (g_drag.dragging) afc::x11::UngrabPointer();
  g_drag.dragging = false;
  g_drag.buttonDown = false;
  return CtrlEvProc(m_hWnd, m_nDlgID, kCtrlEvClick, event);
}

int ADialog::OnMotion(XEvent* event) {
  // A release may never arrive here, so motion without button 1 held ends the drag and frees the
  // grab.
  g_drag.buttonDown = afc::x11::EventButton1Held(event);
  if (!g_drag.buttonDown && g_drag.dragging) {
    afc::x11::UngrabPointer();
    g_drag.dragging = false;
  }
  if (g_drag.dragging) {
    XEvent* newest = event;
    alignas(long) unsigned char buf[afc::kXEventBytes];
    XEvent* queued = reinterpret_cast<XEvent*>(buf);
    // Queued motion is taken first, so the window jumps to the latest pointer position instead of
    // replaying each stale step.
    if (afc::x11::TakeNewestMotion(m_hWnd, queued)) newest = queued;
    CRect rc;
    if (GetWinRect(m_hWnd, &rc)) {
      const CPoint pt = afc::x11::EventPoint(newest);
      // The new origin is the old one plus the pointer's move from the press point. Pressed at
      // (50, 10) with the window at (200, 100), a pointer at (60, 12) moves it to (210, 102).
      WinMoveNoSize(m_hWnd, pt.x + rc.left - g_drag.press.x, pt.y + rc.top - g_drag.press.y);
    }
  }
  return CtrlEvProc(m_hWnd, m_nDlgID, kCtrlEvMotion, event);
}

// --- focus and tab stops ---------------------------------------------------

int ADialog::AfterInitDlg() {
  // The first tab stop in list order wins, with two exceptions. A push button other than the
  // default is passed over when a default is set, and an unchecked radio is passed over so a group
  // is entered at its checked member.
  for (AWnd* ctrl : m_arrCtrls) {
    if (!IsTabStop(ctrl)) continue;
    if (IsType(ctrl, kCtrlPushButton) && m_nDefBtnID >= 0 && ctrl->m_nID != m_nDefBtnID) continue;
    if (auto* rdo = dynamic_cast<ARdo*>(ctrl); rdo && !rdo->m_bChecked) continue;
    m_nFocusID = ctrl->m_nID;
    afc::x11::SetInputFocus(ctrl->m_hWnd, afc::x11::kRevertToParent);
    return 1;
  }
  // When no control qualifies, the dialog window itself takes the focus.
  afc::x11::SetInputFocus(m_hWnd, afc::x11::kRevertToParent);
  return 1;
}

int ADialog::IsTabStop(AWnd* ctrl) {
  if (!ctrl) return 0;
  switch (ctrl->m_nType) {
    case kCtrlOtherClass:
    case kCtrlComboBox:
    case kCtrlRadioButton:
    case kCtrlEditField:
    case kCtrlPushButton:
    case kCtrlListBox:
    case kCtrlCheckBox: break;
    default: return 0;
  }
  // A control with ID 0 cannot be addressed by ID, so it never gets the focus.
  if (ctrl->m_bDisabled || ctrl->m_bHidden || ctrl->m_nID == 0) return 0;
  if (ctrl->m_nType == kCtrlEditField && GetDlgCtrlSeam().editReadOnly &&
      GetDlgCtrlSeam().editReadOnly(ctrl)) {
    return 0;
  }
  // Combo-box arrows and always-down buttons are never tab stops.
  if (auto* btn = dynamic_cast<ABtn*>(ctrl); btn && (btn->m_bCmboArrow || btn->m_bAlwaysDown))
    return 0;
  return 1;
}

int ADialog::GoNextStop(int p, int backwards, int) {
  const int n = static_cast<int>(m_arrCtrls.size());
  // Returns -1 for an empty list or a start outside it, and also when the loop finds no other
  // stop.
  if (n == 0 || p < 0 || p >= n) return -1;
  AWnd* start = m_arrCtrls[p];
  for (int i = 0; i < n; ++i) {
    // Steps one place with wrap-around: backwards from 0 in a list of 4 goes to 3, and forwards
    // from 3 goes to 0.
    p = backwards ? (p - 1 < 0 ? n - 1 : p - 1) : (p + 1) % n;
    AWnd* cand = m_arrCtrls[p];
    if (!IsTabStop(cand)) continue;
    // After n steps the walk is back at the start. A candidate sharing the start's positive ID is
    // skipped, so the focus never stays put.
    if (cand->m_nID > 0 && cand->m_nID == start->m_nID) continue;
    // Tab leaves a radio group as a whole; moving within a group is left to the arrow keys in
    // ProcessRadioBtnEv.
    if (IsType(start, kCtrlRadioButton) && IsType(cand, kCtrlRadioButton)) continue;
    if (!IsType(start, kCtrlRadioButton) && IsType(cand, kCtrlRadioButton)) {
      // Entering a group lands on its checked member when there is one.
      if (AWnd* checked = FindCheckedRadioBtnInGrp(cand->m_nID)) cand = checked;
    } else if (IsType(start, kCtrlEditField)) {
      if (GetDlgCtrlSeam().editLeave) GetDlgCtrlSeam().editLeave(start);
      start->Draw(nullptr);
    }
    SetCtrlFocus(cand->m_nID);
    if (IsType(cand, kCtrlEditField) && GetDlgCtrlSeam().editSelectAll)
      GetDlgCtrlSeam().editSelectAll(cand);
    cand->Draw(nullptr);
    // The result is the new focus's index, which differs from p when a checked radio replaced the
    // candidate.
    return CtrlId2Idx(cand->m_nID);
  }
  return -1;
}

void ADialog::WalkTabStops(int id, int backwards, int) {
  const int p = CtrlId2Idx(id);
  if (p >= 0) GoNextStop(p, backwards);
}

int ADialog::SetCtrlFocus(int id) {
  AWnd* ctrl = GetCtrl(id);
  // For an unknown ID nothing changes, and the current focus ID comes back.
  if (!ctrl) return m_nFocusID;
  unsigned long focusWin = 0;
  afc::x11::GetInputFocus(&focusWin, nullptr);
  // -1 means nothing changed. The same ID is set again only when the X focus has left its window
  // in a dialog that takes focus.
  if (id == m_nFocusID && (m_bTakesNoFocus || focusWin == ctrl->m_hWnd)) return -1;
  const int prev = m_nFocusID;
  m_nFocusID = id;
  if (!m_bTakesNoFocus) afc::x11::SetInputFocus(ctrl->m_hWnd, afc::x11::kRevertToParent);
  if (prev >= 0 && prev != id) {
    // The previous control is redrawn after the focus moves.
    if (AWnd* old = GetCtrl(prev)) old->Draw(nullptr);
  }
  return prev;
}

void ADialog::ProcessReturn(AWnd* ctrl) {
  if (IsType(ctrl, kCtrlPushButton)) {
    CtrlEvProc(ctrl->m_hWnd, ctrl->m_nID, kCtrlEvClick, nullptr);
    return;
  }
  int target = m_nDefBtnID;
  if (ctrl) {
    auto own = m_mapReturnBtns.find(ctrl->m_nID);
    // An entry for this control in m_mapReturnBtns overrides the dialog's default button. A null
    // control uses the default.
    if (own != m_mapReturnBtns.end()) target = own->second;
  }
  // A negative target means none. A target that is not a push button is ignored as well.
  if (target < 0) return;
  AWnd* def = GetCtrl(target);
  if (IsType(def, kCtrlPushButton)) CtrlEvProc(def->m_hWnd, def->m_nID, kCtrlEvClick, nullptr);
}

bool ADialog::TakeShortcutKey(unsigned long keysym) {
  const char letter = ShortcutOfKeySym(keysym);
  if (!letter) return false;
  const int n = static_cast<int>(m_arrCtrls.size());
  // The first visible, enabled control in list order whose letter matches takes the key. A control
  // that cannot act on it passes the key on to later controls.
  for (int i = 0; i < n; ++i) {
    auto* ctrl = dynamic_cast<ACtrl*>(m_arrCtrls[i]);
    if (!ctrl || ctrl->m_bHidden || ctrl->m_bDisabled || ctrl->ShortcutLetter() != letter) continue;
    switch (ctrl->m_nType) {
      case kCtrlPushButton: {
        auto* btn = dynamic_cast<ABtn*>(ctrl);
        if (!btn || btn->m_bCmboArrow) continue;
        SetCtrlFocus(ctrl->m_nID);
        ctrl->Draw(nullptr);
        CtrlEvProc(ctrl->m_hWnd, ctrl->m_nID, kCtrlEvClick, nullptr);
        return true;
      }
      case kCtrlCheckBox:
        if (auto* chk = dynamic_cast<AChk*>(ctrl)) {
          SetCtrlFocus(ctrl->m_nID);
          chk->Toggle(nullptr);
          return true;
        }
        continue;
      case kCtrlRadioButton:
        if (auto* rdo = dynamic_cast<ARdo*>(ctrl)) {
          // The radio is checked, the rest of its group is cleared (key 0), and then it is focused
          // and reported as a click.
          rdo->m_bChecked = 1;
          ProcessRadioBtnEv(ctrl->m_nID, 0);
          SetCtrlFocus(ctrl->m_nID);
          rdo->Draw(nullptr);
          CtrlEvProc(ctrl->m_hWnd, ctrl->m_nID, kCtrlEvClick, nullptr);
          return true;
        }
        continue;
      case kCtrlStaticText:
      case kCtrlGroupBox:
        // The label names the control after it.
        for (int j = i + 1; j < n; ++j) {
          if (!IsTabStop(m_arrCtrls[j])) continue;
          SetCtrlFocus(m_arrCtrls[j]->m_nID);
          m_arrCtrls[j]->Draw(nullptr);
          return true;
        }
        // A label with no tab stop after it ends the search with false, even if a later control
        // has the same letter.
        return false;
      default: continue;
    }
  }
  return false;
}

// --- radio groups ----------------------------------------------------------

const std::vector<int>* ADialog::GroupOf(int id) {
  // m_mapRadio maps a radio's ID to its group key, and m_mapGroups maps that key to the member IDs
  // in order. That order is the index used by SyncCtrl and the arrow keys; null comes back when
  // either lookup fails.
  auto r = m_mapRadio.find(id);
  if (r == m_mapRadio.end()) return nullptr;
  auto g = m_mapGroups.find(r->second);
  return g == m_mapGroups.end() ? nullptr : &g->second;
}

void ADialog::ProcessRadioBtnEv(int id, unsigned long key) {
  const std::vector<int>* group = GroupOf(id);
  if (!group || group->empty()) return;
  const int n = static_cast<int>(group->size());
  // Key 0 means id was just checked: every other member is unchecked and redrawn, and id itself is
  // left untouched.
  if (key == 0) {
    for (int other : *group) {
      auto* rdo = dynamic_cast<ARdo*>(GetCtrl(other));
      if (!rdo || other == id) continue;
      rdo->m_bChecked = 0;
      rdo->Draw(nullptr);
    }
    return;
  }
  int step = 0;
  if (key == keysym::kUp || key == keysym::kLeft) step = -1;
  if (key == keysym::kDown || key == keysym::kRight) step = 1;
  // Home and End carry no direction: the group is left as it is.
  if (step == 0) return;
  int p = -1;
  for (int i = 0; i < n; ++i) {
    auto* rdo = dynamic_cast<ARdo*>(GetCtrl((*group)[i]));
    if (!rdo) continue;
    // p is the first checked member. All members are cleared, so only the target ends up checked.
    if (rdo->m_bChecked && p < 0) p = i;
    rdo->m_bChecked = 0;
    rdo->Draw(nullptr);
  }
  // From an unchecked group Down starts at the first radio, Up at the last.
  int q = p < 0 ? (step > 0 ? 0 : n - 1) : p + step;
  // Wraps at both ends: in a group of 3, Up from index 0 gives -1 and then 2, and Down from 2
  // gives 3 and then 0.
  if (q < 0) q = n - 1;
  q %= n;
  auto* target = dynamic_cast<ARdo*>(GetCtrl((*group)[q]));
  if (!target) return;
  target->m_bChecked = 1;
  SetCtrlFocus(target->m_nID);
  target->Draw(nullptr);
}

AWnd* ADialog::FindCheckedRadioBtnInGrp(int id) {
  const std::vector<int>* group = GroupOf(id);
  if (!group) return nullptr;
  for (int member : *group) {
    auto* rdo = dynamic_cast<ARdo*>(GetCtrl(member));
    // Returns the first checked member in group order, or null when none is checked or the ID has
    // no group.
    if (rdo && rdo->m_bChecked) return rdo;
  }
  return nullptr;
}

// --- member variables and accessors ----------------------------------------

void ADialog::MemVarAttach(int id, void* variable) {
  // The pointed-to type follows the control: a CString for an edit field, an int for a check box
  // or radio. Unknown IDs are ignored.
  if (AWnd* ctrl = GetCtrl(id)) ctrl->m_pMemVar = variable;
}

void ADialog::MemVarAttachCtrl(int id, AWnd** variable) {
  if (!variable) return;
  if (AWnd* ctrl = GetCtrl(id)) *variable = ctrl;
}

// toVariables 1 copies controls into variables (OnOK); 0 copies variables into controls (InitDlg).
int ADialog::SyncMemVars(int toVariables) {
  for (AWnd* ctrl : m_arrCtrls)
    if (ctrl->m_pMemVar) SyncCtrl(ctrl, toVariables);
  return 1;
}

void ADialog::SyncCtrl(AWnd* ctrl, int toVariables) {
  const DlgCtrlSeam& seam = GetDlgCtrlSeam();
  if (ctrl->m_nType == kCtrlEditField) {
    auto* var = static_cast<CString*>(ctrl->m_pMemVar);
    // Without the seam's hooks, an edit field's text is not exchanged in that direction.
    if (toVariables && seam.editGetText) *var = seam.editGetText(ctrl);
    if (!toVariables && seam.editSetText) seam.editSetText(ctrl, *var);
    return;
  }
  if (auto* chk = dynamic_cast<AChk*>(ctrl)) {
    int* var = static_cast<int*>(ctrl->m_pMemVar);
    if (toVariables) {
      *var = chk->m_bChecked ? 1 : 0;
    } else {
      // Only the low byte counts: 1 checks, 0 unchecks, and 256 unchecks as well. The box is
      // redrawn only when its state changes.
      const uint8_t want = static_cast<uint8_t>(*var & 0xff);
      if (want != chk->m_bChecked) {
        chk->m_bChecked = want;
        chk->Draw(nullptr);
      }
    }
    return;
  }
  if (!dynamic_cast<ARdo*>(ctrl)) return;
  // A radio's variable holds the index of the checked member in group order, so one variable
  // covers the whole group.
  const std::vector<int>* group = GroupOf(ctrl->m_nID);
  if (!group) return;
  int* var = static_cast<int*>(ctrl->m_pMemVar);
  const int n = static_cast<int>(group->size());
  if (toVariables) {
    *var = -1;
    for (int i = 0; i < n; ++i) {
      auto* rdo = dynamic_cast<ARdo*>(GetCtrl((*group)[i]));
      if (rdo && rdo->m_bChecked) {
        *var = i;
        break;
      }
    }
    return;
  }
  // The index is clamped to the last member, so in a group of 3 a value of 5 checks index 2. A
  // negative value unchecks every member.
  const int index = std::min(*var, n - 1);
  for (int i = 0; i < n; ++i) {
    auto* rdo = dynamic_cast<ARdo*>(GetCtrl((*group)[i]));
    if (!rdo) continue;
    const int32_t want = i == index ? 1 : 0;
    if (rdo->m_bChecked != want) {
      rdo->m_bChecked = want;
      rdo->Draw(nullptr);
    }
  }
}

int ADialog::SetCtrlText(int id, const char* text) {
  AWnd* ctrl = GetCtrl(id);
  // An unknown ID also returns 1, and null text stands for empty.
  if (!ctrl) return 1;
  if (ctrl->m_nType == kCtrlEditField) {
    if (GetDlgCtrlSeam().editSetText) GetDlgCtrlSeam().editSetText(ctrl, text ? text : "");
  } else {
    ctrl->m_strText = text ? text : "";
  }
  ctrl->Draw(nullptr);
  return 1;
}

int ADialog::GetCtrlText(int id, CString& text) {
  AWnd* ctrl = GetCtrl(id);
  // For an unknown ID, or an edit field without the get hook, text keeps what it held.
  if (!ctrl) return 1;
  if (ctrl->m_nType == kCtrlEditField) {
    if (GetDlgCtrlSeam().editGetText) text = GetDlgCtrlSeam().editGetText(ctrl);
  } else {
    text = ctrl->m_strText;
  }
  return 1;
}

int ADialog::IsBtnChecked(int id) {
  auto* chk = dynamic_cast<AChk*>(GetCtrl(id));
  // Returns -1 when the ID is not a check box.
  if (!chk) return -1;
  return chk->m_bChecked ? 1 : 0;
}

int ADialog::SetBtnCheck(int id, int state) {
  if (auto* chk = dynamic_cast<AChk*>(GetCtrl(id))) {
    chk->m_bChecked = static_cast<uint8_t>(state & 0xff);
    chk->Draw(nullptr);
  }
  return -1;
}

int ADialog::SendCtrlEv(int id, int message, unsigned long p1, unsigned long p2, unsigned long p3) {
  const unsigned long win = GetCtrlWin(id);
  // Returns 0 when the control has no window.
  return win ? SendWinEvent(win, message, p1, p2, p3) : 0;
}

void ADialog::GrabPtrToCtrl(unsigned long window) {
  afc::x11::GrabPointerOwner(window);
  // Recorded so an edit field can tell that it holds the capture and skip stale motion.
  m_hCaptureWin = window;
}

unsigned long ADialog::UngrabPtrToCtrl() {
  afc::x11::UngrabPointer();
  const unsigned long prev = m_hCaptureWin;
  // Returns the window that held the capture, or 0 if none did.
  m_hCaptureWin = 0;
  return prev;
}
