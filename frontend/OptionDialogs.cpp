/*
 * Runs the input-options dialog and two plain dialogs. CInputOptDlg keeps its settings in m_f and
 * reaches its controls only through an IOptControls, by default a DialogControls over its own
 * boxes. Exchange(0) copies the fields into the boxes and Exchange(1) copies the boxes back, so
 * each handler reads the boxes first and then keeps related boxes consistent. OnOK checks the
 * fuzzy pairs, folds list selections into m_f and closes the dialog with IDOK.
 */
#include "frontend/OptionDialogs.h"

#include <algorithm>

#include "controls/ACmbo.h"
#include "controls/ALbx.h"
#include "controls/CMsgBox.h"
#include "controls/CtrlConsts.h"
#include "engine/CChnChars.h"
#include "engine/InputSettings.h"
#include "framework/AfcKernel.h"
#include "framework/UIStrings.h"
#include "framework/WinGeometry.h"
#include "frontend/CZiOrder.h"

// Each row ties a check box id to the m_f slot it shows; MemVarAttaches attaches them all, so one
// Exchange moves every box to or from its field.
const OptFieldCtrl kOptFieldCtrls[] = {
    {kIdShowTip, kOptShowTip},
    {kIdTipOnStatusbar, kOptShowTipOnStatusbar},
    {kIdCizu, kOptUseCizu},
    {kIdPyWithRadicals, kOptRadicals},
    {kIdNum1SameAsNum2, kOptNum1SameAsNum2},
    {kIdFloatPane, kOptFloatPanes},
    {kIdShuangPin, kOptShuangPin},
    {kIdExcludeCommon, kOptExcludeChoice},
    {kIdLoneCtrlSwitch, kOptSwitchKey},
    {kIdShiftAlpha, kOptSwitchByShiftAlpha},
    {kIdForecast, kOptForecast},
    {kIdFuzzyPY, kOptFuzzyPY},
    {kIdFuzzyZh, kOptZhzFuzzy},
    {kIdFuzzyCh, kOptChcFuzzy},
    {kIdFuzzySh, kOptShsFuzzy},
    {kIdFuzzyLr, kOptLrFuzzy},
    {kIdParallelSel, kOptParallelSel},
    {kIdSingleCharMultiRow, kOptSingleCharMultiRow},
    {kIdReserved, kOptUnused},
};
// Taken from the array size, so a row added above is attached without touching the loop.
const int kOptFieldCtrlCount = sizeof kOptFieldCtrls / sizeof kOptFieldCtrls[0];

const char kMsgShuangPinWarn[] =
    "ShuangPin uses very different key distribution than normal PinYin. Still proceed?";
const char kMsgRadicalsWarn[] =
    "You don't need this if you don't want to learn XingMa radicals while using PinYin. Still "
    "proceed?";
const char kMsgForecastWarn[] = "Do not use this if your PC is too slow. Still proceed?";
const char kMsgFuzzyNeedsPair[] =
    "Since you checked Fuzzy PinYin checkbox, at least one of the checkboxes below has to be "
    "checked.";
// A row's index is the stored value: OnOK writes the selected row straight into m_f, and
// kRowManualOrder names the third row here.
const char* const kCandOrderRows[3] = {"Auto Adjust on Usage Frequency", "Original Fixed Order",
                                       "Manually Adjusted Order"};
const char* const kFuzzyDegreeRows[3] = {"More", "Less", "None"};
// The ShuangPin schemes by the input methods they copy; a Chinese UI shows
// their [UI_STR] names (兼容微软双拼 and so on).
const char* const kShuangPinSchemeRows[3] = {"Microsoft", "Chinese Star", "ZiRanMa"};

