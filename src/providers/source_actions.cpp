/*
 * Builds the source actions of the current profile and returns them in one shared pointer that
 * also holds the client, coordinator and orchestrator they refer to. The cells are watched before
 * the profile is awaited, so the dependencies are registered even if the profile fails to load.
 */
#include "providers/source_actions.h"

#include "app/startup_sequence.h"
#include "core/errors.h"
#include "data/local/local_database_provider.h"
#include "providers/api_providers.h"
#include "providers/catalogue_sync.h"
#include "providers/stand_in_cells.h"

namespace ombrix {

namespace {

// The source actions keep the cells' objects they point into alive.
struct ActionsWithDependencies {
  std::shared_ptr<BackendClient> client;
  std::shared_ptr<SyncCoordinator> coordinator;
  std::shared_ptr<SyncOrchestratorV3> orchestrator;
  // Stays the last member: members are destroyed in reverse order, so the actions go before the
  // objects they refer to.
  std::unique_ptr<SourceActions> actions;
};

}  // namespace

QCoro::Task<std::shared_ptr<SourceActions>> buildSourceActions(state::Ref& ref) {
  auto owner = std::make_shared<ActionsWithDependencies>();
  owner->client = ref.watch(dioProvider);
  if (!owner->client) throw StateError("The backend client is not available");
  owner->coordinator = ref.watch(syncCoordinatorProvider);
  owner->orchestrator = ref.watch(syncOrchestratorV3Provider);
  std::shared_ptr<LocalSourceSyncStateRepository> syncState =
      ref.watch(localSourceSyncStateRepositoryProvider);
  auto pending = ref.watch(currentProfileProvider.future());
  const Profile profile = co_await std::move(pending);
  if (!isValidProfileId(profile.id)) {
    throw StateError("Invalid profile id: \"" + profile.id + "\"");
  }
  owner->actions = std::make_unique<SourceActions>(owner->client->http(), profile.id,
                                                   *owner->coordinator, *owner->orchestrator,
                                                   std::move(syncState));
  // Shares ownership of the whole holder while pointing at the actions, so callers keep the
  // referenced objects alive without knowing of them.
  co_return std::shared_ptr<SourceActions>(owner, owner->actions.get());
}

}  // namespace ombrix
