/*
 * Draws four bytes from OpenSSL and joins them, first byte highest, so that each 32-bit value is
 * equally likely.
 */
#include "base/crypto/secure_random.h"

#include <stdexcept>

#include <openssl/rand.h>

namespace ombrix {

uint32_t secureRandomUint32() {
  unsigned char bytes[4];
  if (RAND_bytes(bytes, sizeof bytes) != 1) {
    throw std::runtime_error("Secure random generator unavailable");
  }
  return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) |
         uint32_t(bytes[3]);
}

}  // namespace ombrix
