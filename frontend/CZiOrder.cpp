#include "frontend/CZiOrder.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/AtomicFile.h"
#include "base/ChnText.h"
#include "controls/AEdt.h"
#include "controls/CMsgBox.h"
#include "controls/CtrlConsts.h"
#include "engine/CChnChars.h"
#include "engine/InputSettings.h"
#include "engine/PinyinSpelling.h"
#include "framework/UIStrings.h"
#include "framework/WinGeometry.h"

const char kFuzzyRunHint[] = "Fuzzy pinyin: %s is ordered with %s.";

namespace {

const char kMsgCannotSaveOrder[] = "Cannot save the character order:";

// The candidate order that reads the manual order file.
constexpr int32_t kManualOrder = 2;

}  // namespace

CZiOrder::CZiOrder(AWnd* parent)
    : ADialog(kZiOrderDlgId, parent),
      m_pOptDlg(parent),
      m_grid(this),
      m_pFileOps(&SystemFileOps()) {
  m_fuzzy.on = cfgInputManager.fuzziPY != 0;
  m_fuzzy.zhz = cfgInputManager.zhz_fuzzy != 0;
  m_fuzzy.chc = cfgInputManager.chc_fuzzy != 0;
  m_fuzzy.shs = cfgInputManager.shs_fuzzy != 0;
  m_fuzzy.lr = cfgInputManager.lr_fuzzy != 0;
}

int CZiOrder::Ask(const char* text, int type, int literal) {
  return ChMsgbox(text, type, literal, -1);
}

int CZiOrder::CtrlEvProc(unsigned long window, int id, unsigned long code, XEvent* event) {
  if (code == kCtrlEvClick) {
    switch (id) {
      case kIdCommit: OnCommit(); return 1;
      case kIdCancelOrder: OnCancelorder(); return 1;
      default: break;
    }
  }
  if (id == kIdPinyin && code == kCtrlEvTextChange) OnChangePinyin();
  return ADialog::CtrlEvProc(window, id, code, event);
}

int CZiOrder::InitDlg() {
  ADialog::InitDlg();
  SetDefltBtn(kIdCommit);
  m_grid.ReplaceDlgCtrl(kIdZiGrid, this);
  // Syllables are spelt in letters, whatever the input mode.
  if (auto* field = dynamic_cast<AEdt*>(GetCtrl(kIdPinyin))) field->m_bPlainKeys = 1;
  GetCtrlText(kIdZiHint, m_strHint);
  // The options dialog's boxes, as the user has set them, choose the file.
  if (auto* opt = dynamic_cast<ADialog*>(m_pOptDlg); opt && opt->GetCtrl(kIdOptFuzzy)) {
    m_fuzzy.on = opt->IsBtnChecked(kIdOptFuzzy) > 0;
    m_fuzzy.zhz = opt->IsBtnChecked(kIdOptZhz) > 0;
    m_fuzzy.chc = opt->IsBtnChecked(kIdOptChc) > 0;
    m_fuzzy.shs = opt->IsBtnChecked(kIdOptShs) > 0;
    m_fuzzy.lr = opt->IsBtnChecked(kIdOptLr) > 0;
  }
  const CString suffix =
      ZiOrderBook::FuzzySuffix(m_fuzzy.on, m_fuzzy.zhz, m_fuzzy.chc, m_fuzzy.shs, m_fuzzy.lr);
  m_strFile = dictionary.m_strFlatAdjustPath + suffix;
  dictionary.MakePyFlatIfMissing(m_strFile, suffix);
  std::string error;
  const CString syllables = dictionary.m_strPyKeysPath + suffix;
  if (!m_book.Load(m_strFile.GetString(), syllables.GetString(), error)) {
    OnCancel();
    return 0;
  }
  m_bFileChanged = 0;
  OnChangePinyin();
  return 1;
}

