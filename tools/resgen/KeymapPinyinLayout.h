// KeymapPinyinLayout.h: where the pinyin keymap pictures (KeymapPinyin.cpp)
// draw their keys, which keys they mark as tone keys and what they say of
// them under the keyboard. The tone keys are the engine's
// (bihua::kToneKeySyms); the tests hold the drawn pictures to the engine's
// key handling through this layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/formats/BiHuaFormat.h"
#include "framework/KeySyms.h"

namespace resgen {
namespace pinyinmap {

constexpr uint32_t kToneFace = 0xFCE1BE;

constexpr double kKeyW = 54, kKeyH = 64, kPitch = 58, kRowPitch = 70;
constexpr double kLeft = 22, kTop = 56;
// The right edge of the rows that end in a named key (the picture is
// kKeymapW, 810, wide, with kLeft on either side).
constexpr double kRight = 810 - kLeft;

// A key of the picture.
struct Key {
  char ch;            // the character the key types, 0 for a named key
  unsigned long sym;  // its X keysym
  const char* name;   // a named key's name on its cap, else nullptr
  double x, y, w;     // its place and width (kKeyH high)
  int tone;           // 1 to 5 when it types that tone, else 0
};

// The tone a key types after pinyin letters (bihua::kToneKeySyms), 0 none.
inline int ToneOf(unsigned long sym) {
  for (int t = 0; t < 5; ++t)
    if (bihua::kToneKeySyms[t] == sym) return t + 1;
  return 0;
}

// The four rows of a PC keyboard from the grave key to the right Shift:
// the character keys and, before and after them, Tab, Caps Lock and the two
// Shift keys.
inline std::vector<Key> Keys() {
  struct Row {
    const char* chars;
    unsigned long before, after;  // named keys around the characters, 0 none
    const char *beforeName, *afterName;
    double beforeW;
  };
  const Row rows[] = {
      {"`1234567890-=", 0, 0, nullptr, nullptr, 0},
      {"qwertyuiop[]", keysym::kTab, 0, "Tab", nullptr, kRight - 11 * kPitch - kKeyW - kLeft - 4},
      {"asdfghjkl;'", keysym::kCapsLock, 0, "Caps Lock", nullptr, 84},
      {"zxcvbnm,./", keysym::kShiftL, keysym::kShiftR, "Shift", "Shift", 112},
  };
  std::vector<Key> keys;
  for (int r = 0; r < 4; ++r) {
    const Row& row = rows[r];
    const double y = kTop + r * kRowPitch;
    double x = kLeft;
    if (row.before) {
      keys.push_back({0, row.before, row.beforeName, x, y, row.beforeW, ToneOf(row.before)});
      x += row.beforeW + 4;
    }
    for (const char* k = row.chars; *k; ++k, x += kPitch) {
      const unsigned long sym = static_cast<unsigned char>(*k);
      keys.push_back({*k, sym, nullptr, x, y, kKeyW, ToneOf(sym)});
    }
    if (row.after)
      keys.push_back({0, row.after, row.afterName, x, y, kRight - x, ToneOf(row.after)});
  }
  return keys;
}

// "左 " and "右 " (or "left " and "right ") before the Shift keys' names,
// where the text names them.
inline std::string SpokenName(const Key& k, bool english = false) {
  if (k.sym == keysym::kShiftL) return english ? "left Shift" : "\xE5\xB7\xA6 Shift";
  if (k.sym == keysym::kShiftR) return english ? "right Shift" : "\xE5\x8F\xB3 Shift";
  return k.name ? k.name : std::string(1, k.ch);
}

// The line under the keyboard: the tone keys in tone order, then the
// stroke keys, and what they filter (UTF-8), in Chinese or in English.
inline std::string FiltersLine(const char* strokeKeys, bool english = false) {
  // 拼音之后敲声调键
  std::string line = english ? "After the pinyin, a tone key"
                             : "\xE6\x8B\xBC\xE9\x9F\xB3\xE4\xB9\x8B\xE5\x90\x8E\xE6\x95\xB2"
                               "\xE5\xA3\xB0\xE8\xB0\x83\xE9\x94\xAE";
  const std::vector<Key> keys = Keys();
  for (int tone = 1; tone <= 5; ++tone)
    for (const Key& k : keys)
      if (k.tone == tone) line += " " + SpokenName(k, english);
  // 或笔划键
  line += english ? " or a stroke key " : " \xE6\x88\x96\xE7\xAC\x94\xE5\x88\x92\xE9\x94\xAE ";
  for (const char* k = strokeKeys; *k; ++k) {
    line += *k;
    if (k[1]) line += ' ';
  }
  // ，只列出那个声调或笔划的字。
  line += english ? " lists only the characters of that tone or stroke."
                  : "\xEF\xBC\x8C\xE5\x8F\xAA\xE5\x88\x97\xE5\x87\xBA\xE9\x82\xA3\xE4\xB8\xAA"
                    "\xE5\xA3\xB0\xE8\xB0\x83\xE6\x88\x96\xE7\xAC\x94\xE5\x88\x92\xE7\x9A\x84"
                    "\xE5\xAD\x97\xE3\x80\x82";
  return line;
}

}  // namespace pinyinmap
}  // namespace resgen
