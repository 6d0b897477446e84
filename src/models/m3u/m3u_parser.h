#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/m3u/m3u_playback.h"
#include "models/m3u/m3u_playlist.h"

namespace ombrix {

// A playlist display name read as an episode: series name, season, episode.
// A name that is no episode name gives ("", 0, 0).
struct SeriesInfo {
  std::string seriesName;
  int64_t season = 0;
  int64_t episode = 0;

  friend bool operator==(const SeriesInfo&, const SeriesInfo&) = default;
};

// The extended M3U reader (the display-name rules it applies are those of
// models/rules/display_name_rules.h). All members are static and pure; the
// patterns are compiled once per process and may be used from any thread.
// Text is UTF-8; texts returned as views are constants of the program.
class M3uParser {
 public:
  // The playable entries of a playlist, in order, in one pass over the text,
  // which is decoded leniently as UTF-8 first (see M3uPlaylist). Never throws
  // on content: unknown lines are skipped, entries without a display name or
  // URL are dropped.
  static M3uPlaylist parse(std::string text);

  // "series" (group or "S01E02" name), "movie" (film/VOD group) or "live".
  static CatalogueContentType detectType(std::string_view groupTitle, std::string_view name);

  // Attributes (name=value, quoted or bare) of one playlist line, later
  // names replacing earlier ones. Names are case-sensitive.
  static M3uAttributes _attributes(std::string_view line);

  // Reads "<series> S<season> E<episode>" (either case, optional spaces) from
  // the start of a name; a number that does not parse counts as 0.
  static SeriesInfo parseSeriesInfo(std::string_view name);
  // The same through the compiled pattern alone (any input; slower).
  static SeriesInfo _seriesInfoByPattern(std::string_view name);
};

}  // namespace ombrix
