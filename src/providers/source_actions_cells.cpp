/*
 * Provides the cell for the current profile's source actions and the cell for sync progress. The
 * builder gathers the dependencies in a holder, awaits and checks the profile, creates the actions
 * and installs the edit hooks before handing them out. The returned pointer keeps the holder
 * alive.
 */
#include "providers/source_actions_cells.h"

#include "base/errors/errors.h"
#include "models/profile_id.h"
#include "providers/api_cells.h"
#include "providers/catalogue_sync_cells.h"
#include "providers/local_database_cells.h"
#include "providers/recording_cells.h"
#include "providers/source_cells.h"
#include "providers/stand_in_cells.h"

namespace ombrix {

const state::FutureProvider<std::shared_ptr<SourceActions>> sourceActionsProvider(
    [](state::Ref& ref) { return buildSourceActions(ref); },
    state::ProviderOptions{}.named("sourceActionsProvider"));

const state::NotifierProvider<ActiveSyncProgressNotifier> activeSyncProgressProvider(
    state::ProviderOptions{}.named("activeSyncProgressProvider"));

namespace {

// The source actions keep the cells' objects they point into alive.
struct ActionsWithDependencies {
  std::shared_ptr<BackendClient> client;
  std::shared_ptr<SyncCoordinator> coordinator;
  std::shared_ptr<SyncOrchestrator> orchestrator;
  // Declared last so that it is destroyed first, while the objects it refers to still exist.
  std::unique_ptr<SourceActions> actions;
};

}  // namespace

QCoro::Task<std::shared_ptr<SourceActions>> buildSourceActions(state::Ref& ref) {
  auto owner = std::make_shared<ActionsWithDependencies>();
  owner->client = ref.watch(backendClientProvider);
  if (!owner->client) throw StateError("The backend client is not available");
  owner->coordinator = ref.watch(syncCoordinatorProvider);
  owner->orchestrator = ref.watch(syncOrchestratorProvider);
  std::shared_ptr<LocalSourceSyncStateRepository> syncState =
      ref.watch(localSourceSyncStateRepositoryProvider);
  auto pending = ref.watch(currentProfileProvider.future());
  const Profile profile = co_await std::move(pending);
  if (!isValidProfileId(profile.id)) {
    throw StateError("Invalid profile id: \"" + profile.id + "\"");
  }
  // syncState is passed as a copy and not moved, because the device copy hook below needs it too.
  owner->actions = std::make_unique<SourceActions>(
      owner->client->http(), profile.id, *owner->coordinator, *owner->orchestrator, syncState);
  SourceEditHooks hooks;
  hooks.patchDeviceCopy = [syncState](std::string profileId, Source source) {
    return replaceSourceInDeviceCopy(std::move(profileId), std::move(source), syncState);
  };
  // The bridge is watched once, while the hook is being made. The hook keeps the result and does
  // not touch `ref`, which may be gone when an edit runs.
  hooks.suspendRecordings = [bridge = ref.watch(recordingBridgeProvider)](
                                std::string sourceId, std::optional<std::string> profileId) {
    return bridge->suspend(std::move(sourceId), std::move(profileId));
  };
  owner->actions->setEditHooks(std::move(hooks));
  // Points at the actions but owns the holder, so the client, coordinator and orchestrator live as
  // long as a caller keeps the pointer.
  co_return std::shared_ptr<SourceActions>(owner, owner->actions.get());
}

}  // namespace ombrix
