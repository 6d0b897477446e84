// ombrix-parse: reads an M3U playlist the way a sync does and prints what it
// found and how long it took, as one JSON line:
//   {"items":300000,"read_ms":…,"parse_ms":…,"rows":…}
// Usage: ombrix-parse [--rows] FILE
// Exit status: 0 parsed, 1 refused with a message on stderr, 2 usage.
//   default: decode (lenient UTF-8), parse, resolve identities;
//   --rows:  also build the catalogue rows, as the sync's worker does.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/sources/m3u/m3u_catalogue_builder.h"
#include "core/sources/m3u/m3u_identity_resolver.h"
#include "models/m3u/m3u_playlist.h"

namespace {

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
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

  // The file is mapped and read in one step, so its read time is part of
  // parse_ms (read_ms stays 0).
  const double readMs = 0;
  const auto parseStart = std::chrono::steady_clock::now();
  ombrix::M3uPlaylist entries;
  ombrix::M3uCatalogueBuild built;
  double entriesMs = 0;
  size_t rowCount = 0;
  size_t itemCount = 0;
  size_t bytes = 0;
  try {
    entries = ombrix::M3uPlaylist::readFile(path);
    entriesMs = msSince(parseStart);
    itemCount = entries.size();
    bytes = entries.text().size();
    if (rows) {
      // The catalogue takes the playlist its rows view, as the sync's does.
      built = ombrix::M3uCatalogueBuilder::build(std::move(entries), {}, "bench-source");
      rowCount = built.catalogue.size();
    } else {
      const ombrix::M3uIdentityResolver resolver(entries.entries(), {});
      rowCount = resolver.reservations().size();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ombrix-parse: %s\n", e.what());
    return 1;
  }
  const double parseMs = msSince(parseStart);

  std::printf(
      "{\"items\":%zu,\"read_ms\":%.1f,\"parse_ms\":%.1f,\"entries_ms\":%.1f,\"%s\":%zu,"
      "\"bytes\":%zu}\n",
      itemCount, readMs, parseMs, entriesMs, rows ? "rows" : "reserved", rowCount, bytes);
  return 0;
}
