// WubiTipRules.h: the shape-code rows of the coding tips, as data. Each row
// is a test on the typed keys and the hint it gives; the chain of
// GetTipMsg and its four links walks the rows in order, the first match
// winning. The Wubi 86 rows are generated (engine/display/WubiTipRules.cpp,
// by tools/tipgen/wubi_tips.py) from the code and stroke tables the
// shipped dictionaries come from.
#pragma once

#include <cstddef>

class CString;

namespace wubitips {

// The kinds of test: the keys equal one of the row's codes, one of them
// occurs anywhere in the keys, or the keys start with one.
enum class TipTest : unsigned char { kEquals, kContains, kStartsWith };

constexpr int kMaxCodes = 2;
constexpr int kMaxExceptions = 3;

struct TipRow {
  TipTest test;
  const char* codes[kMaxCodes];            // any one of them; unused entries null
  const char* exceptions[kMaxExceptions];  // keys on which the row never fires
  unsigned char moreKeysThan;              // length guard: fires only on more keys (0: any)
  char notAfter;          // contains: a code found right after this key does not count (0: none)
  const char* notStart;   // the row never fires on keys that start with this (null: none)
  const char* hint;       // GBK, without "注意:"
  const char* alsoFound;  // extra line: appended when this code occurs in the keys too
  const char* alsoLine;
  const char* character;  // GBK, the character the hint names
  const char* code;       // its code in the table, lower case
  const char* hintEng;    // the hint in the English UI (naming the character in GBK); null: hint
};

struct TipLink {
  const TipRow* rows;
  size_t count;
};

// The rows of the five links, GetTipMsg's first.
constexpr int kLinkCount = 5;
extern const TipLink kLinks[kLinkCount];

// Whether a row fires on the keys. On a match, hint is the row's hint with
// its extra line, in English under the English UI.
bool RowFires(const TipRow& row, const CString& keys, CString& hint);

// The hint of the first row of a link that fires; false when none.
bool FirstMatch(const TipLink& link, const CString& keys, CString& hint);

}  // namespace wubitips
