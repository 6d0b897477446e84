/*
 * Edits one source's refresh schedule on a working copy and keeps the background-sync switch
 * beside it. onSources() takes the copy from the source list once; switchSchedule() and
 * changeKind() then change it, show it, send it and either adopt the saved source or restore the
 * previous one. Frequency dialogs are coroutines: pick() and pickCustom() wait on dialogDone_
 * until a slot called from QML writes dialogAnswer_ and completes it. saving_ and inFlight_ keep
 * schedule changes from overlapping, and work that resumes after an await checks alive_ before it
 * changes the screen.
 */
#include "app/sources/source_refresh_schedule_model.h"

#include <QVariantMap>

#include "app/kit/app_context.h"
#include "app/kit/snack_bar_host.h"
#include "base/async/async.h"
#include "base/async/shared_completion.h"
#include "core/sync/catalog_background_sync_settings.h"
#include "providers/profile_cells.h"
#include "providers/profile_preferences_sync_cells.h"
#include "providers/source_actions_cells.h"
#include "providers/source_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

// These names travel to QML in rows() and come back through changeFrequency(), so both directions
// use this one table.
const char* kindName(RefreshKind kind) {
  switch (kind) {
    case RefreshKind::catalogue:
      return "catalogue";
    case RefreshKind::live:
      return "live";
    case RefreshKind::movie:
      return "movie";
    case RefreshKind::series:
      return "series";
  }
  return "";
}

// The inverse of kindName(). A new kind must be added to this list too, or changeFrequency()
// ignores its row without a message. An unknown name gives no value.
std::optional<RefreshKind> kindOf(const QString& name) {
  for (RefreshKind kind :
       {RefreshKind::catalogue, RefreshKind::live, RefreshKind::movie, RefreshKind::series}) {
    if (name == QLatin1String(kindName(kind))) return kind;
  }
  return std::nullopt;
}

}  // namespace

SourceRefreshScheduleModel::SourceRefreshScheduleModel(QObject* parent)
    : SourceContentModel(parent) {}

SourceRefreshScheduleModel::SourceRefreshScheduleModel(SourceRefreshScheduleServices services,
                                                       QString sourceId, QObject* parent)
    : SourceContentModel(std::move(sourceId), parent), services_(std::move(services)) {}

// Completing a dialog only queues its waiters: nothing here throws but an
// allocation failure, which ends the process either way.
// NOLINTNEXTLINE(bugprone-exception-escape)
SourceRefreshScheduleModel::~SourceRefreshScheduleModel() {
  *alive_ = false;
  // Wakes a coroutine still waiting in pick() or pickCustom(). No answer was written, so it
  // returns an empty choice and changeKind() ends without saving.
  if (dialogDone_) dialogDone_->complete();
}

void SourceRefreshScheduleModel::componentComplete() {
  if (!content()) return;
  services_.container = &content()->container();
  services_.showToast = [](const QString& message) {
    showSnackBar(message, {.duration = Millis(4000), .hideCurrent = true});
  };
  start();
}

void SourceRefreshScheduleModel::start() {
  state::ProviderContainer* container = services_.container;
  // started_ is set only when a container exists, so a call without one leaves a later start
  // possible, and a repeated call adds no second set of subscriptions.
  if (!container || started_) return;
  started_ = true;
  subscriptions_.push_back(
      container->listen(sourcesStateProvider, [this](const auto&...) { onSources(); }));
  subscriptions_.push_back(
      container->listen(profilePreferencesSyncProvider, [this](const auto&...) {
        // The background-sync setting is read again whenever the preferences provider reports a
        // change and has a value, so a value that arrives after the first read below still reaches
        // the switch.
        if (services_.container->read(profilePreferencesSyncProvider).hasValue())
          detach(loadBackgroundSync(), "refresh schedule background sync");
      }));
  detach(loadBackgroundSync(), "refresh schedule background sync");
  onSources();
}

