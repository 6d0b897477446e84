/*
 * Hashes byte strings with OpenSSL into lower-case hexadecimal or raw bytes, and builds the text
 * of version 4 and version 5 UUIDs. One-shot digests mostly go through digestInto, which writes
 * raw bytes for the caller to format, while the stream keeps a context of its own from
 * construction until hexDigest. Both UUID versions fill 16 bytes, stamp the version and variant
 * bits over bytes 6 and 8, and share one formatter. The reused context and the random generator
 * belong to their thread, so callers need no lock.
 */
#include "base/crypto/digest.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>

#include "base/text/ascii_text.h"

namespace ombrix {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Writes the high half of each byte first: 0xAF becomes "af". Zero bytes give an empty string.
std::string toHex(const unsigned char* bytes, size_t size) {
  std::string out(size * 2, '0');
  for (size_t i = 0; i < size; ++i) {
    out[2 * i] = kHex[bytes[i] >> 4];
    out[2 * i + 1] = kHex[bytes[i] & 0x0f];
  }
  return out;
}

void uuidTextInto(const std::array<unsigned char, 16>& b, UuidText& out) {
  // The two digits of every byte value, from one table.
  static constexpr std::array<std::array<char, 2>, 256> kPairs = [] {
    std::array<std::array<char, 2>, 256> pairs{};
    for (size_t v = 0; v < 256; ++v) pairs[v] = {kHex[v >> 4], kHex[v & 0x0f]};
    return pairs;
  }();
  char* at = out.data();
  for (size_t i = 0; i < 16; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping. 32 digits and 4 dashes fill
    // the 36 characters of `out` exactly.
    if (i == 4 || i == 6 || i == 8 || i == 10) *at++ = '-';
    std::memcpy(at, kPairs[b[i]].data(), 2);
    at += 2;
  }
}

std::string uuidText(const std::array<unsigned char, 16>& b) {
  UuidText text;
  uuidTextInto(b, text);
  return std::string(text.data(), text.size());
}

enum class Algorithm { sha1, sha256 };

// The digest of `bytes` by `algorithm` into `out` (its size).
// The one-shot SHA1() and SHA256() look the algorithm up and build a context
// on every call, which costs more than hashing a short text: the algorithm is
// fetched once per process and each thread reuses one context.
void digestInto(Algorithm algorithm, std::string_view bytes, unsigned char* out) {
  struct Algorithms {
    EVP_MD* sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    EVP_MD* sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  };
  // The first call fetches both, and the language makes that initialisation safe between threads.
  // A failed fetch leaves null, which the test of `md` below catches.
  static const Algorithms algorithms;
  struct Context {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    Context() = default;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    ~Context() { EVP_MD_CTX_free(ctx); }
  };
  // A context holds the state of one running hash, so threads cannot share it; it is freed when
  // its thread ends.
  thread_local const Context context;
  const bool sha1 = algorithm == Algorithm::sha1;
  const EVP_MD* md = sha1 ? algorithms.sha1 : algorithms.sha256;
  // Init discards whatever an earlier hash left in the context, even one that failed halfway. If a
  // step fails, the one-shot calls below start again from `bytes` and overwrite `out`.
  if (md && context.ctx && EVP_DigestInit_ex2(context.ctx, md, nullptr) == 1 &&
      EVP_DigestUpdate(context.ctx, bytes.data(), bytes.size()) == 1 &&
      EVP_DigestFinal_ex(context.ctx, out, nullptr) == 1) {
    return;
  }
  // Without a usable context: the one-shot calls.
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (sha1) {
    SHA1(data, bytes.size(), out);
  } else {
    SHA256(data, bytes.size(), out);
  }
}

}  // namespace

struct Sha256Stream::Context {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~Context() { EVP_MD_CTX_free(ctx); }
};

