/*
 * Merges the episode lists of several versions of one series into a single list, and builds and
 * reads the id under which such a list is known. The merge ranks the versions first and then walks
 * them best first, so the first copy met of an episode or a season's details is the one kept.
 * Ordered maps collect the result, which gives ascending seasons and episodes without another
 * sort.
 */
#include "core/details/episode_variants.h"

#include <algorithm>
#include <map>

#include "base/text/percent_encoding.h"
#include "core/player/quality_matcher.h"
#include "models/rules/language_tag.h"

namespace ombrix {

namespace {
// Shared by the builder and the parser so that both agree; it ends in a colon, so the encoded
// source id starts right after it.
constexpr std::string_view kAllVersionsPrefix = "__all_versions__:";
}  // namespace

std::vector<EpisodeSeason> mergeSeriesEpisodeCatalogs(std::vector<EpisodeVariantCatalog> catalogs,
                                                      const std::optional<std::string>& preferred) {
  struct Ranked {
    // Points into the `catalogs` parameter, which must not be resized while the ranking or the
    // season pointers taken from it are in use.
    EpisodeVariantCatalog* catalog;
    int languageRank;
  };
  std::vector<Ranked> order;
  order.reserve(catalogs.size());
  for (EpisodeVariantCatalog& c : catalogs) {
    order.push_back({&c, languageRank(extractLanguageTag(c.rawName))});
  }
  std::stable_sort(order.begin(), order.end(), [&](const Ranked& a, const Ranked& b) {
    if (const int q =
            compareQualitiesForPreference(a.catalog->quality, b.catalog->quality, preferred);
        q != 0) {
      return q < 0;
    }
    if (a.languageRank != b.languageRank) return a.languageRank < b.languageRank;
    if (a.catalog->rawName != b.catalog->rawName) return a.catalog->rawName < b.catalog->rawName;
    return a.catalog->channelId < b.catalog->channelId;
  });

  std::map<int64_t, const EpisodeSeason*> seasonByNumber;
  std::map<int64_t, std::map<int64_t, EpisodeDetail>> episodes;
  for (const Ranked& r : order) {
    for (const EpisodeSeason& season : r.catalog->seasons) {
      // try_emplace leaves an existing entry alone, so the best-ranked version that lists the
      // season supplies its name and air date.
      seasonByNumber.try_emplace(season.seasonNumber, &season);
      for (const EpisodeDetail& e : season.episodes) {
        // Filed by the episode's own season number, not by the season that holds it. If the best
        // version has episodes 1 and 2 and the next has 2 and 3, then 1 and 2 come from the best
        // and 3 from the next.
        auto& bySeason = episodes[e.seasonNumber];
        if (bySeason.contains(e.episodeNumber)) continue;
        EpisodeDetail copy = e;
        copy.sourceItemId = r.catalog->channelId;
        bySeason.emplace(e.episodeNumber, std::move(copy));
      }
    }
  }
  std::vector<EpisodeSeason> merged;
  merged.reserve(episodes.size());
  // Only seasons with at least one episode get here. One that no version lists under that number
  // keeps just the number, without name or air date.
  for (auto& [number, byEpisode] : episodes) {
    EpisodeSeason season;
    season.seasonNumber = number;
    if (auto found = seasonByNumber.find(number); found != seasonByNumber.end()) {
      season.name = found->second->name;
      season.airDate = found->second->airDate;
    }
    season.episodes.reserve(byEpisode.size());
    for (auto& [episodeNumber, e] : byEpisode) season.episodes.push_back(std::move(e));
    merged.push_back(std::move(season));
  }
  return merged;
}

std::string allVersionsEpisodesChannelId(std::string_view channelId, std::string_view sourceId) {
  // The parameters come as row, source but are written as source, row: row "c9" in source "s1"
  // gives "__all_versions__:s1:c9".
  return std::string(kAllVersionsPrefix) + percentEncode(sourceId) + ":" + percentEncode(channelId);
}

std::optional<std::pair<std::string, std::string>> parseAllVersionsEpisodesChannelId(
    std::string_view id) {
  if (!id.starts_with(kAllVersionsPrefix)) return std::nullopt;
  const std::string_view rest = id.substr(kAllVersionsPrefix.size());
  const size_t colon = rest.find(':');
  // Both parts must be non-empty: "s1:" and ":c9" after the prefix are refused. Splitting at the
  // first colon relies on the encoded source id holding none.
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == rest.size()) {
    return std::nullopt;
  }
  return std::make_pair(percentDecode(rest.substr(0, colon), false),
                        percentDecode(rest.substr(colon + 1), false));
}

}  // namespace ombrix
