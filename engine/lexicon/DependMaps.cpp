/*
 * Turns association-map records into a little-endian byte image, reads such an image back with
 * bounds checks, and checks the keys and values of the records it read. Write emits a 32-bit
 * record count, then for each record a 16- or 32-bit key, a 16-bit value count and the 32-bit
 * values. Read walks the same layout and stops at a cut record or at bytes left over. Check then
 * tests each key and value as a double-byte character or a phrase-store reference.
 */
#include "engine/lexicon/DependMaps.h"

#include "base/ByteOrder.h"
#include "base/ByteReader.h"
#include "engine/formats/PhraseStoreFormat.h"

namespace dependmap {

namespace {

// Bit 31 marks a value as a phrase-store reference; the low bits hold its offset.
constexpr uint32_t kRefMark = 0x80000000u;

void Put16(std::string& out, uint32_t v) {
  char b[2];
  little_endian::Store16(b, static_cast<uint16_t>(v));
  out.append(b, 2);
}

void Put32(std::string& out, uint32_t v) {
  char b[4];
  little_endian::Store32(b, v);
  out.append(b, 4);
}

}  // namespace

std::string Write(const std::vector<Record>& records, bool wideKeys) {
  std::string out;
  Put32(out, static_cast<uint32_t>(records.size()));
  for (const Record& r : records) {
    if (wideKeys)
      Put32(out, r.first);
    else
      Put16(out, r.first);
    // Caps the list at 0xFFFF so the 16-bit count matches what follows: 70000 values write a count
    // of 65535 and only the first 65535 values.
    const size_t m = r.second.size() < kMaxDependValues ? r.second.size() : kMaxDependValues;
    Put16(out, static_cast<uint32_t>(m));
    for (size_t i = 0; i < m; ++i) Put32(out, r.second[i]);
  }
  return out;
}

bool Read(const uint8_t* data, size_t n, bool wideKeys, std::vector<Record>& out,
          std::string& error) {
  out.clear();
  ByteReader r(data, n);
  // A file of fewer than 4 bytes fails here.
  const uint32_t count = r.Le32();
  if (!r.Ok()) {
    error = "shorter than its record count";
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    Record rec;
    rec.first = wideKeys ? r.Le32() : r.Le16();
    const uint16_t m = r.Le16();
    // Checked before the values are read: a count past the end of the file
    // must not make the reader reserve room for it.
    if (!r.Ok() || r.Remaining() < static_cast<size_t>(m) * 4) {
      error = "record " + std::to_string(i) + " of " + std::to_string(count) +
              " runs past the end of the file";
      return false;
    }
    rec.second.reserve(m);
    for (uint16_t k = 0; k < m; ++k) rec.second.push_back(r.Le32());
    out.push_back(std::move(rec));
  }
  // Write never leaves trailing bytes, so any here fail the read.
  if (r.Remaining() > 0) {
    error = std::to_string(r.Remaining()) + " bytes after the last record";
    return false;
  }
  return true;
}

std::string Check(const std::vector<Record>& records, bool wideKeys, const uint8_t* store,
                  size_t storeLen) {
  auto isChar = [](uint32_t v) {
    // The lead byte is the low byte of a character value.
    const uint32_t lead = v & 0xFF, trail = v >> 8;
    // Example: 0x40B0 has lead 0xB0 and trail 0x40, so it passes; 0x7FB0 fails on trail 0x7F.
    return v <= 0xFFFF && lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE &&
           trail != 0x7F;
  };
  auto isRef = [store, storeLen](uint32_t v) {
    if (!(v & kRefMark) || (v & ~kRefMark) >= phrasestore::kOffsetLimit) return false;
    if (!store) return true;
    const size_t at = v & ~kRefMark;
    // The offset must point at a nonzero byte that is either the first byte of the store or
    // follows a zero byte.
    return at < storeLen && store[at] != 0 && (at == 0 || store[at - 1] == 0);
  };
  for (size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    if (wideKeys ? !isRef(r.first) : !isChar(r.first))
      return "record " + std::to_string(i) + " has a key that names no " +
             (wideKeys ? "stored phrase" : "character");
    for (uint32_t v : r.second)
      if (!isChar(v) && !isRef(v))
        return "record " + std::to_string(i) + " holds a value that names no character or " +
               "stored phrase";
  }
  // An empty string means every record passed.
  return "";
}

}  // namespace dependmap
