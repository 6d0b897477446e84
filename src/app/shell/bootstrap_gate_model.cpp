/*
 * Turns three container cells, the bootstrap state, the current first setup and its pending
 * import, into the one view QML shows. The model keeps no copy of them: a change in a cell emits
 * changed(), and the getters then read the container afresh.
 */
#include "app/shell/bootstrap_gate_model.h"

#include "base/async/async.h"

namespace ombrix {

BootstrapGateModel::View bootstrapGateView(const BootstrapState& state,
                                           const std::optional<FirstSetup>& currentSetup,
                                           bool importPendingForSelectedProfile) {
  using View = BootstrapGateModel::View;
  // Tested first, so a setup being customised keeps its page even while the bootstrap is in
  // progress or has failed.
  if (currentSetup && (currentSetup->customizing || currentSetup->importAfterCustomization)) {
    return View::page;
  }
  if (std::holds_alternative<BootstrapInProgress>(state)) {
    return importPendingForSelectedProfile ? View::libraryProgress : View::progress;
  }
  if (std::holds_alternative<BootstrapErrored>(state)) return View::error;
  return View::page;
}

BootstrapGateModel::BootstrapGateModel(state::ProviderContainer& container, QObject* parent)
    : QObject(parent), container_(container) {
  // Generic because the three cells hold different value types; the value itself is ignored.
  auto emitChanged = [this](const auto&) { emit changed(); };
  stateSub_ = container_.listen(bootstrapStateProvider, emitChanged);
  setupSub_ = container_.listen(currentFirstSetupProvider, emitChanged);
  importSub_ = container_.listen(firstSetupImportProvider, emitChanged);
}

BootstrapGateModel::View BootstrapGateModel::view() const {
  return bootstrapGateView(container_.read(bootstrapStateProvider),
                           container_.read(currentFirstSetupProvider),
                           container_.read(firstSetupImportProvider).has_value());
}

QString BootstrapGateModel::stage() const {
  // A local copy, so the pointer from get_if stays valid while the stage is read.
  const BootstrapState state = container_.read(bootstrapStateProvider);
  if (const auto* running = std::get_if<BootstrapInProgress>(&state)) {
    return QString::fromStdString(running->stage);
  }
  return {};
}

QString BootstrapGateModel::message() const {
  const BootstrapState state = container_.read(bootstrapStateProvider);
  if (const auto* failed = std::get_if<BootstrapErrored>(&state)) {
    return QString::fromStdString(failed->message);
  }
  return {};
}

void BootstrapGateModel::retry() {
  // The reset comes before run(), so the old error is cleared before the new attempt starts.
  auto& notifier = container_.read(bootstrapStateProvider.notifier());
  notifier.reset();
  detach(notifier.run(), "bootstrap");
}

void BootstrapGateModel::continueAnyway() {
  container_.read(bootstrapStateProvider.notifier()).reset();
}

}  // namespace ombrix
