#pragma once

// Stand-ins for the add-on stream and metadata cells, with the shape their
// readers expect: no streams for a title or an episode, no metadata for a
// series. The IMDb id of a TMDB title is the backend's.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/stremio_stream.h"
#include "models/stremio_video.h"
#include "runtime/state/provider.h"

namespace ombrix {

// A title's streams: its add-on id ("tt…") and type ("movie", "series").
struct StremioStreamRequest {
  std::string id;
  std::string type;
  friend bool operator==(const StremioStreamRequest&, const StremioStreamRequest&) = default;
};

// An episode's streams: the item's add-on id, season and episode.
struct StremioEpisodeStreamRequest {
  std::string itemId;
  int season = 0;
  int episode = 0;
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

}  // namespace ombrix

template <>
struct std::hash<ombrix::StremioSeriesMetaRequest> {
  size_t operator()(const ombrix::StremioSeriesMetaRequest& r) const noexcept {
    return std::hash<std::string>()(r.imdbId) ^ (std::hash<std::string>()(r.type) << 1);
  }
};

template <>
struct std::hash<ombrix::StremioStreamRequest> {
  size_t operator()(const ombrix::StremioStreamRequest& r) const noexcept {
    return std::hash<std::string>()(r.id) ^ (std::hash<std::string>()(r.type) << 1);
  }
};

template <>
struct std::hash<ombrix::StremioEpisodeStreamRequest> {
  size_t operator()(const ombrix::StremioEpisodeStreamRequest& r) const noexcept {
    return std::hash<std::string>()(r.itemId) ^ (std::hash<int>()(r.season) << 1) ^
           (std::hash<int>()(r.episode) << 2);
  }
};

template <>
struct std::hash<ombrix::ImdbIdRequest> {
  size_t operator()(const ombrix::ImdbIdRequest& r) const noexcept {
    return std::hash<int64_t>()(r.tmdbId) ^ (std::hash<std::string>()(r.type) << 1);
  }
};

namespace ombrix {

inline const auto stremioStreamsProvider =
    state::FutureProvider<std::vector<StremioStreamEntry>>::family<StremioStreamRequest>(
        [](state::Ref&, StremioStreamRequest) -> QCoro::Task<std::vector<StremioStreamEntry>> {
          co_return std::vector<StremioStreamEntry>{};
        },
        state::autoDispose().named("stremioStreamsProvider"));

inline const auto stremioEpisodeStreamsProvider =
    state::FutureProvider<std::vector<StremioStreamEntry>>::family<StremioEpisodeStreamRequest>(
        [](state::Ref&,
           StremioEpisodeStreamRequest) -> QCoro::Task<std::vector<StremioStreamEntry>> {
          co_return std::vector<StremioStreamEntry>{};
        },
        state::autoDispose().named("stremioEpisodeStreamsProvider"));

// A series' metadata from the first add-on that answers for it, or none.
inline const auto stremioSeriesMetaProvider =
    state::FutureProvider<std::optional<StremioSeriesMeta>>::family<StremioSeriesMetaRequest>(
        [](state::Ref&, StremioSeriesMetaRequest) -> QCoro::Task<std::optional<StremioSeriesMeta>> {
          co_return std::nullopt;
        },
        state::autoDispose().named("stremioSeriesMetaProvider"));

// The IMDb id the backend knows for a TMDB title (POST "/addons/resolve");
// the empty text when it has none or the request fails.
QCoro::Task<std::string> resolveImdbId(state::Ref& ref, ImdbIdRequest request);

inline const auto imdbIdProvider = state::FutureProvider<std::string>::family<ImdbIdRequest>(
    [](state::Ref& ref, ImdbIdRequest request) { return resolveImdbId(ref, std::move(request)); },
    state::autoDispose().named("imdbIdProvider"));

}  // namespace ombrix
