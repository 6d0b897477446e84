/*
 * Turns the profile's source list into page state and runs the page's source actions. Provider
 * changes reach onSources, which updates the members and emits changed; that signal rebuilds the
 * card list. User actions run as detached coroutines that may wait on a dialog, a choice sheet or
 * the editor. The page can be destroyed during such a wait, so they copy the container and
 * callbacks they need first and test a weak reference to alive_ before touching members again.
 * start needs a container and hooks up the listeners.
 */
#include "app/sources/sources_page_model.h"

#include <algorithm>

#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include "app/kit/app_context.h"
#include "app/kit/snack_bar_host.h"
#include "app/routes/app_router.h"
#include "app/sources/source_card_rules.h"
#include "app/sources/source_refresh_schedule_rules.h"
#include "base/async/async.h"
#include "base/async/shared_completion.h"
#include "base/errors/errors.h"
#include "core/api/api_error.h"
#include "core/api/cache_service.h"
#include "core/api/profile_sync_tracker.h"
#include "core/sources/source_share_access.h"
#include "core/sync/sync_error_presentation.h"
#include "core/sync/sync_error_texts.h"
#include "data/local/local_data_wipe_service.h"
#include "providers/api_cells.h"
#include "providers/boot_sync_cells.h"
#include "providers/catalogue_sync_cells.h"
#include "providers/first_setup_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/refresh_groups.h"
#include "providers/source_actions_cells.h"
#include "providers/source_cells.h"
#include "providers/source_priority_cells.h"
#include "providers/source_status_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/l10n/date_skeleton_format.h"
#include "runtime/l10n/source_content_count_format.h"

namespace ombrix {

namespace {

constexpr const char* kFirstSourcePrefix = "edit-first-source:";

// The id becomes a single path segment: "a/b" turns into "a%2Fb", so a slash or space in it cannot
// change the route's shape.
QString encodedId(const std::string& id) {
  return QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(id)));
}

// For id "a b" and leaf "diagnostic" the result is "/settings/sources/a%20b/diagnostic".
std::string sourceRoute(const std::string& id, const char* leaf) {
  return "/settings/sources/" + encodedId(id).toStdString() + "/" + leaf;
}

// Takes the container instead of using the page, so a change that has been saved still refreshes
// the lists after the page has closed.
QCoro::Task<void> reloadSourceLists(state::ProviderContainer* container) {
  // The cache is emptied before the providers are invalidated; in the other order a reload could
  // pick up an answer from before the change.
  co_await CacheService::clear();
  container->invalidate(sourcesProvider);
  container->invalidate(userSourcesProvider);
}

}  // namespace

SourcesPageModel::SourcesPageModel(QObject* parent) : ContentModel(parent) {}

// Services given here are meant for a direct call to start. componentComplete would replace the
// container, messages and routing, but it leaves the clock and the first-import callbacks as they
// are.
SourcesPageModel::SourcesPageModel(SourcesPageServices services, QObject* parent)
    : ContentModel(parent), services_(std::move(services)) {}

// Completing a dialog only queues its waiters: nothing here throws but an
// allocation failure, which ends the process either way.
// NOLINTNEXTLINE(bugprone-exception-escape)
SourcesPageModel::~SourcesPageModel() {
  *alive_ = false;
  // The answer flag starts as false and is not touched here, so a coroutine waiting in ask resumes
  // with "no" and its caller returns without using the destroyed page.
  if (dialog_) dialog_->done->complete();
  // No source has been stored for this wait, so pickSource resumes with nullopt, which its caller
  // treats as a cancelled choice.
  if (choiceDone_) choiceDone_->complete();
  if (editor_) editor_->dismiss();
}

// The action may be set before or after the sources load, so both this setter and onSources try to
// run it. Once one action has been taken, a later value is stored and announced but not run.
void SourcesPageModel::setSourceAction(const QString& action) {
  if (sourceAction_ == action) return;
  sourceAction_ = action;
  emit contentChanged();
  maybeRunSourceAction();
}

