/*
 * Groups the playlist rows of one series by season and keeps a single row for each episode. Every
 * visible row becomes a small sortable candidate; after the sort the best row of each (season,
 * episode) comes first, and the rest are skipped. Quality and language count only when versions
 * are ranked; otherwise source order and then id decide. Only the winning rows are turned into
 * channels, by moving their texts out.
 */
#include "core/details/m3u_series_episodes.h"

#include <algorithm>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "core/player/quality_matcher.h"
#include "models/rules/display_name_rules.h"
#include "models/rules/language_tag.h"

namespace ombrix {

namespace {

// Consumes the row: most of its strings are moved out, so it must not be read for them afterwards.
// A row without a time of adding gets the epoch.
Channel episodeChannel(M3uSeriesEpisodeRow&& row) {
  return Channel{
      .id = std::move(row.id),
      .sourceId = std::move(row.sourceId),
      .sourceLocalRef = std::move(row.sourceLocalRef),
      .name = cleanDisplayName(row.rawName),
      .streamUrl = std::move(row.streamUrl),
      .logoUrl = std::move(row.sourcePosterUrl),
      .type = "series",
      .tvgId = std::move(row.tvgId),
      .tmdbId = row.tmdbId,
      .seriesName = std::move(row.episode.seriesName),
      .seasonNumber = row.episode.season,
      .episodeNumber = row.episode.episode,
      .createdAt = row.addedAt ? *row.addedAt : DateTime::fromMillisecondsSinceEpoch(0),
      .quality = std::move(row.quality),
  };
}

// The place of each distinct quality label in the preference order; labels
// the order ties share a place. A series has few labels, so they are ranked
// once rather than on every comparison.
std::unordered_map<std::string_view, int> qualityPlaces(
    const std::vector<M3uSeriesEpisodeRow>& rows, const std::optional<std::string>& preferred) {
  // The views point into the rows' own quality strings and also become the map's keys, so the rows
  // must stay in place and unmoved while the places are in use.
  std::vector<std::string_view> labels;
  for (const M3uSeriesEpisodeRow& row : rows) {
    if (std::find(labels.begin(), labels.end(), row.quality) == labels.end()) {
      labels.push_back(row.quality);
    }
  }
  std::sort(labels.begin(), labels.end(), [&](std::string_view a, std::string_view b) {
    return compareQualitiesForPreference(a, b, preferred) < 0;
  });
  std::unordered_map<std::string_view, int> places;
  int place = 0;
  for (size_t i = 0; i < labels.size(); ++i) {
    // Sorting puts tied labels side by side, so comparing neighbours is enough. If A and B tie and
    // C comes after them, the places are 0, 0 and 1, and language then decides between A and B.
    if (i > 0 && compareQualitiesForPreference(labels[i - 1], labels[i], preferred) != 0) ++place;
    places.emplace(labels[i], place);
  }
  return places;
}

}  // namespace

EpisodesBySeason groupM3uSeriesEpisodes(std::vector<M3uSeriesEpisodeRow> rows,
                                        const std::set<std::string>& hidden, bool rankVersions,
                                        const std::optional<std::string>& preferredQuality) {
  // Season and episode are copied so that they can still be compared after the row behind `row`
  // has been moved from.
  struct Candidate {
    int64_t season;
    int64_t episode;
    int quality;
    int language;
    int64_t sourceOrder;
    M3uSeriesEpisodeRow* row;
  };
  // Built from all rows, hidden ones included, before any is moved, so places.at below finds every
  // label.
  const std::unordered_map<std::string_view, int> places =
      rankVersions ? qualityPlaces(rows, preferredQuality)
                   : std::unordered_map<std::string_view, int>();
  std::vector<Candidate> candidates;
  candidates.reserve(rows.size());
  for (M3uSeriesEpisodeRow& row : rows) {
    // Hidden rows leave before the choice is made, so another version of the same episode can take
    // the place of a hidden one.
    if (!hidden.empty() && hidden.contains(row.id)) continue;
    candidates.push_back({row.episode.season, row.episode.episode,
                          rankVersions ? places.at(row.quality) : 0,
                          rankVersions ? languageRank(row.languageTag) : 0, row.sourceOrder, &row});
  }
  // Each (season, episode) with its best row first.
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    // The id comes last, to give rows that are equal in everything else a fixed order whatever
    // order they arrived in.
    return std::tie(a.season, a.episode, a.quality, a.language, a.sourceOrder, a.row->id) <
           std::tie(b.season, b.episode, b.quality, b.language, b.sourceOrder, b.row->id);
  });
  EpisodesBySeason out;
  std::vector<Channel>* list = nullptr;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const Candidate& c = candidates[i];
    if (i > 0) {
      const Candidate& previous = candidates[i - 1];
      // Comparing with the previous candidate is enough even when that one was skipped, since all
      // versions of an episode are adjacent.
      if (previous.season == c.season && previous.episode == c.episode) continue;
      if (previous.season != c.season) list = nullptr;
    }
    // Looked up once per season; the pointer is reset when the season changes. A season enters the
    // map only with an episode to add, so no list in it is empty.
    if (!list) list = &out[c.season];
    list->push_back(episodeChannel(std::move(*c.row)));
  }
  return out;
}

}  // namespace ombrix
