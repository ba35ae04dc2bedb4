#include "frontend/NoteBox.h"

#include <deque>
#include <memory>

#include "controls/CMsgBox.h"
#include "framework/CWinApp.h"
#include "frontend/MainBar.h"

namespace {

// The note shown and those waiting. A plain pointer, released by
// CloseNoteBoxes while the display is open: a static object's destructor
// would run after the display is gone.
CMsgBox* g_shown = nullptr;
std::deque<std::string>* g_waiting = nullptr;

void DestroyShown() {
  if (!g_shown) return;
  g_shown->Destroy();
  delete g_shown;
  g_shown = nullptr;
}

}  // namespace

void ShowNoteBox(const char* text) {
  if (!g_waiting) g_waiting = new std::deque<std::string>;
  g_waiting->push_back(text ? text : "");
}

void NoteBoxIdle() {
  if (g_shown && g_shown->IsDlgEnded()) DestroyShown();
  if (g_shown || !g_waiting || g_waiting->empty() || gbDlgUp || gbMnuUp) return;
  CWinApp* app = uniqueAFCAppPointer;
  auto box = std::make_unique<CMsgBox>(app ? app->m_pMainWnd : nullptr);
  box->m_strMsg = g_waiting->front().c_str();
  g_waiting->pop_front();
  box->m_nMsgType = kMsgBoxOk;
  box->m_bLiteral = 1;
  if (box->ShowBeside() == 1) g_shown = box.release();
}

bool NoteBoxPending() {
  if (g_shown) return g_shown->IsDlgEnded();
  return g_waiting && !g_waiting->empty();
}

unsigned long NoteBoxWindow() { return g_shown ? g_shown->m_hWnd : 0; }

void CloseNoteBoxes() {
  DestroyShown();
  delete g_waiting;
  g_waiting = nullptr;
}