void SourcesPageModel::componentComplete() {
  if (!content()) return;
  state::ProviderContainer* container = &content()->container();
  Router* router = &content()->appRouter().router();
  services_.container = container;
  services_.showSnackBar = [](const QString& message, Millis duration) {
    showSnackBar(message, {.duration = duration});
  };
  services_.showToast = [](const QString& message) {
    showSnackBar(message, {.duration = Millis(4000), .hideCurrent = true});
  };
  // The routing callbacks capture the router and not the page, so a copy held by a coroutine does
  // not depend on this object.
  services_.push = [router](const std::string& location) { router->push(location); };
  services_.go = [router](const std::string& location) { router->go(location); };
  services_.canPop = [router] { return router->canPop(); };
  services_.pop = [router] { router->pop(); };
  services_.languageCode = AppLocalizations::instance().languageCode();
  start();
}

// Without a container this returns before started_ is set, so a later call can still succeed.
// After a successful start, further calls do nothing and cannot register the listeners twice.
void SourcesPageModel::start() {
  state::ProviderContainer* container = services_.container;
  if (!container || started_) return;
  started_ = true;
  if (!services_.pendingFirstImport) {
    services_.pendingFirstImport = [container] {
      return container->read(firstSetupImportProvider);
    };
  }
  if (!services_.retryFirstImport) {
    // Captures the container alone because the retry is called after the page has been popped.
    services_.retryFirstImport = [container](std::string profileId, std::string sourceId) {
      return container->read(bootSyncStateProvider.notifier())
          .retryFirstImport(std::move(profileId), std::move(sourceId));
    };
  }
  subscriptions_.push_back(
      container->listen(sourcesStateProvider, [this](const auto&...) { onSources(); }));
  subscriptions_.push_back(container->listen(
      activeSyncProgressProvider, [this](const std::map<std::string, SyncProgress>& map) {
        progress_ = map;
        emit changed();
      }));
  // Seeds the map with syncs already running, so the first cards show their progress without
  // waiting for the next change.
  progress_ = container->read(activeSyncProgressProvider);
  // The cards follow the profile's source priorities.
  subscriptions_.push_back(
      container->listen(sourcePriorityMapProvider, [this](const auto&...) { emit changed(); }));
  // Keeps the server-side progress polled while the page is shown.
  subscriptions_.push_back(container->listen(sourcesPollingProvider, [](const auto&...) {}));
  // Connected before the first onSources call, whose changed signal fills the card list for the
  // first time.
  connect(this, &SourcesPageModel::changed, this, &SourcesPageModel::refreshCards);
  onSources();
}

void SourcesPageModel::refreshCards() {
  // Outside the List view the model gets no rows, although sources_ may still hold the previous
  // list during a reload.
  cardList_->update(view() == View::List ? cards() : QVariantList());
}

// A value takes precedence over an error. An error empties the list, while loading without a value
// keeps the old sources_ and just marks them as not loaded, so lookups by id still work meanwhile.
void SourcesPageModel::onSources() {
  const auto state = services_.container->read(sourcesStateProvider);
  errorText_.clear();
  if (const auto& list = state.valueOrNull()) {
    sources_ = *list;
    loaded_ = true;
  } else if (state.hasError()) {
    loaded_ = false;
    sources_.clear();
    errorText_ = AppLocalizations::instance().failedToLoadError(
        humanizeError(state.error(), AppLocalizations::instance()));
  } else {
    loaded_ = false;
  }
  // New sources gain their listeners first, then those of sources no longer in the list are
  // dropped. Going from {a, b} to {b, c} adds c, leaves b alone and erases a.
  for (const Source& source : sources_) watchCard(source.id);
  for (auto it = cardSubscriptions_.begin(); it != cardSubscriptions_.end();) {
    it = shows(it->first) ? std::next(it) : cardSubscriptions_.erase(it);
  }
  // Waits for a loaded list, so a reload or a failed read does not close the sheet; it closes once
  // a loaded list lacks its source.
  if (loaded_ && !infoSheetId_.empty() && !shows(infoSheetId_)) closeInfoSheet();
  emit changed();
  maybeRunSourceAction();
}

// Runs for each source on every list update, so an id that already has listeners is skipped to
// avoid duplicates.
void SourcesPageModel::watchCard(const std::string& sourceId) {
  if (cardSubscriptions_.count(sourceId)) return;
  state::ProviderContainer* container = services_.container;
  auto& subs = cardSubscriptions_[sourceId];
  const auto refresh = [this](const auto&...) { emit changed(); };
  subs.push_back(container->listen(localSourceStatsProvider(sourceId), refresh));
  subs.push_back(container->listen(deviceLastSyncedProvider(sourceId), refresh));
}

