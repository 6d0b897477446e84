/*
 * Wires catalogue syncing into the provider container. The orchestrator is built over the backend
 * client and the local database cells, and the coordinator over that orchestrator plus callbacks
 * for ownership, maintenance and access checks. Both are handed out as shared pointers that keep
 * alive the objects they refer to. The controller takes another path: it asks the source actions
 * for a progress stream and copies its events into the active sync progress until the stream ends
 * or fails.
 */
#include "providers/catalogue_sync_cells.h"

#include <QDebug>

#include "base/async/async.h"
#include "base/errors/errors.h"
#include "base/logging/log_categories.h"
#include "core/api/token_refresh.h"
#include "core/preferences/token_storage.h"
#include "core/sync/source_access_check.h"
#include "core/sync/sync_offline_queue.h"
#include "providers/api_cells.h"
#include "providers/local_database_cells.h"
#include "providers/source_actions_cells.h"

namespace ombrix {

const state::Provider<std::shared_ptr<SyncOrchestrator>> syncOrchestratorProvider(
    [](state::Ref& ref) { return buildSyncOrchestrator(ref); },
    state::ProviderOptions{}.named("syncOrchestratorProvider"));

const state::Provider<std::shared_ptr<SyncCoordinator>> syncCoordinatorProvider(
    [](state::Ref& ref) { return buildSyncCoordinator(ref); },
    state::ProviderOptions{}.named("syncCoordinatorProvider"));

// Watching the orchestrator cell moves this stream over to the new orchestrator's events after a
// rebuild.
const state::StreamProvider<SyncProgressEvent> syncProgressStreamProvider(
    [](state::Ref& ref) { return ref.watch(syncOrchestratorProvider)->progress(); },
    state::ProviderOptions{}.named("syncProgressStreamProvider"));

const state::Provider<std::shared_ptr<CataloguePublicationRegistry>>
    cataloguePublicationRegistryProvider(
        [](state::Ref&) { return std::make_shared<CataloguePublicationRegistry>(); },
        state::ProviderOptions{}.named("cataloguePublicationRegistryProvider"));

const state::Provider<std::shared_ptr<SourceSyncController>> sourceSyncControllerProvider(
    [](state::Ref& ref) {
      auto controller = std::make_shared<SourceSyncController>(ref.container());
      // The callback holds its own reference, so dispose() runs on a live controller; the
      // destructor's later call finds an empty list.
      ref.onDispose([controller] { controller->dispose(); });
      return controller;
    },
    state::ProviderOptions{}.named("sourceSyncControllerProvider"));

namespace {

// The objects an orchestrator or a coordinator points into live as long as
// it does; it is declared last, so it goes first.
struct OrchestratorWithDependencies {
  std::shared_ptr<BackendClient> client;
  std::shared_ptr<AppDatabase> database;
  std::shared_ptr<LocalChannelRepository> channels;
  std::shared_ptr<LocalCategoryRepository> categories;
  std::shared_ptr<LocalSourceSyncStateRepository> syncStates;
  std::unique_ptr<SyncOrchestrator> orchestrator;
};

struct CoordinatorWithDependencies {
  // Shares ownership of the orchestrator's whole dependency group, so its client, database and
  // repositories stay alive as well.
  std::shared_ptr<SyncOrchestrator> orchestrator;
  std::shared_ptr<LocalCatalogueSyncRuntimeRepository> runtime;
  std::unique_ptr<SyncCoordinator> coordinator;
};

// Uses watch, so the calling cell depends on the client, and turns a null client into a StateError
// before a builder can dereference it.
std::shared_ptr<BackendClient> requireBackend(state::Ref& ref) {
  std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
  if (!client) throw StateError("The backend client is not available");
  return client;
}

// The signed-in account: the access token's owner, else the local account row.
QCoro::Task<std::optional<std::string>> resolveOwnerId(
    std::shared_ptr<LocalAccountRepository> accounts) {
  std::optional<std::string> token = co_await TokenStorage::getAccessToken();
  // A token that yields no owner falls through to the stored row; the result is empty when that
  // has none either.
  std::optional<std::string> owner = accountOwnerFromAccessToken(token);
  if (owner) co_return owner;
  std::optional<std::string> stored = co_await accounts->getStoredUserId();
  co_return stored;
}

// Takes the database by value, so the coroutine frame owns a reference until the analysis is done.
QCoro::Task<void> analyze(std::shared_ptr<AppDatabase> database) {
  co_await database->analyzeTables();
}

// Both arguments live in the coroutine frame, which keeps the client and the id valid while the
// check is suspended.
QCoro::Task<void> checkAccess(std::shared_ptr<BackendClient> client, std::string sourceId) {
  co_await checkSourceSyncAccess(client->http(), sourceId);
}

}  // namespace

std::shared_ptr<SyncOrchestrator> buildSyncOrchestrator(state::Ref& ref) {
  auto owner = std::make_shared<OrchestratorWithDependencies>();
  owner->client = requireBackend(ref);
  owner->channels = ref.watch(localChannelRepositoryProvider);
  owner->categories = ref.watch(localCategoryRepositoryProvider);
  owner->syncStates = ref.watch(localSourceSyncStateRepositoryProvider);
  owner->database = ref.watch(appDatabaseProvider);
  SyncOrchestratorSettings settings;
  // Only the address is handed over, so the container's clock has to outlive the orchestrator.
  settings.clock = &ref.clock();
  settings.enqueueMutation = offlineMutationQueueSink();
  // The constructor gets dereferenced objects, not shared pointers, so each of them must already
  // be held by `owner`.
  owner->orchestrator = std::make_unique<SyncOrchestrator>(owner->client->http(), *owner->database,
                                                           *owner->channels, *owner->categories,
                                                           *owner->syncStates, std::move(settings));
  // The aliasing constructor gives a pointer to the orchestrator that counts references on
  // `owner`; releasing the last copy destroys the orchestrator and then its dependencies.
  std::shared_ptr<SyncOrchestrator> orchestrator(owner, owner->orchestrator.get());
  // dispose() returns a task that this plain callback cannot await, so the task is detached.
  ref.onDispose([orchestrator] { detach(orchestrator->dispose(), "sync_orchestrator"); });
  return orchestrator;
}

std::shared_ptr<SyncCoordinator> buildSyncCoordinator(state::Ref& ref) {
  auto owner = std::make_shared<CoordinatorWithDependencies>();
  owner->orchestrator = ref.watch(syncOrchestratorProvider);
  owner->runtime = ref.watch(localCatalogueSyncRuntimeRepositoryProvider);
  // These three are not members of `owner`: the callbacks below capture them by value and so keep
  // them alive.
  std::shared_ptr<AppDatabase> database = ref.watch(appDatabaseProvider);
  std::shared_ptr<LocalAccountRepository> accounts = ref.watch(localAccountRepositoryProvider);
  std::shared_ptr<BackendClient> client = requireBackend(ref);

  SyncCoordinatorOptions options;
  options.permits = 3;
  options.runtime = owner->runtime.get();
  options.clock = &ref.clock();
  // The callbacks are plain lambdas that pass their captures as arguments to free coroutines. A
  // lambda that was itself a coroutine would reach its captures through the lambda object, which
  // might be gone when it resumes.
  options.ownerIdResolver = [accounts] { return resolveOwnerId(accounts); };
  options.postSyncMaintenance = [database] { return analyze(database); };
  options.accessCheck = [client](std::string sourceId) {
    return checkAccess(client, std::move(sourceId));
  };
  owner->coordinator = std::make_unique<SyncCoordinator>(*owner->orchestrator, std::move(options));
  return std::shared_ptr<SyncCoordinator>(owner, owner->coordinator.get());
}

// ---- SourceSyncController ----

SourceSyncController::SourceSyncController(state::ProviderContainer& container,
                                           std::function<void(const std::string&)> debugPrint)
    : container_(container), debugPrint_(std::move(debugPrint)) {
  // Replacing an empty function here lets later calls skip the check; calling an empty
  // std::function throws.
  if (!debugPrint_) {
    debugPrint_ = [](const std::string& line) {
      qCDebug(lcSync).noquote() << QString::fromStdString(line);
    };
  }
}

SourceSyncController::~SourceSyncController() { dispose(); }

void SourceSyncController::dispose() {
  // The list is emptied before the first cancel, so a cancel that leads back into this controller
  // finds nothing left to cancel, and repeated calls do no harm.
  auto listening = std::move(listening_);
  listening_.clear();
  for (auto& entry : listening) entry.subscription->cancel();
}

QCoro::Task<void> SourceSyncController::start(Source source) {
  const state::AsyncValue<std::shared_ptr<SourceActions>> actions =
      container_.read(sourceActionsProvider);
  // The second test covers a cell that is ready but holds a null pointer.
  if (!actions.hasValue() || !*actions.valueOrNull()) {
    debugPrint_("[SourceSyncController] start: sourceActionsProvider not ready");
    co_return;
  }
  // The callbacks capture the container's address and not `this`, so they touch no member of the
  // controller.
  state::ProviderContainer* container = &container_;
  const std::string sourceId = source.id;
  // Reads the notifier at each event: the controller stops listening before
  // its container goes.
  auto progress = [container](const std::string& id, const SyncProgress* value) {
    ActiveSyncProgressNotifier& notifier = container->read(activeSyncProgressProvider.notifier());
    // A null value stands for the end of the sync and removes the source's entry.
    if (value) {
      notifier.pushProgress(id, *value);
    } else {
      notifier.clear(id);
    }
  };
  state::ValueStream<SyncProgress> stream =
      (*actions.valueOrNull())->syncWithProgress(sourceId, source);
  // Ended entries are dropped here, at the next start. The callbacks only set the flag, so the
  // list is never changed from inside a stream callback.
  std::erase_if(listening_, [](const Listening& entry) { return *entry.ended; });
  // The copy in the list shares both pointers with `entry`, so the subscription assigned below
  // reaches the stored one too, and dispose() can cancel it.
  Listening entry{std::make_shared<state::StreamSubscription>(), std::make_shared<bool>(false)};
  listening_.push_back(entry);
  auto ended = entry.ended;
  *entry.subscription = stream.listen(state::StreamObserver<SyncProgress>{
      [progress, sourceId](const SyncProgress& value) { progress(sourceId, &value); },
      [progress, sourceId, ended](const std::exception_ptr&) {
        *ended = true;
        // A failed sync clears its progress just as a finished one does; the exception is not
        // passed on from here.
        progress(sourceId, nullptr);
      },
      [progress, sourceId, ended] {
        *ended = true;
        progress(sourceId, nullptr);
      }});
  co_return;
}

}  // namespace ombrix
