/*
 * Turns the loosely typed JSON items of a recommendation answer into channels, in two passes over
 * the same list. The first pass groups the usable ids by type and keeps the first item of each
 * (type, id) key. The second takes those groups, together with the local copies found for them,
 * and builds at most one channel per key in answer order. Both passes read ids and types through
 * the same helpers, so an item gets the same key in each.
 */
#include "core/home/recommendations.h"

#include <algorithm>

namespace ombrix {

namespace {

// A value that is neither text nor null comes back as its JSON text, so the number 7 gives "7". An
// empty string counts as present and therefore stops a fallback made with firstOf.
std::optional<std::string> recommendedText(const nlohmann::json& item, const char* key) {
  const auto it = item.find(key);
  if (it == item.end() || it->is_null()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

std::optional<int64_t> recommendedInteger(const nlohmann::json& item, const char* key) {
  const auto it = item.find(key);
  if (it == item.end() || !it->is_number()) return std::nullopt;
  // Going through double accepts fractional numbers and cuts them toward zero: 7.9 becomes 7, and
  // 0.9 becomes 0, which the callers then drop as an id.
  return static_cast<int64_t>(it->get<double>());
}

std::optional<double> recommendedNumber(const nlohmann::json& item, const char* key) {
  const auto it = item.find(key);
  if (it == item.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

std::optional<std::string> recommendedType(const nlohmann::json& item) {
  if (auto type = recommendedText(item, "type")) return type;
  return recommendedText(item, "media_type");
}

template <typename T>
std::optional<T> firstOf(std::optional<T> a, std::optional<T> b) {
  return a ? a : b;
}

}  // namespace

RecommendationGroups groupRecommendations(const std::vector<nlohmann::json>& items) {
  RecommendationGroups groups;
  for (const nlohmann::json& item : items) {
    const std::optional<int64_t> id = recommendedInteger(item, "tmdb_id");
    const std::optional<std::string> type = recommendedType(item);
    if (!id || *id < 1 || !type || (*type != "movie" && *type != "series")) continue;
    // A linear search over a vector keeps the types in first-met order, which a map would sort.
    // Movie 5, series 9, movie 7 gives movie [5, 7], then series [9].
    auto slot = std::find_if(groups.idsByType.begin(), groups.idsByType.end(),
                             [&](const auto& entry) { return entry.first == *type; });
    if (slot == groups.idsByType.end()) {
      groups.idsByType.emplace_back(*type, std::vector<int64_t>{});
      // emplace_back may reallocate the vector and invalidates the old end iterator, so the slot
      // is taken afresh.
      slot = groups.idsByType.end() - 1;
    }
    // A repeated title adds its id again, whereas emplace on the map leaves the item stored first
    // untouched.
    slot->second.push_back(*id);
    groups.firstItem.emplace(RecommendedTitleKey{*type, *id}, item);
  }
  return groups;
}

std::vector<Channel> buildRecommendedChannels(
    const std::vector<nlohmann::json>& items, const RecommendationGroups& groups,
    const std::map<RecommendedTitleKey, BrowseChannelRow>& bestCopies,
    const std::set<std::string>& hiddenIds,
    const std::function<bool(const std::string& type)>& streamsType) {
  std::vector<Channel> out;
  std::set<RecommendedTitleKey> built;
  for (const nlohmann::json& item : items) {
    // An id below 1 is never playable (the playable filter drops it too).
    const std::optional<int64_t> id = recommendedInteger(item, "tmdb_id");
    if (!id || *id < 1) continue;
    // An item without a type gets the key ("", id). groupRecommendations never stores such a key,
    // so the item itself is then used below.
    const RecommendedTitleKey key{recommendedType(item).value_or(""), *id};
    // The key is marked before the checks that may skip the title, so a later duplicate cannot
    // bring a skipped title back.
    if (!built.insert(key).second) continue;
    const auto first = groups.firstItem.find(key);
    const nlohmann::json& json = first == groups.firstItem.end() ? item : first->second;
    const auto copyIt = bestCopies.find(key);
    const BrowseChannelRow* copy = copyIt == bestCopies.end() ? nullptr : &copyIt->second;
    const std::string type = recommendedType(json).value_or(copy ? copy->type : "movie");
    if (!copy && !streamsType(type)) continue;
    // A hidden copy drops the title altogether; it does not fall back to a TMDB-only item.
    if (copy && hiddenIds.contains(copy->id)) continue;

    const std::string title = firstOf(recommendedText(json, "title"),
                                      firstOf(recommendedText(json, "tmdb_title"),
                                              copy ? std::optional(copy->title) : std::nullopt))
                                  .value_or("");
    // Without a copy the id is made from the TMDB id, for example "tmdb:603", and isFromServerJson
    // is set.
    Channel channel{.id = copy ? copy->id : "tmdb:" + std::to_string(*id),
                    .sourceId = "",
                    .name = title,
                    .streamUrl = "",
                    .type = copy ? copy->type : type,
                    .tmdbId = *id,
                    .createdAt = DateTime::fromMillisecondsSinceEpoch(0),
                    .isFromServerJson = copy == nullptr};
    channel.tmdbTitle.base = title;
    channel.tmdbPosterUrl.base =
        firstOf(recommendedText(json, "poster_url"),
                firstOf(recommendedText(json, "tmdb_poster_url"),
                        copy ? copy->posterUrl : std::optional<std::string>()));
    channel.tmdbBackdropUrl.base = recommendedText(json, "backdrop_url");
    channel.tmdbOverview.base = recommendedText(json, "overview");
    // The answer's own year and rating win; the copy only fills in what the answer lacks.
    channel.tmdbYear =
        firstOf(recommendedInteger(json, "year"), copy ? copy->year : std::optional<int64_t>());
    channel.tmdbRating =
        firstOf(recommendedNumber(json, "rating"), copy ? copy->rating : std::optional<double>());
    out.push_back(std::move(channel));
  }
  return out;
}

}  // namespace ombrix
