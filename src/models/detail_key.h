#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ombrix {

// The key of every cell that depends on one TMDB title.
struct DetailKey {
  int64_t tmdbId = 0;
  std::string type;  // "movie" or "series"
  friend bool operator==(const DetailKey&, const DetailKey&) = default;
};

}  // namespace ombrix

template <>
struct std::hash<ombrix::DetailKey> {
  size_t operator()(const ombrix::DetailKey& key) const noexcept {
    return std::hash<int64_t>()(key.tmdbId) * 31 + std::hash<std::string>()(key.type);
  }
};
