#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ombrix {

// One answer of the backend's TMDB resolution for one catalogue row.
struct TmdbResolveHit {
  int64_t tmdbId = 0;  // at least 1
  std::optional<int64_t> certificationAge;
  std::optional<bool> isKidsSafe;
  std::optional<std::string> genres;
  std::optional<double> popularity;
  std::optional<double> rating;
  std::optional<int64_t> voteCount;
  std::optional<std::string> releaseDate;
  std::optional<std::string> title;

  friend bool operator==(const TmdbResolveHit&, const TmdbResolveHit&) = default;
};

}  // namespace ombrix