Sha256Stream::Sha256Stream() : context_(std::make_unique<Context>()) {
  // When this throws, the already built `context_` member still frees its context; freeing a null
  // one does nothing.
  if (!context_->ctx || EVP_DigestInit_ex2(context_->ctx, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 is not available");
  }
}

// Defaulted here because unique_ptr needs the complete Context type to delete it.
Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::add(std::string_view bytes) {
  if (EVP_DigestUpdate(context_->ctx, bytes.data(), bytes.size()) != 1) {
    throw std::runtime_error("SHA-256 update failed");
  }
}

std::string Sha256Stream::hexDigest() {
  std::array<unsigned char, 32> out{};
  if (EVP_DigestFinal_ex(context_->ctx, out.data(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 final failed");
  }
  return toHex(out.data(), out.size());
}

std::string sha1Hex(std::string_view bytes) {
  unsigned char digest[SHA_DIGEST_LENGTH];
  digestInto(Algorithm::sha1, bytes, digest);
  return toHex(digest, sizeof digest);
}

Sha1Digest sha1Digest(std::string_view bytes) {
  Sha1Digest out;
  // SHA1_Final writes its full length without knowing the array's size, so the two must agree.
  static_assert(sizeof out.bytes == SHA_DIGEST_LENGTH);
  // One per catalogue row, of a short text: the plain SHA-1 functions hash
  // it on a context of the stack, where the generic digest interface pays
  // for a provider context per call (about a third more). They are marked
  // deprecated in favour of that interface, not withdrawn.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  SHA_CTX context;
  if (SHA1_Init(&context) == 1 && SHA1_Update(&context, bytes.data(), bytes.size()) == 1 &&
      SHA1_Final(out.bytes.data(), &context) == 1) {
    return out;
  }
#pragma GCC diagnostic pop
  // Reached only when one of the plain calls failed; the digest is computed afresh over all 20
  // bytes.
  digestInto(Algorithm::sha1, bytes, out.bytes.data());
  return out;
}

Sha1Digest::Text Sha1Digest::hex() const {
  Text text{};
  for (size_t i = 0; i < bytes.size(); ++i) {
    text.digits[2 * i] = kHex[bytes[i] >> 4];
    text.digits[2 * i + 1] = kHex[bytes[i] & 0x0f];
  }
  return text;
}

std::string sha256Hex(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  digestInto(Algorithm::sha256, bytes, digest);
  return toHex(digest, sizeof digest);
}

void uuidV4Into(UuidText& out) {
  // Seeded on a thread's first call only; later calls just advance the generator.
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
  // The upper half of byte 6 becomes the version digit: 0xAB turns into 0x4B.
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  // The top two bits become 10, so this byte's first digit is 8, 9, a or b: 0xFF turns into 0xBF.
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  uuidTextInto(b, out);
}

std::string uuidV4() {
  UuidText text;
  uuidV4Into(text);
  return std::string(text.data(), text.size());
}

std::string uuidV5(std::string_view namespaceUuid, std::string_view name) {
  std::array<unsigned char, 16> ns{};
  size_t n = 0;
  for (size_t i = 0; i < namespaceUuid.size(); ++i) {
    // Dashes are skipped between digit pairs without checking their positions, so 32 digits
    // without dashes pass too. A dash inside a pair has no digit value and is rejected.
    if (namespaceUuid[i] == '-') continue;
    // Rejects a lone last digit before reading past the text, and a 17th byte before writing past
    // `ns`.
    if (i + 1 >= namespaceUuid.size() || n >= 16) throw std::invalid_argument("Invalid UUID");
    const int hi = hexDigitValue(namespaceUuid[i]);
    const int lo = hexDigitValue(namespaceUuid[i + 1]);
    if (hi < 0 || lo < 0) throw std::invalid_argument("Invalid UUID");
    ns[n++] = static_cast<unsigned char>(hi * 16 + lo);
    ++i;
  }
  // Catches texts that are too short, the empty one included.
  if (n != 16) throw std::invalid_argument("Invalid UUID");

  // The hash covers the namespace's 16 raw bytes followed by the name, not the namespace's text.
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
