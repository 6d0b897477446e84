#pragma once

#include <memory>
#include <string>
#include <variant>

#include <QCoro/QCoroTask>

#include "core/startup/legacy_cleanup_service.h"
#include "runtime/state/state.h"

namespace ombrix {

// Nothing has run, or the state was reset.
struct BootstrapIdle {
  bool operator==(const BootstrapIdle&) const = default;
};
// The migration runs; the stage text is always "migrating".
struct BootstrapInProgress {
  std::string stage = "migrating";
  bool operator==(const BootstrapInProgress&) const = default;
};
// The last run finished.
struct BootstrapDone {
  bool operator==(const BootstrapDone&) const = default;
};
// The last run failed; `message` is the English sync-error sentence.
struct BootstrapErrored {
  std::string message;
  bool operator==(const BootstrapErrored&) const = default;
};
using BootstrapState =
    std::variant<BootstrapIdle, BootstrapInProgress, BootstrapDone, BootstrapErrored>;

// The one-time local-data migration service (rebuilt with its cell).
extern const state::Provider<std::shared_ptr<LegacyCleanupService>> legacyCleanupServiceProvider;

// Runs the one-time migration after sign-in and profile choice, and holds
// its state for the bootstrap gate.
//
// Thread affinity: the UI thread. A second `run` while one works does
// nothing; `reset` does nothing while one works.
class BootstrapStateNotifier : public state::Notifier<BootstrapState> {
 public:
  BootstrapState build(state::Ref&) override { return BootstrapIdle{}; }

  // Runs the migration (unless one is running); a failure becomes
  // BootstrapErrored and never reaches the caller.
  QCoro::Task<void> run();
  void reset();
  bool running() const { return running_; }

 private:
  bool running_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

extern const state::NotifierProvider<BootstrapStateNotifier> bootstrapStateProvider;

}  // namespace ombrix