void CZiOrder::OnChangePinyin() {
  CString py;
  GetCtrlText(kIdPinyin, py);
  py.MakeLower();
  RestoreCompletePY(py);
  // The syllable as the list keys it, lue as lve: the one rule of the typed
  // keys, here whatever the input method, since the box takes full pinyin.
  const int n = py.GetLength();
  pinyinspell::SpellUeAsVe(py.GetBuffer(n), static_cast<size_t>(n));
  py.ReleaseBuffer(n);
  m_strPinyin = py;
  m_strRunPinyin = py;
  m_arrZi.RemoveAll();
  m_bOrderChanged = 0;
  if (!py.IsEmpty() && dictionary.IsPYProper(py)) {
    m_strRunPinyin = m_book.RunSyllable(py).c_str();
    m_book.ReadRun(m_strRunPinyin, m_arrZi);
  }
  ShowRunHint();
  m_grid.ResetDrag();
  if (m_grid.m_hWnd) m_grid.Draw(nullptr);
  if (AWnd* cancelOrder = GetCtrl(kIdCancelOrder))
    ShowWin(py.IsEmpty() ? 0 : 1, cancelOrder->m_hWnd);
}

void CZiOrder::OnCommit() {
  if (m_bOrderChanged) {
    if (dictionary.IsPYProper(m_strPinyin)) m_book.WriteRun(m_strRunPinyin, m_arrZi);
    m_bFileChanged = 1;
  }
  SetCtrlText(kIdPinyin, "");
  OnChangePinyin();
  m_bOrderChanged = 0;
}

void CZiOrder::ShowRunHint() {
  if (!GetCtrl(kIdZiHint)) return;
  if (m_strRunPinyin == m_strPinyin) {
    SetCtrlText(kIdZiHint, m_strHint);
    return;
  }
  // The text may come from the user's translation file: its "%s" places
  // take the two syllables in turn and nothing else in it is a directive.
  const std::string text(LoadStringChn(kFuzzyRunHint, 0).GetString());
  const char* fill[] = {m_strPinyin.GetString(), m_strRunPinyin.GetString()};
  std::string hint;
  size_t from = 0, filled = 0;
  for (size_t at; filled < 2 && (at = text.find("%s", from)) != std::string::npos; from = at + 2)
    hint += text.substr(from, at - from) + fill[filled++];
  hint += text.substr(from);
  SetCtrlText(kIdZiHint, hint.c_str());
}

void CZiOrder::OnCancelorder() {
  SyncMemVars(1);
  SetCtrlText(kIdPinyin, "");
  OnChangePinyin();
}

void CZiOrder::OnOK() {
  if (m_bOrderChanged) {
    Ask("Please finish the above zi order first?", kMsgBoxOk, 0);
    return;
  }
  if (m_bFileChanged) {
    std::string error;
    if (!m_book.Save(*m_pFileOps, error)) {
      // The old file is whole; the user may try again or drop the changes.
      // The reason stays as the system gave it; the sentence is translated.
      CString text = cfgInputManager.ChnUI != 0 ? LoadStringChn(kMsgCannotSaveOrder, 1)
                                                : CString(kMsgCannotSaveOrder);
      text += " ";
      text += error.c_str();
      Ask(text, kMsgBoxOk, 1);
      OnCancel();
      return;
    }
    // Only the table the engine reads now may be replaced in memory: a
    // variant for other fuzzy choices is read from the file at the next
    // load.
    if (cfgInputManager.candidateOrderChoice == kManualOrder &&
        dictionary.IsLoadedPyFlat(m_strFile)) {
      const std::vector<uint8_t>& bytes = m_book.Bytes();
      auto* table = static_cast<unsigned char*>(std::malloc(bytes.size()));
      if (table) {
        std::memcpy(table, bytes.data(), bytes.size());
        dictionary.AdoptPyFlat(table, static_cast<uint32_t>(bytes.size()));
      }
    }
    m_bFileChanged = 0;
  }
  ADialog::OnOK();
}

void CZiOrder::OnCancel() {
  if (m_bFileChanged && Ask("Do you want to cancel all changes?", kMsgBoxYesNo, 0) != IDYES) return;
  ADialog::OnCancel();
}
