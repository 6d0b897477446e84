#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace ombrix {

// Lower-case hexadecimal digests of a byte string. Thread-safe.
std::string sha1Hex(std::string_view bytes);
std::string sha256Hex(std::string_view bytes);

// A SHA-256 digest of bytes that come in pieces (a download as it arrives),
// at the speed of the one-shot digest. One thread at a time.
//
//   Sha256Stream sha;
//   sha.add(chunk); ...
//   std::string hex = sha.hexDigest();  // sha256Hex of all the pieces
class Sha256Stream {
 public:
  Sha256Stream();
  ~Sha256Stream();
  Sha256Stream(const Sha256Stream&) = delete;
  Sha256Stream& operator=(const Sha256Stream&) = delete;

  void add(std::string_view bytes);
  // The lower-case hexadecimal digest of what was added; the stream is done.
  std::string hexDigest();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

// A SHA-1 digest kept in its 20 bytes, half the size of its text (for
// structures that hold one per catalogue row).
struct Sha1Digest {
  std::array<unsigned char, 20> bytes{};

  // The 40 characters sha1Hex gives for the same input.
  struct Text {
    std::array<char, 40> digits;
    std::string_view view() const { return {digits.data(), digits.size()}; }
  };
  Text hex() const;

  friend bool operator==(const Sha1Digest&, const Sha1Digest&) = default;
};
Sha1Digest sha1Digest(std::string_view bytes);

// A new random UUID (version 4) in its lower-case 36-character text form.
// Uses a per-thread generator seeded from the operating system.
std::string uuidV4();
// The same text written into `out`, without an allocation (for callers that
// make one per catalogue row).
using UuidText = std::array<char, 36>;
void uuidV4Into(UuidText& out);

// The name-based UUID (version 5, SHA-1) of `name` in the namespace whose
// text form is `namespaceUuid` (e.g. "6ba7b811-9dad-11d1-80b4-00c04fd430c8").
// Throws std::invalid_argument when the namespace is not a UUID text.
std::string uuidV5(std::string_view namespaceUuid, std::string_view name);

}  // namespace ombrix
