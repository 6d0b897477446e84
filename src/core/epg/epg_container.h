#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/errors/errors.h"

namespace ombrix {

// The container of downloaded guide bytes, recognised by their first bytes.
enum class EpgContainer { gzip, xz, zip, sevenZip, xml, unknown };

const char* toString(EpgContainer container);

// gzip (1F 8B), xz (FD 37 7A 58 5A 00), zip (50 4B 03 04), 7-Zip
// (37 7A BC AF 27 1C), then XML: after an optional UTF-8 byte-order mark and
// blanks (tab, LF, CR, space) the first byte is "<". Anything else: unknown.
EpgContainer detectEpgContainer(std::string_view bytes);

// The most a guide may weigh once unpacked; a compression bomb or a server
// that never stops sending ends the refresh instead of the memory or the disk.
inline constexpr uint64_t kMaxUnpackedEpgBytes = uint64_t{2} << 30;  // 2 GiB

// Thrown when unpacked (or plain) guide bytes pass their cap.
class EpgTooLargeException : public FormatException {
 public:
  explicit EpgTooLargeException(uint64_t limit);
  uint64_t limit() const { return limit_; }

 private:
  uint64_t limit_;
};

// A forward-only reader of XML bytes: the guide unpacked on the fly.
//
// gzip and xz are decoded as one stream; a zip gives its first file whose
// name ends with ".xml" (any case), else its first file; xml and unknown
// bytes pass unchanged. Only one level is unpacked. Refuses 7-Zip ("7-Zip EPG
// archives are not supported; use the .zip or .xml.gz variant") and a zip
// without files ("zip archive has no files") with a FormatException when
// opened; a corrupt stream fails `read` with the decoder's message.
//
// Thread affinity: one thread at a time.
class EpgByteStream {
 public:
  virtual ~EpgByteStream() = default;
  // Up to `capacity` bytes into `out`; 0 at the end. Throws
  // EpgTooLargeException once more than the cap has come out.
  virtual size_t read(char* out, size_t capacity) = 0;
  virtual EpgContainer container() const = 0;

  // Over bytes in memory (moved in, not copied).
  static std::unique_ptr<EpgByteStream> fromBytes(std::string bytes,
                                                  uint64_t maxBytes = kMaxUnpackedEpgBytes);
  // Over a file, read as it goes.
  static std::unique_ptr<EpgByteStream> fromFile(const std::filesystem::path& file,
                                                 uint64_t maxBytes = kMaxUnpackedEpgBytes);
};

// The XML bytes of downloaded guide bytes, whole, in memory.
std::string decompressEpgBytes(std::string bytes, uint64_t maxBytes = kMaxUnpackedEpgBytes);

// Unpacks `packed` into `plain` as a stream when it is gzip, xz or zip and
// answers true; answers false (and writes nothing) for plain or unknown bytes.
// Throws like EpgByteStream; `plain` may then hold a partial file.
bool unpackEpgFile(const std::filesystem::path& packed, const std::filesystem::path& plain,
                   uint64_t maxBytes = kMaxUnpackedEpgBytes);

}  // namespace ombrix
