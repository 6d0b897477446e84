#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "models/channel.h"

namespace ombrix {

// The answers of the discover wizard as one request of the backend's
// discover resource: one page of suggestions. Two queries are equal exactly
// when their cache keys are.
struct DiscoverQuery {
  std::string type = "any";  // "any", "movie" or "series"
  std::vector<int64_t> genres;
  std::vector<int64_t> excludeGenres;
  std::string runtime = "any";  // "any", "short", "standard" or "long"
  std::string year = "any";     // "any", "recent" or "classic"
  bool goodOnly = false;
  std::string langOrigin;  // empty (any), "en", "fr", "ja" or "ko"
  bool excludeWatched = false;
  bool recoBoost = false;
  int64_t page = 1;

  // "movie|18,35|ex16|short|any|true||false|false|1".
  std::string cacheKey() const;

  friend bool operator==(const DiscoverQuery& a, const DiscoverQuery& b) {
    return a.cacheKey() == b.cacheKey();
  }
};

// One suggestion of a discover reply.
struct DiscoverItem {
  int64_t tmdbId = 0;
  std::string type;
  std::string title;
  std::string titleFr;
  std::string posterUrl;
  std::string posterUrlFr;
  std::optional<int64_t> year;
  std::optional<double> rating;

  // Numbers are truncated; texts of any kind are turned into text. A value
  // of the wrong kind under "tmdb_id", "year", "rating", "runtime" or
  // "genres" throws TypeError (the whole page fails).
  static DiscoverItem fromJson(const nlohmann::json& json);
  // The catalogue item the results grid shows: "tmdb:<id>", no source and no
  // stream, its detail page resolves what can be played.
  Channel toChannel() const;

  friend bool operator==(const DiscoverItem&, const DiscoverItem&) = default;
};

}  // namespace ombrix

template <>
struct std::hash<ombrix::DiscoverQuery> {
  size_t operator()(const ombrix::DiscoverQuery& q) const noexcept {
    return std::hash<std::string>{}(q.cacheKey());
  }
};
