/*
 * Connects catch-up mode detection to the container. One provider wraps the sync orchestrator's
 * detection in a callable; the other builds the notifier and hands it four callbacks. These hold
 * only a container handle and read the providers when called, so building the notifier starts no
 * load and watches nothing. A detection runs from the notifier through the operation to the
 * orchestrator, and its bool comes back the same way.
 */
#include "providers/catchup_mode_detection_cells.h"

#include "base/errors/errors.h"
#include "core/sync/sync_orchestrator.h"
#include "providers/catalogue_sync_cells.h"
#include "providers/epg_refresh_cells.h"
#include "providers/stand_in_cells.h"
#include "runtime/state/container_handle.h"

namespace ombrix {

const state::Provider<CatchupModeDetectionOperation> catchupModeDetectionOperationProvider(
    [](state::Ref& ref) { return makeCatchupModeDetectionOperation(ref); },
    state::ProviderOptions{}.named("catchupModeDetectionOperationProvider"));

const state::Provider<std::shared_ptr<CatchupModeDetectionNotifier>> catchupModeDetectionProvider(
    [](state::Ref& ref) { return makeCatchupModeDetection(ref); },
    state::ProviderOptions{}.named("catchupModeDetectionProvider"));

namespace {

using state::ContainerHandle;

// Takes the orchestrator by value: the coroutine frame then owns a share until the detection ends,
// even if the provider drops its own meanwhile.
QCoro::Task<bool> detectThrough(std::shared_ptr<SyncOrchestrator> orchestrator,
                                std::string profileId, std::string sourceId) {
  auto task = orchestrator->detectCatchupModeForSource(std::move(profileId), std::move(sourceId));
  const bool stored = co_await std::move(task);
  co_return stored;
}

QCoro::Task<std::string> currentProfileIdForDetection(ContainerHandle handle) {
  auto pending = handle.get().read(currentProfileProvider.future());
  const Profile profile = co_await std::move(pending);
  co_return profile.id;
}

QCoro::Task<std::vector<EpgSourceInfo>> sourcesOf(ContainerHandle handle) {
  auto pending = handle.get().read(sourcesProvider.future());
  const std::vector<Source> sources = co_await std::move(pending);
  co_return epgSourceInfosOf(sources);
}

QCoro::Task<bool> detectThrough(ContainerHandle handle, std::string profileId,
                                std::string sourceId) {
  // Copied into the frame, so the callable and the orchestrator it captured outlive the wait
  // below.
  const CatchupModeDetectionOperation operation =
      handle.get().read(catchupModeDetectionOperationProvider);
  auto task = operation(std::move(profileId), std::move(sourceId));
  const bool stored = co_await std::move(task);
  co_return stored;
}

}  // namespace

CatchupModeDetectionOperation makeCatchupModeDetectionOperation(state::Ref& ref) {
  // Watched, so a replaced orchestrator yields a new operation, which the next detection picks up
  // because it reads the provider again.
  std::shared_ptr<SyncOrchestrator> orchestrator = ref.watch(syncOrchestratorProvider);
  return [orchestrator](std::string profileId, std::string sourceId) {
    return detectThrough(orchestrator, std::move(profileId), std::move(sourceId));
  };
}

std::shared_ptr<CatchupModeDetectionNotifier> makeCatchupModeDetection(state::Ref& ref) {
  const ContainerHandle handle = ContainerHandle::of(ref.container());
  CatchupModeDetectionNotifier::Dependencies deps;
  deps.currentProfileId = [handle] { return currentProfileIdForDetection(handle); };
  deps.sources = [handle] { return sourcesOf(handle); };
  deps.operation = [handle](std::string profileId, std::string sourceId) {
    return detectThrough(handle, std::move(profileId), std::move(sourceId));
  };
  deps.invalidateSources = [handle] {
    // A run can outlast the container, and then there is nothing left to invalidate.
    if (handle.isAlive()) handle.container->invalidate(sourcesProvider);
  };
  auto notifier = std::make_shared<CatchupModeDetectionNotifier>(std::move(deps));
  // The dispose callback holds a weak pointer, so it does not itself keep the notifier alive.
  std::weak_ptr<CatchupModeDetectionNotifier> weak = notifier;
  ref.onDispose([weak] {
    if (auto n = weak.lock()) n->cancelPending();
  });
  return notifier;
}

}  // namespace ombrix
