/*
 * Cleans the raw name, has the M3U parser split it, and keeps the outcome only with a series name
 * and a positive episode.
 */
#include "models/m3u/m3u_series_episode.h"

#include "models/m3u/m3u_parser.h"
#include "models/rules/display_name_rules.h"

namespace ombrix {

std::optional<M3uSeriesEpisode> parseM3uSeriesEpisode(std::string_view rawName) {
  SeriesInfo info = M3uParser::parseSeriesInfo(cleanDisplayName(rawName));
  if (info.seriesName.empty() || info.episode <= 0) return std::nullopt;
  return M3uSeriesEpisode{info.episode, info.season, std::move(info.seriesName)};
}

}  // namespace ombrix
