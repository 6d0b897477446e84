/*
 * Picks the rows that stand for a series title and the rows playback may switch between, with one
 * test for an M3U episode steering both. Representatives fold episodes by version and ignore
 * season and episode; playback variants match season and episode and ignore version. Candidate
 * order is kept, except that a listed current row moves to the front.
 */
#include "core/sources/m3u/m3u_episode_variants.h"

#include <set>
#include <tuple>

#include "models/catalogue_content_type.h"
#include "models/rules/language_tag.h"

namespace ombrix {

bool isM3uSeriesEpisode(const LocalChannel& row) {
  return catalogueContentTypeFromName(row.type) == CatalogueContentType::series &&
         !row.xtreamId.has_value() && row.streamUrl.has_value() && !row.streamUrl->empty() &&
         parseM3uSeriesEpisode(row.rawName).has_value();
}

std::vector<LocalChannel> m3uSeriesVariantRepresentatives(
    const std::vector<LocalChannel>& candidateRows, const LocalChannel& currentRow) {
  using VariantKey = std::tuple<std::string, std::string, std::optional<std::string>>;
  // Season and episode are left out of the key, so episodes 1 and 2 with one source, quality and
  // language tag collapse to whichever comes first.
  auto keyOf = [](const LocalChannel& row) {
    return VariantKey{row.sourceId, row.quality, extractLanguageTag(row.rawName)};
  };
  std::set<VariantKey> seen;
  std::vector<LocalChannel> out;
  bool currentListed = false;
  for (const auto& candidate : candidateRows)
    currentListed = currentListed || candidate.id == currentRow.id;
  if (currentListed) {
    out.push_back(currentRow);
    // Seeding the key lets the current episode stand for its version, wherever its equals sit in
    // the list. A row that is no episode seeds nothing.
    if (isM3uSeriesEpisode(currentRow)) seen.insert(keyOf(currentRow));
  }
  for (const auto& candidate : candidateRows) {
    if (candidate.id == currentRow.id) continue;
    if (isM3uSeriesEpisode(candidate)) {
      if (seen.insert(keyOf(candidate)).second) out.push_back(candidate);
    } else {
      out.push_back(candidate);
    }
  }
  return out;
}

std::vector<LocalChannel> m3uEpisodePlaybackVariants(const std::vector<LocalChannel>& candidateRows,
                                                     const LocalChannel& row) {
  std::vector<LocalChannel> out;
  if (isM3uSeriesEpisode(row)) {
    const auto episode = parseM3uSeriesEpisode(row.rawName);
    for (const auto& candidate : candidateRows) {
      if (!isM3uSeriesEpisode(candidate)) continue;
      // The check above required this same parse to succeed, so the optional holds a value.
      const auto other = parseM3uSeriesEpisode(candidate.rawName);
      if (other->season == episode->season && other->episode == episode->episode)
        out.push_back(candidate);
    }
    return out;
  }
  if (catalogueContentTypeFromName(row.type) == CatalogueContentType::series) {
    for (const auto& candidate : candidateRows) {
      if (!isM3uSeriesEpisode(candidate)) out.push_back(candidate);
    }
    return out;
  }
  return candidateRows;
}

}  // namespace ombrix
