// m3u-playlist-gen: writes a synthetic M3U-plus playlist (see playlist_generator.h).
//   m3u-playlist-gen OUT ENTRIES [SEED]
#include <cstdio>
#include <cstdlib>

#include "playlist_generator.h"

namespace {

// The sink generatePlaylist writes through; it borrows the open file, which main closes.
struct FileSink {
  FILE* file;
  void append(const char* data, size_t size) { std::fwrite(data, 1, size, file); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: m3u-playlist-gen OUT ENTRIES [SEED]\n");
    return 2;
  }
  FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::perror("m3u-playlist-gen");
    return 1;
  }
  FileSink sink{out};
  ombrix::bench_data::generatePlaylist(
      sink, std::strtol(argv[2], nullptr, 10),
      argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 20240101ULL);
  // Closing flushes what stdio still buffers, so a write that fails only at this point still gives
  // exit status 1.
  return std::fclose(out) == 0 ? 0 : 1;
}
