/*
 * Runs the screen that adds a source by creating one, linking one the account already has, or
 * pairing with another device. `componentComplete` collects the services from the app and calls
 * `start`, which subscribes to the source lists and the profile and then builds the first mode.
 * `rebuildMode` owns the child model of the current mode, while `refreshPicker` derives the list
 * of sources still to be linked. The ways of adding a source meet in `finishAdding`, which leaves
 * the screen if it can. The first sync of a created source runs detached and does not depend on
 * the screen.
 */
#include "app/sources/source_setup_screen_model.h"

#include <set>

#include <QVariantMap>

#include "app/kit/app_context.h"
#include "app/kit/snack_bar_host.h"
#include "app/routes/app_router.h"
#include "base/async/async.h"
#include "base/async/shared_completion.h"
#include "core/api/cache_service.h"
#include "core/api/profile_sync_tracker.h"
#include "core/sources/xtream/source_import.h"
#include "core/startup/startup_cache.h"
#include "core/sync/sync_error_texts.h"
#include "providers/api_cells.h"
#include "providers/pairing_cells.h"
#include "providers/profile_cells.h"
#include "providers/refresh_groups.h"
#include "providers/source_actions_cells.h"
#include "providers/source_cells.h"
#include "providers/source_reconciliation_cells.h"
#include "providers/source_status_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/clipboard.h"