void SourcesPageModel::maybeRunSourceAction() {
  if (sourceActionHandled_ || sourceAction_.isEmpty() || !loaded_) return;
  // Set before the timer is queued, so another list update before it fires cannot schedule the
  // action again.
  sourceActionHandled_ = true;
  const std::string action = sourceAction_.toStdString();
  std::weak_ptr<bool> alive = alive_;
  // The zero timeout moves the action to a later event loop turn, so no dialog or route opens in
  // the middle of a list update or property assignment.
  QTimer::singleShot(0, this, [this, action, alive] {
    if (!alive.expired()) detach(chooseAction(action), "sources page action");
  });
}

// The order of the checks matters: a failed read also has loaded_ false and would look like
// Loading if the error were not tested first. Empty is reported solely for a loaded list.
SourcesPageModel::View SourcesPageModel::view() const {
  if (!errorText_.isEmpty()) return View::Error;
  if (!loaded_) return View::Loading;
  return sources_.empty() ? View::Empty : View::List;
}

// With index 2 and total 5 this gives "2/5".
QString SourcesPageModel::syncAllProgress() const {
  return QStringLiteral("%1/%2").arg(syncAllIndex_).arg(syncAllTotal_);
}

bool SourcesPageModel::shows(const std::string& sourceId) const {
  return sourceById(sourceId).has_value();
}

// Returns a copy because callers hold the source across suspensions, during which onSources may
// replace sources_.
std::optional<Source> SourcesPageModel::sourceById(const std::string& sourceId) const {
  for (const Source& source : sources_) {
    if (source.id == sourceId) return source;
  }
  return std::nullopt;
}

void SourcesPageModel::snack(const QString& text, Millis duration) const {
  if (services_.showSnackBar) services_.showSnackBar(text, duration);
}

void SourcesPageModel::runCardAction(const QString& sourceId, const QString& action) {
  detach(handleAction(sourceId.toStdString(), action.toStdString()), "source card action");
}

// The strings are taken by value since the coroutine can outlive its caller's arguments. An id
// that is no longer listed is ignored, and so is an unknown action.
QCoro::Task<void> SourcesPageModel::handleAction(std::string sourceId, std::string action) {
  const std::optional<Source> found = sourceById(sourceId);
  if (!found) co_return;
  // Refers to the copy in the coroutine frame, so it stays valid while the branches below wait.
  const Source& source = *found;
  if (action == "share") {
    services_.push(sourceRoute(sourceId, "share"));
  } else if (action == "diagnostic") {
    services_.push(sourceRoute(sourceId, "diagnostic"));
  } else if (action == "refresh_schedule") {
    // The menu value is spelled with an underscore and the route leaf with a hyphen, so the action
    // cannot be passed on as the leaf here.
    services_.push(sourceRoute(sourceId, "refresh-schedule"));
  } else if (action == "sync") {
    if (source.isActive) co_await syncOne(source);
  } else if (action == "remove_share") {
    co_await removeShare(source);
  } else if (action == "edit" || action == "toggle" || action == "delete") {
    std::weak_ptr<bool> alive = alive_;
    state::ProviderContainer* container = services_.container;
    try {
      if (action == "edit") {
        co_await openEditor(source, false);
      } else if (action == "toggle") {
        co_await toggleActive(source);
      } else {
        co_await removeFromProfile(source);
      }
    } catch (...) {
      const std::exception_ptr error = std::current_exception();
      // Done through the container even when the page is gone, so a failed action leaves no
      // progress entry behind for this source.
      container->read(activeSyncProgressProvider.notifier()).clear(sourceId);
      // The liveness test must come first, because shows and snack both read members of the page.
      if (!alive.expired() && shows(sourceId)) {
        snack(AppLocalizations::instance().failedGenericWithError(
            humanizeError(error, AppLocalizations::instance())));
      }
    }
  }
}

