#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/player/m3u_playback.h"
#include "core/sources/m3u/m3u_entry.h"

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
// are compiled once per process and may be used from any thread. Text is UTF-8.
class M3UParser {
 public:
  // The playable entries of a playlist, in order, in one pass over the text.
  // Never throws on content: unknown lines are skipped, entries without a
  // display name or URL are dropped.
  static std::vector<M3UEntry> parse(std::string_view text);

  // "series" (group or "S01E02" name), "movie" (film/VOD group) or "live".
  static std::string detectType(std::string_view groupTitle, std::string_view name);

  // "1080p", "4K", "720p", "SD" or "" from the leftmost quality word.
  static std::string extractQuality(std::string_view name);

  // The quality with a dynamic-range suffix ("4K HDR10+"); the group title
  // can supply the quality ("4K", "HEVC", "SD") when the name has none.
  static std::string extractQualityWithFormat(std::string_view name, std::string_view groupTitle);

  // The upper-cased quality run at the very end of a live name ("FHD+ HDR").
  static std::string extractLiveQualityTag(std::string_view name);

  // A year in parentheses, else a plausible bare year before trailing tags.
  static std::optional<int64_t> extractYearFromName(std::string_view name);

  // Attributes (name=value, quoted or bare) of one playlist line, later
  // names replacing earlier ones. Names are case-sensitive.
  static M3uAttributes _attributes(std::string_view line);

  // One entry from its "#EXTINF:" line and URL line; none without a name.
  static std::optional<M3UEntry> _parseEntry(std::string_view extinfLine, std::string_view urlLine,
                                             const M3uAttributes& headerAttributes,
                                             const StreamHeaders& lineHeaders);

  // Strips pipe tags, country prefixes, bracketed and trailing quality/language
  // tags and a trailing "(X)", and writes a plausible bare release year before
  // trailing tags as "(year)": "|FR| TF1 FHD" gives "TF1",
  // "FR| Movie Title 2019 MULTI 1080p" gives "Movie Title (2019)".
  static std::string cleanDisplayName(std::string_view name);

  // Reads "<series> S<season> E<episode>" (either case, optional spaces) from
  // the start of a name; a number that does not parse counts as 0.
  static SeriesInfo parseSeriesInfo(std::string_view name);

  // A year no later than next year (local calendar).
  static bool _plausibleReleaseYear(int year);
};

}  // namespace ombrix
