#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "providers/local_database_cells.h"
#include "runtime/state/state.h"

namespace ombrix {

// The catalogue sync lease table of the local database, with the device
// clock: shared by the coordinator, the start-up gate and the background
// task.
inline const auto& syncRuntimeRepositoryProvider = localCatalogueSyncRuntimeRepositoryProvider;

// How one background task run builds its own state container.
struct CatalogBackgroundSyncEnvironment {
  // The overrides of the run's container (none: the application's cells).
  std::function<std::vector<state::ProviderOverride>()> overrides;
  // Where the run's lines go (none: the debug log).
  std::function<void(const std::string&)> print;
};

// One run of the background catalogue sync task: for every profile with
// sources switched on for background sync, syncs the due ones from the
// backend's list until the UI worker asks for a foreground sync, and tells
// the UI worker when a catalogue was published. Never fails: every error is
// printed with the prefix "[catalog-background-sync] " and the answer is
// true.
//
// Thread affinity: any thread with an event loop; the run builds its own
// state container on it and disposes it before returning.
QCoro::Task<bool> runCatalogBackgroundSync(CatalogBackgroundSyncEnvironment environment = {});

}  // namespace ombrix
