/*
 * Wraps Nettle's SHA-256 context: the constructor starts it, Update feeds bytes, Final writes the
 * digest; HexOf turns a digest into text.
 */
#include "installer/Sha256.h"

namespace installer {

Sha256::Sha256() { sha256_init(&m_ctx); }

void Sha256::Update(const void* data, size_t nBytes) {
  sha256_update(&m_ctx, nBytes, static_cast<const uint8_t*>(data));
}

Sha256Digest Sha256::Final() {
  Sha256Digest digest{};
  sha256_digest(&m_ctx, digest.size(), digest.data());
  return digest;
}

std::string HexOf(const Sha256Digest& digest) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : digest) {
    // High nibble first, so byte 0x3c gives "3c".
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

}  // namespace installer