// Sends the source's current fields back with isActive flipped. Exceptions are left to
// handleAction, which reports them.
QCoro::Task<void> SourcesPageModel::toggleActive(Source source) {
  state::ProviderContainer* container = services_.container;
  std::weak_ptr<bool> alive = alive_;
  auto pending = container->read(sourceActionsProvider.future());
  const std::shared_ptr<SourceActions> actions = co_await std::move(pending);
  SourceEdit edit;
  edit.name = source.name;
  edit.url = source.url;
  edit.isActive = !source.isActive;
  edit.xtreamHost = source.xtreamHost;
  edit.xtreamUsername = source.xtreamUsername;
  edit.xtreamPassword = source.xtreamPassword;
  // For an Xtream source that is not read-only, the credentials are read through the actions
  // service and replace the values copied from the list entry.
  if (source.isXtream() && !source.isReadOnly) {
    const XtreamCredentials credentials = co_await actions->getXtreamCredentials(source.id);
    // If the page closes or the source leaves the list during that read, the toggle is dropped
    // before anything is written. Once update has started, no further page check stops it.
    if (alive.expired() || !shows(source.id)) co_return;
    edit.xtreamHost = credentials.host;
    edit.xtreamUsername = credentials.username;
    edit.xtreamPassword = credentials.password;
  }
  co_await actions->update(source.id, edit);
  co_await reloadSourceLists(container);
}

QCoro::Task<void> SourcesPageModel::removeFromProfile(Source source) {
  const AppLocalizations& l10n = AppLocalizations::instance();
  const SourceRemovalPrompt prompt = sourceRemovalPrompt(l10n, source);
  state::ProviderContainer* container = services_.container;
  const bool yes = co_await ask(prompt.title, prompt.message, prompt.title, true);
  if (!yes) co_return;
  auto pending = container->read(sourceActionsProvider.future());
  const std::shared_ptr<SourceActions> actions = co_await std::move(pending);
  co_await actions->unlink(source.id);
  co_await reloadSourceLists(container);
}

// Gives true after the unlink and the reload have both finished. An unknown or non-swipeable
// source, a declined question and a failure all give false. It catches its own errors because it
// does not run through handleAction.
QCoro::Task<bool> SourcesPageModel::removeBySwipe(std::string sourceId) {
  const std::optional<Source> source = sourceById(sourceId);
  if (!source || !canSwipeRemoveSource(*source)) co_return false;
  std::weak_ptr<bool> alive = alive_;
  state::ProviderContainer* container = services_.container;
  try {
    const SourceRemovalPrompt prompt = sourceRemovalPrompt(AppLocalizations::instance(), *source);
    const bool yes = co_await ask(prompt.title, prompt.message, prompt.title, true);
    if (!yes) co_return false;
    auto pending = container->read(sourceActionsProvider.future());
    const std::shared_ptr<SourceActions> actions = co_await std::move(pending);
    co_await actions->unlink(sourceId);
    co_await reloadSourceLists(container);
    co_return true;
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    if (!alive.expired()) {
      snack(AppLocalizations::instance().failedToDeleteWithError(
          humanizeError(error, AppLocalizations::instance())));
    }
  }
  co_return false;
}

void SourcesPageModel::swipeRemove(const QString& sourceId) {
  detach(removeBySwipe(sourceId.toStdString()), "source swipe removal");
}

QCoro::Task<void> SourcesPageModel::removeShare(Source source) {
  const AppLocalizations& l10n = AppLocalizations::instance();
  if (!source.share) co_return;
  const bool yes = co_await ask(l10n.sourceShareRemove(), l10n.sourceShareRemoveConfirm(),
                                l10n.sourceShareRemove(), true);
  // On page destruction ask returns false, and the short circuit then keeps shows from reading a
  // destroyed object.
  if (!yes || !shows(source.id)) co_return;
  state::ProviderContainer* container = services_.container;
  // Copied so that a failure can still be reported after the page has closed.
  const auto toast = services_.showToast;
  try {
    auto client = container->read(backendClientProvider);
    // The server deletes the share first. If that throws, the local access and the stored data of
    // the source stay untouched and the lists are not reloaded.
    co_await client->del("/users/me/source-shares/" + source.share->id);
    SourceShareAccess::instance().end(source.id);
    co_await container->read(localDataWipeServiceProvider)->purgeSource(source.id);
    container->invalidate(sourcesProvider);
    container->invalidate(userSourcesProvider);
  } catch (...) {
    const AppLocalizations& l10n = AppLocalizations::instance();
    if (toast) toast(l10n.failedGenericWithError(humanizeError(std::current_exception(), l10n)));
  }
}

