// WubiTipRules.h: the shape-code rows of the coding tips, as data. Each row
// names key strings that are a known mistake in typing one Wubi 86
// character and the hint that gives its right code. The rows are generated
// (engine/display/WubiTipRules.cpp, by tools/tipgen/wubi_tips.py) from the
// code and stroke tables the shipped dictionaries come from; a row fires
// only when the keys equal one of its mistakes, which are no code of the
// table at all. The chain of GetTipMsg and its four links walks them in
// order, the first match winning.
#pragma once

#include <cstddef>

namespace wubitips {

constexpr int kMaxMistakes = 2;

struct TipRow {
  const char* mistakes[kMaxMistakes];  // unused entries null
  const char* hint;                    // GBK, without "注意:"
  const char* character;               // GBK, the character the hint names
  const char* code;                    // its code in the table, lower case
};

struct TipLink {
  const TipRow* rows;
  size_t count;
};

// The rows of the five links, GetTipMsg's first.
constexpr int kLinkCount = 5;
extern const TipLink kLinks[kLinkCount];

}  // namespace wubitips
