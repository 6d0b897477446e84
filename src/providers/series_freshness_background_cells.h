#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "runtime/state/state.h"

namespace ombrix {

inline constexpr const char* kSeriesFreshnessTaskName = "com.ombrix.ombrix.seriesFreshness";
inline constexpr const char* kUpdateCheckTaskName = "com.ombrix.ombrix.updateCheck";

// How a background run builds its state container and where its lines go.
struct SeriesFreshnessBackgroundEnvironment {
  // The overrides of the run's container (none: the application's cells).
  std::function<std::vector<state::ProviderOverride>()> overrides;
  // Where the run's lines go (none: the debug log).
  std::function<void(const std::string&)> print;
  // Prepares the process before a known task runs (none: nothing to do on
  // this desktop, where the toolkit is already up).
  std::function<void()> initializeProcess;
  // Called each time the run builds a state container (tests count it).
  std::function<void()> onContainerCreated;
};

// One background refresh of series freshness: nothing while checks are
// switched off or nobody is signed in; otherwise a pass for the stored
// default profile (else the last used one, else the container's current
// profile) in a container of its own, then the new-episode notification.
// Never fails: a failure prints "[series-freshness] background refresh
// skipped: …"; the answer is always true.
QCoro::Task<bool> runSeriesFreshnessBackgroundRefresh(
    SeriesFreshnessBackgroundEnvironment environment = {});

// The one entry point of the background tasks: the update check, the
// catalogue sync and the series refresh by their task names, each after the
// process was prepared; any other name answers true at once.
QCoro::Task<bool> seriesFreshnessBackgroundDispatcher(
    std::string taskName, SeriesFreshnessBackgroundEnvironment environment = {});

// Hands the dispatcher to the platform's scheduler and registers the series
// task (nothing runs on this desktop).
void registerSeriesFreshnessBackgroundTask();

}  // namespace ombrix
