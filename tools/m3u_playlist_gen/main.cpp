// m3u-playlist-gen: writes a synthetic M3U-plus playlist shaped like a panel
// export (live channels, then films, then series episodes), the same bytes
// for the same entry count and seed.
//   m3u-playlist-gen OUT ENTRIES [SEED]
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kCountries = {"FR", "UK", "DE", "ES", "IT", "NL", "PT", "RU", "AR", "IN"};
const std::vector<std::string> kGenres = {"News", "Sports", "Movies", "Kids", "Music, Religious",
                                          "Documentary", "Business", "Lifestyle"};
const std::vector<std::string> kWords = {"Hidden", "Harbor", "Final", "Station", "Code", "Squad",
                                         "Été", "à", "Paris", "Россия", "Québec", "Héros", "Nova",
                                         "Planet", "Prime", "Gold", "Night", "River", "東京", "Mountain"};
const std::vector<std::string> kQualities = {"HD", "FHD", "4K", "SD", "HEVC", "UHD HDR", ""};

struct Writer {
  std::mt19937_64 random;
  FILE* out;
  const std::string& pick(const std::vector<std::string>& list) { return list[random() % list.size()]; }
  std::string title(int words) {
    std::string t;
    for (int i = 0; i < words; ++i) {
      if (i) t += ' ';
      t += pick(kWords);
    }
    return t;
  }
  void entry(const std::string& attributes, const std::string& name, const std::string& url, bool agent) {
    std::fprintf(out, "#EXTINF:-1 %s,%s\n", attributes.c_str(), name.c_str());
    if (agent) std::fprintf(out, "#EXTVLCOPT:http-user-agent=Mozilla/5.0 (X11; Linux x86_64)\n");
    std::fprintf(out, "%s\n", url.c_str());
  }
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
  const long entries = std::strtol(argv[2], nullptr, 10);
  const unsigned long long seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 20240101ULL;
  Writer w{std::mt19937_64(seed), out};
  std::fprintf(out, "#EXTM3U url-tvg=\"http://epg.example.net/guide.xml.gz\"\n");
  const long live = entries / 5;
  const long films = entries * 35 / 100;
  long written = 0;
  for (long i = 0; i < live; ++i, ++written) {
    const std::string cc = w.pick(kCountries);
    const std::string name = cc + ": " + w.title(2) + " " + w.pick(kQualities);
    const std::string id = std::to_string(i) + "." + cc;
    w.entry("tvg-id=\"" + id + "\" tvg-name=\"" + name + "\" tvg-logo=\"http://logo.example.net/" + id +
                ".png\" group-title=\"" + cc + " | " + w.pick(kGenres) + "\"",
            name, "http://tv.example.net/live/u7f3k2/p9x8q1/" + std::to_string(10000 + i) + ".ts",
            w.random() % 25 == 0);
  }
  for (long i = 0; i < films; ++i, ++written) {
    const std::string prefix = w.random() % 2 ? w.pick(kCountries) + " - " : "";
    const std::string name = prefix + w.title(2 + static_cast<int>(w.random() % 2)) + " (" +
                             std::to_string(1950 + w.random() % 75) + ") " + w.pick(kQualities);
    w.entry("tvg-id=\"\" tvg-name=\"" + name + "\" tvg-logo=\"\" group-title=\"VOD | " + w.pick(kGenres) + "\"",
            name, "http://tv.example.net/movie/u7f3k2/p9x8q1/" + std::to_string(500000 + i) + ".mkv", false);
  }
  long show = 0;
  while (written < entries) {
    const std::string cc = w.pick(kCountries);
    const std::string series = cc + " - " + w.title(2);
    const int episodes = 5 + static_cast<int>(w.random() % 20);
    for (int e = 0; e < episodes && written < entries; ++e, ++written) {
      char marker[32];
      std::snprintf(marker, sizeof marker, " S%02d E%02d", 1 + e / 10, 1 + e % 10);
      const std::string name = series + marker;
      w.entry("tvg-id=\"\" tvg-name=\"" + name + "\" tvg-logo=\"\" group-title=\"Series | " + w.pick(kGenres) + "\"",
              name, "http://tv.example.net/series/u7f3k2/p9x8q1/" + std::to_string(900000 + show * 100 + e) + ".mp4",
              false);
    }
    ++show;
  }
  std::fclose(out);
  return 0;
}