namespace {

// Rows and selections go to list and combo boxes alike by one message each.
static_assert(WM_CMBO_ADDROW == WM_LBX_ADDROW && WM_CMBO_SETSEL == WM_LBX_SETSEL);

// Only this row of the order list shows the Reorder button.
constexpr int kRowManualOrder = 2;

// The options dialog's own controls.
class DialogControls final : public IOptControls {
 public:
  explicit DialogControls(ADialog& dlg) : m_dlg(dlg) {}
  void Exchange(int toFields) override { m_dlg.SyncMemVars(toFields); }
  int Checked(int id) override { return m_dlg.IsBtnChecked(id); }
  void SetChecked(int id, int on) override { m_dlg.SetBtnCheck(id, on); }
  // Skips the redraw when the state already matches, and draws only a control that has a window.
  void Enable(int id, bool enable) override {
    AWnd* ctrl = m_dlg.GetCtrl(id);
    if (!ctrl || ctrl->m_bDisabled == (enable ? 0 : 1)) return;
    ctrl->m_bDisabled = enable ? 0 : 1;
    if (ctrl->m_hWnd) ctrl->Draw(nullptr);
  }
  void Show(int id, bool show) override {
    AWnd* ctrl = m_dlg.GetCtrl(id);
    if (ctrl && ctrl->m_hWnd) ShowWin(show ? 1 : 0, ctrl->m_hWnd);
  }
  // A list box answers directly; other controls are asked by WM_CMBO_GETSEL, and -1 means no
  // control or no window, which callers treat as no row chosen.
  int Sel(int id) override {
    AWnd* ctrl = m_dlg.GetCtrl(id);
    if (!ctrl) return -1;
    if (auto* lbx = dynamic_cast<ALbx*>(ctrl)) return lbx->GetSel();
    if (!ctrl->m_hWnd) return -1;
    return SendWinEvent(ctrl->m_hWnd, WM_CMBO_GETSEL, 0, 0);
  }
  void SetSel(int id, int row) override {
    // One message serves list and combo boxes alike, as the static_assert above requires.
    if (m_dlg.GetCtrl(id)) m_dlg.SendCtrlEv(id, WM_CMBO_SETSEL, static_cast<unsigned long>(row), 0);
  }
  void AddRow(int id, const char* text) override {
    if (m_dlg.GetCtrl(id))
      m_dlg.SendCtrlEv(id, WM_CMBO_ADDROW, 0, reinterpret_cast<uintptr_t>(text));
  }
  // Returns the button pressed; callers compare it with IDYES.
  int Ask(const char* text, int defaultButton) override {
    return ChMsgbox(text, kMsgBoxYesNo, 0, defaultButton);
  }
  void Tell(const char* text) override { ChMsgbox(text, kMsgBoxOk, 0, -1); }

 private:
  ADialog& m_dlg;
};

bool ChineseUi() { return cfgInputManager.ChnUI != 0; }

// A list's rows as the UI shows them: translated under a Chinese UI.
void AddShownRows(IOptControls& controls, int id, const char* const (&rows)[3]) {
  for (const char* row : rows) {
    // Under a Chinese UI each row goes through LoadStringChn; otherwise the English text is added
    // as it stands.
    const CString shown = ChineseUi() ? LoadStringChn(row, 1) : CString(row);
    controls.AddRow(id, shown);
  }
}

}  // namespace

// ---- CInputOptDlg

CInputOptDlg::CInputOptDlg(AWnd* parent, IOptControls* controls)
    : ADialog(kDlgInputOptions, parent), m_pControls(controls) {
  // Without a controls object from the caller the dialog makes and owns a DialogControls; one
  // passed in stays the caller's.
  if (!m_pControls) {
    m_pOwnControls = std::make_unique<DialogControls>(*this);
    m_pControls = m_pOwnControls.get();
  }
}

CInputOptDlg::~CInputOptDlg() = default;

void CInputOptDlg::MemVarAttaches() {
  for (int i = 0; i < kOptFieldCtrlCount; ++i) {
    MemVarAttach(kOptFieldCtrls[i].id, &m_f[kOptFieldCtrls[i].field]);
  }
  MemVarAttachCtrl(kIdCandOrder, &m_pCandOrder);
  MemVarAttachCtrl(kIdFuzzyDegree, &m_pFuzzyDegree);
  MemVarAttachCtrl(kIdShuangPinScheme, &m_pShuangPinScheme);
}