void SourcesPageModel::chooseSourceAction(const QString& action) {
  detach(chooseAction(action.toStdString()), "source action");
}

// The catch boundary for route actions and option rows: errors from performSourceAction end here
// and are shown while the page exists.
QCoro::Task<void> SourcesPageModel::chooseAction(std::string action) {
  std::weak_ptr<bool> alive = alive_;
  try {
    co_await performSourceAction(action);
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    if (!alive.expired()) snack(humanizeError(error, AppLocalizations::instance()));
  }
}

QCoro::Task<void> SourcesPageModel::performSourceAction(std::string action) {
  state::ProviderContainer* container = services_.container;
  std::weak_ptr<bool> alive = alive_;
  const AppLocalizations& l10n = AppLocalizations::instance();
  if (action.starts_with(kFirstSourcePrefix)) {
    // The length is that of the prefix without its terminator, 18 characters, so
    // "edit-first-source:abc" yields "abc".
    const std::string sourceId = action.substr(std::string_view(kFirstSourcePrefix).size());
    // Both callbacks are copied before the first wait, since services_ goes away with the page.
    const auto pendingSetup = services_.pendingFirstImport;
    const auto retry = services_.retryFirstImport;
    const std::optional<FirstSetup> setup = pendingSetup();
    if (!setup) co_return;
    auto pending = container->read(sourcesProvider.future());
    const ProfileScopedList<Source> sources = co_await std::move(pending);
    // The pending setup is compared with the one seen at the start; if it finished or changed
    // during the load, this edit no longer belongs to it.
    if (alive.expired() || pendingSetup() != setup) co_return;
    std::optional<Source> source;
    for (const Source& s : sources) {
      if (s.id == sourceId) source = s;
    }
    if (!source || source->share) co_return;
    const std::optional<SourceEditKind> kind = co_await openEditor(*source, false);
    // A closed editor or an edit of another kind does not restart the import; a changed connection
    // does, provided the same setup is still pending.
    if (kind != SourceEditKind::connection || alive.expired() || pendingSetup() != setup) {
      co_return;
    }
    // The page is left before the import is retried. Popping may destroy this object, so nothing
    // after this block uses a member.
    if (services_.canPop && services_.canPop()) {
      services_.pop();
    } else if (services_.go) {
      services_.go("/home");
    }
    co_await retry(setup->profileId.value_or(""), sourceId);
    co_return;
  }
  // The remaining actions work on a source picked here; any other string ends without a message.
  if (action != "refresh-schedule" && action != "diagnostic" && action != "edit-epg") co_return;
  auto pending = container->read(sourcesProvider.future());
  const ProfileScopedList<Source> sources = co_await std::move(pending);
  if (alive.expired()) co_return;
  std::vector<Source> candidates;
  for (const Source& s : sources) {
    // Shared sources cannot be chosen for "edit-epg". With one own and one shared source,
    // "edit-epg" has one candidate and skips the choice sheet, while "diagnostic" has two and
    // opens it.
    if (action != "edit-epg" || !s.share) candidates.push_back(s);
  }
  std::optional<Source> chosen;
  // Sources exist but all of them are shared, so the action is reported as unavailable. A profile
  // with no sources is offered the add page below instead.
  if (candidates.empty() && !sources.empty()) {
    snack(l10n.settingsSearchUnavailable());
    co_return;
  }
  if (sources.empty()) {
    const bool add = co_await ask(l10n.noSources(), QString(), l10n.addSourceTitle(), false);
    if (add && !alive.expired()) services_.push("/settings/add-source");
    co_return;
  }
  if (candidates.size() == 1) {
    chosen = candidates.front();
  } else {
    chosen = co_await pickSource(candidates);
  }
  if (!chosen || alive.expired()) co_return;
  if (action == "edit-epg") {
    co_await openEditor(*chosen, true);
  } else {
    // Of the accepted actions, the two that get here are spelled like their route leaves, so the
    // action serves as the leaf.
    services_.push(sourceRoute(chosen->id, action.c_str()));
  }
}