namespace ombrix {

namespace {

// The cache is cleared before the providers are invalidated; in the other order a reload could be
// answered from the old entries. It takes the container, not the model, because a creation may
// finish after the screen is gone.
QCoro::Task<void> refreshAfterCreation(state::ProviderContainer* container) {
  co_await CacheService::clear();
  container->invalidate(sourcesProvider);
  container->invalidate(userSourcesProvider);
  container->invalidate(hasSourcesProvider);
  co_await StartupCache::setHasSourcesHint(true);
}

QCoro::Task<void> markPaired() {
  co_await StartupCache::setPendingPairing(false);
  co_await StartupCache::setHasSourcesHint(true);
}

}  // namespace

// Turns the progress stream into one wait, forwards each value to the progress notifier and
// afterwards refreshes the lists if there is a result. `source` is taken by value, since the
// caller's object may be gone long before the sync ends.
QCoro::Task<void> runFirstSync(state::ProviderContainer& container, Source source,
                               std::function<void(const QString&)> reportFailure) {
  ActiveSyncProgressNotifier* progress = &container.read(activeSyncProgressProvider.notifier());
  // The sync can outlive the container (the application quits meanwhile):
  // after every wait, nothing of it is touched once it is gone.
  const std::weak_ptr<bool> alive = container.aliveToken();
  const std::string sourceId = source.id;
  state::StreamSubscription subscription;
  std::optional<SyncProgress> last;
  std::exception_ptr failure;
  try {
    auto pending = container.read(sourceActionsProvider.future());
    const std::shared_ptr<SourceActions> actions = co_await std::move(pending);
    // Completed by whichever comes first: a terminal value, an error or the end of the stream. It
    // and `lastValue` are shared, so the observer does not refer to locals of this coroutine.
    auto finished = std::make_shared<SharedCompletion>();
    auto lastValue = std::make_shared<std::optional<SyncProgress>>();
    subscription =
        actions->syncWithProgress(sourceId, source)
            .listen(state::StreamObserver<SyncProgress>{
                [progress, alive, sourceId, finished, lastValue](const SyncProgress& value) {
                  // Values that arrive after the end are dropped, so they cannot bring back
                  // progress that is cleared below. The token protects `progress`, which belongs
                  // to the container.
                  if (finished->isDone() || alive.expired()) return;
                  progress->pushProgress(sourceId, value);
                  *lastValue = value;
                  if (value.isTerminal()) finished->complete();
                },
                [finished](std::exception_ptr error) { finished->fail(std::move(error)); },
                [finished] { finished->complete(); }});
    co_await finished->wait();
    if (alive.expired()) co_return;
    subscription.cancel();
    last = *lastValue;
    // Lists and catalogue are refreshed only after a sync with a result; one that ended with just
    // a message leaves them alone.
    if (last && last->result) {
      co_await CacheService::clear();
      if (alive.expired()) co_return;
      container.invalidate(sourcesProvider);
      container.invalidate(userSourcesProvider);
      container.invalidateGroup(catalogueRefreshGroup);
      auto profile = container.read(currentProfileProvider.future());
      const Profile current = co_await std::move(profile);
      co_await markSyncedForProfile(current.id, sourceId);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (alive.expired()) co_return;
  // Needed for the path through the catch, which may arrive with the subscription still open.
  subscription.cancel();
  // Runs after success and failure alike, as long as the container lives; otherwise the source
  // would go on looking busy.
  progress->clear(sourceId);
  if (!reportFailure) co_return;
  // Picks the cause to report. An exception caught above comes first, then the error in the last
  // value, then its message. A stream that closes after a value with neither result nor message
  // reaches the general sentence below.
  if (!failure && last && last->message && !last->result) {
    failure =
        last->error ? last->error : std::make_exception_ptr(std::runtime_error(*last->message));
  }
  if (!failure && (!last || !last->result)) {
    failure = std::make_exception_ptr(std::runtime_error("The sync ended without a result"));
  }
  if (failure) {
    reportFailure(AppLocalizations::instance().syncFailedWithError(QString::fromStdString(
        formatSyncErrorMessage(failure, AppLocalizations::instance().languageCode()))));
  }
}

SourceSetupScreenModel::SourceSetupScreenModel(QObject* parent) : ContentModel(parent) {}

SourceSetupScreenModel::SourceSetupScreenModel(SourceSetupScreenServices services, QObject* parent)
    : ContentModel(parent), services_(std::move(services)) {}

// Callbacks given to the child models test a weak pointer to `alive_`. Members are destroyed
// before QObject deletes the children, so a callback fired during that deletion already finds it
// expired.
SourceSetupScreenModel::~SourceSetupScreenModel() { *alive_ = false; }

void SourceSetupScreenModel::componentComplete() {
  // Without content no service is filled in and `start` is not called. A model made with its own
  // services has to be started by its owner.
  if (!content()) return;
  state::ProviderContainer* container = &content()->container();
  Router* router = &content()->appRouter().router();
  services_.container = container;
  // Without a client `backend` stays as it was; if that is null, the form reports it when it is
  // submitted.
  if (auto client = container->read(backendClientProvider)) services_.backend = &client->http();
  services_.canPop = [router] { return router->canPop(); };
  services_.pop = [router] { router->pop(); };
  services_.showSnackBar = [](const QString& message) {
    showSnackBar(message, {.duration = Millis(4000)});
  };
  services_.showFallbackNotice = [](const QString& message) {
    showSnackBar(message, {.duration = Millis(6000)});
  };
  services_.reevaluateBootSync = content()->appRouter().hooks().reevaluateBootSync;
  services_.clipboard = &Clipboard::system();
  services_.languageCode = AppLocalizations::instance().languageCode();
  start();
}

void SourceSetupScreenModel::start() {
  state::ProviderContainer* container = services_.container;
  if (!container) return;
  // Fills in a default only where none was given, so a reporter passed to the constructor is kept.
  if (!services_.reportSyncFailure) {
    services_.reportSyncFailure = [](const QString& message) { showSnackBar(message); };
  }
  auto refresh = [this](const auto&...) { refreshPicker(); };
  subscriptions_.push_back(container->listen(userSourcesStateProvider, refresh));
  subscriptions_.push_back(container->listen(sourcesStateProvider, refresh));
  // The profile may arrive after the screen opens, and without one `rebuildMode` makes no form. An
  // existing form is left alone, so a later profile change does not discard what was typed.
  subscriptions_.push_back(container->listen(currentProfileProvider, [this](const auto&...) {
    if (mode_ == Mode::Create && !createForm_) rebuildMode();
  }));
  refreshPicker();
  rebuildMode();
}

void SourceSetupScreenModel::setMode(Mode mode) {
  if (mode_ == mode) return;
  // A number converted to `Mode` that names none of the three is ignored and the current mode
  // stays.
  if (mode != Mode::Create && mode != Mode::Existing && mode != Mode::Remote) return;
  mode_ = mode;
  // A link still running compares the mode it began in with the current one, so the picker is
  // released here and not left to that task.
  linking_ = false;
  rebuildMode();
  emit pickerChanged();
}

void SourceSetupScreenModel::rebuildMode() {
  // The content of the mode left goes with its state.
  if (createForm_) createForm_->deleteLater();
  // Deletion waits for the event loop, so the pointer is cleared at once and no one gets the old
  // form from here.
  createForm_ = nullptr;
  if (remote_) {
    // Stopped explicitly, because the object lives on until the event loop deletes it and could
    // otherwise go on working meanwhile.
    remote_->stop();
    remote_->deleteLater();
  }
  remote_ = nullptr;
  state::ProviderContainer* container = services_.container;
  const auto profile =
      container ? container->read(currentProfileProvider).valueOrNull() : std::nullopt;
  // In create mode without a profile no child is made, and the listener set up in `start` tries
  // again. The existing mode needs no child, as it shows the picker.
  if (mode_ == Mode::Create && container && profile) {
    SourceSetupServices form;
    form.backend = services_.backend;
    form.profileId = profile->id;
    form.languageCode = services_.languageCode;
    form.prepareImport =
        services_.prepareImport ? services_.prepareImport : [](nlohmann::json fields) {
          return prepareNewSourceImport(std::move(fields));
        };
    form.probe = services_.probe ? services_.probe : probeSourceProvider;
    form.refreshSourceLists = [container] { return refreshAfterCreation(container); };
    form.showFallbackNotice = services_.showFallbackNotice;
    std::weak_ptr<bool> alive = alive_;
    // The form's task can outlast this screen, so the pointer to it is used only after the token
    // has been checked.
    form.onCreated = [this, alive](const Source& source, auto&&...) {
      if (!alive.expired()) onCreated(source);
    };
    createForm_ = new SourceSetupFormModel(std::move(form), this);
    createForm_->form()->start();
  } else if (mode_ == Mode::Remote && container) {
    PairingScreenServices pairing;
    pairing.pairing = &container->read(pairingProvider.notifier());
    pairing.clearResponseCache = [] { return CacheService::clear(); };
    pairing.invalidateSources = [container] {
      container->invalidate(sourcesProvider);
      container->invalidate(userSourcesProvider);
    };
    pairing.markPaired = [] { return markPaired(); };
    pairing.reevaluateBootSync = services_.reevaluateBootSync;
    // Pairing does not wait for a profile: the id is filled in only if one is loaded at this
    // moment.
    if (profile) pairing.profileId = profile->id;
    std::weak_ptr<bool> alive = alive_;
    pairing.onLinked = [this, alive] {
      if (!alive.expired()) finishAdding();
    };
    pairing.clipboard = services_.clipboard;
    pairing.showSnackBar = services_.showSnackBar;
    remote_ = new PairingScreenModel(std::move(pairing), this);
    remote_->start();
  }
  // Sent even when no child was made, so the view lets go of the previous one.
  emit modeChanged();
}

void SourceSetupScreenModel::onCreated(const Source& source) {
  // Started before `finishAdding`, which may close the screen. The sync gets the container and
  // copies of the source and the reporter, and nothing of this model.
  if (services_.container) {
    detach(runFirstSync(*services_.container, source, services_.reportSyncFailure), "SOURCES");
  }
  finishAdding();
}

void SourceSetupScreenModel::finishAdding() {
  detach(StartupCache::setPendingPairing(false), "SOURCES");
  // With nothing to go back to, the screen stays open; `linkSource` relies on this when it decides
  // whether to release the rows.
  if (services_.canPop && services_.canPop() && services_.pop) services_.pop();
}

// Combines two lists that load independently, and the account's state is judged before the
// profile's. If the account has sources a, b and c and the profile has b, the rows are a and c in
// the account's order.
void SourceSetupScreenModel::refreshPicker() {
  state::ProviderContainer* container = services_.container;
  if (!container) return;
  const auto account = container->read(userSourcesStateProvider);
  const auto profile = container->read(sourcesStateProvider);
  // Cleared before the state is judged, so an error or a reload does not leave old rows behind.
  unlinked_.clear();
  pickerError_.clear();
  // No value and no loading under way also counts as an error; otherwise the picker would show
  // loading without end.
  if (account.hasError() || (!account.valueOrNull() && !account.isLoading())) {
    pickerView_ = PickerView::Error;
    pickerError_ =
        QString::fromStdString(formatSyncErrorMessage(account.error(), services_.languageCode));
  } else if (!account.valueOrNull()) {  // NOLINT(bugprone-branch-clone): the account's
    pickerView_ = PickerView::Loading;  // loading comes before the profile's error
  } else if (profile.hasError()) {
    pickerView_ = PickerView::Error;
    pickerError_ =
        QString::fromStdString(formatSyncErrorMessage(profile.error(), services_.languageCode));
  } else if (!profile.valueOrNull()) {
    pickerView_ = PickerView::Loading;
  } else {
    std::set<std::string> linked;
    for (const Source& s : *profile.valueOrNull()) linked.insert(s.id);
    for (const Source& s : *account.valueOrNull()) {
      if (!linked.count(s.id)) unlinked_.push_back(s);
    }
    // Empty means that both lists are known and there is nothing left to link, unlike loading.
    pickerView_ = unlinked_.empty() ? PickerView::Empty : PickerView::List;
  }
  emit pickerChanged();
}

QVariantList SourceSetupScreenModel::pickerRows() const {
  QVariantList rows;
  for (const Source& s : unlinked_) {
    rows.append(QVariantMap{{QStringLiteral("id"), QString::fromStdString(s.id)},
                            {QStringLiteral("name"), QString::fromStdString(s.name)},
                            {QStringLiteral("xtream"), s.isXtream()}});
  }
  return rows;
}

void SourceSetupScreenModel::link(const QString& sourceId) {
  detach(linkSource(sourceId.toStdString()), "SOURCES");
}

QCoro::Task<void> SourceSetupScreenModel::linkSource(std::string sourceId) {
  // One link at a time: the flag is set before the first wait, so a second tap returns here.
  if (linking_ || !services_.container) co_return;
  linking_ = true;
  emit pickerChanged();
  const std::weak_ptr<bool> alive = alive_;
  state::ProviderContainer* container = services_.container;
  const Mode mode = mode_;
  // The order of the two tests matters: `mode_` belongs to the model and may be read only once the
  // token shows that it still exists.
  auto shown = [&] { return !alive.expired() && mode_ == mode; };
  std::exception_ptr failure;
  try {
    auto pending = container->read(sourceActionsProvider.future());
    const std::shared_ptr<SourceActions> actions = co_await std::move(pending);
    co_await actions->link(sourceId);
    // The user has left the picker or the screen, so the rest, which is meant for this view, is
    // skipped.
    if (!shown()) co_return;
    co_await CacheService::clear();
    container->invalidate(sourcesProvider);
    container->invalidate(userSourcesProvider);
    container->invalidate(hasSourcesProvider);
    container->invalidateGroup(catalogueRefreshGroup);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!shown()) co_return;
  if (failure) {
    // The rows become usable again, so the same source can be tried once more.
    linking_ = false;
    emit pickerChanged();
    if (services_.showSnackBar) {
      services_.showSnackBar(AppLocalizations::instance().failedGenericWithError(
          QString::fromStdString(formatSyncErrorMessage(failure, services_.languageCode))));
    }
    co_return;
  }
  if (services_.showSnackBar) services_.showSnackBar(AppLocalizations::instance().sourceLinked());
  // The picker leaves with the screen; when the screen stays (it cannot be
  // closed) the rows become usable again.
  const bool closing = services_.canPop && services_.canPop();
  finishAdding();
  // While the screen is closing, `linking_` stays set, so no second link can start from rows that
  // are about to vanish.
  if (!closing && !alive.expired()) {
    linking_ = false;
    emit pickerChanged();
  }
}

}  // namespace ombrix
