// Reverse lookups: from a character to the keys it is typed with, and from
// a syllable to its run in the pinyin character list.
#include <cctype>
#include <string>
#include <vector>

#include "engine/CChnChars.h"
#include "engine/formats/PhraseKeyRule.h"
#include "engine/keys/KeyRoad.h"
#include "engine/lookup/KeyScan.h"

namespace {

// The characters of a record of a character list as one GBK text.
CString RecordChars(const CChnChars& e, const keyscan::KeyList& l, const keyscan::Record& r) {
  CString chars;
  if (l.pyKeys) {
    const keyscan::PyRun run = keyscan::PyRunOf(e, l, r);
    for (uint32_t i = 0; i < run.count; ++i) {
      const uint8_t* c = keyscan::PyFlatChar(e, run.start + i);
      chars += static_cast<char>(c[0]);
      chars += static_cast<char>(c[1]);
    }
  } else {
    chars.AddChars(reinterpret_cast<const char*>(l.data), static_cast<int>(r.dataPos),
                   static_cast<int>(r.next - r.dataPos));
  }
  return chars;
}

CString RecordKey(const keyscan::KeyList& l, const keyscan::Record& r) {
  CString key;
  key.AddChars(r.Key(l), 0, static_cast<int>(r.keyLen));
  return key;
}

char PairText(const char* ch, char out[3]) {
  out[0] = ch[0];
  out[1] = ch[1];
  out[2] = 0;
  return out[0];
}

uint16_t CharValue(const char* ch) {
  return static_cast<uint16_t>(static_cast<uint8_t>(ch[0]) | (static_cast<uint8_t>(ch[1]) << 8));
}

using keyroad::kShapeCodeKeys;  // a word code has exactly as many
// Combinations of full codes tried for one run's word code: a character
// has one or two full codes, so a run of six rarely needs more.
constexpr size_t kMaxWordCodeTries = 16;

std::string Lowered(const CString& s) {
  std::string out(s.GetString(), static_cast<size_t>(s.GetLength()));
  for (char& c : out) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

int CChnChars::GetKeysByChar(const char* ch, CStringArray& keys, int method) {
  if (!ch || !ch[0] || !ch[1]) return keys.GetSize();
  if (method != 0) {
    MapChnToKeysLookup(CharValue(ch), keys, 1, 1);
    return keys.GetSize();
  }
  char pair[3];
  PairText(ch, pair);
  const keyscan::KeyList l = keyscan::CharList(*this, kXingMa);
  if (!l.Loaded()) return keys.GetSize();
  keyscan::Record r;
  for (uint32_t pos = 0; keyscan::ReadRecord(l, pos, r); pos = r.next) {
    if (RecordChars(*this, l, r).DBCSFind(pair) < 0) continue;
    CString key = RecordKey(l, r);
    key.MakeUpper();
    // Shorter keys first; of equal length the one found later first.
    int at = 0;
    while (at < keys.GetSize() && keys[at].GetLength() < key.GetLength()) ++at;
    keys.InsertTo(at, key);
  }
  return keys.GetSize();
}

CString CChnChars::GetPY1stChar(const char* ch) {
  CString letters;
  if (!ch || !ch[0] || !ch[1]) return letters;
  CStringArray readings;
  MapChnToKeysLookup(CharValue(ch), readings, 1, 0);
  for (int i = 0; i < readings.GetSize(); ++i) {
    if (readings[i].IsEmpty()) continue;
    const char first = readings[i][0];
    if (letters.Find(first) < 0) letters += first;
  }
  return letters;
}

int CChnChars::GetPyCharsCountAndIndexInGbkFlat(const char* syllable, long& count, long& start) {
  const keyscan::KeyList l = keyscan::CharList(*this, kPinYin);
  keyscan::Record r;
  if (!syllable || !keyscan::FindExact(l, syllable, static_cast<int>(strlen(syllable)), r))
    return 0;
  const keyscan::PyRun run = keyscan::PyRunOf(*this, l, r);
  count = static_cast<long>(run.count);
  start = static_cast<long>(run.start);
  return 1;
}

int CChnChars::GetKeyNCharsByChar(const char* ch, CString& key, CString& chars) {
  // The key returned last, so that repeated calls step through the keys of
  // a character. Lives for the whole run.
  static CString strLastKey;
  if (!ch || !ch[0] || !ch[1]) return -1;
  char pair[3];
  PairText(ch, pair);
  const keyscan::KeyList l =
      keyscan::CharList(*this, cfgInputManager.IsPinYinMethod() ? kPinYin : kXingMa);
  if (!l.Loaded()) return -1;
  keyscan::Record r;
  for (uint32_t pos = 0; keyscan::ReadRecord(l, pos, r); pos = r.next) {
    const CString recChars = RecordChars(*this, l, r);
    const int at = recChars.DBCSFind(pair);
    if (at < 0) continue;
    const CString recKey = RecordKey(l, r);
    if (recKey == "8i" || recKey == strLastKey) continue;
    key = recKey;
    chars = recChars;
    strLastKey = recKey;
    return at;
  }
  return -1;
}

int CChnChars::ShapeKeysSpelled(const CString& typed, const CString& text, int firstKeys) {
  // The characters, and each one's full codes.
  const int nBytes = text.GetLength();
  if (nBytes < 2 || nBytes % 2 != 0) return 0;
  const int n = nBytes / 2;
  const std::string keys = Lowered(typed);
  const int L = static_cast<int>(keys.size());
  std::vector<std::vector<std::string>> full(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const char* ch = text.GetString() + 2 * i;
    if (static_cast<unsigned char>(ch[0]) < 0x81) return 0;
    CStringArray codes;
    MapChnToKeysLookup(CharValue(ch), codes, kXingMa, 0);
    for (int k = 0; k < codes.GetSize(); ++k)
      full[static_cast<size_t>(i)].push_back(Lowered(codes[k]));
  }
  // Whether characters [i, j) are typed by the word code at [at, at + 4),
  // for some choice of one full code each.
  auto wordCode = [&](int i, int j, int at) {
    const std::string k = keys.substr(static_cast<size_t>(at), kShapeCodeKeys);
    std::vector<size_t> pick(static_cast<size_t>(j - i), 0);
    for (size_t tries = 0; tries < kMaxWordCodeTries; ++tries) {
      std::vector<std::string> one;
      for (int m = i; m < j; ++m) {
        const auto& codes = full[static_cast<size_t>(m)];
        if (codes.empty()) return false;
        one.push_back(codes[pick[static_cast<size_t>(m - i)]]);
      }
      if (phrasekey::WordCode(one) == k) return true;
      // The next combination.
      size_t m = 0;
      for (; m < pick.size(); ++m) {
        if (++pick[m] < full[static_cast<size_t>(i) + m].size()) break;
        pick[m] = 0;
      }
      if (m == pick.size()) return false;
    }
    return false;
  };
  // The codes the keys are read as: codeEnd[at] is the end of the code
  // read from at, 0 where none starts. A character or word code takes a
  // code read whole, never the beginning of one: over keys typed code by
  // code, 东 AII of 广东 would take the beginning of aiit, typed for 莎.
  std::vector<int> codeEnd(static_cast<size_t>(L) + 1, 0);
  int from = 0;
  for (const int end : ShapeCodeReading(CString(keys.c_str()))) {
    codeEnd[static_cast<size_t>(from)] = end;
    from = end;
  }
  // reach[i]: the key positions at which the first i characters can end.
  std::vector<std::vector<bool>> reach(static_cast<size_t>(n) + 1,
                                       std::vector<bool>(static_cast<size_t>(L) + 1, false));
  reach[0][0] = true;
  // The first i characters end at end, after a code from at; the first
  // code ends at firstKeys when that is given.
  auto reachAt = [&reach, firstKeys](int i, int at, int end) {
    if (at == 0 && firstKeys > 0 && end != firstKeys) return;
    reach[static_cast<size_t>(i)][static_cast<size_t>(end)] = true;
  };
  for (int i = 0; i < n; ++i) {
    for (int at = 0; at < L; ++at) {
      const int end = codeEnd[static_cast<size_t>(at)];
      if (!reach[static_cast<size_t>(i)][static_cast<size_t>(at)] || end == 0) continue;
      // Character i by one of its full codes. A short code (the beginning
      // of one) is not read: over keys typed code by code it would take the
      // beginning of the next code for the end of a character.
      const std::string code = keys.substr(static_cast<size_t>(at), static_cast<size_t>(end - at));
      for (const std::string& c : full[static_cast<size_t>(i)])
        if (c == code) reachAt(i + 1, at, end);
      // A run of two or more by their word code.
      if (end - at != kShapeCodeKeys) continue;
      for (int j = i + 2; j <= n; ++j)
        if (wordCode(i, j, at)) reachAt(j, at, end);
    }
  }
  for (int at = L; at > 0; --at)
    if (reach[static_cast<size_t>(n)][static_cast<size_t>(at)]) return at;
  return 0;
}
