// Proper matches of the typed keys: the prefixes that are a syllable or
// phrase key (pinyin) or a character or phrase code (shape code). The
// cursor keys and phrase building move by them: one syllable or code at a
// time.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "engine/CChnChars.h"
#include "engine/PinyinSpelling.h"

namespace {

using FatList = AArray<typCharFatFmt, typCharFatFmt&>;

// No pinyin syllable starts with these letters, so a syllable boundary is
// never placed right before one of them when looking for syllables only.
constexpr const char* gnonPYBeginners = "iuv";

// Counts only alphabetic keys, so apostrophes and digits in the keys do not count. IsProperMatches
// compares this count with half the length of the first phrase found.
int LettersIn(const CString& s) {
  int n = 0;
  for (int i = 0; i < s.GetLength(); ++i)
    if (isalpha(static_cast<unsigned char>(s[i]))) ++n;
  return n;
}

}  // namespace

// Null or empty text counts as proper, so a split with an empty tail passes. Shape code tries a
// character code first (lookup kind 0), then a phrase code (kind 1) only when phraseOk. Pinyin
// first asks whether the keys are one syllable, and only then looks up phrases. exact is set when
// the letter count equals half the first phrase's length, or when only the kind-2 lookup finds
// something.
int CChnChars::IsProperMatches(const char* text, int phraseOk, int* exact) {
  if (exact) *exact = 0;
  if (!text || !text[0]) return 1;
  FatList found;
  if (!cfgInputManager.IsPinYinMethod()) {
    if (LookupExactHelper(text, found, 0, kXingMa) && found.GetSize() > 0) return 1;
    // The list is cleared so the phrase lookup's result is not read together with the character
    // lookup's.
    found.RemoveAll();
    return phraseOk && LookupExactHelper(text, found, 1, kXingMa) && found.GetSize() > 0 ? 1 : 0;
  }
  CString t(text);
  RemvFenHaoAtEnds(t);
  if (cfgInputManager.ShuangPin) ShuangPin2FullPinyin(t);
  pinyinspell::SpellTypedKeys(t);
  if (IsPYProper(t)) return 1;
  if (!phraseOk) return 0;
  // Side effect: m_nApostrophes keeps the number of apostrophes removed from inside the keys, for
  // the caller's use.
  m_nApostrophes = t.Remove('\'');
  if (LookupExactHelper(t, found, 1, kPinYin) && found.GetSize() > 0) {
    CString first;
    FatFmt2NmlChar(found[0], first);
    if (exact && LettersIn(t) == first.GetLength() / 2) *exact = 1;
    return 1;
  }
  found.RemoveAll();
  if (LookupExactHelper(t, found, 2, kPinYin) && found.GetSize() > 0) {
    if (exact) *exact = 1;
    return 1;
  }
  return 0;
}

// Tries every split from the longest head down. k == n tests the whole text alone, since the empty
// tail counts as proper. For "nihao", "nihao" + "" is tried first, then "niha" + "o", and so on
// down to "n" + "ihao".
int CChnChars::IsCombinationOfProperMatches(const char* text, int phraseOk) {
  const int n = text ? static_cast<int>(strlen(text)) : 0;
  if (n == 0) return 1;
  for (int k = n; k >= 1; --k) {
    const std::string head(text, static_cast<size_t>(k));
    if (IsProperMatches(head.c_str(), phraseOk, nullptr) &&
        IsProperMatches(text + k, phraseOk, nullptr))
      return 1;
  }
  return 0;
}