void SourceRefreshScheduleModel::onSources() {
  // The copy is taken once. Later list updates, including those caused by the invalidations after
  // a save, must not replace a change that is being shown or saved.
  if (copy_) return;
  const auto state = services_.container->read(sourcesStateProvider);
  // Judged afresh on each update until the copy exists, so a list that arrives after an error can
  // still turn the error view into content.
  failed_ = false;
  if (const auto& list = state.valueOrNull()) {
    for (const Source& s : *list) {
      if (s.id == sourceId().toStdString()) {
        copy_ = s;
        break;
      }
    }
    // A loaded list without this source id counts as a failure; otherwise the view would stay on
    // Loading.
    failed_ = !copy_;
  } else if (state.hasError()) {
    failed_ = true;
  }
  emit changed();
}

QCoro::Task<void> SourceRefreshScheduleModel::loadBackgroundSync() {
  std::weak_ptr<bool> alive = alive_;
  state::ProviderContainer* container = services_.container;
  // Copied before the first await, so the rest of the load does not need the model to still exist.
  const std::string sourceId = this->sourceId().toStdString();
  try {
    auto pending = container->read(currentProfileProvider.future());
    const Profile profile = co_await std::move(pending);
    const bool enabled = co_await CatalogBackgroundSyncSettings::isEnabled(sourceId, profile.id);
    // The value read may be older than the one being stored, so a running save wins and this
    // result is dropped.
    if (alive.expired() || savingBackgroundSync_) co_return;
    backgroundSync_ = enabled;
    // If reading the profile or the setting throws, the switch keeps the value it had, and no
    // message is shown.
    emit changed();
  } catch (...) {
  }
}

SourceRefreshScheduleModel::View SourceRefreshScheduleModel::view() const {
  // The copy comes first: once there is something to edit, failed_ no longer matters.
  if (copy_) return View::Content;
  return failed_ ? View::Error : View::Loading;
}

QVariantList SourceRefreshScheduleModel::rows() const {
  QVariantList out;
  // scheduleOn() is true only when copy_ holds a source, which is what allows the lambda below to
  // dereference it.
  if (!scheduleOn()) return out;
  const AppLocalizations& l10n = AppLocalizations::instance();
  // Only the row whose kind is being saved is marked busy, whereas busy() covers the whole screen.
  const auto add = [&](RefreshKind kind, const QString& label, const QString& subtitle) {
    out.push_back(QVariantMap{{"kind", QString::fromLatin1(kindName(kind))},
                              {"label", label},
                              {"subtitle", subtitle},
                              {"value", refreshFrequencyLabel(l10n, refreshDaysFor(*copy_, kind))},
                              {"busy", inFlight_.count(kind) > 0}});
  };
  if (copy_->isXtream()) {
    add(RefreshKind::live, l10n.liveTV(), {});
    add(RefreshKind::movie, l10n.movies(), {});
    add(RefreshKind::series, l10n.series(), {});
  } else {
    add(RefreshKind::catalogue, l10n.refreshCatalogue(), l10n.refreshM3uExplanation());
  }
  return out;
}

// Callers await this inside their try block, so a provider that fails to deliver the actions leads
// to the same rollback and message as a refused save.
QCoro::Task<std::shared_ptr<SourceActions>> SourceRefreshScheduleModel::actions() {
  auto pending = services_.container->read(sourceActionsProvider.future());
  co_return co_await std::move(pending);
}

void SourceRefreshScheduleModel::showSaveError() {
  if (services_.showToast)
    services_.showToast(AppLocalizations::instance().refreshScheduleSaveError());
}

void SourceRefreshScheduleModel::setEnabled(bool enabled) {
  detach(switchSchedule(enabled), "refresh schedule switch");
}

