// Sha256.h: the SHA-256 digest, for the checksums of the installation
// package's manifest (installer/PackageManifest.h). Nettle computes it;
// this class only holds its state. Incremental: Update any number of
// times, then Final once. The digest is the standard one, so a package's
// sums can be checked by hand with sha256sum.
#pragma once

#include <nettle/sha2.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace installer {

using Sha256Digest = std::array<uint8_t, SHA256_DIGEST_SIZE>;

class Sha256 {
 public:
  Sha256();
  void Update(const void* data, size_t nBytes);
  // The digest of everything updated; the object is spent afterwards.
  Sha256Digest Final();

 private:
  sha256_ctx m_ctx;
};

// The digest as 64 lower-case hexadecimal digits.
std::string HexOf(const Sha256Digest& digest);

}  // namespace installer
