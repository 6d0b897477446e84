#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"
#include "core/epg/epg_load_progress.h"
#include "core/epg/epg_refresh_batch.h"
#include "models/source_kind.h"
#include "runtime/state/notifier.h"

namespace ombrix {

class AsyncGate;

enum class EpgRefreshPhase { idle, loading, ready, error };

// The run state of guide refreshes: a phase for the whole run and one per
// source (kept from earlier runs), and the count of guide-setting edits.
struct EpgRefreshState {
  EpgRefreshPhase phase = EpgRefreshPhase::idle;
  int64_t sourceEditRevision = 0;
  std::map<std::string, EpgRefreshPhase> sourcePhases;
  std::vector<std::string> runSourceIds;

  EpgRefreshPhase sourcePhase(const std::string& sourceId) const {
    const auto it = sourcePhases.find(sourceId);
    return it == sourcePhases.end() ? EpgRefreshPhase::idle : it->second;
  }
  bool isLoading(const std::string& sourceId) const {
    return sourcePhase(sourceId) == EpgRefreshPhase::loading;
  }
};

// What the guide code reads of a source.
struct EpgSourceInfo {
  std::string id;
  bool isActive = false;
  SourceKind sourceType = SourceKind::m3u;
  std::optional<std::string> catchupUrlMode;
};

// Refreshes the guides of the current profile's active sources one after
// another (single flight; `cancelPending` abandons a run before its next
// source) and publishes the overall and per-source phases. Usable on its own
// (listeners) or as the notifier of a state cell, whose value is the state;
// every state set is a new value for the cell's listeners.
//
// Thread affinity: the UI thread.
class EpgRefreshNotifier : public state::Notifier<EpgRefreshState> {
 public:
  struct Dependencies {
    std::function<QCoro::Task<std::string>()> currentProfileId;
    std::function<QCoro::Task<std::vector<EpgSourceInfo>>()> sources;
    // LocalEpgRefreshService::refreshWithOutcome without force.
    std::function<QCoro::Task<LocalEpgRefreshOutcome>(std::string sourceId, std::string profileId,
                                                      EpgRefreshBatch* batch)>
        operation;
    // LocalEpgRefreshService::invalidateSource.
    std::function<QCoro::Task<void>(std::string sourceId)> invalidate;
    // EpgPreviewNotifier::publish(sourceId, {}).
    std::function<void(const std::string& sourceId)> dropPreviews;
    std::function<void(const std::string&)> console;
  };

  explicit EpgRefreshNotifier(Dependencies deps = {});
  ~EpgRefreshNotifier() override;

  EpgRefreshState build(state::Ref&) override { return state_; }
  const EpgRefreshState& state() const { return state_; }
  int addListener(std::function<void()> listener);
  void removeListener(int id) { listeners_.erase(id); }

  QCoro::Task<void> refreshActiveSources();
  void cancelPending();
  QCoro::Task<void> invalidateSource(std::string sourceId);

 protected:
  // For a cell's notifier, which wires its dependencies when it is built.
  void setDependencies(Dependencies deps) { deps_ = std::move(deps); }

 private:
  struct Run;
  QCoro::Task<void> runAndClear(std::shared_ptr<Run> run, int64_t generation);
  QCoro::Task<void> _runRefresh(int64_t generation);
  void setState(EpgRefreshState next);
  void log(const std::string& line) const;

  Dependencies deps_;
  EpgRefreshState state_;
  int64_t generation_ = 0;
  std::shared_ptr<Run> running_;
  int64_t runningGeneration_ = 0;
  std::shared_ptr<bool> mounted_ = std::make_shared<bool>(true);
  std::map<int, std::function<void()>> listeners_;
  int nextListener_ = 0;
};

// Finds the catch-up URL form of every active Xtream source without one,
// one source after another, each probe limited to 15 s.
class CatchupModeDetectionNotifier {
 public:
  static constexpr Millis kProbeLimit{15'000};

  struct Dependencies {
    std::function<QCoro::Task<std::string>()> currentProfileId;
    std::function<QCoro::Task<std::vector<EpgSourceInfo>>()> sources;
    // SyncOrchestrator::detectCatchupModeForSource.
    std::function<QCoro::Task<bool>(std::string profileId, std::string sourceId)> operation;
    // Invalidates the sources list after a mode was stored.
    std::function<void()> invalidateSources;
    std::function<void(const std::string&)> console;
    Clock& clock = Clock::system();
  };

  explicit CatchupModeDetectionNotifier(Dependencies deps) : deps_(std::move(deps)) {}

  QCoro::Task<void> detectActiveSources();
  void cancelPending() { ++generation_; }

 private:
  struct Run;
  QCoro::Task<void> runAndClear(std::shared_ptr<Run> run, int64_t generation);
  QCoro::Task<void> _detect(int64_t generation);
  void log(const std::string& line) const;

  Dependencies deps_;
  int64_t generation_ = 0;
  std::shared_ptr<Run> running_;
  int64_t runningGeneration_ = 0;
};

}  // namespace ombrix
