/*
 * Writes an XMLTV guide to a file and reports how many programmes and bytes it holds, so a
 * benchmark can check its parser's count and work out throughput. The channel list comes first,
 * then the programmes channel by channel. Text is gathered in a buffer of about 1 MiB and flushed
 * as it fills, so memory does not grow with the programme count. A generator with a fixed seed
 * makes the choices, and its state runs on through the whole guide.
 */
#pragma once

// A deterministic synthetic XMLTV guide for benchmarks: `channels` channels,
// each with back-to-back programmes of 45 to 155 minutes over `days` days,
// with titles (some with "&amp;" and non-ASCII text), descriptions,
// categories, icons, star ratings and premiere marks, ≈ 480 bytes each.
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

namespace ombrix::bench {

// Totals of the written guide; both stay 0 when the file cannot be opened.
struct GuideStats {
  uint64_t programmes = 0;
  uint64_t bytes = 0;
};

// Programmes of `minMinutes` + 0..22 × `stepMinutes` minutes (45 to 155, mean
// 100, by default).
inline GuideStats writeGuide(const std::string& path, int channels, int days, int64_t startEpoch,
                             int minMinutes = 45, int stepMinutes = 5) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return {};
  std::string buf;
  buf.reserve(1 << 20);
  GuideStats stats;
  // The seed must not be zero: the shifts and XORs below would then yield zero for ever.
  uint64_t state = 0x9E3779B97F4A7C15ull;
  // A xorshift step reduced to 0..n-1, so n must not be 0. Each call moves the shared state on, so
  // adding or removing a draw changes everything generated after it.
  auto rnd = [&state](uint64_t n) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state % n;
  };
  auto flush = [&] {
    std::fwrite(buf.data(), 1, buf.size(), out);
    stats.bytes += buf.size();
    buf.clear();
  };
  // Shifts the time by the offset and formats it as UTC, which yields local time beside its
  // offset. With 1704067200 (midnight, 1 January 2024 UTC) and -300 minutes the text is
  // "20231231190000 -0500".
  auto stamp = [](int64_t t, int offsetMinutes) {
    const std::time_t local = static_cast<std::time_t>(t + int64_t{offsetMinutes} * 60);
    std::tm tm{};
    gmtime_r(&local, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d %c%02d%02d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  offsetMinutes < 0 ? '-' : '+', std::abs(offsetMinutes) / 60,
                  std::abs(offsetMinutes) % 60);
    return std::string(text);
  };
  // Entries go into the XML unescaped, so an ampersand must be written as an entity here. The 16
  // words, 8 categories and 6 offsets match the literal bounds used below; change them together.
  static const char* const kWords[] = {
      "News", "Sport",           "Evening", "Morning", "World",       "Kids",  "Drama",   "Café",
      "Ночь", "Tom &amp; Jerry", "Live",    "Cinema",  "Documentary", "Music", "Weather", "Série"};
  static const char* const kCategories[] = {"News", "Sports",      "Movie", "Series",
                                            "Kids", "Documentary", "Music", "Entertainment"};
  static const int kOffsets[] = {0, 60, -300, 330, 120, -180};
  buf +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
      "<tv generator-info-name=\"ombrix-bench\">\n";
  for (int c = 0; c < channels; ++c) {
    buf += "  <channel id=\"ch" + std::to_string(c) +
           ".bench\">\n    <display-name lang=\"en\">Channel " + std::to_string(c) +
           "</display-name>\n    <icon src=\"http://logos.example/ch" + std::to_string(c) +
           ".png\"/>\n  </channel>\n";
  }
  const int64_t end = startEpoch + int64_t{days} * 86400;
  for (int c = 0; c < channels; ++c) {
    const int offset = kOffsets[c % 6];
    const std::string channel = "ch" + std::to_string(c) + ".bench";
    // A programme starts before the end, but the last one may run past it.
    for (int64_t t = startEpoch; t < end;) {
      // minMinutes must be above zero and stepMinutes not negative, or t might never reach the
      // end.
      const int64_t length = (minMinutes + static_cast<int64_t>(rnd(23)) * stepMinutes) * 60;
      const std::string title =
          std::string(kWords[rnd(16)]) + " " + kWords[rnd(16)] + " " + std::to_string(rnd(1000));
      buf += "  <programme start=\"" + stamp(t, offset) + "\" stop=\"" + stamp(t + length, offset) +
             "\" channel=\"" + channel + "\">\n    <title lang=\"en\">" + title + "</title>\n";
      if (rnd(10) < 9) {
        buf += "    <desc lang=\"en\">An episode of " + title +
               " in which things happen, people talk and the story moves on &amp; on "
               "until the credits roll.</desc>\n";
      }
      buf += "    <category lang=\"en\">" + std::string(kCategories[rnd(8)]) + "</category>\n";
      if (rnd(2))
        buf += "    <icon src=\"http://img.example/p/" + std::to_string(rnd(100000)) + ".jpg\"/>\n";
      if (rnd(3) == 0) {
        buf += "    <star-rating system=\"imdb\">\n      <value>" + std::to_string(rnd(10) + 1) +
               "/10</value>\n    </star-rating>\n";
      }
      // The marks exclude each other: one programme in 7 is a repeat, and 1 in 30 of the rest a
      // premiere.
      if (rnd(7) == 0)
        buf += "    <previously-shown/>\n";
      else if (rnd(30) == 0)
        buf += "    <premiere/>\n";
      buf += "  </programme>\n";
      ++stats.programmes;
      t += length;
      // The 4096 bytes left over hold one more programme, so the buffer need not grow.
      if (buf.size() > (1 << 20) - 4096) flush();
    }
  }
  buf += "</tv>\n";
  flush();
  std::fclose(out);
  return stats;
}

}  // namespace ombrix::bench
