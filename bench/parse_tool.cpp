// ombrix-parse: reads an M3U playlist the way a sync does and prints what it
// found and how long it took, as one JSON line:
//   {"items":300000,"read_ms":…,"parse_ms":…,"rows":…}
// Usage: ombrix-parse [--rows | --dump] FILE
// Exit status: 0 parsed, 1 refused with a message on stderr, 2 usage.
//   default: decode (lenient UTF-8), parse, resolve identities;
//   --rows:  also build the catalogue rows, as the sync's worker does;
//   --dump:  instead print every entry with its reference, one JSON line per
//            entry, so that two builds of the reader can be compared.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/sources/m3u/m3u_catalogue_builder.h"
#include "core/sources/m3u/m3u_identity_resolver.h"
#include "models/m3u/m3u_playlist.h"
#include "nlohmann/json.hpp"

namespace {

// Every field of every entry and the reference it is given.
int dump(const char* path) {
  const ombrix::M3uPlaylist entries = ombrix::M3uPlaylist::readFile(path);
  const ombrix::M3uIdentityResolver resolver(entries.entries(), {});
  for (size_t i = 0; i < entries.size(); ++i) {
    const ombrix::M3uEntry& e = entries[i];
    const ombrix::M3uPlaybackOptions& options = *e.playbackOptions;
    const nlohmann::ordered_json line = {{"name", e.name},
                                         {"rawName", e.rawName},
                                         {"url", e.url},
                                         {"tvgId", e.tvgId},
                                         {"tvgLogo", e.tvgLogo},
                                         {"groupTitle", e.groupTitle},
                                         {"type", ombrix::toName(e.type)},
                                         {"quality", e.quality},
                                         {"options", options.toJson()},
                                         {"ref", resolver.referenceOf(i)}};
    std::puts(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  }
  for (const ombrix::M3uIdentity& identity : resolver.reservations()) {
    std::puts(nlohmann::ordered_json{{"reserved", identity.ref}, {"tvg", identity.tvg}}
                  .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                  .c_str());
  }
  return 0;
}

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  bool rows = false;
  bool dumped = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rows") == 0) {
      rows = true;
    } else if (std::strcmp(argv[i], "--dump") == 0) {
      dumped = true;
    } else {
      path = argv[i];
    }
  }
  if (!path) {
    std::fprintf(stderr, "usage: ombrix-parse [--rows | --dump] FILE\n");
    return 2;
  }
  if (dumped) {
    try {
      return dump(path);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "ombrix-parse: %s\n", e.what());
      return 1;
    }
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