QCoro::Task<std::optional<SourceEditKind>> SourcesPageModel::openEditor(Source source,
                                                                        bool focusEpg) {
  EditSourceSheetServices sheet;
  sheet.container = services_.container;
  // The sheet gets a copy of the callback, so its messages do not go through the page.
  const auto snackBar = services_.showSnackBar;
  sheet.showSnackBar = [snackBar](const QString& text) {
    if (snackBar) snackBar(text, Millis(4000));
  };
  std::weak_ptr<bool> alive = alive_;
  auto present = [this, alive](EditSourceSheetModel* model) {
    // The editor may be presented after the page has gone; the captured this must not be used
    // then.
    if (alive.expired()) return;
    editor_ = model;
    emit editorChanged();
    connect(model, &EditSourceSheetModel::closed, this, [this, model] {
      // Clears the property just for the model it still points to, so a late close of an older
      // sheet does not hide a newer one.
      if (editor_ == model) {
        editor_ = nullptr;
        emit editorChanged();
      }
    });
  };
  co_return co_await openSourceEditor(std::move(sheet), std::move(source), focusEpg, present, this);
}

// Shows one question at a time and suspends until it is answered. A new question ends the one
// before it, whose waiter gets false.
QCoro::Task<bool> SourcesPageModel::ask(QString title, QString message, QString confirm,
                                        bool destructive) {
  if (dialog_) {
    dialog_->done->complete();
    dialog_.reset();
  }
  Dialog dialog{title,
                message,
                confirm,
                destructive,
                std::make_shared<SharedCompletion>(),
                std::make_shared<bool>(false)};
  // Local shares of the completion and the answer keep them alive for this waiter after dialog_ is
  // reset or replaced.
  auto done = dialog.done;
  auto answer = dialog.answer;
  dialog_ = std::move(dialog);
  emit dialogChanged();
  co_await done->wait();
  co_return *answer;
}

void SourcesPageModel::answerDialog(bool yes) {
  if (!dialog_) return;
  // Taken out of dialog_ before anyone is told, so a second button press finds no dialog. The
  // answer is written before the completion, because the waiter reads it on resuming.
  Dialog dialog = std::move(*dialog_);
  dialog_.reset();
  *dialog.answer = yes;
  emit dialogChanged();
  dialog.done->complete();
}

// Each call has its own result object. If a second choice replaces the first, the earlier waiter
// still reads its own empty result and not the new pick.
QCoro::Task<std::optional<Source>> SourcesPageModel::pickSource(std::vector<Source> candidates) {
  if (choiceDone_) choiceDone_->complete();
  choices_ = std::move(candidates);
  auto done = std::make_shared<SharedCompletion>();
  auto result = std::make_shared<std::optional<Source>>();
  choiceDone_ = done;
  choice_ = result;
  emit choiceChanged();
  co_await done->wait();
  co_return *result;
}

// An id that matches no candidate leaves the result empty, which closes the sheet as a cancel.
void SourcesPageModel::choose(const QString& sourceId) {
  if (!choiceDone_) return;
  for (const Source& s : choices_) {
    if (s.id == sourceId.toStdString()) *choice_ = s;
  }
  // The completion is moved out and the state cleared before the signal, so the sheet sees no rows
  // and a repeated call returns early. The waiter is released last, with its result already
  // stored.
  auto done = std::move(choiceDone_);
  choiceDone_.reset();
  choices_.clear();
  emit choiceChanged();
  done->complete();
}

QVariantList SourcesPageModel::choiceRows() const {
  QVariantList rows;
  for (const Source& s : choices_) {
    rows.push_back(QVariantMap{{"id", QString::fromStdString(s.id)},
                               {"name", QString::fromStdString(s.name)}});
  }
  return rows;
}

void SourcesPageModel::retryLoad() {
  // Asks for a fresh read; the outcome reaches the page through the listener set up in start.
  if (services_.container) services_.container->invalidate(sourcesProvider);
}

void SourcesPageModel::addSource() {
  if (services_.push) services_.push("/settings/add-source");
}

}  // namespace ombrix
