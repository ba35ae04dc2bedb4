// ChoiceHelpers.h: small helpers shared by the candidate display, the key
// editing and the selection.
#pragma once

#include <algorithm>

#include "engine/CChnChars.h"
#include "engine/formats/ShuangPinTables.h"

namespace choicehelp {

// Pinyin input in a ShuangPin scheme that types a final with ';' (MS, ZR):
// ';' is a key of the syllables there, and '/' is the fifth stroke key.
inline bool SemicolonIsShuangPinFinal() {
  const typInputSettings& c = cfgInputManager;
  return c.IsPinYinMethod() && c.ShuangPin && shuangpin::SemicolonIsFinal(c.ShuangPinScheme);
}

// The page size the display and the selection page by: a profile may hold
// anything, and a size of 0 would divide by zero, one above the pane's ten
// rows would run past its labels.
inline int PageSizeOf(int n) { return std::clamp(n, 1, static_cast<int>(kMaxCandidatesShown)); }

// The most items per page, from pageSize down to 1, such that a page's
// line fits room: its width is the sum of width(k, i, x) over its items
// (k the items per page tried, i the place on the page, x in the list).
// With allPages every page of the total items is checked, else only the
// first. A room of 0 or less sets no limit.
template <class Width>
int ItemsPerPageThatFit(int total, int pageSize, bool allPages, int room, Width&& width) {
  if (room <= 0) return pageSize;
  for (int k = pageSize; k > 1; --k) {
    bool fits = true;
    for (int start = 0; start < total && fits; start += k) {
      int w = 0;
      for (int i = 0; i < k && start + i < total; ++i) w += width(k, i, start + i);
      fits = w <= room;
      if (!allPages) break;
    }
    if (fits) return k;
  }
  return 1;
}

// The key string cut before its first tone key, then before its first
// stroke key: the pinyin letters (with apostrophes and wildcards).
inline CString LettersOf(const CString& keys) {
  CString s = keys;
  s.SpanExcluding(gszPingZeMa);
  s.SpanExcluding(gszBiHuaMa);
  return s;
}

// The position in keys right after its n-th key that is not an
// apostrophe, and after the apostrophes that follow it, so that the next
// segment starts with a letter. Candidates count the letters they used;
// the typed keys hold apostrophes as well.
inline int KeyPosAfterLetters(const CString& keys, int n) {
  const int length = keys.GetLength();
  int pos = 0;
  for (int seen = 0; pos < length && seen < n; ++pos)
    if (keys[pos] != '\'') ++seen;
  while (pos < length && keys[pos] == '\'') ++pos;
  return pos;
}

}  // namespace choicehelp
