#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/sources/m3u/m3u_playlist.h"
#include "core/sources/m3u_playback.h"

namespace ombrix {

// A playlist display name read as an episode: series name, season, episode.
// A name that is no episode name gives ("", 0, 0).
struct SeriesInfo {
  std::string seriesName;
  int64_t season = 0;
  int64_t episode = 0;

  friend bool operator==(const SeriesInfo&, const SeriesInfo&) = default;
};

// The extended M3U reader and the name rules that every source type shares
// for provider display names. All members are static and pure; the patterns
// are compiled once per process and may be used from any thread. Text is UTF-8;
// texts returned as views are constants of the program unless said otherwise.
class M3uParser {
 public:
  // The playable entries of a playlist, in order, in one pass over the text,
  // which is decoded leniently as UTF-8 first (see M3uPlaylist). Never throws
  // on content: unknown lines are skipped, entries without a display name or
  // URL are dropped.
  static M3uPlaylist parse(std::string text);

  // "series" (group or "S01E02" name), "movie" (film/VOD group) or "live".
  static CatalogueContentType detectType(std::string_view groupTitle, std::string_view name);

  // "1080p", "4K", "720p", "SD" or "" from the leftmost quality word.
  static std::string_view extractQuality(std::string_view name);

  // The quality with a dynamic-range suffix ("4K HDR10+"); the group title
  // can supply the quality ("4K", "HEVC", "SD") when the name has none.
  static std::string_view extractQualityWithFormat(std::string_view name,
                                                   std::string_view groupTitle);

  // The upper-cased quality run at the very end of a live name ("FHD+ HDR").
  static std::string extractLiveQualityTag(std::string_view name);

  // A year in parentheses, else a plausible bare year before trailing tags.
  static std::optional<int64_t> extractYearFromName(std::string_view name);

  // Attributes (name=value, quoted or bare) of one playlist line, later
  // names replacing earlier ones. Names are case-sensitive.
  static M3uAttributes _attributes(std::string_view line);

  // Strips pipe tags, country prefixes, bracketed and trailing quality/language
  // tags and a trailing "(X)", and writes a plausible bare release year before
  // trailing tags as "(year)": "|FR| TF1 FHD" gives "TF1",
  // "FR| Movie Title 2019 MULTI 1080p" gives "Movie Title (2019)".
  static std::string cleanDisplayName(std::string_view name);
  // The same, as a view into `name` when the rules only trimmed it (most
  // names), else into `scratch`, which receives the rewritten text.
  static std::string_view cleanDisplayName(std::string_view name, std::string& scratch);

  // Reads "<series> S<season> E<episode>" (either case, optional spaces) from
  // the start of a name; a number that does not parse counts as 0.
  static SeriesInfo parseSeriesInfo(std::string_view name);

  // A year no later than next year (local calendar).
  static bool plausibleReleaseYear(int year);
};

}  // namespace ombrix
