// The stroke and tone tests of a character and the filters that narrow a
// candidate list by them, plus the filter that keeps only characters with
// a traditional form. A test answers 1 (passes), 0 (fails) or -1
// (undecided: no keys, no data); only a 0 removes a candidate, and a filter
// that would remove every candidate leaves the list as it was.
#include "engine/CChnChars.h"

#include <cstring>
#include <vector>

#include "base/ChnText.h"
#include "engine/formats/Big5TableFormat.h"
#include "engine/internal/CharReadings.h"
#include "engine/internal/ChoiceHelpers.h"

namespace {

// Caps the stroke keys kept when a stroke filter retries with fewer keys. With five keys typed,
// the retry keeps 3 - 1 = 2 of them.
constexpr int kMaxStrokeKeys = 3;  // only the first three strokes count
// A tone key outside '1'..'5' makes both tone tests answer -1, so such a key never removes a
// candidate.
constexpr char kToneFirst = '1', kToneLast = '5';
// Each tone in an ordered word takes 3 bits, counted from the low end, and is masked with 7. Tones
// 3 then 2 are stored as 3 | 2 << 3 = 0x13.
constexpr int kToneBits = 3;  // ordered tone words: 3 bits a tone
constexpr int kMaxOrderedTones = 5;

// True when the two-byte character ch appears somewhere in the group string.
bool InGroup(const CString& group, const char* ch) { return group.DBCSFind(ch) >= 0; }

// The last character of a candidate's text (two GBK bytes) into ch; false
// when the text does not end in a double-byte character.
bool LastCharOf(const typCharFatFmt& c, char ch[3]) {
  CString text;
  FatFmt2NmlChar(c, text);
  const int n = text.GetLength();
  // Only the lead byte of the last pair is checked for its high bit. Text such as "ab" fails the
  // check, while text that ends in a GBK pair passes.
  if (n < 2 || !(static_cast<uint8_t>(text[n - 2]) & 0x80)) return false;
  ch[0] = text[n - 2];
  ch[1] = text[n - 1];
  ch[2] = 0;
  return true;
}

bool IsOneLetterSyllable(const CString& key) {
  return key.GetLength() == 1 && (key[0] == 'a' || key[0] == 'e' || key[0] == 'o');
}

}  // namespace

// Both the punctuation key and the letter H..L map to stroke classes 0..4. '/' counts as class 4
// only when the ShuangPin scheme uses ';' as a final key.
int CChnChars::GetBiHuaIndex(char key) {
  switch (key) {
    case '-':
    case 'H': return 0;
    case '=':
    case 'I': return 1;
    case '[':
    case 'J': return 2;
    case ']':
    case 'K': return 3;
    case ';':
    case 'L': return 4;
    case '/': return choicehelp::SemicolonIsShuangPinFinal() ? 4 : -1;
    default: return -1;
  }
}

// Walks the groups from coarse to fine. A collapse flag at a level means the whole branch sits in
// its first group, so that one group decides. Without collapse, a single stroke passes if the
// character is in any group under s1. Keys after the third are never read.
int CChnChars::IsBiHuaOKHelper(char* ch, char* strokes, typBiHuaDistribution& dist) {
  if (dist.noStrokes) return -1;
  const int n = static_cast<int>(strlen(strokes));
  if (n == 0) return -1;
  const int s1 = GetBiHuaIndex(strokes[0]);
  if (s1 < 0) return -1;  // an unknown stroke key decides nothing
  // With strokes "-=" and firstCollapse[0] set, only groups[0][0][0] is tested and the second key
  // is ignored.
  if (dist.firstCollapse[s1]) return InGroup(dist.groups[s1][0][0], ch) ? 1 : 0;
  if (n == 1) {
    for (auto& row : dist.groups[s1])
      for (const CString& g : row)
        if (InGroup(g, ch)) return 1;
    return 0;
  }
  const int s2 = GetBiHuaIndex(strokes[1]);
  if (s2 < 0) return -1;
  if (dist.secondCollapse[s1][s2]) return InGroup(dist.groups[s1][s2][0], ch) ? 1 : 0;
  if (n == 2) {
    for (const CString& g : dist.groups[s1][s2])
      if (InGroup(g, ch)) return 1;
    return 0;
  }
  const int s3 = GetBiHuaIndex(strokes[2]);
  if (s3 < 0) return -1;
  return InGroup(dist.groups[s1][s2][s3], ch) ? 1 : 0;
}

