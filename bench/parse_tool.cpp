// ombrix-parse: reads an M3U playlist the way a sync does and prints what it
// found and how long it took, as one JSON line:
//   {"items":300000,"read_ms":…,"parse_ms":…,"rows":…}
// Usage: ombrix-parse [--rows] FILE
//   default: decode (lenient UTF-8), parse, resolve identities;
//   --rows:  also build the catalogue rows, as the sync's worker does.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/sources/m3u/m3u_identity_resolver.h"
#include "core/sources/m3u/m3u_parser.h"
#include "core/sources/m3u/m3u_v3_parser.h"
#include "core/text/utf8_lenient.h"

namespace {

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  bool rows = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rows") == 0) {
      rows = true;
    } else {
      path = argv[i];
    }
  }
  if (!path) {
    std::fprintf(stderr, "usage: ombrix-parse [--rows] FILE\n");
    return 2;
  }

  const auto readStart = std::chrono::steady_clock::now();
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    std::perror("ombrix-parse");
    return 1;
  }
  const size_t size = static_cast<size_t>(st.st_size);
  void* mapped = size ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
  if (size && mapped == MAP_FAILED) {
    std::perror("ombrix-parse");
    return 1;
  }
  ::madvise(mapped, size, MADV_SEQUENTIAL);
  std::string_view text(static_cast<const char*>(mapped), size);
  const double readMs = msSince(readStart);

  const auto parseStart = std::chrono::steady_clock::now();
  const std::optional<std::string> repaired = ombrix::repairUtf8(text);
  if (repaired) text = *repaired;
  const auto entries = ombrix::M3UParser::parse(text);
  const double entriesMs = msSince(parseStart);
  size_t rowCount = 0;
  if (rows) {
    const auto result = ombrix::M3uV3Parser::parseWithIdentities(entries, {}, "bench-source");
    rowCount = result.catalogue.channels.size();
  } else {
    const ombrix::M3uIdentityResolver resolver(entries, {});
    rowCount = resolver.reservations().size();
  }
  const double parseMs = msSince(parseStart);

  std::printf(
      "{\"items\":%zu,\"read_ms\":%.1f,\"parse_ms\":%.1f,\"entries_ms\":%.1f,\"%s\":%zu,"
      "\"bytes\":%zu}\n",
      entries.size(), readMs, parseMs, entriesMs, rows ? "rows" : "reserved", rowCount, size);
  if (mapped) ::munmap(mapped, size);
  ::close(fd);
  return 0;
}
