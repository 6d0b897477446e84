#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "models/batch_progress_entry.h"
#include "runtime/state/container_handle.h"
#include "runtime/state/state.h"

namespace ombrix {

// The watched-episode keys of a series for the current profile ("season:
// episode"), from GET /profiles/{p}/history/{series}/episodes/watched with
// the series' history identity as query. Fails with the backend's error or
// a FormatException for a reply without an "episode_keys" list of texts.
QCoro::Task<std::set<std::string>> loadWatchedEpisodeKeys(state::Ref& ref, std::string seriesId);

inline const auto watchedEpisodesProvider =
    state::FutureProvider<std::set<std::string>>::family<std::string>(
        [](state::Ref& ref, std::string seriesId) {
          return loadWatchedEpisodeKeys(ref, std::move(seriesId));
        },
        state::ProviderOptions{}.named("watchedEpisodesProvider"));

// The changes of a series' watched episodes.
class WatchedEpisodesNotifier {
 public:
  WatchedEpisodesNotifier(state::ContainerHandle container, std::string seriesId)
      : container_(std::move(container)), seriesId_(std::move(seriesId)) {}

  // Marks {"episode_id", "season", "episode_num"} entries watched in one
  // request, then reads the set back: fails with
  // WatchHistoryPersistenceException("verification_failed") when a key is
  // missing, or with the backend's error. An empty list does nothing; a
  // profile scope that goes stale ends it silently. The series' cell
  // reloads afterwards.
  QCoro::Task<void> markBatch(std::vector<nlohmann::json> episodes);

 private:
  state::ContainerHandle container_;
  std::string seriesId_;
};

// The saved progress of titles by id for the current profile (ids without
// history are absent), one GET /profiles/{p}/history/{id} per id (with
// "source_id" and "source_local_ref" for M3U episode rows). The key is
// `batchProgressKey(ids)`; empty ids are dropped.
QCoro::Task<std::map<std::string, BatchProgressEntry>> loadBatchProgress(state::Ref& ref,
                                                                         std::string key);

inline const auto batchProgressProvider =
    state::FutureProvider<std::map<std::string, BatchProgressEntry>>::family<std::string>(
        [](state::Ref& ref, std::string key) { return loadBatchProgress(ref, std::move(key)); },
        state::ProviderOptions{}.named("batchProgressProvider"));

}  // namespace ombrix
