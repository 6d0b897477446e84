#include "core/details/m3u_series_episodes.h"

#include <algorithm>
#include <utility>

#include "core/player/quality_matcher.h"
#include "models/m3u/m3u_series_episode.h"
#include "models/rules/display_name_rules.h"
#include "models/rules/language_tag.h"

namespace ombrix {

namespace {

Channel episodeChannel(const LocalChannel& row, const M3uSeriesEpisode& parsed) {
  return Channel{
      .id = row.id,
      .sourceId = row.sourceId,
      .sourceLocalRef = row.sourceLocalRef,
      .name = cleanDisplayName(row.rawName),
      .streamUrl = row.streamUrl.value_or(std::string()),
      .logoUrl = row.sourcePosterUrl,
      .type = row.type,
      .tvgId = row.tvgId,
      .tmdbId = row.tmdbId,
      .seriesName = parsed.seriesName,
      .seasonNumber = parsed.season,
      .episodeNumber = parsed.episode,
      .createdAt = row.addedAt ? *row.addedAt : DateTime::fromMillisecondsSinceEpoch(0),
      .quality = row.quality,
  };
}

}  // namespace

EpisodesBySeason groupM3uSeriesEpisodes(std::vector<LocalChannel> rows,
                                        const std::set<std::string>& hidden, bool rankVersions,
                                        const std::optional<std::string>& preferredQuality) {
  struct Candidate {
    const LocalChannel* row;
    M3uSeriesEpisode parsed;
    int languageRank;
  };
  std::vector<Candidate> candidates;
  candidates.reserve(rows.size());
  for (const LocalChannel& row : rows) {
    if (hidden.contains(row.id)) continue;
    std::optional<M3uSeriesEpisode> parsed = parseM3uSeriesEpisode(row.rawName);
    if (!parsed) continue;
    candidates.push_back({&row, std::move(*parsed),
                          rankVersions ? languageRank(extractLanguageTag(row.rawName)) : 0});
  }
  if (rankVersions) {
    std::stable_sort(
        candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
          if (const int q =
                  compareQualitiesForPreference(a.row->quality, b.row->quality, preferredQuality);
              q != 0) {
            return q < 0;
          }
          if (a.languageRank != b.languageRank) return a.languageRank < b.languageRank;
          return a.row->sourceOrder < b.row->sourceOrder;
        });
  }
  std::map<int64_t, std::map<int64_t, const Candidate*>> taken;
  for (const Candidate& c : candidates) taken[c.parsed.season].try_emplace(c.parsed.episode, &c);
  EpisodesBySeason out;
  for (const auto& [season, episodes] : taken) {
    std::vector<Channel>& list = out[season];
    list.reserve(episodes.size());
    for (const auto& [number, c] : episodes) list.push_back(episodeChannel(*c->row, c->parsed));
  }
  return out;
}

}  // namespace ombrix
