/*
 * Wraps OpenSSL for text tokens and stored passwords, turning raw digests and random bytes into
 * lowercase hex or unpadded URL-safe base64. The password pair rests on the other helpers: hashing
 * draws a random salt and packs algorithm, iteration count, salt and derived key into one string,
 * and verifying splits that string and derives again with the same inputs. Nothing is kept between
 * calls.
 */
#include "backend/token_crypto.h"

#include <stdexcept>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

namespace ombrix::standin {

namespace {

std::string hex(const unsigned char* data, size_t size) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

// Reverses hex() and accepts only what it emits: an odd length or an uppercase digit gives
// nullopt, while empty text gives an empty string.
std::optional<std::string> unhex(std::string_view text) {
  if (text.size() % 2) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < text.size(); i += 2) {
    auto nibble = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      return -1;
    };
    const int hi = nibble(text[i]), lo = nibble(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

}  // namespace

std::string base64UrlEncode(std::string_view bytes) {
  // Four characters for every started group of three bytes, plus one for the NUL that
  // EVP_EncodeBlock appends. Four input bytes need 4 * 2 + 1 = 9; n is then 8, and dropping two
  // '=' leaves 6 characters.
  std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
  const int n = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  std::string text(reinterpret_cast<char*>(out.data()), n);
  while (!text.empty() && text.back() == '=') text.pop_back();
  for (char& c : text) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return text;
}

std::optional<std::string> base64UrlDecode(std::string_view text) {
  std::string b64(text);
  // Maps the URL-safe alphabet back to the standard one. Input holding '=', '+' or '/' is refused,
  // so callers must pass the unpadded form.
  for (char& c : b64) {
    if (c == '-')
      c = '+';
    else if (c == '_')
      c = '/';
    else if (!(std::isalnum(static_cast<unsigned char>(c))))
      return std::nullopt;
  }
  size_t padding = 0;
  while (b64.size() % 4) {
    b64 += '=';
    ++padding;
  }
  std::vector<unsigned char> out(b64.size());
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(b64.data()),
                                static_cast<int>(b64.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts the padding as zero bytes, so they are cut off here. Six characters get
  // two '=', decode to 6 bytes and yield 4.
  return std::string(reinterpret_cast<char*>(out.data()), n - padding);
}

std::string hmacSha256(std::string_view key, std::string_view data) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac, &length);
  return std::string(reinterpret_cast<char*>(mac), length);
}

std::string sha256Hex(std::string_view data) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
  return hex(digest, sizeof digest);
}

// The result is twice as long as `bytes`; a failing generator throws rather than returning weak or
// partial output.
std::string randomHex(size_t bytes) {
  std::vector<unsigned char> buffer(bytes);
  if (RAND_bytes(buffer.data(), static_cast<int>(bytes)) != 1) {
    throw std::runtime_error("no random bytes");
  }
  return hex(buffer.data(), bytes);
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
  // CRYPTO_memcmp needs equal lengths, so the size is checked first; its running time does not
  // depend on where the contents differ.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

namespace {
std::string derive(std::string_view password, const std::string& salt, int iterations) {
  unsigned char out[32];
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(), sizeof out,
                        out) != 1) {
    throw std::runtime_error("key derivation failed");
  }
  return hex(out, sizeof out);
}
}  // namespace

std::string hashPassword(std::string_view password, int iterations) {
  const std::string saltHex = randomHex(16);
  // The salt is stored as hex but derived from as its 16 raw bytes. verifyPassword decodes it the
  // same way, and both must change together or stored hashes stop matching.
  return "pbkdf2_sha256$" + std::to_string(iterations) + "$" + saltHex + "$" +
         derive(password, *unhex(saltHex), iterations);
}

bool verifyPassword(std::string_view password, const std::string& stored) {
  const auto a = stored.find('$'), b = stored.find('$', a + 1), c = stored.find('$', b + 1);
  if (a == std::string::npos || b == std::string::npos || c == std::string::npos) return false;
  if (stored.substr(0, a) != "pbkdf2_sha256") return false;
  int iterations = 0;
  try {
    // The count comes from the stored string, so hashes made with different counts still verify.
    // Text that is no number, or one too large for an int, throws and counts as a mismatch.
    iterations = std::stoi(stored.substr(a + 1, b - a - 1));
  } catch (const std::exception&) {
    return false;
  }
  const auto salt = unhex(stored.substr(b + 1, c - b - 1));
  if (!salt || iterations <= 0) return false;
  return constantTimeEquals(derive(password, *salt, iterations), stored.substr(c + 1));
}

}  // namespace ombrix::standin
