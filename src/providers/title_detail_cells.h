#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "models/channel.h"
#include "models/episode_season.h"
#include "runtime/state/state.h"

namespace ombrix {

// The key of every cell that depends on one TMDB title.
struct DetailKey {
  int64_t tmdbId = 0;
  std::string type;  // "movie" or "series"
  friend bool operator==(const DetailKey&, const DetailKey&) = default;
};

// Episode items of a series by season number.
using EpisodesBySeason = std::map<int64_t, std::vector<Channel>>;

// A title's own item and, for series whose episodes are items of their own,
// its episodes by season.
struct ChannelDetail {
  Channel channel;
  std::optional<EpisodesBySeason> episodesBySeason;
};
// Cells hold details by reference (items have no equality).
using ChannelDetailRef = std::shared_ptr<const ChannelDetail>;
using EpisodesBySeasonRef = std::shared_ptr<const EpisodesBySeason>;

}  // namespace ombrix

template <>
struct std::hash<ombrix::DetailKey> {
  size_t operator()(const ombrix::DetailKey& key) const noexcept {
    return std::hash<int64_t>()(key.tmdbId) * 31 + std::hash<std::string>()(key.type);
  }
};

namespace ombrix {

// The seasons of an Xtream series from its panel ("get_series_info"):
// empty for a missing row, a row of another type or without an Xtream id;
// fails when the source has no credentials or the panel answer is unusable.
QCoro::Task<std::vector<EpisodeSeason>> loadSeriesEpisodes(state::Ref& ref, std::string seriesId);

inline const auto episodesProvider =
    state::FutureProvider<std::vector<EpisodeSeason>>::family<std::string>(
        [](state::Ref& ref, std::string seriesId) {
          return loadSeriesEpisodes(ref, std::move(seriesId));
        },
        state::ProviderOptions{}.named("episodesProvider"));

// A title's item from its local catalogue row (named as the catalogue does,
// with its TMDB id and source artwork). Fails when the row is missing.
QCoro::Task<ChannelDetailRef> loadChannelDetail(state::Ref& ref, std::string channelId);

inline const auto channelDetailProvider =
    state::FutureProvider<ChannelDetailRef>::family<std::string>(
        [](state::Ref& ref, std::string channelId) {
          return loadChannelDetail(ref, std::move(channelId));
        },
        state::ProviderOptions{}.named("channelDetailProvider"));

// The backend's detail record of a TMDB title (GET
// /profiles/{p}/detail/{type}/{tmdb id}); fails with the backend's error.
QCoro::Task<nlohmann::json> loadTitleDetail(state::Ref& ref, DetailKey key);

inline const auto detailProvider = state::FutureProvider<nlohmann::json>::family<DetailKey>(
    [](state::Ref& ref, DetailKey key) { return loadTitleDetail(ref, std::move(key)); },
    state::ProviderOptions{}.named("detailProvider"));

// An add-on series' episodes by season, or none (null). A stand-in that does
// not read the add-on metadata of a series: every series gives none.
inline const auto stremioSeriesEpisodesProvider =
    state::FutureProvider<EpisodesBySeasonRef>::family<int64_t>(
        [](state::Ref&, int64_t) -> QCoro::Task<EpisodesBySeasonRef> {
          co_return EpisodesBySeasonRef();
        },
        state::ProviderOptions{}.named("stremioSeriesEpisodesProvider"));

// The current profile's spoiler protection of episode cards.
extern const state::FutureProvider<bool> episodeSpoilerProtectionProvider;

}  // namespace ombrix
