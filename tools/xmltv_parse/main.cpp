// ombrix-xmltv-parse: reads an XMLTV guide the way a guide refresh does (the
// parse worker's reader: unpacking as it reads, entities decoded, row ids
// computed, rows built) and prints one JSON line:
//   {"items":197852,"channels":2000,"read_ms":0,"parse_ms":…,"bytes":…}
// Usage: ombrix-xmltv-parse [--now] FILE
//   default: every programme of the file;
//   --now:   only the programmes on air now (the refresh's quick pass).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/epg/xmltv_reader.h"

int main(int argc, char** argv) {
  bool now = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--now") == 0)
      now = true;
    else
      path = argv[i];
  }
  if (!path) {
    std::fprintf(stderr, "usage: ombrix-xmltv-parse [--now] FILE\n");
    return 2;
  }
  using namespace ombrix;
  const auto start = std::chrono::steady_clock::now();
  size_t rows = 0;
  size_t channels = 0;
  size_t titleBytes = 0;
  try {
    auto input = EpgByteStream::fromFile(path);
    XmltvReadOptions options;
    options.sourceId = "bench-source";
    if (now) {
      options.windowStart = options.windowEnd = DateTime::systemNow();
    } else {
      options.windowStart = DateTime::utc(1900, 1, 1);
      options.windowEnd = DateTime::utc(2200, 1, 1);
    }
    XmltvReader reader(*input, std::move(options));
    LocalEpgProgramsRowPatch row;
    for (;;) {
      const auto item = reader.next(row);
      if (item == XmltvReader::Item::end) break;
      if (item == XmltvReader::Item::channel) {
        ++channels;
      } else {
        ++rows;
        titleBytes += row.title.value().size();
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ombrix-xmltv-parse: %s\n", e.what());
    return 1;
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "{\"items\":%zu,\"channels\":%zu,\"read_ms\":0,\"parse_ms\":%.1f,\"bytes\":%ju,"
      "\"title_bytes\":%zu}\n",
      rows, channels, ms, static_cast<uintmax_t>(std::filesystem::file_size(path)), titleBytes);
  return 0;
}