// Returns the length of a proper prefix of keys, and never 0 for non-empty keys: with no match
// found it returns 1, so a caller walking the keys always advances.
short CChnChars::FindMatchingKeySeqEndingPt(const char* keys, int phraseOk, int wholeOk,
                                            int* found) {
  if (found) *found = 0;
  const int n = keys ? static_cast<int>(strlen(keys)) : 0;
  if (n == 0) return 0;
  const bool pinyin = cfgInputManager.IsPinYinMethod();
  // Pinyin without phrases is memoised by the keys plus a '0' or '1' for wholeOk. The memo pointer
  // is nulled during the inner call so that call computes directly instead of looking itself up
  // again, then restored.
  if (m_pEndingPtMemo && pinyin && !phraseOk) {
    std::string memoKey(keys, static_cast<size_t>(n));
    memoKey += wholeOk ? '1' : '0';
    auto hit = m_pEndingPtMemo->find(memoKey);
    if (hit == m_pEndingPtMemo->end()) {
      std::unordered_map<std::string, std::pair<short, int>>* memo = m_pEndingPtMemo;
      m_pEndingPtMemo = nullptr;
      int wasFound = 0;
      const short len = FindMatchingKeySeqEndingPt(keys, phraseOk, wholeOk, &wasFound);
      m_pEndingPtMemo = memo;
      hit = memo->emplace(std::move(memoKey), std::make_pair(len, wasFound)).first;
    }
    if (found) *found = hit->second.second;
    return hit->second.first;
  }
  int firstHit = 0;
  // Longest prefix first; without wholeOk the whole string is never taken.
  for (int i = wholeOk ? n : n - 1; i >= 1; --i) {
    const std::string prefix(keys, static_cast<size_t>(i));
    int exact = 0;
    if (!IsProperMatches(prefix.c_str(), phraseOk, &exact)) continue;
    // Keeps a syllable boundary from being placed before 'i', 'u' or 'v': for "xiu", the prefix
    // "xi" is skipped because 'u' follows it.
    if (pinyin && !phraseOk && i < n && strchr(gnonPYBeginners, keys[i])) continue;
    if (found) *found = 1;
    if (firstHit == 0) firstHit = i;
    // Outside phrase building the longest proper prefix wins. Inside phrase building a prefix wins
    // only if it is exact or the rest splits into proper matches; otherwise the longest one found
    // (firstHit) is used.
    if (!m_nZuCiMode || exact || IsCombinationOfProperMatches(keys + i, phraseOk))
      return static_cast<short>(i);
  }
  return static_cast<short>(firstHit > 0 ? firstHit : 1);
}

// Moves point by one proper match and returns 1, or returns 0 when it cannot move. A point one key
// from either end steps straight to that end.
int CChnChars::GetNextInsertPt(const char* keys, short& point, int forward, int fine) {
  const int n = keys ? static_cast<int>(strlen(keys)) : 0;
  if (n == 0) return 0;
  if (forward) {
    if (point >= n) return 0;
    if (point == n - 1) {
      point = static_cast<short>(n);
      return 1;
    }
  } else {
    if (point <= 0) return 0;
    if (point == 1) {
      point = 0;
      return 1;
    }
  }
  // Walks the matches from the start. With "nihao" split as "ni"|"hao", forward from 0 stops at 2.
  // Backward from 5 reaches the match 2..5 (end 5 >= 5) and stops at 2, unless fine refinement
  // splits that match.
  int start = 0;
  while (start < n) {
    const int len = FindMatchingKeySeqEndingPt(keys + start, 0, 1, nullptr);
    if (len <= 0) return 0;
    const int end = start + len;
    if (forward && end > point) {
      point = static_cast<short>(end);
      return 1;
    }
    if (!forward && end >= point) {
      if (fine && len >= 2) start = RefineBackwardStop(keys, start, len, point);
      point = static_cast<short>(start);
      return 1;
    }
    start = end;
  }
  return 0;
}

// A backward move into a long match stops at its last inner boundary
// before the point where both parts are proper matches.
int CChnChars::RefineBackwardStop(const char* keys, int start, int m, int point) {
  // In phrase building the keys not yet used are appended, so the tail after a candidate boundary
  // is judged with the keys that follow it.
  std::string work(keys + start);
  if (m_nZuCiMode) {
    CString unused;
    if (GetZuCiUnusedKeys(unused)) work += unused.GetString();
  }
  while (m > 1) {
    // The head is searched only in keys before point - 1, never below 0.
    const int lim = std::max(0, std::min(m, point - start) - 1);
    int foundA = 0;
    const int a =
        FindMatchingKeySeqEndingPt(work.substr(0, static_cast<size_t>(lim)).c_str(), 0, 1, &foundA);
    // Stops when no proper head shorter than the match exists.
    if (a < 1 || !foundA || a >= m) break;
    int foundB = 0;
    const int b = FindMatchingKeySeqEndingPt(work.c_str() + a, 0, 1, &foundB);
    // No proper tail after the head: the match is narrowed to the head and tried again.
    if (b < 1 || !foundB) {
      m = a;
      continue;
    }
    if (m_nZuCiMode) {
      // Inside a phrase after its first segment, a boundary between 'i' or 'u' and a following 'a'
      // is kept only when the keys before it look up as a phrase.
      if (start > 0 && a > 1 && work[a] == 'a' && (work[a - 1] == 'i' || work[a - 1] == 'u')) {
        FatList list;
        const size_t headLen = std::min(strlen(keys), static_cast<size_t>(start + a));
        CString head(std::string(keys, headLen).c_str());
        pinyinspell::SpellTypedKeys(head);
        if (!(LookupExactHelper(head, list, 1, kPinYin) && list.GetSize() > 0)) break;
      }
      start += a;
      break;
    }
    // Outside phrase building the boundary is used only when it lies before point; otherwise the
    // match shrinks by one key and is tried again.
    if (start + a < point) {
      start += a;
      break;
    }
    --m;
  }
  return start;
}
