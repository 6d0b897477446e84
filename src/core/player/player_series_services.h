#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "core/player/skip_segments.h"
#include "models/batch_progress_entry.h"
#include "models/channel.h"
#include "models/episode_season.h"
#include "models/profile_state_scope.h"
#include "models/series_episode_ref.h"
#include "models/stremio_stream.h"

namespace ombrix {

// An invitation to rate a title after playback, prepared while the player
// closes.
struct RatingInvitation {
  std::string profileId;
  int64_t tmdbId = 0;
  std::string type;  // "movie" or "series"
  friend bool operator==(const RatingInvitation&, const RatingInvitation&) = default;
};

// The key of the pause information's title metadata.
struct PauseMetadataKey {
  std::optional<std::string> channelId;
  std::optional<int64_t> seriesTmdbId;
  std::string type;  // "movie" or "series"
  friend bool operator==(const PauseMetadataKey&, const PauseMetadataKey&) = default;
};

// What the series facets of a player screen (episode switch, episode
// browser, skip segments, next-episode popup, rating prompt, pause
// information) read and call outside the player. Every member may be left
// empty: a read then gives no value and a write does nothing.
struct PlayerSeriesServices {
  // ---- Streams of the next episode ----
  // The playable URL of a catalogue item known only by its id.
  std::function<QCoro::Task<std::optional<std::string>>(std::string channelId)> resolveByChannelId;
  // The history identity of a title with a content-type hint ("tmdb_id",
  // "content_type", "source_id"); empty when nothing is known.
  std::function<QCoro::Task<nlohmann::json>(std::string channelId,
                                            std::optional<std::string> contentTypeHint)>
      identity;
  // The streams the installed add-ons offer for one episode.
  std::function<QCoro::Task<std::vector<StremioStreamEntry>>(std::string itemId, int64_t season,
                                                             int64_t episode)>
      stremioEpisodeStreams;
  // The add-on stream picker over `entries`; the chosen index, none when
  // dismissed.
  std::function<QCoro::Task<std::optional<size_t>>(std::vector<StremioStreamEntry> entries)>
      pickStremioStream;

  // ---- Watch history ----
  // Marks episodes of a series watched ({"episode_id", "season",
  // "episode_num"}) and verifies they were stored; fails otherwise.
  std::function<QCoro::Task<void>(std::string seriesId, std::vector<nlohmann::json> episodes)>
      markEpisodesWatched;
  std::function<void(std::string seriesId, int64_t count, ProfileStateScope scope)>
      pushTotalEpisodeCount;
  std::function<QCoro::Task<void>(std::string seriesId, std::vector<SeriesEpisodeRef> episodes,
                                  ProfileStateScope scope, SeriesEpisodeRef played)>
      reconcileSeriesAfterPlayback;
  // The watched-episode keys of a series ("season:episode"); `refresh`
  // reloads them first.
  std::function<QCoro::Task<std::set<std::string>>(std::string seriesId, bool refresh)>
      watchedEpisodeKeys;
  // The saved progress of titles by id (ids without history are absent);
  // `refresh` reloads first.
  std::function<QCoro::Task<std::map<std::string, BatchProgressEntry>>(std::vector<std::string> ids,
                                                                       bool refresh)>
      batchProgress;
  // Makes the lists and cards of a title (and the history lists) reload
  // after an episode switch.
  std::function<void(const std::string& channelId)> invalidateAfterSwitch;
  std::function<void(const std::string& channelId)> ensureTmdbValidated;

  // ---- The episode catalog ----
  // The seasons of an Xtream series; fails when they cannot be read.
  std::function<QCoro::Task<std::vector<EpisodeSeason>>(std::string seriesId)> episodeSeasons;
  std::function<void(const std::string& seriesId)> invalidateEpisodeSeasons;
  // An add-on series' episodes by season, or none.
  std::function<QCoro::Task<std::optional<std::map<int64_t, std::vector<Channel>>>>(int64_t tmdbId)>
      stremioSeriesEpisodes;
  // A title's episodes by season from its details, or none; fails when the
  // details cannot be read.
  std::function<QCoro::Task<std::optional<std::map<int64_t, std::vector<Channel>>>>(
      std::string channelId)>
      detailEpisodes;
  std::function<QCoro::Task<bool>()> spoilerProtection;
  // The display language's code (empty: the application's).
  std::string languageCode;

  // ---- Next episode, skip segments ----
  std::function<QCoro::Task<int>()> nextEpisodeTriggerPercent;
  std::function<QCoro::Task<SkipSegments>(SkipSegmentsKey key)> skipSegments;

  // ---- Rating prompt ----
  // GET of a backend path (fails on any error or status).
  std::function<QCoro::Task<nlohmann::json>(std::string path)> backendGet;
  // Claims the invitation after the player is gone and opens the rating
  // dialog (after the next frame; silent on every failure).
  std::function<void(RatingInvitation invitation, std::string title)> showRatingPromptAfterExit;

  // ---- Pause information ----
  std::function<QCoro::Task<std::optional<Channel>>(PauseMetadataKey key)> pauseMetadata;
};

}  // namespace ombrix
