/*
 * Removes the '&' marks from a control's text in one pass. It keeps the byte offset and the
 * upper-cased ASCII shortcut of the first usable mark. A byte from 0x81 to 0xFE followed by
 * another byte is copied as a pair, so a '&' trail byte is never read as a mark. ShortcutOfKeySym
 * maps a key to the same upper case form, so the two can be compared.
 */
#include "controls/Mnemonic.h"

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsShortcutChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

MnemonicText SplitMnemonic(const char* text) {
  MnemonicText out;
  if (!text) return out;
  for (const char* p = text; *p; ++p) {
    const auto u = static_cast<unsigned char>(*p);
    if (u >= 0x81 && u <= 0xFE && p[1]) {
      // A double-byte character: its trail byte may be '&' and is no mark.
      out.shown += p[0];
      out.shown += p[1];
      ++p;
      continue;
    }
    if (*p != '&') {
      out.shown += *p;
      continue;
    }
    const char next = p[1];
    // A '&' as the final byte is dropped without output.
    if (!next) break;
    ++p;
    if (next == '&') {
      out.shown += '&';
      continue;
    }
    // A mark on a non-ASCII byte underlines nothing and leaves the slot open for a later mark.
    // Example: "&&x" gives "&x" with underline −1.
    if (out.underline < 0 && static_cast<unsigned char>(next) < 0x80) {
      out.underline = static_cast<int>(out.shown.size());
      if (IsShortcutChar(next)) out.letter = Upper(next);
    }
    // The marked character is shown; a double-byte one whole.
    if (static_cast<unsigned char>(next) >= 0x81 && p[1]) {
      out.shown += next;
      out.shown += *++p;
    } else {
      out.shown += next;
    }
  }
  return out;
}

char MnemonicLetter(const char* text) { return SplitMnemonic(text).letter; }

char ShortcutOfKeySym(unsigned long keysym) {
  if (keysym > 0x7F) return 0;
  const char c = static_cast<char>(keysym);
  return IsShortcutChar(c) ? Upper(c) : 0;
}
