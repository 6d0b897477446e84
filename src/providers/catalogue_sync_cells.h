#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/sources/source.h"
#include "core/sync/catalogue_publication_registry.h"
#include "core/sync/sync_coordinator.h"
#include "core/sync/sync_orchestrator.h"
#include "runtime/state/state.h"
#include "runtime/state/stream_provider.h"

namespace ombrix {

// The orchestrator over the backend client and the database cells; rebuilt
// when one of them is, its streams closed when its cell goes.
std::shared_ptr<SyncOrchestrator> buildSyncOrchestrator(state::Ref& ref);
extern const state::Provider<std::shared_ptr<SyncOrchestrator>> syncOrchestratorProvider;

// The one entry of every catalogue sync: 3 permits, the run lease of the
// database, the signed-in account as the lease owner, "PRAGMA optimize"
// after each success and the backend's access check of the source.
std::shared_ptr<SyncCoordinator> buildSyncCoordinator(state::Ref& ref);
extern const state::Provider<std::shared_ptr<SyncCoordinator>> syncCoordinatorProvider;

// Every progress event of the current orchestrator.
extern const state::StreamProvider<SyncProgressEvent> syncProgressStreamProvider;

// One registry per root container, through which catalogue readers learn of
// new publications.
extern const state::Provider<std::shared_ptr<CataloguePublicationRegistry>>
    cataloguePublicationRegistryProvider;

// Starts a source's sync from the settings and mirrors its progress into the
// app-wide active sync progress until the sync's stream ends (or the
// controller's cell goes, which stops following it).
//
// Thread affinity: the UI thread.
class SourceSyncController {
 public:
  explicit SourceSyncController(state::ProviderContainer& container,
                                std::function<void(const std::string&)> debugPrint = {});
  ~SourceSyncController();

  // Returns once the sync has started (or at once when the source actions are
  // not ready yet, with a debug line); never waits for the sync.
  QCoro::Task<void> start(Source source);
  // Stops following every sync this controller started.
  void dispose();

 private:
  state::ProviderContainer& container_;
  std::function<void(const std::string&)> debugPrint_;
  struct Listening {
    std::shared_ptr<state::StreamSubscription> subscription;
    std::shared_ptr<bool> ended;  // the sync's stream has ended
  };
  std::vector<Listening> listening_;
};

extern const state::Provider<std::shared_ptr<SourceSyncController>> sourceSyncControllerProvider;

}  // namespace ombrix
