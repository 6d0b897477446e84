#pragma once

// The keys of the add-on stream, metadata and lookup cell families: equal
// when every field is equal, hashed over the same fields.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ombrix {

// A title's streams: its add-on id ("tt…") and type ("movie", "series"),
// and the one installation to ask (none: every qualifying add-on).
struct StremioStreamRequest {
  std::string id;
  std::string type;
  std::optional<std::string> addonEntryId;
  friend bool operator==(const StremioStreamRequest&, const StremioStreamRequest&) = default;
};

// An episode's streams: the series' IMDb id, season and episode, and the one
// installation to ask (none: every qualifying add-on).
struct StremioEpisodeStreamRequest {
  std::string itemId;
  int season = 0;
  int episode = 0;
  std::optional<std::string> addonEntryId;
  friend bool operator==(const StremioEpisodeStreamRequest&,
                         const StremioEpisodeStreamRequest&) = default;
};

// The IMDb id of a TMDB title of a type.
struct ImdbIdRequest {
  int64_t tmdbId = 0;
  std::string type;
  friend bool operator==(const ImdbIdRequest&, const ImdbIdRequest&) = default;
};

// An item's add-on metadata: its IMDb id ("tt…") and type ("series").
struct StremioSeriesMetaRequest {
  std::string imdbId;
  std::string type;
  friend bool operator==(const StremioSeriesMetaRequest&,
                         const StremioSeriesMetaRequest&) = default;
};

// A series' add-on episodes, by its TMDB id.
struct StremioSeriesEpisodesRequest {
  int64_t tmdbId = 0;
  friend bool operator==(const StremioSeriesEpisodesRequest&,
                         const StremioSeriesEpisodesRequest&) = default;
};

// A title's add-on metadata: its add-on item id and type.
struct StremioMetaRequest {
  std::string id;
  std::string type;
  friend bool operator==(const StremioMetaRequest&, const StremioMetaRequest&) = default;
};

// One page of one add-on catalogue: the add-on's manifest id, the
// installation to use (none: the first enabled one of that add-on), the
// type, the catalogue id and the number of items to skip.
struct StremioCatalogPageRequest {
  std::string addonId;
  std::optional<std::string> installation;
  std::string type;
  std::string catalogId;
  int64_t skip = 0;
  friend bool operator==(const StremioCatalogPageRequest&,
                         const StremioCatalogPageRequest&) = default;
};

namespace detail {
inline void combineStremioKeyHash(size_t& seed, size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}
}  // namespace detail

}  // namespace ombrix

template <>
struct std::hash<ombrix::StremioSeriesMetaRequest> {
  size_t operator()(const ombrix::StremioSeriesMetaRequest& r) const noexcept {
    size_t seed = std::hash<std::string>()(r.imdbId);
    ombrix::detail::combineStremioKeyHash(seed, std::hash<std::string>()(r.type));
    return seed;
  }
};

template <>
struct std::hash<ombrix::StremioStreamRequest> {
  size_t operator()(const ombrix::StremioStreamRequest& r) const noexcept {
    size_t seed = std::hash<std::string>()(r.id);
    ombrix::detail::combineStremioKeyHash(seed, std::hash<std::string>()(r.type));
    ombrix::detail::combineStremioKeyHash(seed,
                                          std::hash<std::optional<std::string>>()(r.addonEntryId));
    return seed;
  }
};

template <>
struct std::hash<ombrix::StremioEpisodeStreamRequest> {
  size_t operator()(const ombrix::StremioEpisodeStreamRequest& r) const noexcept {
    size_t seed = std::hash<std::string>()(r.itemId);
    ombrix::detail::combineStremioKeyHash(seed, std::hash<int>()(r.season));
    ombrix::detail::combineStremioKeyHash(seed, std::hash<int>()(r.episode));
    ombrix::detail::combineStremioKeyHash(seed,
                                          std::hash<std::optional<std::string>>()(r.addonEntryId));
    return seed;
  }
};

template <>
struct std::hash<ombrix::ImdbIdRequest> {
  size_t operator()(const ombrix::ImdbIdRequest& r) const noexcept {
    size_t seed = std::hash<int64_t>()(r.tmdbId);
    ombrix::detail::combineStremioKeyHash(seed, std::hash<std::string>()(r.type));
    return seed;
  }
};

template <>
struct std::hash<ombrix::StremioSeriesEpisodesRequest> {
  size_t operator()(const ombrix::StremioSeriesEpisodesRequest& r) const noexcept {
    return std::hash<int64_t>()(r.tmdbId);
  }
};

template <>
struct std::hash<ombrix::StremioMetaRequest> {
  size_t operator()(const ombrix::StremioMetaRequest& r) const noexcept {
    size_t seed = std::hash<std::string>()(r.id);
    ombrix::detail::combineStremioKeyHash(seed, std::hash<std::string>()(r.type));
    return seed;
  }
};

template <>
struct std::hash<ombrix::StremioCatalogPageRequest> {
  size_t operator()(const ombrix::StremioCatalogPageRequest& r) const noexcept {
    size_t seed = std::hash<std::string>()(r.addonId);
    ombrix::detail::combineStremioKeyHash(seed,
                                          std::hash<std::optional<std::string>>()(r.installation));
    ombrix::detail::combineStremioKeyHash(seed, std::hash<std::string>()(r.type));
    ombrix::detail::combineStremioKeyHash(seed, std::hash<std::string>()(r.catalogId));
    ombrix::detail::combineStremioKeyHash(seed, std::hash<int64_t>()(r.skip));
    return seed;
  }
};