// Fields are attached and copied into the boxes before rows are added and selected; SetControls
// and OnSouthFuzzy run last so the enables follow the loaded values.
int CInputOptDlg::InitDlg() {
  MemVarAttaches();
  C().Exchange(0);
  SetDefltBtn(IDOK);
  AddShownRows(C(), kIdCandOrder, kCandOrderRows);
  C().SetSel(kIdCandOrder, m_f[kOptCandidateOrder]);
  // Shows or hides Reorder for the order just loaded.
  OnSelchangeCandidateOrder();
  AddShownRows(C(), kIdFuzzyDegree, kFuzzyDegreeRows);
  C().SetSel(kIdFuzzyDegree, m_f[kOptFuzzyDegree]);
  AddShownRows(C(), kIdShuangPinScheme, kShuangPinSchemeRows);
  C().SetSel(kIdShuangPinScheme, m_f[kOptShuangPinScheme]);
  if (cfgInputManager.IsPinYinMethod()) C().Enable(kIdCizu, false);
  // Without the XingMa engine, phrase building and the exclusion choices are greyed out.
  if (dictionary.m_nEngineMissing == kXingMaMissing) {
    for (int id : {kIdCizu, kIdExcludeCommon, kIdExcludeMore, kIdExcludeAll}) {
      C().Enable(id, false);
    }
  }
  // Rows count up from kMinCandidatesShown, so a row index plus that minimum is the count; a
  // stored count below the range selects the first row, one above it the last.
  for (int n = kMinCandidatesShown; n <= kMaxCandidatesShown; ++n) {
    CString row;
    row.Format("%d", n);
    C().AddRow(kIdCandNum, row);
  }
  C().SetSel(kIdCandNum, std::clamp(m_f[kOptCandidates] - kMinCandidatesShown, 0,
                                    kMaxCandidatesShown - kMinCandidatesShown));
  SetControls();
  OnSouthFuzzy();
  // These two boxes are only ever checked here, never cleared.
  if (m_f[kOptIKeyIMode]) C().SetChecked(kIdIKeyIMode, 1);
  if (m_f[kOptUKeyNumber]) C().SetChecked(kIdUKeyNumMode, 1);
  return 1;
}

// Reads the boxes back first so the enables follow what is checked now; the status-bar tip needs
// both the tip and the floating panes on.
void CInputOptDlg::SetControls() {
  C().Exchange(1);
  C().Enable(kIdShuangPinScheme, m_f[kOptShuangPin] != 0);
  C().Enable(kIdParallelSel, m_f[kOptFloatPanes] != 0);
  C().Enable(kIdParallelSelNote, m_f[kOptFloatPanes] != 0);
  C().Enable(kIdTipOnStatusbar, m_f[kOptShowTip] && m_f[kOptFloatPanes]);
}

// A declined warning unchecks ShuangPin and returns before anything else changes. Past the
// warning, fuzzy PinYin is unchecked whichever way ShuangPin went and its pairs are greyed, and a
// scheme list with no row chosen gets row 0.
void CInputOptDlg::OnShuangpin() {
  C().Exchange(1);
  if (m_f[kOptShuangPin] && C().Ask(kMsgShuangPinWarn, IDNO) != IDYES) {
    m_f[kOptShuangPin] = 0;
    C().SetChecked(kIdShuangPin, 0);
    return;
  }
  SetControls();
  C().SetChecked(kIdFuzzyPY, 0);
  // Its pairs follow the fuzzy box, as they always do.
  OnSouthFuzzy();
  if (m_f[kOptShuangPin] && C().Sel(kIdShuangPinScheme) < 0) C().SetSel(kIdShuangPinScheme, 0);
}

// Fuzzy PinYin and ShuangPin exclude each other from this side too: turning fuzzy on unchecks
// ShuangPin. The four pair boxes are enabled only while fuzzy is on.
void CInputOptDlg::OnSouthFuzzy() {
  C().Exchange(1);
  const bool fuzzy = m_f[kOptFuzzyPY] != 0;
  if (fuzzy && m_f[kOptShuangPin]) {
    C().SetChecked(kIdShuangPin, 0);
    // The scheme follows the ShuangPin box, as it always does.
    SetControls();
  }
  for (int id : {kIdFuzzyZh, kIdFuzzyCh, kIdFuzzySh, kIdFuzzyLr}) C().Enable(id, fuzzy);
}

