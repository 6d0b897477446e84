/*
 * Connects the guide refresh logic to the state container. The refresh service is wrapped in an
 * operation cell and its progress is mirrored into another cell, while the run notifier gets
 * callbacks that look up profile, sources, operation and service through a container handle on
 * each call. Looking them up late means a run uses whatever the container holds at that moment
 * rather than what it held when the notifier was built.
 */
#include "providers/epg_refresh_cells.h"

#include "base/errors/errors.h"
#include "providers/epg_preview_cells.h"
#include "providers/first_setup_cells.h"
#include "providers/stand_in_cells.h"
#include "runtime/state/container_handle.h"

namespace ombrix {

const state::NotifierProvider<LiveEpgRefreshNotifier> liveEpgRefreshProvider(
    state::ProviderOptions{}.named("liveEpgRefreshProvider"));

const state::Provider<EpgRefreshOperation> epgRefreshOperationProvider(
    [](state::Ref& ref) { return makeEpgRefreshOperation(ref); },
    state::ProviderOptions{}.named("epgRefreshOperationProvider"));

const state::Provider<EpgLoadProgressMap> epgLoadProgressProvider(
    [](state::Ref& ref) { return watchEpgLoadProgress(ref); },
    state::ProviderOptions{}.named("epgLoadProgressProvider"));

const state::NotifierProvider<EpgRefreshCellNotifier> epgRefreshProvider(
    state::ProviderOptions{}.named("epgRefreshProvider"));

namespace {

// The service pointer and both ids are parameters by value, so they live in the coroutine frame
// until the refresh ends. The batch is only borrowed and has to outlive the task.
QCoro::Task<LocalEpgRefreshOutcome> refreshThrough(std::shared_ptr<LocalEpgRefreshService> service,
                                                   std::string sourceId, std::string profileId,
                                                   EpgRefreshBatch* batch) {
  // The service stays alive while its caller waits, even when the cell that
  // made it is rebuilt meanwhile.
  auto task = service->refreshWithOutcome(std::move(sourceId), std::move(profileId), batch, false);
  const LocalEpgRefreshOutcome outcome = co_await std::move(task);
  co_return outcome;
}

using state::ContainerHandle;

QCoro::Task<std::string> selectedProfileIdOf(ContainerHandle handle) {
  const std::optional<std::string> id = handle.get().read(firstSetupSelectedProfileProvider);
  // With no profile selected the error reaches the caller when it awaits the task.
  if (!id) throw StateError("No current profile");
  co_return *id;
}

QCoro::Task<std::vector<EpgSourceInfo>> guideSourcesOf(ContainerHandle handle) {
  // Waits for the sources to load if they have not yet; a load failure passes on to the caller.
  auto pending = handle.get().read(sourcesProvider.future());
  const std::vector<Source> sources = co_await std::move(pending);
  co_return epgSourceInfosOf(sources);
}

// This overload goes through the operation cell, which in turn calls the overload taking a
// service. Reading the cell on each call picks up an operation rebuilt since the last one.
QCoro::Task<LocalEpgRefreshOutcome> refreshThrough(ContainerHandle handle, std::string sourceId,
                                                   std::string profileId, EpgRefreshBatch* batch) {
  const EpgRefreshOperation operation = handle.get().read(epgRefreshOperationProvider);
  auto task = operation(std::move(sourceId), std::move(profileId), batch);
  const LocalEpgRefreshOutcome outcome = co_await std::move(task);
  co_return outcome;
}

QCoro::Task<void> invalidateThrough(ContainerHandle handle, std::string sourceId) {
  std::shared_ptr<LocalEpgRefreshService> service =
      handle.get().read(localEpgRefreshServiceProvider);
  auto task = service->invalidateSource(std::move(sourceId));
  co_await std::move(task);
}

}  // namespace

// Keeps the order of the sources and includes inactive ones; `isActive` is copied so that the
// reader can decide.
std::vector<EpgSourceInfo> epgSourceInfosOf(const std::vector<Source>& sources) {
  std::vector<EpgSourceInfo> out;
  out.reserve(sources.size());
  for (const auto& source : sources) {
    EpgSourceInfo info;
    info.id = source.id;
    info.isActive = source.isActive;
    info.sourceType = source.sourceType;
    info.catchupUrlMode = source.catchupUrlMode;
    out.push_back(std::move(info));
  }
  return out;
}

EpgRefreshOperation makeEpgRefreshOperation(state::Ref& ref) {
  std::shared_ptr<LocalEpgRefreshService> service = ref.watch(localEpgRefreshServiceProvider);
  // The lambda is a plain function that hands copies to a coroutine, so a running refresh does not
  // depend on the lambda's captures staying alive.
  return [service](std::string sourceId, std::string profileId, EpgRefreshBatch* batch) {
    return refreshThrough(service, std::move(sourceId), std::move(profileId), batch);
  };
}

EpgLoadProgressMap watchEpgLoadProgress(state::Ref& ref) {
  std::shared_ptr<LocalEpgRefreshService> service = ref.watch(localEpgRefreshServiceProvider);
  state::Ref* self = &ref;
  // A report invalidates this cell, and the next build registers a new listener and takes a new
  // snapshot. The captured Ref pointer is valid only while the build lives, so the listener must
  // go on dispose.
  const int id = service->addProgressListener([self] { self->invalidateSelf(); });
  // Holds the service itself, so the listener is removed from the service it was added to even if
  // the provider has since made another.
  ref.onDispose([service, id] { service->removeProgressListener(id); });
  return service->progress();
}

EpgRefreshState EpgRefreshCellNotifier::build(state::Ref& ref) {
  // The callbacks capture the handle by value and not `ref`, because they run long after this
  // build has returned.
  const ContainerHandle handle = ContainerHandle::of(ref.container());
  Dependencies deps;
  deps.currentProfileId = [handle] { return selectedProfileIdOf(handle); };
  deps.sources = [handle] { return guideSourcesOf(handle); };
  deps.operation = [handle](std::string sourceId, std::string profileId, EpgRefreshBatch* batch) {
    return refreshThrough(handle, std::move(sourceId), std::move(profileId), batch);
  };
  deps.invalidate = [handle](std::string sourceId) {
    return invalidateThrough(handle, std::move(sourceId));
  };
  // Publishing an empty set under the source id is how its previews are dropped.
  deps.dropPreviews = [handle](const std::string& sourceId) {
    handle.get().read(epgPreviewProvider.notifier()).publish(sourceId, {});
  };
  // The dependencies have to be in place before the base build runs.
  setDependencies(std::move(deps));
  return EpgRefreshNotifier::build(ref);
}

}  // namespace ombrix