QCoro::Task<void> SourceRefreshScheduleModel::switchSchedule(bool enabled) {
  if (!copy_ || busy()) co_return;
  // Kept whole for the rollback, since copy_ shows the new state before the backend has agreed.
  const Source previous = *copy_;
  RefreshScheduleSwitch change = switchRefreshSchedule(previous, enabled);
  saving_ = true;
  copy_ = change.copy;
  emit changed();
  std::weak_ptr<bool> alive = alive_;
  state::ProviderContainer* container = services_.container;
  const std::string sourceId = previous.id;
  bool offAfter = false;
  try {
    const std::shared_ptr<SourceActions> sourceActions = co_await actions();
    const Source saved = co_await sourceActions->updateAutoSync(sourceId, change.edit);
    if (alive.expired()) co_return;
    // The saved source replaces the assumed one, so anything the backend adjusted is what the
    // screen shows.
    copy_ = saved;
    container->invalidate(sourcesProvider);
    container->invalidate(userSourcesProvider);
    // Switching the schedule off also switches background sync off, but only after the save
    // succeeded and only if it was on.
    offAfter = !enabled && backgroundSync_;
  } catch (...) {
    if (alive.expired()) co_return;
    copy_ = previous;
    showSaveError();
  }
  saving_ = false;
  emit changed();
  // Has to follow the clearing of saving_, because storeBackgroundSync() returns at once while
  // that flag is set.
  if (offAfter) co_await storeBackgroundSync(false);
}

void SourceRefreshScheduleModel::changeFrequency(const QString& kind) {
  if (const auto k = kindOf(kind)) detach(changeKind(*k), "refresh frequency");
}

QCoro::Task<void> SourceRefreshScheduleModel::changeKind(RefreshKind kind) {
  if (!copy_ || busy()) co_return;
  std::weak_ptr<bool> alive = alive_;
  const int64_t current = refreshDaysFor(*copy_, kind);
  const std::optional<int64_t> chosen = co_await pick(current);
  // The dialog may stay open for a long time, so the conditions checked at the start are checked
  // again. A dismissed dialog or the frequency already in use sends nothing.
  if (alive.expired() || !chosen || *chosen == current || !copy_ || busy()) co_return;
  // Taken after the dialog, not before it, so a rollback returns to the state the user saw when
  // choosing.
  const Source previous = *copy_;
  inFlight_.insert(kind);
  copy_ = withChangedRefreshKind(previous, kind, *chosen);
  emit changed();
  state::ProviderContainer* container = services_.container;
  try {
    const std::shared_ptr<SourceActions> sourceActions = co_await actions();
    const Source saved =
        co_await sourceActions->updateAutoSync(previous.id, refreshScheduleEditOf(*copy_));
    if (alive.expired()) co_return;
    copy_ = saved;
    container->invalidate(sourcesProvider);
    container->invalidate(userSourcesProvider);
  } catch (...) {
    if (alive.expired()) co_return;
    copy_ = previous;
    showSaveError();
  }
  // Runs after success and failure alike; a kind left in the set would keep busy() true and block
  // all further schedule changes.
  inFlight_.erase(kind);
  emit changed();
}

void SourceRefreshScheduleModel::setBackgroundSync(bool enabled) {
  detach(storeBackgroundSync(enabled), "background sync switch");
}

QCoro::Task<void> SourceRefreshScheduleModel::storeBackgroundSync(bool enabled) {
  // Waits for no one: while the schedule or this switch is being saved, the request is dropped,
  // not queued.
  if (saving_ || savingBackgroundSync_ || !inFlight_.empty()) co_return;
  savingBackgroundSync_ = true;
  std::weak_ptr<bool> alive = alive_;
  state::ProviderContainer* container = services_.container;
  const std::string sourceId = this->sourceId().toStdString();
  const auto toast = services_.showToast;
  try {
    auto pending = container->read(currentProfileProvider.future());
    const Profile profile = co_await std::move(pending);
    co_await CatalogBackgroundSyncSettings::setEnabled(sourceId, profile.id, enabled);
    // Unlike the schedule, this value changes only once it is stored. After a failure there is
    // nothing to restore, and the changed() below makes the view read the old value again.
    if (!alive.expired()) backgroundSync_ = enabled;
  } catch (...) {
    if (!alive.expired()) showSaveError();
  }
  if (alive.expired()) co_return;
  savingBackgroundSync_ = false;
  emit changed();
}

