// ShapeSpelling.h: the tests' own reading of which shape-code keys a text
// spells. A text spells keys when its characters, in order, take them all,
// each character by one of its full codes or a run of two or more
// characters by their Wubi 86 word code (phrasekey::WordCode of one full
// code each). Keys typed code after code are read as Wubi input reads
// them, the longest code listed at each place (Reading); a text spells
// such keys only code read by code read (SpellsCodesRead). Built from the
// reverse lookup of the character list (GetKeysByChar, which walks the
// list) and from codes the caller collects from the lists, rather than
// from the engine's own reading, so that the two check each other.
#pragma once

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "engine/CChnChars.h"
#include "engine/formats/PhraseKeyRule.h"

namespace shapespelling {

// The full codes of the GBK character at ch, lower case: the longest keys
// under which the character list holds it (a short code is a beginning of
// one of them).
inline std::vector<std::string> FullCodes(CChnChars& e, const char* ch) {
  CStringArray keys;
  e.GetKeysByChar(ch, keys, kXingMa);
  std::vector<std::string> all;
  size_t longest = 0;
  for (int i = 0; i < keys.GetSize(); ++i) {
    std::string k(keys[i].GetString());
    for (char& c : k) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    longest = std::max(longest, k.size());
    all.push_back(k);
  }
  std::vector<std::string> out;
  for (const std::string& k : all) {
    bool beginsAnother = false;
    for (const std::string& o : all)
      if (o.size() > k.size() && o.compare(0, k.size(), k) == 0) beginsAnother = true;
    if (!beginsAnother) out.push_back(k);
  }
  return out;
}

// The keys read code by code: at each place the longest beginning of at
// most four keys that listed() holds. The end of each code read; the
// reading stops before keys that begin no listed code.
inline std::vector<size_t> Reading(const std::string& keys,
                                   const std::function<bool(const std::string&)>& listed) {
  std::vector<size_t> ends;
  for (size_t at = 0; at < keys.size();) {
    size_t len = std::min<size_t>(4, keys.size() - at);
    while (len > 0 && !listed(keys.substr(at, len))) --len;
    if (len == 0) break;
    at += len;
    ends.push_back(at);
  }
  return ends;
}

// Whether the GBK text spells keys (lower case) when only the places in
// cuts (keys.size() last) may end a character or a word code: a text that
// spells keys by a code ending inside a code read does not count.
inline bool SpellsAtCuts(CChnChars& e, const std::string& keys, const std::string& text,
                         const std::vector<size_t>& cuts) {
  if (text.size() < 2 || text.size() % 2 != 0) return false;
  std::vector<bool> cut(keys.size() + 1, false);
  for (size_t c : cuts)
    if (c <= keys.size()) cut[c] = true;
  const size_t n = text.size() / 2;
  std::vector<std::vector<std::string>> codes(n);
  for (size_t i = 0; i < n; ++i) codes[i] = FullCodes(e, text.c_str() + 2 * i);
  // Every choice of one full code each for characters [i, j), as word codes.
  auto wordCodes = [&codes](size_t i, size_t j) {
    std::vector<std::string> out;
    std::vector<std::string> one;
    auto walk = [&](auto&& self, size_t m) -> void {
      if (m == j) {
        const std::string w = phrasekey::WordCode(one);
        if (!w.empty()) out.push_back(w);
        return;
      }
      for (const std::string& c : codes[m]) {
        one.push_back(c);
        self(self, m + 1);
        one.pop_back();
      }
    };
    walk(walk, i);
    return out;
  };
  // at[i]: the key positions where the first i characters can end.
  std::vector<std::vector<bool>> at(n + 1, std::vector<bool>(keys.size() + 1, false));
  at[0][0] = true;
  for (size_t i = 0; i < n; ++i)
    for (size_t p = 0; p < keys.size(); ++p) {
      if (!at[i][p]) continue;
      for (const std::string& c : codes[i])
        if (keys.compare(p, c.size(), c) == 0 && cut[p + c.size()]) at[i + 1][p + c.size()] = true;
      for (size_t j = i + 2; j <= n; ++j)
        for (const std::string& w : wordCodes(i, j))
          if (keys.compare(p, w.size(), w) == 0 && cut[p + w.size()]) at[j][p + w.size()] = true;
    }
  return at[n][keys.size()];
}

// Whether the GBK text spells exactly keys (lower case).
inline bool Spells(CChnChars& e, const std::string& keys, const std::string& text) {
  std::vector<size_t> cuts;
  for (size_t i = 1; i <= keys.size(); ++i) cuts.push_back(i);
  return SpellsAtCuts(e, keys, text, cuts);
}

// Whether the GBK text spells the codes read from keys, each character or
// word code one whole code read (ends: the reading's ends, keys.size()
// among them).
inline bool SpellsCodesRead(CChnChars& e, const std::string& keys, const std::string& text,
                            const std::vector<size_t>& ends) {
  return SpellsAtCuts(e, keys, text, ends);
}

}  // namespace shapespelling
