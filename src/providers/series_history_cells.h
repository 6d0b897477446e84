#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "models/batch_progress_entry.h"
#include "models/profile_state_scope.h"
#include "providers/watch_history_cells.h"
#include "runtime/state/container_handle.h"
#include "runtime/state/state.h"

namespace ombrix {

// The watched-episode keys of a series ("season:episode"), tagged with the
// profile scope they were loaded for.
class WatchedEpisodeKeys : public std::set<std::string> {
 public:
  WatchedEpisodeKeys() = default;
  WatchedEpisodeKeys(std::optional<ProfileStateScope> scope, std::set<std::string> keys)
      : std::set<std::string>(std::move(keys)), scope_(std::move(scope)) {}
  const std::optional<ProfileStateScope>& scope() const { return scope_; }
  friend bool operator==(const WatchedEpisodeKeys& a, const WatchedEpisodeKeys& b) {
    return a.scope_ == b.scope_ && static_cast<const std::set<std::string>&>(a) ==
                                       static_cast<const std::set<std::string>&>(b);
  }

 private:
  std::optional<ProfileStateScope> scope_;
};

// The watched episodes of one series for the current profile (GET
// ".../history/<series>/episodes/watched" with the series' identity), and
// their two changes. A change is sent before anything changes locally; on
// success the set takes the new value, the history is invalidated and the
// watched-episodes revision rises by one, which reloads every progress and
// watched-episodes cell. Changes fail with the backend's error or
// WatchHistoryPersistenceException and leave the set as it was; a profile
// scope that goes stale ends them silently.
//
// Thread affinity: the container's thread.
class WatchedEpisodesNotifier : public state::AsyncNotifier<WatchedEpisodeKeys>,
                                public std::enable_shared_from_this<WatchedEpisodesNotifier> {
 public:
  explicit WatchedEpisodesNotifier(std::string seriesId) : seriesId_(std::move(seriesId)) {}

  QCoro::Task<WatchedEpisodeKeys> build(state::Ref& ref) override;

  // Unmarks the episode when its key is in the current set (DELETE
  // ".../episodes/<id>/mark-watched" with "season" and "episode_num" as
  // query), else marks it (POST with them in the body).
  QCoro::Task<void> toggle(std::string episodeId, int64_t season, int64_t episode);
  // Marks {"episode_id", "season", "episode_num"} entries watched in one
  // request, then reads the set back: fails with
  // WatchHistoryPersistenceException("verification_failed") when a key is
  // missing. An empty list does nothing.
  QCoro::Task<void> markBatch(std::vector<nlohmann::json> episodes);

 private:
  std::string seriesId_;
};

extern const state::Family<state::AsyncNotifierProvider<WatchedEpisodesNotifier>, std::string>
    watchedEpisodesProvider;
// The set as views may see it: another profile scope's set reads as loading.
extern const state::Family<state::Provider<state::AsyncValue<WatchedEpisodeKeys>>, std::string>
    watchedEpisodesStateProvider;

// The saved progress of titles by id (ids without history are absent),
// tagged with the profile scope it was loaded for.
class BatchProgressMap : public std::map<std::string, BatchProgressEntry> {
 public:
  BatchProgressMap() = default;
  explicit BatchProgressMap(std::optional<ProfileStateScope> scope) : scope_(std::move(scope)) {}
  const std::optional<ProfileStateScope>& scope() const { return scope_; }
  friend bool operator==(const BatchProgressMap& a, const BatchProgressMap& b) {
    using Base = std::map<std::string, BatchProgressEntry>;
    return a.scope_ == b.scope_ && static_cast<const Base&>(a) == static_cast<const Base&>(b);
  }

 private:
  std::optional<ProfileStateScope> scope_;
};

// Per-episode progress requests in flight at once when the card states are
// not offered.
inline constexpr size_t kBatchProgressFallbackWorkers = 4;

// The progress of the ids of `key` (`batchProgressKey(ids)`; empty ids are
// dropped): one GET ".../history/batch?ids=…" for ordinary ids; episode rows
// of M3U series from the card states' figures, or, on a backend without
// card states (404, 405), one GET per row with its source pair, four at a
// time. Fails with the first failed request or unreadable reply; partial
// results are not kept.
QCoro::Task<BatchProgressMap> loadBatchProgress(state::Ref& ref, std::string key);

// Every batch progress member, rebuilt after every history write.
inline const state::RefreshGroup batchProgressRefreshGroup{"batch progress"};

extern const state::Family<state::FutureProvider<BatchProgressMap>, std::string>
    batchProgressProvider;
// The batch as views may see it: another profile scope's map reads as loading.
extern const state::Family<state::Provider<state::AsyncValue<BatchProgressMap>>, std::string>
    batchProgressStateProvider;

}  // namespace ombrix
