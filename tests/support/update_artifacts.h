#pragma once

#include <cstdint>
#include <string>

#include "fixtures/test_http_server.h"

namespace ombrix::test {

// The bytes of a release artifact as the updater checks them: the signature
// its kind starts with (an ELF file with the AppImage mark, or gzip), then
// the test pattern.
inline BodySource artifactBody(bool appImage, uint64_t size) {
  const std::string mark = appImage ? std::string(
                                          "\x7f"
                                          "ELF\x02\x01\x01\x00"
                                          "AI\x02",
                                          11)
                                    : std::string("\x1f\x8b\x08");
  return BodySource{size, [mark](uint64_t offset, char* out, size_t length) {
                      for (size_t i = 0; i < length; ++i) {
                        const uint64_t at = offset + i;
                        out[i] = at < mark.size() ? mark[at] : patternByte(at);
                      }
                    }};
}
inline BodySource appImageBody(uint64_t size = 300'000) { return artifactBody(true, size); }

}  // namespace ombrix::test
