/*
 * Runs two background jobs over the source list, guide refreshes and catch-up mode probes, with
 * the same single-flight scheme. A public call creates a `Run`, starts `runAndClear` detached and
 * waits on the run's gate; calls that arrive meanwhile wait on the same gate. Cancelling raises
 * `generation_` and interrupts nothing: the working coroutine compares its own number between
 * steps and stops there. The refresh side also publishes a changed state copy per step and keeps
 * `mounted_`, a shared flag that tells a resumed coroutine whether the object still exists.
 */
#include "core/epg/epg_refresh_notifier.h"

#include <set>

#include <QDebug>
#include <QTimer>

#include "base/async/async.h"
#include "base/errors/describe_exception.h"
#include "base/logging/log_categories.h"
#include "runtime/platform/async_gate.h"

namespace ombrix {

namespace {

void writeLine(const std::function<void(const std::string&)>& console, const std::string& line) {
  if (console)
    console(line);
  else
    qCDebug(lcEpg).noquote() << QString::fromStdString(line);
}

}  // namespace

struct EpgRefreshNotifier::Run {
  std::shared_ptr<AsyncGate> done = std::make_shared<AsyncGate>();
  std::exception_ptr error;
};

struct CatchupModeDetectionNotifier::Run {
  std::shared_ptr<AsyncGate> done = std::make_shared<AsyncGate>();
};

EpgRefreshNotifier::EpgRefreshNotifier(Dependencies deps) : deps_(std::move(deps)) {}

// Coroutines that outlive the object hold their own reference to the flag, so they can read it
// after the members are gone.
EpgRefreshNotifier::~EpgRefreshNotifier() { *mounted_ = false; }

void EpgRefreshNotifier::log(const std::string& line) const { writeLine(deps_.console, line); }

int EpgRefreshNotifier::addListener(std::function<void()> listener) {
  listeners_[++nextListener_] = std::move(listener);
  return nextListener_;
}

void EpgRefreshNotifier::setState(EpgRefreshState next) {
  state_ = std::move(next);
  state::Notifier<EpgRefreshState>::setState(state_);
  // Iterates over a copy, because a listener may add or remove listeners while it runs.
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) listener();
}

QCoro::Task<void> EpgRefreshNotifier::refreshActiveSources() {
  if (running_ && runningGeneration_ == generation_) {
    auto run = running_;
    co_await waitFor(run->done);
    if (run->error) std::rethrow_exception(run->error);
    co_return;
  }
  if (running_) {
    // A cancelled run is still unwinding: start again once it has.
    auto run = running_;
    const int64_t seen = generation_;
    auto mounted = mounted_;
    co_await waitFor(run->done);
    // The second test drops the restart if another cancel came during the wait: with 5 seen and 6
    // now, this call just returns.
    if (*mounted && generation_ == seen) co_await refreshActiveSources();
    co_return;
  }
  auto run = std::make_shared<Run>();
  // Set before the task is created: a QCoro task starts at the call, and one that finishes at once
  // must find itself here to clear the slot.
  running_ = run;
  runningGeneration_ = generation_;
  detach(runAndClear(run, generation_), "epg_refresh");
  co_await waitFor(run->done);
  if (run->error) std::rethrow_exception(run->error);
}

QCoro::Task<void> EpgRefreshNotifier::runAndClear(std::shared_ptr<Run> run, int64_t generation) {
  auto mounted = mounted_;
  try {
    co_await _runRefresh(generation);
  } catch (...) {
    run->error = std::current_exception();
  }
  // The slot is cleared before the gate opens, so a woken caller that starts again finds no
  // finished run to join.
  if (*mounted && running_ == run) running_.reset();
  run->done->open();
}

QCoro::Task<void> EpgRefreshNotifier::_runRefresh(int64_t generation) {
  auto mounted = mounted_;
  auto current = [this, mounted, generation] { return *mounted && generation_ == generation; };
  std::string profileId;
  std::vector<EpgSourceInfo> sources;
  try {
    profileId = co_await deps_.currentProfileId();
    sources = co_await deps_.sources();
  } catch (...) {
    // A failure here ends as the phase `error`; it is not rethrown, so the waiting callers return
    // normally.
    if (current()) {
      log("live EPG refresh prerequisites failed: " + describeException(std::current_exception()));
      EpgRefreshState next = state_;
      next.phase = EpgRefreshPhase::error;
      setState(std::move(next));
    }
    co_return;
  }
  if (!current()) co_return;
  std::vector<std::string> ids;
  std::set<std::string> seen;
  for (const auto& source : sources) {
    // Keeps list order and takes a repeated id once: active a, b, a gives a, b.
    if (source.isActive && seen.insert(source.id).second) ids.push_back(source.id);
  }
  if (ids.empty()) {
    EpgRefreshState next = state_;
    next.phase = EpgRefreshPhase::ready;
    setState(std::move(next));
    co_return;
  }
  {
    EpgRefreshState next = state_;
    for (const auto& id : ids) next.sourcePhases[id] = EpgRefreshPhase::loading;
    next.phase = EpgRefreshPhase::loading;
    next.runSourceIds = ids;
    setState(std::move(next));
  }
  // A single source has nobody to share a guide with, so it runs without a batch.
  auto batch = ids.size() >= 2 ? std::make_unique<EpgRefreshBatch>() : nullptr;
  bool failed = false;
  bool abandoned = false;
  std::function<QCoro::Task<void>()> refreshEach = [&]() -> QCoro::Task<void> {
    for (const auto& id : ids) {
      if (!current()) {
        abandoned = true;
        break;
      }
      EpgRefreshPhase phase = EpgRefreshPhase::ready;
      try {
        const auto outcome = co_await deps_.operation(id, profileId, batch.get());
        if (outcome == LocalEpgRefreshOutcome::failed) {
          phase = EpgRefreshPhase::error;
          failed = true;
        }
      } catch (...) {
        log("live EPG refresh failed for " + id + ": " +
            describeException(std::current_exception()));
        phase = EpgRefreshPhase::error;
        failed = true;
      }
      // The operation may have finished after a cancel; its phase is then dropped, and the
      // deferred reset in `cancelPending` takes care of the state.
      if (!current()) {
        abandoned = true;
        break;
      }
      EpgRefreshState next = state_;
      next.sourcePhases[id] = phase;
      setState(std::move(next));
    }
  };
  std::function<QCoro::Task<void>()> closeBatch = [&batch]() -> QCoro::Task<void> {
    if (batch) co_await batch->close();
  };
  auto refreshing = awaitThenCleanUp(std::move(refreshEach), std::move(closeBatch));
  co_await std::move(refreshing);
  if (abandoned || !current()) co_return;
  EpgRefreshState next = state_;
  next.phase = failed ? EpgRefreshPhase::error : EpgRefreshPhase::ready;
  setState(std::move(next));
}