// py is taken by value, so RestoreCompletePY changes only this copy. A syllable missing from
// m_mapBiHua gives -1.
int CChnChars::IsBiHuaOK(CString py, char* ch, char* strokes) {
  if (!strokes || !strokes[0]) return -1;
  RestoreCompletePY(py);
  typBiHuaDistribution dist;
  if (!m_mapBiHua.Lookup(py, dist)) return -1;
  return IsBiHuaOKHelper(ch, strokes, dist);
}

// Tries every reading of ch and answers 1 as soon as one passes. If the readings lookup fails, it
// answers 0. Readings that answer (-1, 0) give 0, while readings that answer (-1, -1) give -1.
int CChnChars::IsBiHuaOK(char* ch, char* strokes) {
  if (!strokes || !strokes[0]) return -1;
  CStringArray readings;
  if (!chnreadings::Of(*this, ch, readings)) return 0;
  // Undecided only when no reading could decide; one pass decides 1.
  int result = 0;
  bool decided = false;
  for (int i = 0; i < readings.GetSize(); ++i) {
    const int r = IsBiHuaOK(readings[i], ch, strokes);
    if (r == 1) return 1;
    if (r == 0) decided = true;
  }
  // With an empty reading list the result stays 0.
  if (!decided && readings.GetSize() > 0) result = -1;
  return result;
}

// Fills tones with tone digits for reading py of ch, looking in the mask table first and then in
// the ordered table. It returns 0, leaving tones empty, when neither table has ch or py is not
// among the first kMaxReadings readings. The last argument is not used.
int CChnChars::FindShengDiao(CString py, char* ch, CString& tones, int) {
  tones.Empty();
  RestoreCompletePY(py);
  const unsigned short v = chnreadings::MemoryOrder(ch);
  // Both sides pass through RestoreCompletePY before they are compared, so stored readings are
  // matched in the same spelling as py.
  auto findReading = [&py](const CStringArray& readings) {
    for (int i = 0; i < readings.GetSize() && i < kMaxReadings; ++i) {
      CString r = readings[i];
      RestoreCompletePY(r);
      if (r == py) return i;
    }
    return -1;
  };
  typArrPYs a;
  if (m_mapCh2PYs.Lookup(v, a)) {
    const int i = findReading(a.readings);
    if (i < 0) return 0;
    // Bit t stands for tone t + 1, so mask 0x05 gives "13".
    for (int t = 0; t < kMaxOrderedTones; ++t)
      if (a.tones[i] & (1u << t)) tones += static_cast<char>(kToneFirst + t);
    return 1;
  }
  typArrPYsDiaoInOrder b;
  if (m_mapCh2PYsDiaoInOrder.Lookup(v, b)) {
    const int i = findReading(b.readings);
    if (i < 0) return 0;
    // Reads up to five tones, stopping at the first zero field. The word 0x13 gives "32".
    for (int k = 0; k < kMaxOrderedTones; ++k) {
      const int t = (b.tones[i] >> (k * kToneBits)) & 7;
      if (t == 0) break;
      tones += static_cast<char>('0' + t);
    }
    return 1;
  }
  return 0;
}

// An invalid tone or missing tone data gives -1, so this reading cannot remove the character.
int CChnChars::IsShengDiaoOK(CString py, char* ch, char tone) {
  if (tone < kToneFirst || tone > kToneLast) return -1;
  CString tones;
  if (!FindShengDiao(py, ch, tones, 0)) return -1;
  return tones.Find(tone) >= 0 ? 1 : 0;
}

// Unlike the stroke overload, this answers 0 even when every reading was undecided. With fuzzy
// pinyin on, each reading's fuzzy forms are also tried.
int CChnChars::IsShengDiaoOK(char* ch, char tone) {
  if (tone < kToneFirst || tone > kToneLast) return -1;
  CStringArray readings;
  if (!chnreadings::Of(*this, ch, readings)) return 0;
  for (int i = 0; i < readings.GetSize(); ++i) {
    if (IsShengDiaoOK(readings[i], ch, tone) == 1) return 1;
    if (cfgInputManager.fuzziPY) {
      CStringArray forms;
      GetFuzziPyAllPossibleForms(readings[i], forms);
      for (int f = 0; f < forms.GetSize(); ++f)
        if (IsShengDiaoOK(forms[f], ch, tone) == 1) return 1;
    }
  }
  return 0;
}

