#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/player/playback_request.h"
#include "core/player/player_session.h"
#include "models/series_episode_ref.h"
#include "models/stremio_stream.h"

namespace ombrix {

class StreamConcurrencyService;

// Moving on to another episode without leaving the player: the in-place
// switch, which replaces the played content by another episode's request
// while the screen, its presentation and its settings stay; the history
// writes of a finished episode (watched mark, series total, next-episode
// publication); and the new episode's stream and stream slot.
//
// After a failed automatic switch at the end of an episode no further
// automatic attempt is made for that content (and no completion write is
// repeated); "Next", "Play Now", a browser choice or new content start again.
//
// Thread affinity: the UI thread; owned by its PlayerScreenState. Every wait
// is followed by a check that the screen is alive.
class PlayerEpisodeSwitch {
 public:
  explicit PlayerEpisodeSwitch(PlayerSession& state);

  enum class Trigger { endOfContent, countdown, playNow, nextControl, browser };

  // The switch; completes when it has ended. `selectedEpisode` (a browser
  // choice) replaces the content's "nextEpisode". Passes a failure on after
  // showing it.
  QCoro::Task<void> navigateToNextEpisode(bool markCurrentEpisodeCompleted, Trigger trigger,
                                          std::optional<PlaybackRequest> selectedEpisode = {});
  // The same, not awaited (its failure is logged).
  void startNavigation(bool markCurrentEpisodeCompleted, Trigger trigger,
                       std::optional<PlaybackRequest> selectedEpisode = {});

  bool isSwitching() const;
  bool isReloading() const { return reloading_; }
  // An automatic switch at the end failed for the current content.
  bool automaticSwitchFailed() const { return automaticSwitchFailed_; }
  const std::map<std::string, int64_t>& episodePositions() const { return episodePositions_; }

  // ---- History writes ----
  QCoro::Task<void> markCurrentEpisodeWatched();
  void pushSeriesTotal();
  void publishNextSeriesEpisode();

  // ---- Keys of the played request that the content does not keep ----
  // The request installed by the last switch (none before one).
  const std::optional<PlaybackRequest>& switchedRequest() const { return request_; }
  EpisodeCatalogRef requestCatalog() const;
  std::vector<std::string> seriesEpisodeKeys() const;
  std::vector<std::string> seriesM3uEpisodeIds() const;
  std::optional<int64_t> seriesTmdbId() const;

  // ---- The next episode's stream and slot ----
  QCoro::Task<std::optional<StremioStreamEntry>> resolveStremioNextEpisode(std::string id);
  QCoro::Task<bool> prepareEpisodeSource(const PlaybackRequest& request);
  // The source of the episode `request` plays, from its identity.
  QCoro::Task<std::optional<std::string>> episodeSourceOf(const PlaybackRequest& request);
  // A source in use outside the application asks first; false when the user
  // declines or the player went away.
  QCoro::Task<bool> confirmEpisodeExternalUse(StreamConcurrencyService& slotService,
                                              const std::string& source);
  QCoro::Task<void> restoreEpisodeRegistration(std::optional<std::string> sourceId,
                                               std::optional<std::string> channelId);

 private:
  QCoro::Task<bool> run(bool markCompleted, std::optional<PlaybackRequest> selected);
  PlaybackRequest nextEpisodeRequest(const PlaybackRequest& target, bool selected) const;
  // The stream of `request`, from its add-on or its channel id. False when
  // the player went away meanwhile; throws std::logic_error when there is none.
  QCoro::Task<bool> resolveEpisodeStream(PlaybackRequest& request);
  void rememberCurrentPosition(bool markCompleted);
  void resumeWhereLeft(PlaybackRequest& request) const;
  // False when the player went away meanwhile; throws std::logic_error when
  // it closed.
  QCoro::Task<bool> saveCurrentEpisode(bool markCompleted);
  void commit(const PlaybackRequest& request);
  bool alive() const;

  PlayerSession& s_;
  bool reloading_ = false;
  bool automaticSwitchFailed_ = false;
  std::map<std::string, int64_t> episodePositions_;
  std::optional<PlaybackRequest> request_;
  EpisodeCatalogRef screenCatalog_;  // the opening request's catalog
};

}  // namespace ombrix