QCoro::Task<std::optional<int64_t>> SourceRefreshScheduleModel::pick(int64_t current) {
  // A dialog that is still waiting is ended first. Its coroutine holds its own answer object,
  // which is still empty, so it returns no choice and cannot pick up the new dialog's answer.
  if (dialogDone_) dialogDone_->complete();
  auto done = std::make_shared<SharedCompletion>();
  auto answer = std::make_shared<std::optional<int64_t>>();
  dialogDone_ = done;
  dialogAnswer_ = answer;
  // A value here means that the frequency dialog is open; choiceRows() and the two slots that
  // answer it depend on that.
  choiceCurrent_ = current;
  emit dialogChanged();
  co_await done->wait();
  std::optional<int64_t> chosen = *answer;
  // "Other" is not a frequency itself: the custom dialog follows, and its answer becomes the
  // result, so changeKind() sees a single choice. An empty answer never matches.
  if (chosen == kOtherRefreshFrequency) {
    std::weak_ptr<bool> alive = alive_;
    if (alive.expired()) co_return std::nullopt;
    chosen = co_await pickCustom(current);
  }
  co_return chosen;
}

QCoro::Task<std::optional<int64_t>> SourceRefreshScheduleModel::pickCustom(int64_t current) {
  auto done = std::make_shared<SharedCompletion>();
  auto answer = std::make_shared<std::optional<int64_t>>();
  dialogDone_ = done;
  dialogAnswer_ = answer;
  customOpen_ = true;
  // Suggests the current frequency, but 1 in place of 0: a current value of 7 prefills "7", and 0
  // prefills "1".
  customPrefill_ = QString::number(current == 0 ? 1 : current);
  customError_.clear();
  emit dialogChanged();
  co_await done->wait();
  co_return *answer;
}

QVariantList SourceRefreshScheduleModel::choiceRows() const {
  QVariantList out;
  if (!choiceCurrent_) return out;
  const AppLocalizations& l10n = AppLocalizations::instance();
  for (int64_t days : refreshFrequencyChoices()) {
    out.push_back(
        QVariantMap{{"days", qint64(days)},
                    {"label", days == kOtherRefreshFrequency ? l10n.refreshOther()
                                                             : refreshFrequencyLabel(l10n, days)},
                    {"checked", days == *choiceCurrent_}});
  }
  return out;
}

void SourceRefreshScheduleModel::pickFrequency(int days) {
  // Both dialogs share dialogDone_, so choiceCurrent_ tells which one is open. A late tap on a
  // closed frequency dialog must not answer the custom one.
  if (!dialogDone_ || !choiceCurrent_) return;
  *dialogAnswer_ = days;
  choiceCurrent_.reset();
  emit dialogChanged();
  // The answer is written before this, because the waiter reads it on waking. The member is
  // emptied before complete() runs, so that a dialog opened as a result keeps its own completion.
  std::exchange(dialogDone_, nullptr)->complete();
}

// Leaves the answer empty, which pick() returns as no choice.
void SourceRefreshScheduleModel::dismissFrequency() {
  if (!dialogDone_ || !choiceCurrent_) return;
  choiceCurrent_.reset();
  emit dialogChanged();
  std::exchange(dialogDone_, nullptr)->complete();
}

void SourceRefreshScheduleModel::saveCustom(const QString& text) {
  if (!dialogDone_ || !customOpen_) return;
  const std::optional<int64_t> days = parseCustomRefreshDays(text.trimmed());
  // Refused text leaves the completion pending: the dialog stays open with the error, the
  // coroutine keeps waiting, and the user can correct the number and save again.
  if (!days) {
    customError_ = AppLocalizations::instance().refreshDaysRange();
    emit dialogChanged();
    return;
  }
  *dialogAnswer_ = *days;
  customOpen_ = false;
  emit dialogChanged();
  std::exchange(dialogDone_, nullptr)->complete();
}

// Cancelling ends the whole choice; it does not lead back to the list of frequencies, since pick()
// passes the empty answer on.
void SourceRefreshScheduleModel::cancelCustom() {
  if (!dialogDone_ || !customOpen_) return;
  customOpen_ = false;
  emit dialogChanged();
  std::exchange(dialogDone_, nullptr)->complete();
}

}  // namespace ombrix
