// Sha256.h: the SHA-256 digest, for the checksums of the installation
// package's manifest (installer/PackageManifest.h). Incremental: Update any
// number of times, then Final once. The digest is the standard one, so a
// package's sums can be checked by hand with sha256sum.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace installer {

using Sha256Digest = std::array<uint8_t, 32>;

class Sha256 {
 public:
  Sha256();
  void Update(const void* data, size_t nBytes);
  // The digest of everything updated; the object is spent afterwards.
  Sha256Digest Final();

 private:
  void Block(const uint8_t* block);

  std::array<uint32_t, 8> m_state;
  std::array<uint8_t, 64> m_buf{};
  size_t m_nBuffered = 0;
  uint64_t m_nTotal = 0;  // bytes updated
};

// The digest as 64 lower-case hexadecimal digits.
std::string HexOf(const Sha256Digest& digest);

}  // namespace installer
