#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/local/repositories/local_catalogue_browse_repository.h"
#include "models/channel.h"

namespace ombrix {

// How many titles a recommendation list asks for.
inline constexpr int64_t kRecommendationsLimit = 30;

// (type, TMDB id) of a recommended title.
using RecommendedTitleKey = std::pair<std::string, int64_t>;

// The titles of a recommendation answer that can be looked up locally:
// those with a TMDB id of at least 1 and the type (else "media_type")
// "movie" or "series". Ids per type, types in the order first met.
struct RecommendationGroups {
  std::vector<std::pair<std::string, std::vector<int64_t>>> idsByType;
  std::map<RecommendedTitleKey, nlohmann::json> firstItem;
  bool empty() const { return idsByType.empty(); }
};
RecommendationGroups groupRecommendations(const std::vector<nlohmann::json>& items);

// The recommended titles in answer order, each once (the first item wins):
// through its best local copy (`bestCopies`, skipped when that copy lies in
// a hidden category), else as a TMDB-only item when `streamsType` says an
// add-on streams its type, else left out.
std::vector<Channel> buildRecommendedChannels(
    const std::vector<nlohmann::json>& items, const RecommendationGroups& groups,
    const std::map<RecommendedTitleKey, BrowseChannelRow>& bestCopies,
    const std::set<std::string>& hiddenIds,
    const std::function<bool(const std::string& type)>& streamsType);

}  // namespace ombrix
