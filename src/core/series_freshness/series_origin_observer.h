#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "base/async/cancel_token.h"
#include "base/async/clock.h"
#include "core/series_freshness/series_freshness_coordinator.h"
#include "core/series_freshness/series_freshness_records.h"
#include "core/sources/source.h"
#include "core/sources/xtream/xtream_credentials.h"
#include "data/local/tables/local_channels.h"
#include "models/stremio_addon_entry.h"

namespace ombrix {

class SeriesCheckRequestQueue;
class StremioAddonClient;

// The episode keys of a "get_series_info" answer: every episode object with
// a season and an episode above 0 ("episode_number" when "episode_num" is
// absent or null; numbers or their text) and a non-empty "id". Throws
// FormatException "Xtream episode inventory is missing" when "episodes" is
// neither an object nor a list, "Xtream episode inventory is empty" when no
// key was found.
std::set<std::string> parseXtreamEpisodeKeys(const nlohmann::json& info);

// What the observer reads of the rest of the application, as the cells give
// it (tests give their own).
struct SeriesOriginServices {
  // The current profile's sources.
  std::function<QCoro::Task<std::vector<Source>>()> sources;
  // The current profile's id; throws without one.
  std::function<QCoro::Task<std::string>()> currentProfileId;
  std::function<QCoro::Task<std::optional<XtreamCredentials>>(std::string profileId,
                                                              std::string sourceId)>
      xtreamCredentials;
  // Every "series" row of the local catalogue with that TMDB id.
  std::function<QCoro::Task<std::vector<LocalChannel>>(int64_t tmdbId)> seriesRows;
  // The current profile's enabled add-ons, by priority.
  std::function<QCoro::Task<std::vector<StremioAddonEntry>>()> addons;
  // The series' IMDb id (empty when unknown or on any failure).
  std::function<QCoro::Task<std::string>(int64_t tmdbId)> imdbId;
  // A catalogue sync of the source's series for the profile.
  std::function<QCoro::Task<void>(std::string sourceId, std::string profileId, CancelToken token)>
      syncSeries;
  std::function<QCoro::Task<bool>()> isEnabled;
  std::shared_ptr<StremioAddonClient> addonClient;
  std::shared_ptr<SeriesCheckRequestQueue> queue;
  Clock* clock = nullptr;  // none: the system clock
  std::chrono::milliseconds requestLimit{45'000};
  std::chrono::milliseconds playlistLimit{600'000};
};

// How the device finds where a followed series is watched, which episodes
// one origin offers, and how playlists are refreshed before their origins
// are looked at. Every request to a user's server goes through the request
// queue; each has its own time limit, past which its token is cancelled.
//
// Thread affinity: the UI thread.
class SeriesOriginObserver {
 public:
  static constexpr std::chrono::seconds kPlaylistReservation{720};

  explicit SeriesOriginObserver(SeriesOriginServices services);

  // The device's origins of a series: its rows on active sources (one
  // "xtream" origin per panel series id, one "m3u" origin per playlist
  // source), then the enabled add-ons that stream series for its IMDb id.
  QCoro::Task<std::vector<SeriesOrigin>> resolveLocalOrigins(SeriesFreshness series);
  // The episode keys available on `origin`.
  QCoro::Task<std::set<std::string>> observeOrigin(
      SeriesFreshness series, SeriesOrigin origin,
      std::optional<SeriesFreshnessPendingRetry> progress, SeriesFreshnessSaveProgress save);
  // Syncs the playlist of every "m3u" origin, one after another; the
  // "<kind>:<id>" of those that could not be refreshed.
  QCoro::Task<std::set<std::string>> refreshM3uOrigins(std::string profileId,
                                                       std::vector<SeriesOrigin> origins);

  // Wires a coordinator's observing callbacks to `observer`.
  static void wire(SeriesFreshnessCoordinatorOptions& options,
                   const std::shared_ptr<SeriesOriginObserver>& observer);

 private:
  QCoro::Task<std::set<std::string>> observeXtream(SeriesOrigin origin);
  QCoro::Task<std::set<std::string>> observeM3u(SeriesFreshness series, SeriesOrigin origin);
  QCoro::Task<std::set<std::string>> observeStremio(
      SeriesOrigin origin, std::optional<SeriesFreshnessPendingRetry> progress,
      SeriesFreshnessSaveProgress save);
  QCoro::Task<nlohmann::json> fetchSeriesInfo(XtreamCredentials credentials, std::string seriesId);
  QCoro::Task<nlohmann::json> fetchMeta(std::string transportUrl, std::string seriesRef);
  QCoro::Task<bool> hasPlayableStream(std::string transportUrl, std::string videoId);
  QCoro::Task<void> syncPlaylist(std::string sourceId, std::string profileId);

  SeriesOriginServices services_;
  Clock& clock_;
};

}  // namespace ombrix
