// PinyinSpelling.h: the one rule by which typed full-pinyin keys are spelled
// the way the dictionaries key them. The syllables lüe and nüe are keyed lve
// and nve (v for ü); users type them lue and nue as well, which is how
// every pinyin input method takes those letters. So wherever the keys are
// looked up or split into syllables, a typed lue or nue is first spelled
// lve or nve: characters, phrases, the initials, phrase building and fuzzy
// pinyin then treat both spellings alike. An apostrophe keeps the letters
// apart (lu'e is lu and e), so the rule runs on keys that still hold their
// apostrophes. It changes one letter in place: the length and every
// position stay as typed, so a split found on the spelled keys holds for
// the typed ones, which are what the key pane shows. As xian is one
// syllable and xi'an two, lue is lüe wherever it stands: luer is lve and r,
// and 鲁尔 is typed lu'er.
//
// Only full pinyin is spelled: ShuangPin keys become full pinyin by their
// own tables, and V-mode keys (a leading v in standard pinyin) are
// keywords, not syllables.
#pragma once

#include <cstddef>

#include "base/CString.h"
#include "engine/InputSettings.h"

namespace pinyinspell {

// Spells every lue and nue of keys[0..n) as lve and nve, in place, without
// looking at the settings; returns how many it spelled.
inline int SpellUeAsVe(char* keys, size_t n) {
  int spelled = 0;
  for (size_t i = 0; i + 2 < n; ++i) {
    if ((keys[i] == 'l' || keys[i] == 'n') && keys[i + 1] == 'u' && keys[i + 2] == 'e') {
      keys[i + 1] = 'v';
      ++spelled;
    }
  }
  return spelled;
}

// Whether typed keys starting with first are spelled by the rule under the
// current settings: full pinyin input, not ShuangPin, not a V-mode key.
inline bool SpellsTypedKeys(char first) {
  const typInputSettings& cfg = cfgInputManager;
  if (!cfg.IsPinYinMethod() || cfg.ShuangPin) return false;
  return !(cfg.StdPinYin && first == 'v');
}

// The rule on typed keys (apostrophes still in them) under the current
// settings; returns how many syllables it spelled.
inline int SpellTypedKeys(CString& keys) {
  const int n = keys.GetLength();
  // Most keys hold neither: their shared buffer is not copied for nothing.
  if (n < 3 || !SpellsTypedKeys(keys[0]) || keys.Find("ue") < 0) return 0;
  const int spelled = SpellUeAsVe(keys.GetBuffer(n), static_cast<size_t>(n));
  keys.ReleaseBuffer(n);
  return spelled;
}

}  // namespace pinyinspell
