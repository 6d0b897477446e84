/*
 * One random engine, held by a Writer, drives every choice, and text goes to the sink piece by
 * piece, so the playlist is never held whole in memory. Three loops share a running count that
 * ends exactly at the requested number of entries. Adding, removing or moving a random draw
 * changes what follows it for the same seed.
 */
#pragma once

// Synthetic M3U-plus playlists shaped like a panel export (live channels,
// then films, then series episodes); the same bytes for the same entry count
// and seed. Used by the generator tool and the benchmarks.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace ombrix::bench_data {

inline const std::vector<std::string> kCountries = {"FR", "UK", "DE", "ES", "IT",
                                                    "NL", "PT", "RU", "AR", "IN"};
// "Music, Religious" puts a comma inside the quoted group-title, ahead of the comma that starts
// the entry's name.
inline const std::vector<std::string> kGenres = {
    "News", "Sports", "Movies", "Kids", "Music, Religious", "Documentary", "Business", "Lifestyle"};
inline const std::vector<std::string> kWords = {"Hidden", "Harbor", "Final", "Station", "Code",
                                                "Squad",  "Été",    "à",     "Paris",   "Россия",
                                                "Québec", "Héros",  "Nova",  "Planet",  "Prime",
                                                "Gold",   "Night",  "River", "東京",    "Mountain"};
// The empty quality leaves a trailing space on the name.
inline const std::vector<std::string> kQualities = {"HD", "FHD", "4K", "SD", "HEVC", "UHD HDR", ""};

template <class Sink>
struct Writer {
  std::mt19937_64 random;
  Sink* out;
  void text(const std::string& t) { out->append(t.data(), t.size()); }
  // The list must not be empty, since its size is the divisor.
  const std::string& pick(const std::vector<std::string>& list) {
    return list[random() % list.size()];
  }
  std::string title(int words) {
    std::string t;
    for (int i = 0; i < words; ++i) {
      if (i) t += ' ';
      t += pick(kWords);
    }
    return t;
  }
  // Writes two lines, or three with the agent option between the info line and the URL. Attributes
  // and name go out as given, without escaping.
  void entry(const std::string& attributes, const std::string& name, const std::string& url,
             bool agent) {
    text("#EXTINF:-1 " + attributes + "," + name + "\n");
    if (agent) text("#EXTVLCOPT:http-user-agent=Mozilla/5.0 (X11; Linux x86_64)\n");
    text(url + "\n");
  }
};

// Appends the playlist to `out` (any type with `append(const char*, size_t)`).
template <class Sink>
void generatePlaylist(Sink& sink, long entries, unsigned long long seed) {
  Writer<Sink> w{std::mt19937_64(seed), &sink};
  w.text("#EXTM3U url-tvg=\"http://epg.example.net/guide.xml.gz\"\n");
  // Integer shares, with the rest left to the episodes: 1000 entries give 200 live channels, 350
  // films and 450 episodes. With 4 entries there is no channel, 1 film and 3 episodes.
  const long live = entries / 5;
  const long films = entries * 35 / 100;
  long written = 0;
  for (long i = 0; i < live; ++i, ++written) {
    const std::string cc = w.pick(kCountries);
    const std::string name = cc + ": " + w.title(2) + " " + w.pick(kQualities);
    const std::string id = std::to_string(i) + "." + cc;
    w.entry("tvg-id=\"" + id + "\" tvg-name=\"" + name + "\" tvg-logo=\"http://logo.example.net/" +
                id + ".png\" group-title=\"" + cc + " | " + w.pick(kGenres) + "\"",
            name, "http://tv.example.net/live/u7f3k2/p9x8q1/" + std::to_string(10000 + i) + ".ts",
            w.random() % 25 == 0);
  }
  for (long i = 0; i < films; ++i, ++written) {
    const std::string prefix = w.random() % 2 ? w.pick(kCountries) + " - " : "";
    const std::string name = prefix + w.title(2 + static_cast<int>(w.random() % 2)) + " (" +
                             std::to_string(1950 + w.random() % 75) + ") " + w.pick(kQualities);
    w.entry("tvg-id=\"\" tvg-name=\"" + name + "\" tvg-logo=\"\" group-title=\"VOD | " +
                w.pick(kGenres) + "\"",
            name,
            "http://tv.example.net/movie/u7f3k2/p9x8q1/" + std::to_string(500000 + i) + ".mkv",
            false);
  }
  long show = 0;
  // Each pass makes one series of 5 to 24 episodes; the inner check on `written` cuts the last one
  // short when the total is reached.
  while (written < entries) {
    const std::string cc = w.pick(kCountries);
    const std::string series = cc + " - " + w.title(2);
    const int episodes = 5 + static_cast<int>(w.random() % 20);
    for (int e = 0; e < episodes && written < entries; ++e, ++written) {
      char marker[32];
      // Ten episodes to a season, both numbered from 1: e = 23 becomes " S03 E04".
      std::snprintf(marker, sizeof marker, " S%02d E%02d", 1 + e / 10, 1 + e % 10);
      const std::string name = series + marker;
      w.entry("tvg-id=\"\" tvg-name=\"" + name + "\" tvg-logo=\"\" group-title=\"Series | " +
                  w.pick(kGenres) + "\"",
              name,
              "http://tv.example.net/series/u7f3k2/p9x8q1/" +
                  std::to_string(900000 + show * 100 + e) + ".mp4",
              false);
    }
    ++show;
  }
}

}  // namespace ombrix::bench_data
