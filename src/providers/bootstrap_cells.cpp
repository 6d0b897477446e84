/*
 * Runs the one-time local-data migration and holds its progress as a state. A run goes to in
 * progress, awaits the service from its cell, then stores done or errored; a reset leads back to
 * idle.
 */
#include "providers/bootstrap_cells.h"

#include <QDebug>

#include "base/logging/log_categories.h"
#include "core/sync/sync_error_texts.h"
#include "runtime/platform/app_directories.h"

namespace ombrix {

const state::NotifierProvider<BootstrapStateNotifier> bootstrapStateProvider(
    state::ProviderOptions{}.named("bootstrapStateProvider"));

const state::Provider<std::shared_ptr<LegacyCleanupService>> legacyCleanupServiceProvider(
    [](state::Ref& ref) {
      return std::make_shared<LegacyCleanupService>(
          [] { return AppDirectories::system().documentsDirectory(); },
          [] { return AppDirectories::system().temporaryDirectory(); }, ref.clock());
    },
    state::ProviderOptions{}.named("legacyCleanupServiceProvider"));

QCoro::Task<void> BootstrapStateNotifier::run() {
  if (running_ || std::holds_alternative<BootstrapInProgress>(state())) co_return;
  running_ = true;
  setState(BootstrapInProgress{});
  // The notifier may go with its container while the migration runs.
  std::weak_ptr<bool> alive = alive_;
  // Collected in a local, so that the check for a vanished notifier stands before the one place
  // that stores it.
  BootstrapState outcome = BootstrapDone{};
  try {
    std::shared_ptr<LegacyCleanupService> service = ref().read(legacyCleanupServiceProvider);
    auto migrating = service->runIfNeeded();
    co_await migrating;
  } catch (const std::exception& e) {
    qCWarning(lcStartup).noquote() << QString("bootstrap: V3 migration failed: %1\n%2")
                                          .arg(QString::fromStdString(e.what()), QString());
    outcome = BootstrapErrored{formatSyncErrorMessage(e, "en")};
  } catch (...) {
    qCWarning(lcStartup).noquote() << "bootstrap: V3 migration failed: unknown error";
    outcome = BootstrapErrored{formatSyncErrorMessage(std::current_exception(), "en")};
  }
  // `this` may be gone by now, so no member may be touched before this check; the weak pointer
  // lives in the coroutine, not in the notifier.
  if (alive.expired()) co_return;
  setState(std::move(outcome));
  running_ = false;
}

void BootstrapStateNotifier::reset() {
  // Going idle in mid-run would hide a migration that still works.
  if (running_) return;
  setState(BootstrapIdle{});
}

}  // namespace ombrix
