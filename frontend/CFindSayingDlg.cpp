/*
 * A modal dialog that searches the dictionary for a typed text among words, sayings, poems and
 * xiehouyu, lists each hit as a row, and lets the user narrow the list, copy a row or write it to
 * a file. CtrlEvProc routes button clicks and the list's double-click to the handlers. Each search
 * first reads the check boxes and text into member fields through GetSettings. Checking
 * no-restriction checks all four categories, and unchecking any category clears it.
 */
#include "frontend/CFindSayingDlg.h"

#include <string>

#include "base/AtomicFile.h"
#include "base/CStringArray.h"
#include "controls/ALbx.h"
#include "controls/CMsgBox.h"
#include "controls/CtrlConsts.h"
#include "engine/CChnChars.h"
#include "framework/CWinApp.h"
#include "framework/Clipboard.h"
#include "framework/WinGeometry.h"
#include "frontend/WordSearch.h"

namespace {

constexpr char kOtherTitle[] = "Find Zi or Word Sample Usage";
constexpr char kDetailFile[] = "FindSayTmp.gbk";

}  // namespace

CFindSayingDlg::CFindSayingDlg(AWnd* parent) : ADialog(kFindSayingDlgId, parent) {}

int CFindSayingDlg::Ask(const char* text, int type) { return ChMsgbox(text, type, 0, -1); }

void CFindSayingDlg::MemVarAttaches() {
  MemVarAttachCtrl(kIdResults, reinterpret_cast<AWnd**>(&m_pList));
}

int CFindSayingDlg::CtrlEvProc(unsigned long window, int id, unsigned long code, XEvent* event) {
  if (code == kCtrlEvClick) {
    switch (id) {
      case kIdNoRestrict: OnCheckNoRestrict(); return 1;
      case kIdFindInResult: OnFindInResult(); return 1;
      case kIdFind: OnFind(); return 1;
      case kIdWords: OnCizu(); return 1;
      case kIdSayings: OnSaying(); return 1;
      case kIdPoems: OnPeom(); return 1;
      case kIdXiehouyu: OnXiehouyu(); return 1;
      case kIdDetail: OnDetail(); return 1;
      default: break;
    }
  }
  if (id == kIdResults && code == kCtrlEvRowDblClick) {
    OnDblclkList1();
    return 1;
  }
  return ADialog::CtrlEvProc(window, id, code, event);
}

int CFindSayingDlg::InitDlg() {
  // The caption is drawn from the template's copy.
  if (m_bTitle) m_dlgTmpl.m_caption = kOtherTitle;
  ADialog::InitDlg();
  if (AWnd* detail = GetCtrl(kIdDetail)) ShowWin(0, detail->m_hWnd);
  SetDefltBtn(IDOK);
  // Return in the text field searches; elsewhere it copies the row.
  SetReturnBtn(kIdFindText, kIdFind);
  // Running the handler after checking the box ticks all four categories, so the first search
  // covers every kind.
  SetBtnCheck(kIdNoRestrict, 1);
  OnCheckNoRestrict();
  if (!m_strText.IsEmpty()) {
    SetCtrlText(kIdFindText, m_strText);
    OnFind();
  }
  return 1;
}

int CFindSayingDlg::GetSettings() {
  m_bCizu = IsBtnChecked(kIdWords) > 0;
  m_bSaying = IsBtnChecked(kIdSayings) > 0;
  m_bPoem = IsBtnChecked(kIdPoems) > 0;
  m_bXiehouyu = IsBtnChecked(kIdXiehouyu) > 0;
  GetCtrlText(kIdFindText, m_strText);
  // A text of length 0 or 1 is refused, and every search then does nothing; the category flags are
  // stored either way.
  return m_strText.GetLength() > 1 ? 1 : 0;
}

void CFindSayingDlg::OnCheckNoRestrict() {
  // Unchecking no-restriction leaves the categories as they are.
  if (IsBtnChecked(kIdNoRestrict) <= 0) return;
  for (int id : {kIdWords, kIdSayings, kIdPoems, kIdXiehouyu}) SetBtnCheck(id, 1);
}

void CFindSayingDlg::CategoryToggled(int id) {
  // Only an uncheck matters: ticking every category again does not re-check no-restriction.
  if (IsBtnChecked(id) <= 0) SetBtnCheck(kIdNoRestrict, 0);
}

