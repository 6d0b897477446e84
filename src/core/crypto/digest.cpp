/*
 * Produces lower-case hex digests through OpenSSL and UUID texts, either random or derived from a
 * namespace and a name. Both UUID kinds fill 16 bytes, stamp the version and variant bits, and
 * share one formatter.
 */
#include "core/crypto/digest.h"

#include <openssl/sha.h>

#include <array>
#include <cstdint>
#include <random>
#include <stdexcept>

#include "core/text/ascii_text.h"

namespace ombrix {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// The high four bits come first, so byte 0xaf gives "af".
std::string toHex(const unsigned char* bytes, size_t size) {
  std::string out(size * 2, '0');
  for (size_t i = 0; i < size; ++i) {
    out[2 * i] = kHex[bytes[i] >> 4];
    out[2 * i + 1] = kHex[bytes[i] & 0x0f];
  }
  return out;
}

std::string uuidText(const std::array<unsigned char, 16>& b) {
  std::string out;
  out.reserve(36);
  for (size_t i = 0; i < 16; ++i) {
    // Dashes before these bytes give the 8-4-4-4-12 grouping: 32 digits and 4 dashes, the 36
    // reserved.
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kHex[b[i] >> 4]);
    out.push_back(kHex[b[i] & 0x0f]);
  }
  return out;
}

}  // namespace

std::string sha1Hex(std::string_view bytes) {
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  return toHex(digest, sizeof digest);
}

std::string sha256Hex(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  return toHex(digest, sizeof digest);
}

std::string uuidV4() {
  // Each thread seeds its own generator on first use, so calls need no lock.
  thread_local std::mt19937_64 generator{[] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }()};
  std::array<unsigned char, 16> b{};
  const uint64_t high = generator();
  const uint64_t low = generator();
  for (int i = 0; i < 8; ++i) {
    b[i] = static_cast<unsigned char>(high >> (8 * i));
    b[8 + i] = static_cast<unsigned char>(low >> (8 * i));
  }
  // The high digit becomes 4, the version (0xab turns into 0x4b); the next line sets the variant,
  // leaving the top two bits as 10 (0xff turns into 0xbf).
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  return uuidText(b);
}

std::string uuidV5(std::string_view namespaceUuid, std::string_view name) {
  std::array<unsigned char, 16> ns{};
  size_t n = 0;
  for (size_t i = 0; i < namespaceUuid.size(); ++i) {
    if (namespaceUuid[i] == '-') continue;
    // Refuses a lone last digit and anything beyond 16 bytes, which would overrun ns.
    if (i + 1 >= namespaceUuid.size() || n >= 16) throw std::invalid_argument("Invalid UUID");
    const int hi = hexDigitValue(namespaceUuid[i]);
    const int lo = hexDigitValue(namespaceUuid[i + 1]);
    if (hi < 0 || lo < 0) throw std::invalid_argument("Invalid UUID");
    ns[n++] = static_cast<unsigned char>(hi * 16 + lo);
    ++i;
  }
  if (n != 16) throw std::invalid_argument("Invalid UUID");

  // The hash covers the namespace's 16 raw bytes, not its text, so dashes do not affect the
  // result. Equal inputs give equal UUIDs.
  std::string input(reinterpret_cast<const char*>(ns.data()), ns.size());
  input.append(name);
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(input.data()), input.size(), digest);

  std::array<unsigned char, 16> b{};
  // SHA-1 yields 20 bytes; the last four are dropped.
  for (size_t i = 0; i < 16; ++i) b[i] = digest[i];
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x50);
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  return uuidText(b);
}

}  // namespace ombrix
