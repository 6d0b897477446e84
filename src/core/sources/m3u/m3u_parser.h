#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ombrix {

// A playlist display name read as an episode: series name, season, episode.
// A name that is no episode name gives ("", 0, 0).
struct SeriesInfo {
  std::string seriesName;
  int64_t season = 0;
  int64_t episode = 0;

  friend bool operator==(const SeriesInfo&, const SeriesInfo&) = default;
};

// The name rules that every source type shares for provider display names.
// All members are static and pure; the patterns are compiled once per process
// and may be used from any thread. Text is UTF-8.
class M3UParser {
 public:
  // Strips pipe tags, country prefixes, bracketed and trailing quality/language
  // tags and a trailing "(X)", and writes a plausible bare release year before
  // trailing tags as "(year)": "|FR| TF1 FHD" gives "TF1",
  // "FR| Movie Title 2019 MULTI 1080p" gives "Movie Title (2019)".
  static std::string cleanDisplayName(std::string_view name);

  // Reads "<series> S<season> E<episode>" (either case, optional spaces) from
  // the start of a name; a number that does not parse counts as 0.
  static SeriesInfo parseSeriesInfo(std::string_view name);

 private:
  // A year no later than next year (local calendar).
  static bool _plausibleReleaseYear(int year);
};

}  // namespace ombrix
