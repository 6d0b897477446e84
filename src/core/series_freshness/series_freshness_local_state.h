#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/series_freshness/series_freshness_records.h"

namespace ombrix {

class KeyValueStore;

// The switch of automatic episode checks, a device-wide preference (on
// unless stored "false"). Reading reloads the store first, so that a switch
// made by another process counts.
class SeriesEpisodeCheckSettings {
 public:
  static constexpr const char* kKey = "series_episode_checks_enabled";
  SeriesEpisodeCheckSettings() = delete;
  // Over the process's preference store (TokenStorage::sharedPrefs()).
  static QCoro::Task<bool> isEnabled();
  static QCoro::Task<void> setEnabled(bool enabled);
  static QCoro::Task<bool> isEnabledIn(KeyValueStore& store);
};

// What the freshness coordinator keeps between runs, per profile, in the
// preference store: the pending retries ("series_freshness_pending_retries_
// <profile>", one JSON list) and the time of the last attempt
// ("series_freshness_last_attempt_<profile>", milliseconds since the epoch).
// Both reads reload the store first, so that a background run's writes
// count.
//
// Thread affinity: the store's (the UI thread). The store outlives it.
class SeriesFreshnessLocalState {
 public:
  explicit SeriesFreshnessLocalState(KeyValueStore& store) : store_(store) {}

  static std::string pendingRetriesKey(const std::string& profileId);
  static std::string lastAttemptKey(const std::string& profileId);

  // The stored retries in stored order: none for an absent value, text that
  // is not JSON or JSON that is not a list; unreadable entries (a
  // "tmdb_id" that is not a number among them) are skipped one by one.
  QCoro::Task<std::vector<SeriesFreshnessPendingRetry>> readPendingRetries(std::string profileId);
  // Stores the whole list (an empty list as "[]").
  QCoro::Task<void> writePendingRetries(std::string profileId,
                                        std::vector<SeriesFreshnessPendingRetry> retries);
  QCoro::Task<std::optional<DateTime>> readLastAttempt(std::string profileId);
  // Whole milliseconds, the fraction dropped toward the earlier one.
  QCoro::Task<void> recordAttempt(std::string profileId, DateTime time);

  // The list as written and read (the benchmark's and the tests' way in).
  static std::string encodePendingRetries(const std::vector<SeriesFreshnessPendingRetry>& retries);
  static std::vector<SeriesFreshnessPendingRetry> decodePendingRetries(const std::string& text);

 private:
  KeyValueStore& store_;
};

}  // namespace ombrix
