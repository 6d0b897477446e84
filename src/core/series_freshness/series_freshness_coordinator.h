#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "base/async/clock.h"
#include "core/series_freshness/series_freshness_records.h"

namespace ombrix {

class SeriesFreshnessRepository;

// Stores a check's progress (the add-on meta answer, the episodes whose
// streams were asked) with its pending retry.
using SeriesFreshnessSaveProgress = std::function<QCoro::Task<void>(
    std::optional<nlohmann::json> metadata, std::map<std::string, bool> checkedEpisodes)>;

// What one availability pass is wired with. Every member must be set.
struct SeriesFreshnessCoordinatorOptions {
  std::function<QCoro::Task<std::vector<SeriesFreshness>>(std::string profileId)> fetch;
  std::function<QCoro::Task<std::vector<SeriesFreshness>>(
      std::string profileId, std::vector<SeriesFreshnessObservation> observations)>
      reconcile;
  // The episode keys available on an origin; `progress` is the check's
  // pending retry when there is one.
  std::function<QCoro::Task<std::set<std::string>>(
      SeriesFreshness series, SeriesOrigin origin,
      std::optional<SeriesFreshnessPendingRetry> progress, SeriesFreshnessSaveProgress save)>
      observeOrigin;
  std::function<QCoro::Task<bool>()> isEnabled;
  // Origins found on the device (none: nothing found).
  std::function<QCoro::Task<std::optional<std::vector<SeriesOrigin>>>(SeriesFreshness series)>
      resolveOrigins;
  // Refreshes the playlists behind "m3u" origins; the "<kind>:<id>" of the
  // ones that failed (none: none failed).
  std::function<QCoro::Task<std::optional<std::set<std::string>>>(
      std::string profileId, std::vector<SeriesOrigin> origins)>
      refreshM3uOrigins;
  std::function<QCoro::Task<std::optional<DateTime>>(std::string profileId)> readLastAttempt;
  std::function<QCoro::Task<void>(std::string profileId, DateTime time)> recordAttempt;
  std::function<QCoro::Task<std::vector<SeriesFreshnessPendingRetry>>(std::string profileId)>
      readPendingRetries;
  std::function<QCoro::Task<void>(std::string profileId,
                                  std::vector<SeriesFreshnessPendingRetry> retries)>
      writePendingRetries;
  Clock* clock = nullptr;  // none: the system clock
  size_t observationBatchSize = 1;
  size_t maxConcurrentChecks = 2;
  size_t maxChecksPerOrigin = 1;

  // `fetch` and `reconcile` of the repository (kept alive by them).
  void useRepository(const std::shared_ptr<SeriesFreshnessRepository>& repository);
};

// Runs availability passes for a profile: asks the backend which followed
// series are due, observes their origins (at most 2 at a time, 1 per
// server), reports each observation to the backend as soon as it is made,
// keeps unfinished checks as pending retries that survive restarts, and
// answers the series worth a new-episode notification with the time of the
// next pass. A failing check is logged and counted; a failure of the fetch,
// the stored state, the playlist refresh or a reconcile fails the pass.
//
// Thread affinity: the UI thread. One pass at a time per object.
class SeriesFreshnessCoordinator {
 public:
  static constexpr std::chrono::hours kIdleDelay{6};
  static constexpr std::chrono::minutes kRetryDelay{30};

  explicit SeriesFreshnessCoordinator(SeriesFreshnessCoordinatorOptions options);

  QCoro::Task<SeriesFreshnessRefreshResult> refreshDue(std::string profileId);
  bool isRunning() const { return running_; }

  // The backend's origins of the series, then those found on the device,
  // merged by identity (a later one replaces the earlier value in place).
  // A failing discovery is logged and leaves the backend's origins.
  QCoro::Task<std::vector<SeriesOrigin>> resolveAllOrigins(SeriesFreshness series);

  // The job key of a check: the JSON text of [tmdb id, kind, id, series ref].
  static std::string jobKey(int64_t tmdbId, const SeriesOrigin& origin);

 private:
  QCoro::Task<SeriesFreshnessRefreshResult> runPass(std::string profileId);

  SeriesFreshnessCoordinatorOptions options_;
  Clock& clock_;
  bool running_ = false;
};

}  // namespace ombrix