void EpgRefreshNotifier::cancelPending() {
  const int64_t generation = ++generation_;
  std::weak_ptr<bool> mounted = mounted_;
  // The reset waits for the next event loop turn, so a run already started for the new number
  // keeps its loading phases. Two cancels in one turn raise the number from 4 to 6: the timer that
  // holds 5 returns, the one that holds 6 does the reset.
  QTimer::singleShot(0, [this, mounted, generation] {
    const auto alive = mounted.lock();
    if (!alive || !*alive || generation_ != generation) return;
    if (running_ && runningGeneration_ == generation) return;  // a new run started meanwhile
    EpgRefreshState next = state_;
    for (auto& [id, phase] : next.sourcePhases) {
      if (phase == EpgRefreshPhase::loading) phase = EpgRefreshPhase::idle;
    }
    next.phase = EpgRefreshPhase::idle;
    next.runSourceIds.clear();
    setState(std::move(next));
  });
}

QCoro::Task<void> EpgRefreshNotifier::invalidateSource(std::string sourceId) {
  cancelPending();
  auto mounted = mounted_;
  if (deps_.invalidate) co_await deps_.invalidate(sourceId);
  if (!*mounted) co_return;
  if (deps_.dropPreviews) deps_.dropPreviews(sourceId);
  EpgRefreshState next = state_;
  // Not reached when the invalidation throws; the count then stays as it was.
  ++next.sourceEditRevision;
  setState(std::move(next));
}

void CatchupModeDetectionNotifier::log(const std::string& line) const {
  writeLine(deps_.console, line);
}

QCoro::Task<void> CatchupModeDetectionNotifier::detectActiveSources() {
  if (running_ && runningGeneration_ == generation_) {
    auto run = running_;
    co_await waitFor(run->done);
    co_return;
  }
  if (running_) {
    auto run = running_;
    const int64_t seen = generation_;
    co_await waitFor(run->done);
    if (generation_ == seen) co_await detectActiveSources();
    co_return;
  }
  auto run = std::make_shared<Run>();
  running_ = run;
  runningGeneration_ = generation_;
  detach(runAndClear(run, generation_), "catchup");
  co_await waitFor(run->done);
}

QCoro::Task<void> CatchupModeDetectionNotifier::runAndClear(std::shared_ptr<Run> run,
                                                            int64_t generation) {
  try {
    co_await _detect(generation);
  } catch (...) {
    // Logged and not kept, so a caller of `detectActiveSources` sees no error from the detection.
    log("[catchup] mode detection failed: " + describeException(std::current_exception()));
  }
  if (running_ == run) running_.reset();
  run->done->open();
}

QCoro::Task<void> CatchupModeDetectionNotifier::_detect(int64_t generation) {
  std::string profileId;
  std::vector<EpgSourceInfo> sources;
  try {
    profileId = co_await deps_.currentProfileId();
    sources = co_await deps_.sources();
  } catch (...) {
    log("[catchup] mode detection prerequisites failed: " +
        describeException(std::current_exception()));
    co_return;
  }
  for (const auto& source : sources) {
    // A cancel takes effect between sources; a probe already started is awaited to its end or its
    // limit.
    if (generation_ != generation) co_return;
    if (!source.isActive || source.sourceType != SourceKind::xtream || source.catchupUrlMode)
      continue;
    try {
      auto probe = deps_.operation(profileId, source.id);
      const std::string what = "catch-up mode detection timed out";
      const bool stored = co_await withTimeout(std::move(probe), kProbeLimit, what, deps_.clock);
      if (stored && generation_ == generation && deps_.invalidateSources) deps_.invalidateSources();
    } catch (...) {
      log("[catchup] mode detection failed for " + source.id + ": " +
          describeException(std::current_exception()));
    }
  }
}

}  // namespace ombrix
