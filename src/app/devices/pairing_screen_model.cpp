/*
 * Requests a pairing code, shows it and reacts to the status polled for it. requestCode() moves
 * the screen from loading to an error or a code, then starts the polling, whose answers come back
 * through forwardStatus() to onStatus(). A linked code empties the cache, refreshes the sources,
 * records the start-up hints and then goes home or calls the embedding panel. Two guards protect
 * the waits: alive_ drops answers for a model that has stopped, and request_ drops those of an
 * older code request.
 */
#include "app/devices/pairing_screen_model.h"

#include "app/kit/app_context.h"
#include "app/kit/snack_bar_host.h"
#include "app/routes/app_router.h"
#include "base/async/async.h"
#include "core/api/api_error.h"
#include "core/api/cache_service.h"
#include "core/startup/startup_cache.h"
#include "providers/pairing_cells.h"
#include "providers/source_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/clipboard.h"

namespace ombrix {

namespace {

QCoro::Task<void> markPairedInStartupCache() {
  co_await StartupCache::setPendingPairing(false);
  co_await StartupCache::setHasSourcesHint(true);
}

// The poll callback: does nothing once the screen is gone.
QCoro::Task<bool> forwardStatus(std::weak_ptr<bool> alive, PairingScreenModel* model,
                                PairingStatusResult result) {
  // The raw model pointer may be used only after this check. A coroutine keeps its own copy of its
  // parameters, so they stay valid even if the lambda that made the call is gone.
  if (alive.expired()) co_return false;
  const bool stop = co_await model->onStatus(result);
  co_return stop;
}

}  // namespace

PairingScreenModel::PairingScreenModel(QObject* parent) : ContentModel(parent) {}

PairingScreenModel::PairingScreenModel(PairingScreenServices services, QObject* parent)
    : ContentModel(parent), services_(std::move(services)) {}

PairingScreenModel::~PairingScreenModel() { stop(); }

// Final for this model: with alive_ released, the answer to any later requestCode() is dropped
// too. The destructor calls it again after an explicit stop.
void PairingScreenModel::stop() {
  alive_.reset();
  if (services_.pairing) services_.pairing->stopPolling();
}

void PairingScreenModel::componentComplete() {
  if (!content()) return;
  state::ProviderContainer* container = &content()->container();
  Router* router = &content()->appRouter().router();
  // profileId, onLinked and describeError are left as they are. For a model made by QML that means
  // a code for the account, the standard error sentence and going home once linked.
  services_.pairing = &container->read(pairingProvider.notifier());
  services_.clearResponseCache = [] { return CacheService::clear(); };
  // Captures the container and not this, so the copy held by onStatus() does not depend on the
  // model.
  services_.invalidateSources = [container] {
    container->invalidate(sourcesProvider);
    container->invalidate(userSourcesProvider);
  };
  services_.markPaired = [] { return markPairedInStartupCache(); };
  services_.go = [router](const std::string& location) { router->go(location); };
  services_.reevaluateBootSync = content()->appRouter().hooks().reevaluateBootSync;
  services_.clipboard = &Clipboard::system();
  services_.showSnackBar = [](const QString& message) { showSnackBar(message); };
  generateCode();
}

PairingScreenModel::View PairingScreenModel::view() const {
  if (loading_) return View::loading;
  if (!errorText_.isEmpty()) return View::error;
  if (expired_) return View::expired;
  return View::code;
}

void PairingScreenModel::generateCode() { detach(requestCode(), "PAIRING"); }

QCoro::Task<void> PairingScreenModel::requestCode() {
  if (!services_.pairing) co_return;
  // Numbers the requests. If Retry is pressed twice, the first answer finds request_ at 2 instead
  // of its own 1 and is ignored, and the view stays on loading until the second arrives.
  const uint64_t request = ++request_;
  loading_ = true;
  expired_ = false;
  errorText_.clear();
  emit changed();

  const std::weak_ptr<bool> alive = alive_;
  PairingNotifier* pairing = services_.pairing;
  std::optional<PairingCode> code;
  std::exception_ptr failure;
  const std::optional<std::string> profileId = services_.profileId;
  try {
    code = co_await pairing->generateCode(profileId);
  } catch (...) {
    // Kept for later, so that a failure that is out of date is dropped by the same check as a late
    // code.
    failure = std::current_exception();
  }
  // alive is tested first, since request_ belongs to an object that may be gone.
  if (alive.expired() || request != request_) co_return;
  loading_ = false;
  if (failure) {
    errorText_ = services_.describeError ? services_.describeError(failure)
                                         : humanizeError(failure, AppLocalizations::instance());
    // A cancelled request has no sentence; the error view still needs one.
    if (errorText_.isEmpty()) errorText_ = AppLocalizations::instance().pairingError();
    emit changed();
    co_return;
  }
  // Without a failure the assignment above has run, so code holds a value.
  code_ = QString::fromStdString(code->code);
  emit changed();
  std::weak_ptr<bool> weak = alive_;
  pairing->startPolling(code->code, [weak, this](PairingStatusResult result) {
    return forwardStatus(weak, this, result);
  });
}

QCoro::Task<bool> PairingScreenModel::onStatus(PairingStatusResult result) {
  const std::weak_ptr<bool> alive = alive_;
  switch (result.status) {
    case PairingStatus::consumed:
    // A code already used is shown like one that ran out, and the user can ask for a new one.
    case PairingStatus::expired:
      expired_ = true;
      emit changed();
      co_return true;
    case PairingStatus::linked: {
      // Copied because the screen may be destroyed during the waits below, or by onLinked() or
      // go().
      const PairingScreenServices services = services_;
      // Emptied before the sources are invalidated, so that lists loaded again do not come from
      // responses cached before the link.
      if (services.clearResponseCache) co_await services.clearResponseCache();
      if (alive.expired()) co_return false;
      if (services.invalidateSources) services.invalidateSources();
      if (services.markPaired) co_await services.markPaired();
      // Checked after each wait: a user who has left the screen must not be sent to another page.
      if (alive.expired()) co_return false;
      if (services.onLinked) {
        // Requested before onLinked(), whereas the path below navigates first. Neither is awaited,
        // so a slow sync does not hold up the screen.
        if (services.reevaluateBootSync) detach(services.reevaluateBootSync(), "bootSync");
        services.onLinked();
        co_return true;
      }
      if (services.go) services.go("/home");
      if (services.reevaluateBootSync) detach(services.reevaluateBootSync(), "bootSync");
      co_return true;
    }
    case PairingStatus::pending:
    case PairingStatus::unknown:
      break;
  }
  co_return false;
}

void PairingScreenModel::copyCode() {
  // Before the first code arrives there is nothing to copy, and no message claims otherwise.
  if (code_.isEmpty()) return;
  if (services_.clipboard) services_.clipboard->setText(code_);
  if (services_.showSnackBar) services_.showSnackBar(AppLocalizations::instance().codeCopied());
}

}  // namespace ombrix
