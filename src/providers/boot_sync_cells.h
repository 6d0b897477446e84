#pragma once

// The automatic sync of the current profile's sources as state cells: the
// notifier that holds the boot sync state (the work itself is the domain's
// BootSyncWorkflow) and the cells derived from it.

#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "core/sync/boot_sync_services.h"
#include "core/sync/boot_sync_state.h"
#include "core/sync/boot_sync_state_host.h"
#include "core/sync/boot_sync_workflow.h"
#include "runtime/state/container.h"
#include "runtime/state/notifier.h"
#include "runtime/state/provider.h"

namespace ombrix {

// The application's services over the container's cells.
BootSyncServices defaultBootSyncServices(state::ProviderContainer& container);
// Tests override it with tables of fakes.
extern const state::Provider<std::shared_ptr<const BootSyncServices>> bootSyncServicesProvider;

// Holds the boot sync state and hands every operation to the workflow
// (BootSyncWorkflow says what each does), which its build starts over
// `bootSyncServicesProvider` and its disposal stops.
//
// Thread affinity: the UI thread.
class BootSyncStateNotifier : public state::Notifier<BootSyncState>, private BootSyncStateHost {
 public:
  BootSyncStateNotifier();
  ~BootSyncStateNotifier() override;

  BootSyncState build(state::Ref& ref) override;

  QCoro::Task<void> run() { return workflow_->run(); }
  QCoro::Task<void> reevaluate() { return workflow_->reevaluate(); }
  void dismissRecap() { workflow_->dismissRecap(); }
  void cancel() { workflow_->cancel(); }
  QCoro::Task<void> startFirstImport(std::string profileId,
                                     std::optional<std::string> sourceId = std::nullopt,
                                     bool resume = false) {
    return workflow_->startFirstImport(std::move(profileId), std::move(sourceId), resume);
  }
  QCoro::Task<void> retryFirstImport(std::string profileId, std::string sourceId) {
    return workflow_->retryFirstImport(std::move(profileId), std::move(sourceId));
  }
  bool hasPendingFirstImport() const { return workflow_->hasPendingFirstImport(); }
  void interrupt(bool wasRunning) { workflow_->interrupt(wasRunning); }
  QCoro::Task<void> resetForSessionChange() { return workflow_->resetForSessionChange(); }
  bool ownsFirstImport() const { return workflow_->ownsFirstImport(); }

  // For tests: the queue flags.
  bool alreadyDecided() const { return workflow_->alreadyDecided(); }
  bool reevaluatePending() const { return workflow_->reevaluatePending(); }
  bool rerunPending() const { return workflow_->rerunPending(); }

 private:
  bool isMounted() const override;
  const BootSyncState& readState() const override;
  void writeState(BootSyncState next) override;

  std::shared_ptr<BootSyncWorkflow> workflow_;
};

// The boot sync state; never disposed while the container lives.
extern const state::NotifierProvider<BootSyncStateNotifier> bootSyncStateProvider;

// Computing it runs the start-up decision; the root view watches it whenever
// no player is in front, and code that must wait for the decision awaits it.
extern const state::FutureProvider<bool> bootSyncTriggerProvider;

// False while a foreground gate rewrites the catalogue.
extern const state::Provider<bool> catalogueReadyForUseProvider;
// False only while a gate runs.
extern const state::Provider<bool> bootSyncCompletedProvider;
// A background gate runs or has just ended.
extern const state::Provider<bool> automaticSyncNoticeVisibleProvider;

}  // namespace ombrix