// isTone chooses the tone test; otherwise strokes are tested. Returns 1 when the list is unchanged
// or narrowed, and 0 when every candidate failed. A full syllable key (longer than one letter, or
// a, e, o) limits single characters to that syllable, except for tone tests under fuzzy pinyin,
// where only the whole-reading test tries fuzzy forms.
int CChnChars::ShengDiaoOrBiHuaRemoveCharHelper(AArray<typCharFatFmt, typCharFatFmt&>& list,
                                                CString key, int isTone, char tone, char* strokes) {
  if (list.GetSize() == 0) return 1;
  if (!isTone && (!strokes || !strokes[0])) return 1;
  const bool bySyllable = (key.GetLength() > 1 || IsOneLetterSyllable(key)) && IsPYProper(key) &&
                          !(isTone && cfgInputManager.fuzziPY);
  std::vector<bool> marked(static_cast<size_t>(list.GetSize()), false);
  int nMarked = 0;
  for (int i = 0; i < list.GetSize(); ++i) {
    const typCharFatFmt& c = list[i];
    char ch[3] = {0, 0, 0};
    bool wholeReadings = true;
    // Single characters come from data. Other kinds use the last character of their text and are
    // always tested under all of their readings.
    if (c.kind == kFatChar) {
      ch[0] = static_cast<char>(c.data[0]);
      ch[1] = static_cast<char>(c.data[1]);
      wholeReadings = !bySyllable;
    } else if (!LastCharOf(c, ch)) {
      continue;  // no Chinese character to test: keep it
    }
    int r;
    if (isTone)
      r = wholeReadings ? IsShengDiaoOK(ch, tone) : IsShengDiaoOK(key, ch, tone);
    else
      r = wholeReadings ? IsBiHuaOK(ch, strokes) : IsBiHuaOK(key, ch, strokes);
    // Only a definite 0 marks a candidate; -1 keeps it.
    if (r == 0) {
      marked[static_cast<size_t>(i)] = true;
      ++nMarked;
    }
  }
  if (nMarked == 0) return 1;
  // When every candidate fails and two or more stroke keys were typed, the filter retries with one
  // key fewer. For example, "-=[]" becomes "-=". That retry may narrow the list, but this call
  // still returns 0.
  if (nMarked == list.GetSize()) {
    const int n = isTone ? 0 : static_cast<int>(strlen(strokes));
    if (n >= 2) {
      // The buffer is zero-filled, so the copied prefix stays terminated.
      char fewer[kMaxStrokeKeys + 1] = {0};
      const int keep = (n > kMaxStrokeKeys ? kMaxStrokeKeys : n) - 1;
      memcpy(fewer, strokes, static_cast<size_t>(keep));
      ShengDiaoOrBiHuaRemoveCharHelper(list, key, 0, 0, fewer);
    }
    return 0;
  }
  // Removes from the end so that the indices still to be visited stay valid.
  for (int i = list.GetSize() - 1; i >= 0; --i)
    if (marked[static_cast<size_t>(i)]) list.RemoveAt(i);
  return 1;
}

int CChnChars::ShengDiaoRemoveChar(AArray<typCharFatFmt, typCharFatFmt&>& list, CString key,
                                   char tone) {
  return ShengDiaoOrBiHuaRemoveCharHelper(list, key, 1, tone, nullptr);
}

int CChnChars::BiHuaRemoveChar(AArray<typCharFatFmt, typCharFatFmt&>& list, CString key,
                               char* strokes) {
  // A '/' in the key becomes ';' before the syllable checks; the stroke keys are passed on
  // unchanged.
  key.Replace('/', ';');
  return ShengDiaoOrBiHuaRemoveCharHelper(list, key, 0, 0, strokes);
}

// Keeps the single characters that Gbk2Big5 maps to a Big5 code, plus every entry that is not a
// single character. It follows the same rule that a filter removing everything changes nothing.
// The key is not used.
int CChnChars::FantiRemoveChar(AArray<typCharFatFmt, typCharFatFmt&>& list, CString) {
  std::vector<bool> marked(static_cast<size_t>(list.GetSize()), false);
  int nMarked = 0;
  for (int i = 0; i < list.GetSize(); ++i) {
    const typCharFatFmt& c = list[i];
    // Phrases, word-list entries and number phrases are text, not one
    // character: they keep their place.
    if (c.kind != kFatChar) continue;
    // The lead byte goes high and the trail byte low: data {0xB0, 0xA1} gives 0xB0A1.
    const auto code = static_cast<unsigned short>((c.data[0] << 8) | c.data[1]);
    if (Gbk2Big5(code, 0, 0, 0, 0) == big5table::kNoBig5) {
      marked[static_cast<size_t>(i)] = true;
      ++nMarked;
    }
  }
  if (nMarked == 0) return 1;
  if (nMarked == list.GetSize()) return 0;
  for (int i = list.GetSize() - 1; i >= 0; --i)
    if (marked[static_cast<size_t>(i)]) list.RemoveAt(i);
  return 1;
}
