// DialogTestSupport.h: what the word search and character order dialog
// tests share beyond the dialog test application (tests/controls/
// DialogTestApp.h): an edit control stand-in for builds without the edit
// control (its text only, no window; the test sets it and reports the
// change itself), message boxes answered from a script, and the
// traditional UI for the length of a test.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "controls/ACtrl.h"
#include "controls/ChnUIReader.h"
#include "controls/internal/DlgCtrlSeam.h"
#include "engine/CChnChars.h"
#include "framework/CWinApp.h"
#include "framework/EngineHooks.h"
#include "framework/UIStrings.h"

namespace dialogtest {

// Edit fields keep their text in m_strText.
class TextOnlyEdit : public ACtrl {
 public:
  TextOnlyEdit() { m_nType = kCtrlEditField; }
};

// Puts TextOnlyEdit in the builder's seam for edit fields, unless the
// build has an edit control of its own.
inline void UseTextOnlyEdits() {
  static decltype(DlgCtrlSeam::newCtrl) s_next = nullptr;
  DlgCtrlSeam seam = GetDlgCtrlSeam();
  if (seam.editGetText) return;
  s_next = seam.newCtrl;
  seam.newCtrl = [](uint8_t type) -> ACtrl* {
    if (type == kCtrlEditField) return new TextOnlyEdit;
    return s_next ? s_next(type) : nullptr;
  };
  seam.editGetText = [](AWnd* edit) { return edit->m_strText; };
  seam.editSetText = [](AWnd* edit, const char* text) { edit->m_strText = text; };
  SetDlgCtrlSeam(seam);
}

// A message box's script: the texts asked and the answers to give (OK
// when none is left).
struct ScriptedBoxes {
  std::vector<std::string> asked;
  std::deque<int> answers;
  int Ask(const char* text) {
    asked.push_back(text ? text : "");
    if (answers.empty()) return 1;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
};

// The traditional UI as kvr runs it under a Big5 locale, while the object
// lives: the application's language (windows made meanwhile draw Big5),
// the UI language the controls read, and the text drawing turning GBK into
// Big5 through the running engine's table.
class TraditionalUiScope {
 public:
  TraditionalUiScope() {
    m_oldLang = uniqueAFCAppPointer->m_nUILang;
    uniqueAFCAppPointer->m_nUILang = kUILangBig5;
    SetUILanguageReader([] { return kUILangBig5; });
    SetChnUIReader([] { return 2; });
    EngineHooks hooks;
    hooks.gbk2Big5 = &DictionaryGbk2Big5;
    SetEngineHooks(hooks);
  }
  ~TraditionalUiScope() {
    SetEngineHooks(EngineHooks());
    SetChnUIReader(nullptr);
    SetUILanguageReader(nullptr);
    uniqueAFCAppPointer->m_nUILang = m_oldLang;
  }
  TraditionalUiScope(const TraditionalUiScope&) = delete;
  TraditionalUiScope& operator=(const TraditionalUiScope&) = delete;

 private:
  int m_oldLang = 0;
};

}  // namespace dialogtest
