// TipText.h: a text of the status tip (the one-line hints under the main
// bar) in both UI languages. The hints are written in Chinese (GBK); each
// has an English twin that the English UI (ChnUI 0) shows instead. A
// TipText turns into the text of the UI language in force when it is read,
// so a tip line put together from several texts is in one language. Both
// texts are static; a TipText owns nothing.
#pragma once

struct TipText {
  const char* chn;  // GBK, the simplified and traditional UIs
  const char* eng;  // the English UI; may name a Chinese character (GBK)

  // The text of the current UI language (cfgInputManager.ChnUI).
  const char* Get() const;
  operator const char*() const { return Get(); }
};

// Whether the status tips are shown in English: the English UI.
bool TipsInEnglish();