void CFindSayingDlg::OnCizu() { CategoryToggled(kIdWords); }
void CFindSayingDlg::OnSaying() { CategoryToggled(kIdSayings); }
void CFindSayingDlg::OnPeom() { CategoryToggled(kIdPoems); }
void CFindSayingDlg::OnXiehouyu() { CategoryToggled(kIdXiehouyu); }

void CFindSayingDlg::ClearCounts() {
  for (int id : {kIdCountInResult, kIdCountWords, kIdCountSayings, kIdCountPoems, kIdCountXiehouyu})
    SetCtrlText(id, "");
}

void CFindSayingDlg::ShowCount(int id, int count) {
  CString text;
  text.Format("%d", count);
  SetCtrlText(id, text);
}

void CFindSayingDlg::OnFind() {
  if (!GetSettings()) return;
  SetCtrlText(kIdCountInResult, "");
  if (m_pList) m_pList->ReSet();
  ClearCounts();
  CStringArray results;
  const wordsearch::Big5Form form = wordsearch::CompareFormOfUi();
  int words = 0;
  if (m_bCizu)
    words = wordsearch::FindInPhraseStore(dictionary.m_pCiZuFlat, dictionary.m_nCiZuFlatLen,
                                          m_strText, results, form);
  // Sayings, poems and xiehouyu are appended after the words into the same results in this order,
  // so the list shows them grouped; counts[k] pairs with kinds[k].
  const struct {
    int32_t on;
    int kind;
    int countId;
  } kinds[] = {{m_bSaying, wordsearch::kSayings, kIdCountSayings},
               {m_bPoem, wordsearch::kPoems, kIdCountPoems},
               {m_bXiehouyu, wordsearch::kXiehouyu, kIdCountXiehouyu}};
  int counts[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k)
    if (kinds[k].on)
      counts[k] =
          wordsearch::GetAllLinkedRules(dictionary, results, kinds[k].kind, m_strText, form);
  if (m_pList) {
    // Redraw is held while rows are added, so the list is drawn once at the end.
    m_pList->m_bHoldRedraw = 1;
    for (int i = 0; i < results.GetSize(); ++i) m_pList->AddRow(results[i]);
    m_pList->m_bHoldRedraw = 0;
    m_pList->SetScroll(-1);
    m_pList->Draw(nullptr);
  }
  // Only the kinds searched get a count; ClearCounts left the others blank.
  if (m_bCizu) ShowCount(kIdCountWords, words);
  for (int k = 0; k < 3; ++k)
    if (kinds[k].on) ShowCount(kinds[k].countId, counts[k]);
}

void CFindSayingDlg::OnFindInResult() {
  if (!GetSettings() || !m_pList) return;
  const wordsearch::Big5Form form = wordsearch::CompareFormOfUi();
  // Walking down from the last row, a removal never shifts a row still to be tested: with rows 0
  // to 3, removing row 3 leaves rows 0 to 2 in place.
  for (int i = m_pList->GetCount() - 1; i >= 0; --i) {
    CString row;
    m_pList->GetText(i, row);
    if (!wordsearch::MatchAtCharacter(row, m_strText, form)) m_pList->RemoveRow(i);
  }
  m_pList->Draw(nullptr);
  ClearCounts();
  ShowCount(kIdCountInResult, m_pList->GetCount());
}

void CFindSayingDlg::OnOK() {
  CString row;
  // With no list or no selected row the dialog stays open; otherwise the row goes to the clipboard
  // before the dialog closes.
  if (!m_pList || !m_pList->GetText(m_pList->GetSel(), row)) {
    Ask("Pls select an item.", kMsgBoxOk);
    return;
  }
  SetClipbrdText(row.GetBuffer(row.GetLength()), 0);
  row.ReleaseBuffer();
  ADialog::OnOK();
}

int CFindSayingDlg::OnDetail() {
  CString row;
  // 0 when nothing is selected; otherwise 1 only if the row was written whole into the program
  // directory, or under the bare file name when there is no application object.
  if (!m_pList || !m_pList->GetText(m_pList->GetSel(), row)) return 0;
  const CWinApp* app = uniqueAFCAppPointer;
  const std::string dir = app ? app->m_strProgDir.GetString() : "";
  return WriteFileAtomic(dir + kDetailFile,
                         std::string_view(row.GetString(), static_cast<size_t>(row.GetLength())))
             ? 1
             : 0;
}
