/*
 * Connects the boot sync workflow to the state cells. The notifier passes itself to the workflow
 * as its state host, the workflow writes its progress through writeState, and the derived cells
 * recompute from each new state.
 */
#include "providers/boot_sync_cells.h"

namespace ombrix {

BootSyncStateNotifier::BootSyncStateNotifier()
    : workflow_(std::make_shared<BootSyncWorkflow>(static_cast<BootSyncStateHost&>(*this))) {}

// The workflow is shared and can outlive this object, so it is stopped and then loses its host
// before the notifier is gone.
BootSyncStateNotifier::~BootSyncStateNotifier() {
  workflow_->stop();
  workflow_->detachHost();
}

bool BootSyncStateNotifier::isMounted() const { return mounted(); }

const BootSyncState& BootSyncStateNotifier::readState() const { return state(); }

void BootSyncStateNotifier::writeState(BootSyncState next) {
  // A write that arrives after disposal is dropped.
  if (mounted()) setState(std::move(next));
}

BootSyncState BootSyncStateNotifier::build(state::Ref& ref) {
  std::shared_ptr<const BootSyncServices> services = ref.read(bootSyncServicesProvider);
  // A clock given by the services takes precedence over the container's.
  Clock& clock = services->clock ? *services->clock : ref.container().clock();
  workflow_->start(std::move(services), clock);
  std::weak_ptr<BootSyncWorkflow> weak = workflow_;
  // A weak pointer, so the disposal callback does not keep the workflow alive.
  ref.onDispose([weak] {
    if (auto workflow = weak.lock()) workflow->stop();
  });
  return BootSyncIdle{};
}

const state::Provider<std::shared_ptr<const BootSyncServices>> bootSyncServicesProvider(
    [](state::Ref& ref) {
      return std::make_shared<const BootSyncServices>(defaultBootSyncServices(ref.container()));
    },
    state::ProviderOptions{}.named("bootSyncServicesProvider"));

const state::NotifierProvider<BootSyncStateNotifier> bootSyncStateProvider(
    state::ProviderOptions{}.named("bootSyncStateProvider"));

const state::FutureProvider<bool> bootSyncTriggerProvider(
    [](state::Ref& ref) -> QCoro::Task<bool> {
      // Read, not watched: watching would make each state change of the sync compute this cell,
      // and so the run, again.
      auto running = ref.read(bootSyncStateProvider.notifier()).run();
      co_await std::move(running);
      co_return true;
    },
    state::ProviderOptions{}.named("bootSyncTriggerProvider"));

const state::Provider<bool> catalogueReadyForUseProvider(
    [](state::Ref& ref) { return catalogueReadyForUse(ref.watch(bootSyncStateProvider)); },
    state::ProviderOptions{}.named("catalogueReadyForUseProvider"));

const state::Provider<bool> bootSyncCompletedProvider(
    [](state::Ref& ref) { return bootSyncCompleted(ref.watch(bootSyncStateProvider)); },
    state::ProviderOptions{}.named("bootSyncCompletedProvider"));

const state::Provider<bool> automaticSyncNoticeVisibleProvider(
    [](state::Ref& ref) { return automaticSyncNoticeVisible(ref.watch(bootSyncStateProvider)); },
    state::ProviderOptions{}.named("automaticSyncNoticeVisibleProvider"));

}  // namespace ombrix
