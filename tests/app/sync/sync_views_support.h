/*
 * Lets a view test set the sync and first-setup states directly, without running a sync. A
 * SyncViewsContainer overrides the app's providers: the boot sync state comes from a notifier the
 * test writes to, and the two setup providers watch held ones. A call to show, setCurrent or
 * setImport thus reaches whatever watches the app's providers in that container. The free
 * functions build sample states to pass in.
 */
#pragma once
// Held start-up sync and first-setup states for the sync views' tests.
#include <optional>

#include "providers/boot_sync_cells.h"
#include "providers/first_setup_cells.h"
#include "runtime/state/container.h"

namespace ombrix::test {

// The boot sync state as the test sets it.
class HeldBootSync : public BootSyncStateNotifier {
 public:
  BootSyncState build(state::Ref&) override { return BootSyncIdle{}; }
  void show(BootSyncState next) { setState(std::move(next)); }
};

// One first-setup value as the test sets it.
class HeldSetup : public state::Notifier<std::optional<FirstSetup>> {
 public:
  std::optional<FirstSetup> build(state::Ref&) override { return std::nullopt; }
  void show(std::optional<FirstSetup> next) { setState(std::move(next)); }
};
// Two providers over one notifier type, so the current setup and the pending import change
// independently.
inline const auto heldCurrentSetupProvider = state::NotifierProvider<HeldSetup>();
inline const auto heldImportSetupProvider = state::NotifierProvider<HeldSetup>();

// A container whose boot sync state, current first setup and pending import
// the test sets.
struct SyncViewsContainer {
  state::ProviderContainer container{{
      bootSyncStateProvider.overrideWith([] { return std::make_shared<HeldBootSync>(); }),
      currentFirstSetupProvider.overrideWith(
          [](state::Ref& ref) { return ref.watch(heldCurrentSetupProvider); }),
      firstSetupImportProvider.overrideWith(
          [](state::Ref& ref) { return ref.watch(heldImportSetupProvider); }),
  }};
  // The cast holds because the override above creates a HeldBootSync; with another notifier there
  // it would be undefined behaviour.
  HeldBootSync& boot() {
    return static_cast<HeldBootSync&>(container.read(bootSyncStateProvider.notifier()));
  }
  void show(BootSyncState state) { boot().show(std::move(state)); }
  void setCurrent(std::optional<FirstSetup> s) {
    container.read(heldCurrentSetupProvider.notifier()).show(std::move(s));
  }
  void setImport(std::optional<FirstSetup> s) {
    container.read(heldImportSetupProvider.notifier()).show(std::move(s));
  }
};

inline BootSyncRunning foreground(bool visible, std::string phase = "connecting") {
  BootSyncRunning r;
  r.visible = visible;
  r.phase = std::move(phase);
  r.currentSourceName = "Home IPTV";
  r.totalSources = 1;
  return r;
}

// A missing message and an empty one are different inputs, hence the optional.
inline BootSyncResult result(std::string id, std::string name, BootSyncOutcome outcome,
                             std::optional<std::string> message = std::nullopt,
                             bool share = false) {
  BootSyncResult r;
  r.sourceId = std::move(id);
  r.sourceName = std::move(name);
  r.outcome = outcome;
  r.message = std::move(message);
  r.fromReceivedShare = share;
  return r;
}

}  // namespace ombrix::test
