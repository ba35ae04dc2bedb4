// LearnedOrderFormat.h: the checksum at the end of the learned character
// order (flatAuto.dic and its fuzzy forms, flatAuto.dic<suffix>).
//
// The order is the pinyin character list, 3 bytes a character (the GBK
// character, then its usage weight), then one zero byte. A usage weight
// may be any byte, and a flipped bit in one, or a character swapped with
// another of its syllable, leaves an order that every content check
// passes. So kvr ends every order it writes with a mark and the CRC-32 of
// the list before it:
//
//   offset      size  content
//   0           n     the list: 3-byte entries, then the zero end byte
//   n           4     the mark "kvrS"
//   n + 4       4     CRC-32 of bytes 0 .. n-1, little-endian
//
// The checksum lives in the file itself, not in a list beside it: the
// order is rewritten after every pick, always at the same size, and a copy
// put in its place brings its own sum. An order without the mark (one an
// older kvr wrote) is read as before, by its content alone, and gets the
// mark at its next save.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace learnedorder {

constexpr char kMark[4] = {'k', 'v', 'r', 'S'};
constexpr size_t kSumBytes = 8;  // the mark and the CRC-32

// The 8 bytes that end an order whose list is list[0..n).
std::string SumOf(const uint8_t* list, size_t n);

enum class Sum {
  kNone,        // no mark: an order an older kvr wrote
  kSound,       // the mark, and the CRC-32 of the list
  kDiffers,     // the mark, and another CRC-32: the list or the sum changed
  kMarkDamaged  // the mark with one bit flipped
};

// What the end of the file bytes data[0..n) says. listLen is the length of
// the list (n, or n - kSumBytes after a mark); for kMarkDamaged, at is the
// offset of the mark's damaged byte.
Sum ReadSum(const uint8_t* data, size_t n, size_t& listLen, size_t& at);

}  // namespace learnedorder