// Asks only when the box is now checked; any answer but Yes clears the field, and Exchange(0)
// pushes the cleared value back into the box.
void CInputOptDlg::WarnOnTurnOn(int id, InputOptField field, const char* text, int defaultButton) {
  C().Exchange(1);
  if (C().Checked(id) == 1 && C().Ask(text, defaultButton) != IDYES) {
    m_f[field] = 0;
    C().Exchange(0);
  }
}

void CInputOptDlg::OnTogglePymethod() {
  WarnOnTurnOn(kIdPyWithRadicals, kOptRadicals, kMsgRadicalsWarn, IDNO);
}

void CInputOptDlg::OnUseziciForecast() {
  WarnOnTurnOn(kIdForecast, kOptForecast, kMsgForecastWarn, -1);
}

void CInputOptDlg::OnSelchangeCandidateOrder() {
  C().Exchange(1);
  C().Show(kIdReorder, C().Sel(kIdCandOrder) == kRowManualOrder);
}

// Refuses to close while fuzzy PinYin is on with none of its four pairs, and the dialog stays
// open. Otherwise the selections and the two mode boxes go into m_f, a negative answer leaving a
// field as it was; the scheme is taken only while ShuangPin is on.
void CInputOptDlg::OnOK() {
  C().Exchange(1);
  if (m_f[kOptFuzzyPY] && !m_f[kOptZhzFuzzy] && !m_f[kOptChcFuzzy] && !m_f[kOptShsFuzzy] &&
      !m_f[kOptLrFuzzy]) {
    C().Tell(kMsgFuzzyNeedsPair);
    return;
  }
  // A list or combo box that names no row keeps the setting as it was.
  if (const int order = C().Sel(kIdCandOrder); order >= 0) m_f[kOptCandidateOrder] = order;
  if (const int row = C().Sel(kIdCandNum); row >= 0) {
    m_f[kOptCandidates] = row + kMinCandidatesShown;
  }
  if (m_f[kOptShuangPin]) {
    if (const int scheme = C().Sel(kIdShuangPinScheme); scheme >= 0) {
      m_f[kOptShuangPinScheme] = scheme;
    }
  }
  if (const int degree = C().Sel(kIdFuzzyDegree); degree >= 0) m_f[kOptFuzzyDegree] = degree;
  if (const int on = C().Checked(kIdIKeyIMode); on >= 0) m_f[kOptIKeyIMode] = on;
  if (const int on = C().Checked(kIdUKeyNumMode); on >= 0) m_f[kOptUKeyNumber] = on;
  C().Exchange(1);
  QuitDlg(IDOK);
}

// Clicks on the listed boxes run their handler and count as handled; a selection change in the
// order list still goes on to ADialog's handling.
int CInputOptDlg::CtrlEvProc(unsigned long window, int id, unsigned long code, XEvent* event) {
  if (code == kCtrlEvClick) {
    switch (id) {
      case kIdShowTip:
      case kIdFloatPane: SetControls(); return 1;
      case kIdShuangPin: OnShuangpin(); return 1;
      case kIdFuzzyPY: OnSouthFuzzy(); return 1;
      case kIdPyWithRadicals: OnTogglePymethod(); return 1;
      case kIdForecast: OnUseziciForecast(); return 1;
      case kIdReorder: OnReorder(); return 1;
      default: break;
    }
  }
  if (code == kCtrlEvSelChange && id == kIdCandOrder) OnSelchangeCandidateOrder();
  return ADialog::CtrlEvProc(window, id, code, event);
}

// Runs the manual-order dialog modally and returns when it closes.
void CInputOptDlg::OnReorder() {
  CZiOrder order(this);
  order.ActModal();
}

// ---- CSysOpt and CAboutDlg

CSysOpt::CSysOpt(AWnd* parent) : ADialog(kDlgBarStyle, parent) {}
CSysOpt::~CSysOpt() = default;

// Unlike CInputOptDlg, nothing is attached here; setup is left to ADialog::InitDlg and OK becomes
// the default button.
int CSysOpt::InitDlg() {
  ADialog::InitDlg();
  SetDefltBtn(IDOK);
  return 1;
}

CAboutDlg::CAboutDlg(AWnd* parent) : ADialog(kDlgAbout, parent) {}
CAboutDlg::~CAboutDlg() = default;
