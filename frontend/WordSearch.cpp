/*
 * Finds GBK text in the lexicon's phrase store and in the forecast rule lines, counting a match
 * only where it starts on a character of the line. SameAt compares character by character and
 * falls back to Big5 forms. MatchAtCharacter tries each character start of the line. The two
 * finders append every matching string to the caller's array and return how many they added.
 */
#include "frontend/WordSearch.h"

#include <cstring>

#include "base/GbkBytes.h"
#include "engine/CChnChars.h"
#include "engine/formats/Big5TableFormat.h"
#include "engine/formats/ForecastFormat.h"
#include "framework/CWinApp.h"
#include "framework/UIStrings.h"

namespace wordsearch {
namespace {

// Packs the two bytes at i into one code with the lead byte high, the form big5Of takes; it is
// called only where a two-byte character starts.
unsigned short CodeAt(const char* s, int i) {
  return static_cast<unsigned short>(static_cast<unsigned char>(s[i]) << 8 |
                                     static_cast<unsigned char>(s[i + 1]));
}

// Whether text occurs in line at byte p, character by character, the
// double-byte ones also by their Big5 forms.
bool SameAt(const char* line, int lineLen, int p, const char* text, int textLen, Big5Form big5Of) {
  int t = 0;
  while (t < textLen) {
    if (p >= lineLen) return false;
    const int n = gbk::CharBytes(line, lineLen, p);
    // Both characters must have the same byte count, so a single byte never matches half of a
    // double-byte character.
    if (n != gbk::CharBytes(text, textLen, t)) return false;
    if (std::memcmp(line + p, text + t, static_cast<size_t>(n)) != 0) {
      if (n != 2) return false;
      const unsigned short form = big5Of(CodeAt(line, p));
      // Different bytes still match when both characters share one Big5 form, except when the
      // line's character has none.
      if (form == big5table::kNoBig5 || form != big5Of(CodeAt(text, t))) return false;
    }
    p += n;
    t += n;
  }
  return true;
}

}  // namespace

bool MatchAtCharacter(const char* line, int lineLen, const char* text, int textLen,
                      Big5Form big5Of) {
  if (!line || !text || textLen <= 0) return false;
  // Stepping by CharBytes makes each p the start of a line character, so a match beginning on a
  // trail byte is never tried.
  for (int p = 0; p < lineLen; p += gbk::CharBytes(line, lineLen, p)) {
    // Without big5Of the bytes must be equal, and the bounds test keeps memcmp inside the line.
    if (big5Of ? SameAt(line, lineLen, p, text, textLen, big5Of)
               : p + textLen <= lineLen &&
                     std::memcmp(line + p, text, static_cast<size_t>(textLen)) == 0)
      return true;
  }
  return false;
}

bool MatchAtCharacter(const CString& line, const CString& text, Big5Form big5Of) {
  return MatchAtCharacter(line.GetString(), line.GetLength(), text.GetString(), text.GetLength(),
                          big5Of);
}

Big5Form CompareFormOfUi() {
  return GetUILanguage() == kUILangBig5 ? &DictionaryGbk2Big5 : nullptr;
}

int FindInPhraseStore(const unsigned char* store, uint32_t nBytes, const CString& text,
                      CStringArray& out, Big5Form big5Of) {
  if (!store) return 0;
  int added = 0;
  const char* bytes = reinterpret_cast<const char*>(store);
  uint32_t pos = 0;
  while (pos < nBytes) {
    // strnlen stops at the store's end, so a last phrase without its NUL ends at nBytes; the step
    // of len + 1 then takes pos past nBytes and ends the loop.
    const size_t len = strnlen(bytes + pos, nBytes - pos);
    if (len > 0 && MatchAtCharacter(bytes + pos, static_cast<int>(len), text.GetString(),
                                    text.GetLength(), big5Of)) {
      CString phrase;
      phrase.AddChars(bytes + pos, 0, static_cast<int>(len));
      out.Add(phrase);
      ++added;
    }
    pos += static_cast<uint32_t>(len) + 1;
  }
  return added;
}

int GetAllLinkedRules(CChnChars& engine, CStringArray& out, int kind, const CString& text,
                      Big5Form big5Of) {
  // A kind outside the engine's rule groups adds nothing.
  if (kind < 0 || kind >= fcc::kGroups) return 0;
  const bool cyclesOnly = kind == kXiehouyu || kind == kPoems;
  ForecastCellList& rules = engine.m_forecastRules[kind];
  int added = 0;
  for (int i = 0; i < rules.GetSize(); ++i) {
    typForecastCell* rule = rules[i];
    if (!rule || rule->type == fcc::kInvalid) continue;
    if (cyclesOnly && rule->type != fcc::kCycle) continue;
    CStringArray lines;
    if (!engine.GetForecastResult(rule, 0, lines, kind)) continue;
    for (int j = 0; j < lines.GetSize(); ++j) {
      if (!MatchAtCharacter(lines[j], text, big5Of)) continue;
      out.Add(lines[j]);
      ++added;
    }
  }
  return added;
}

}  // namespace wordsearch
