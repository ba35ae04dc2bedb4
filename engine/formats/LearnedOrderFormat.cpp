#include "engine/formats/LearnedOrderFormat.h"

#include "base/ByteOrder.h"
#include "engine/formats/LexiconSums.h"

namespace learnedorder {

namespace {

constexpr size_t kEntry = 3;

int BitsSet(uint8_t b) {
  int n = 0;
  for (; b != 0; b &= static_cast<uint8_t>(b - 1)) ++n;
  return n;
}

}  // namespace

std::string SumOf(const uint8_t* list, size_t n) {
  std::string out(kMark, sizeof kMark);
  uint8_t crc[4];
  little_endian::Store32(crc, lexsums::Crc32(list, n));
  out.append(reinterpret_cast<const char*>(crc), sizeof crc);
  return out;
}

Sum ReadSum(const uint8_t* data, size_t n, size_t& listLen, size_t& at) {
  listLen = n;
  at = 0;
  if (n < kSumBytes + 1) return Sum::kNone;
  const uint8_t* mark = data + n - kSumBytes;
  int flipped = 0;
  size_t where = 0;
  for (size_t i = 0; i < sizeof kMark; ++i) {
    const int bits = BitsSet(static_cast<uint8_t>(mark[i] ^ static_cast<uint8_t>(kMark[i])));
    if (bits != 0) where = i;
    flipped += bits;
  }
  if (flipped == 0) {
    listLen = n - kSumBytes;
    const uint32_t stored = little_endian::Load32(mark + sizeof kMark);
    return lexsums::Crc32(data, listLen) == stored ? Sum::kSound : Sum::kDiffers;
  }
  // One bit off the mark, where a mark follows a list of whole entries and
  // its end byte: the mark is damaged. Bytes that end an order without a
  // mark are characters and weights, far from it.
  if (flipped == 1 && (n - kSumBytes) % kEntry == 1) {
    listLen = n - kSumBytes;
    at = n - kSumBytes + where;
    return Sum::kMarkDamaged;
  }
  return Sum::kNone;
}

}  // namespace learnedorder
