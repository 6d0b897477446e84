/*
 * Runs syncs for the sources page in two ways that share `followSync`, which feeds a source's
 * progress stream into the progress map and hands back a `FollowedSync` to wait on. `syncOne` ties
 * its run to the page: it stops following once the card is gone. `syncAllSources` goes through the
 * active sources one after another and keeps going after the page closes, skipping just the page
 * updates and messages. After a success both record the sync for the current profile, clear the
 * cache and invalidate the providers that show sources and catalogue. Both coroutines can outlive
 * the model, so they copy what they need and test the `alive` weak pointer before touching `this`.
 */
#include "app/sources/sources_page_model.h"
#include "base/async/async.h"
#include "base/async/shared_completion.h"
#include "base/errors/errors.h"
#include "core/api/api_error.h"
#include "core/api/cache_service.h"
#include "core/api/profile_sync_tracker.h"
#include "core/sync/sync_error_texts.h"
#include "providers/boot_sync_cells.h"
#include "providers/catalogue_sync_cells.h"
#include "providers/refresh_groups.h"
#include "providers/source_actions_cells.h"
#include "providers/source_cells.h"
#include "providers/source_status_cells.h"
#include "runtime/l10n/app_localizations.h"

// The syncs the sources page starts: one source, or all of them in turn.
namespace ombrix {

namespace {

// The failure behind a terminal progress value that carries an error text.
std::exception_ptr failureOf(const SyncProgress& value) {
  // A carried exception is passed on as it is, so its type survives for the error formatting; a
  // value with just a text becomes a `runtime_error` with that text.
  if (value.error) return value.error;
  return std::make_exception_ptr(std::runtime_error(value.message.value_or("")));
}

// One sync of a source followed into the progress map: every value goes
// under its id; it ends with the first value that carries a result or an
// error text, with a failure of the stream, or when the stream closes.
struct FollowedSync {
  std::shared_ptr<SharedCompletion> finished = std::make_shared<SharedCompletion>();
  // Stays empty when the stream ended before any value was accepted, so readers test it before
  // looking at `result`.
  std::optional<SyncProgress> last;
  // Null unless the sync failed. A stream that closes without a result leaves it null too, so null
  // alone doesn't mean success.
  std::exception_ptr failure;
  state::StreamSubscription subscription;
};

// Starts following `source`'s sync; `beforeValue` runs first for each value
// and stops the following (without storing it) by answering false.
std::shared_ptr<FollowedSync> followSync(
    SourceActions& actions, const Source& source, ActiveSyncProgressNotifier* progress,
    const std::function<bool(const SyncProgress&)>& beforeValue) {
  auto followed = std::make_shared<FollowedSync>();
  // The subscription lives inside `followed`, and its callbacks refer back to it. Holding it
  // weakly there avoids a cycle that would keep both alive; once the caller drops the returned
  // pointer, late callbacks find nothing and return. `progress` is captured as a plain pointer and
  // must stay valid while the subscription is active.
  std::weak_ptr<FollowedSync> weak = followed;
  const std::string id = source.id;
  followed->subscription = actions.syncWithProgress(id, source)
                               .listen(state::StreamObserver<SyncProgress>{
                                   [weak, id, progress, beforeValue](const SyncProgress& value) {
                                     const auto f = weak.lock();
                                     // Values that arrive after the end are dropped, so they can't
                                     // put an entry back into the progress map or replace `last`.
                                     if (!f || f->finished->isDone()) return;
                                     if (beforeValue && !beforeValue(value)) {
                                       f->finished->complete();
                                       return;
                                     }
                                     progress->pushProgress(id, value);
                                     f->last = value;
                                     // The error text is tested before the result, so a value
                                     // carrying both counts as a failure.
                                     if (value.message) {
                                       f->failure = failureOf(value);
                                       f->finished->complete();
                                     } else if (value.result) {
                                       f->finished->complete();
                                     }
                                   },
                                   [weak](std::exception_ptr error) {
                                     if (const auto f = weak.lock()) {
                                       f->failure = std::move(error);
                                       f->finished->complete();
                                     }
                                   },
                                   [weak] {
                                     if (const auto f = weak.lock()) f->finished->complete();
                                   }});
  return followed;
}

}  // namespace

// Takes the source by value, so the coroutine frame keeps it across the awaits even if the page's
// list changes. Errors end here as a message or in silence; they don't reach the caller.
QCoro::Task<void> SourcesPageModel::syncOne(Source source) {
  state::ProviderContainer* container = services_.container;
  ActiveSyncProgressNotifier* progress = &container->read(activeSyncProgressProvider.notifier());
  const std::string sourceId = source.id;
  std::weak_ptr<bool> alive = alive_;
  // The order matters: `shows` is a call on `this`, so it may run only after `alive` has proved
  // that the model still exists.
  const auto shown = [this, alive, sourceId] { return !alive.expired() && shows(sourceId); };
  // Pushed before the actions are loaded, so the map already has an entry for the source during
  // that first wait.
  progress->pushProgress(sourceId, SyncProgress::connecting);
  std::shared_ptr<FollowedSync> followed;
  bool succeeded = false;
  bool vanished = false;
  try {
    auto pending = container->read(sourceActionsProvider.future());
    const std::shared_ptr<SourceActions> actions = co_await std::move(pending);
    // Shared because the callback is copied along with its `std::function`; each copy must see the
    // same flag for the notice to appear once per run.
    auto serverNoticeShown = std::make_shared<bool>(false);
    const auto snackBar = services_.showSnackBar;
    // A card that went away stops following (which ends the run).
    followed = followSync(
        *actions, source, progress,
        [shown, serverNoticeShown, snackBar](const SyncProgress& value) {
          if (!shown()) return false;
          if (value.phase == "server_processing" && !value.isTerminal() && !*serverNoticeShown) {
            *serverNoticeShown = true;
            if (snackBar)
              snackBar(AppLocalizations::instance().syncServerProcessing(), Millis(5000));
          }
          return true;
        });
    // Waits for any of the endings. If the card went away, there is neither a failure nor a
    // result, and the code falls through to the cleanup without a message.
    co_await followed->finished->wait();
    followed->subscription.cancel();
    if (followed->failure) std::rethrow_exception(followed->failure);
    if (followed->last && followed->last->result) {
      succeeded = true;
      // Asked again because the page may have changed between the final value and this point.
      if (shown()) {
        // Cleared and awaited before the invalidations, so providers that reload afterwards find
        // the cache already emptied.
        co_await CacheService::clear();
        container->invalidate(sourcesProvider);
        container->invalidateGroup(catalogueRefreshGroup);
        auto profile = container->read(currentProfileProvider.future());
        const Profile current = co_await std::move(profile);
        co_await markSyncedForProfile(current.id, sourceId);
        // The device's sync time is read again (the run wrote it meanwhile).
        container->invalidate(deviceLastSyncedProvider(sourceId));
        if (!alive.expired()) snack(AppLocalizations::instance().syncComplete(), Millis(4000));
      } else {
        vanished = true;
      }
    }
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    // A failure while building or showing the message is swallowed, so the cleanup below still
    // runs.
    try {
      if (shown()) {
        // A shared source gets the general retry hint; for others the message is formatted from
        // the error itself.
        const QString message = source.share
                                    ? AppLocalizations::instance().errorGenericRetryHint()
                                    : QString::fromStdString(formatSyncErrorMessage(
                                          error, AppLocalizations::instance().languageCode()));
        snack(AppLocalizations::instance().syncFailedWithError(message));
      }
    } catch (...) {
    }
  }
  // Covers the paths where an exception skipped the cancel after the wait.
  if (followed) followed->subscription.cancel();
  progress->clear(sourceId);
  // Skipped just when a result came but the card was gone by then. A failed or abandoned run still
  // has the sources read again.
  if (!(succeeded && vanished)) container->invalidate(sourcesProvider);
}

// Goes through the sync controller instead of `followSync`. An id that no longer matches a source
// is ignored.
void SourcesPageModel::retryServerSync(const QString& sourceId) {
  const std::optional<Source> source = sourceById(sourceId.toStdString());
  if (!source) return;
  auto controller = services_.container->read(sourceSyncControllerProvider);
  detach(controller->start(*source), "source sync retry");
}

void SourcesPageModel::syncAll() { detach(syncAllSources(sources_), "sync all sources"); }

// `sources` is a copy, so changes to the page's list during the run don't affect it.
QCoro::Task<void> SourcesPageModel::syncAllSources(std::vector<Source> sources) {
  // The flag is tested and set without an await in between, so a second call during a run returns
  // at once.
  if (syncAllRunning_) co_return;
  std::vector<Source> active;
  for (const Source& s : sources) {
    if (s.isActive) active.push_back(s);
  }
  if (active.empty()) co_return;
  syncAllRunning_ = true;
  // Counts from 1 for display: with five sources of which three are active, the page shows 1, 2
  // and 3 out of a total of 3.
  syncAllIndex_ = 1;
  syncAllTotal_ = int(active.size());
  emit changed();
  std::weak_ptr<bool> alive = alive_;
  state::ProviderContainer* container = services_.container;
  const std::string locale = AppLocalizations::instance().languageCode();
  std::vector<std::string> failedNames;
  int succeeded = 0;
  try {
    auto pending = container->read(sourceActionsProvider.future());
    const std::shared_ptr<SourceActions> actions = co_await std::move(pending);
    auto profileRead = container->read(currentProfileProvider.future());
    const Profile profile = co_await std::move(profileRead);
    ActiveSyncProgressNotifier* progress = &container->read(activeSyncProgressProvider.notifier());
    for (size_t i = 0; i < active.size(); ++i) {
      const Source& source = active[i];
      if (!alive.expired()) {
        syncAllIndex_ = int(i) + 1;
        emit changed();
      }
      progress->pushProgress(source.id, SyncProgress::connecting);
      const std::string id = source.id;
      // No `beforeValue` is given, so closing the page doesn't stop the run.
      const std::shared_ptr<FollowedSync> followed = followSync(*actions, source, progress, {});
      co_await followed->finished->wait();
      followed->subscription.cancel();
      // A stream that closed without a result is a failure here, even though it raised no error.
      bool ok = !followed->failure && followed->last && followed->last->result;
      if (ok) {
        // A source whose sync worked but couldn't be recorded counts as failed; catching it here
        // lets the next source still run.
        try {
          co_await markSyncedForProfile(profile.id, id);
          container->invalidate(deviceLastSyncedProvider(id));
          ++succeeded;
        } catch (...) {
          ok = false;
        }
      }
      if (!ok) failedNames.push_back(source.name);
      progress->clear(id);
    }
    // One refresh for the whole run, skipped if nothing succeeded. With A and C synced and B
    // failed, `succeeded` is 2, the refresh runs once and the message names B.
    if (succeeded > 0) {
      co_await CacheService::clear();
      container->invalidate(sourcesProvider);
      container->invalidateGroup(catalogueRefreshGroup);
    }
    if (!alive.expired()) {
      const AppLocalizations& l10n = AppLocalizations::instance();
      if (!failedNames.empty()) {
        QStringList names;
        for (const auto& n : failedNames) names.push_back(QString::fromStdString(n));
        snack(l10n.syncFailedWithError(names.join(", ")));
      } else {
        snack(l10n.syncComplete());
      }
    }
  } catch (...) {
    // Reached when something outside a single source's sync fails, such as loading the actions or
    // the profile, or clearing the cache.
    const std::exception_ptr error = std::current_exception();
    if (!alive.expired()) {
      snack(AppLocalizations::instance().syncFailedWithError(
          QString::fromStdString(formatSyncErrorMessage(error, locale))));
    }
  }
  if (!alive.expired()) {
    syncAllRunning_ = false;
    emit changed();
  }
}

}  // namespace ombrix
