#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/series_freshness/series_freshness_records.h"

namespace ombrix {

class BackendClient;
struct Channel;

// The backend's series-freshness routes of one profile
// ("/profiles/<pid>/series-freshness…"). Retries nothing: every failed
// request reaches the caller as the backend client's error. An unreadable
// list reply reads as no records; a mistyped record fails the read.
//
// Thread affinity: the thread that awaits it.
class SeriesFreshnessRepository {
 public:
  explicit SeriesFreshnessRepository(std::shared_ptr<BackendClient> client)
      : client_(std::move(client)) {}

  // GET: the profile's followed series, in the backend's order.
  QCoro::Task<std::vector<SeriesFreshness>> fetch(std::string profileId);
  // POST ".../reconcile" {"observations": [...]}, in the given order; the
  // records as the backend updated them. No observations: no request.
  QCoro::Task<std::vector<SeriesFreshness>> reconcile(
      std::string profileId, std::vector<SeriesFreshnessObservation> observations);
  // Reports the episodes a title page found for a series (keys
  // "season:episode", in the given order); answers whether the backend's
  // state changed ("changed", else a positive "new_episode_count").
  QCoro::Task<bool> catchUpOnDetail(std::string profileId, int64_t tmdbId,
                                    std::vector<std::string> episodeKeys);
  // DELETE ".../<tmdb>/ignored".
  QCoro::Task<void> followSeries(std::string profileId, int64_t tmdbId);
  // PUT ".../<tmdb>/ignored".
  QCoro::Task<void> ignoreSeries(std::string profileId, int64_t tmdbId);
  // GET ".../<tmdb>/preference"; the defaults for a body that is no object.
  QCoro::Task<SeriesTrackingPreference> fetchTrackingPreference(std::string profileId,
                                                                int64_t tmdbId);

 private:
  std::string base(const std::string& profileId) const;
  std::shared_ptr<BackendClient> client_;
};

// The records of a list reply: the "items" of an object, else the reply
// itself when it is a list; objects with a TMDB id above 0, in reply order.
std::vector<SeriesFreshness> seriesFreshnessListFromJson(const nlohmann::json& reply);

// The keys "<season>:<episode>" of the add-on episodes a title page lists
// that are out by `now`: season and episode above 0, and a release date
// that is missing, unreadable or not after `now`. List order, each once.
std::vector<std::string> releasedExtensionEpisodeKeys(const std::vector<Channel>& episodes,
                                                      const DateTime& now);

}  // namespace ombrix
