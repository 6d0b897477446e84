/*
 * Shows the SIMKL or Seenr section of the current profile and runs its actions. `start` subscribes
 * to the profile and the status, and `refresh` copies both into the members that the texts and
 * views read. `busy_` admits one action at a time: a change of automatic synchronisation, a
 * disconnection or a manual synchronisation. The last goes from `runSyncAndWait` to `pollResult`,
 * which repeats on a timer until a final result, a failure or the result limit. `job_` names the
 * synchronisation being followed, and an answer for another job is dropped.
 */
#include "app/services/tracker_settings_model.h"

#include <stdexcept>

#include "app/kit/app_context.h"
#include "base/async/async.h"
#include "core/tracking_services/tracking_status_text.h"
#include "providers/profile_cells.h"
#include "providers/simkl_seenr_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/l10n/date_skeleton_format.h"
#include "runtime/platform/app_lifecycle_tracker.h"

namespace ombrix {

TrackerSettingsModel::TrackerSettingsModel(QObject* parent) : ServiceSectionModel(parent) {}

TrackerSettingsModel::TrackerSettingsModel(Service service, ServiceSectionServices services,
                                           QObject* parent)
    : TrackerSettingsModel(parent) {
  service_ = service;
  services_ = std::move(services);
}

void TrackerSettingsModel::setService(Service service) {
  // Chosen once, before the section starts.
  if (service == service_ || tracker_) return;
  service_ = service;
  emit changed();
}

DeviceSyncServiceKind TrackerSettingsModel::kind() const {
  return service_ == Service::simkl ? DeviceSyncServiceKind::simkl : DeviceSyncServiceKind::seenr;
}

void TrackerSettingsModel::start() {
  completeServiceSectionServices(services_, content());
  // A set `tracker_` marks the section as started, so a second call does not subscribe again.
  if (!services_.container || tracker_) return;
  tracker_ = deviceSyncService(*services_.container, kind());
  // Needs the lifecycle that `completeServiceSectionServices` has just filled in.
  connect(services_.lifecycle, &AppLifecycleTracker::lifecycleChanged, this,
          &TrackerSettingsModel::onLifecycle);
  auto changed = [this](const auto&...) { refresh(); };
  subscriptions_.push_back(services_.container->listen(currentProfileProvider, changed));
  subscriptions_.push_back(services_.container->listen(
      kind() == DeviceSyncServiceKind::simkl ? simklStatusProvider : seenrStatusProvider, changed));
  // Takes the present values at once instead of waiting for the first change.
  refresh();
}

void TrackerSettingsModel::refresh() {
  state::ProviderContainer& container = *services_.container;
  const std::optional<std::string> id = knownProfileId(container);
  // An id that becomes unknown also counts as a change, so a profile that reloads and returns with
  // the same id resets the action state as well.
  if (id != profileId_) {
    // Another profile: the manual synchronisation is no longer followed.
    syncTimer_.reset();
    job_.reset();
    profileId_ = id;
    busy_ = false;
    message_.clear();
  }
  const state::AsyncValue<DeviceSyncStatus> status = container.read(
      kind() == DeviceSyncServiceKind::simkl ? simklStatusProvider : seenrStatusProvider);
  // An error is shown unless a reload is running over a value still held. An error with a reload
  // and an old value keeps the old status on screen; an error with a reload but no value shows as
  // failed.
  statusFailed_ = status.hasError() && (!status.isLoading() || !status.hasValue());
  // While a first load runs this is empty without `statusFailed_`, which `view` reports as
  // loading.
  status_ = statusFailed_ ? std::nullopt : status.valueOrNull();
  emit changed();
}

std::optional<ServiceSectionModel::StatusFacts> TrackerSettingsModel::statusFacts() const {
  if (!status_) return std::nullopt;
  return StatusFacts{status_->configured, status_->connected};
}

QString TrackerSettingsModel::lastSyncedText() const {
  if (!status_ || !status_->lastSyncedAt) return QString();
  const AppLocalizations& l = AppLocalizations::instance();
  const DateTime local = status_->lastSyncedAt->toLocal();
  // Date and time are formatted separately, each in the order and hour style of the locale, and
  // joined by a space.
  return l.lastSynced(formatDateSkeleton(l.catalogue(), local, "yMd") + u' ' +
                      formatDateSkeleton(l.catalogue(), local, "jm"));
}

QString TrackerSettingsModel::connectTitle() const {
  return AppLocalizations::instance().connectService(deviceSyncServiceName(kind()));
}

QString TrackerSettingsModel::connectSubtitle() const {
  const AppLocalizations& l = AppLocalizations::instance();
  return service_ == Service::simkl ? l.simklDescription() : l.seenrDescription();
}

QString TrackerSettingsModel::reconnectTitle() const {
  return AppLocalizations::instance().reconnectService(deviceSyncServiceName(kind()));
}

QString TrackerSettingsModel::syncTitle() const {
  const AppLocalizations& l = AppLocalizations::instance();
  return busy_ ? l.syncing() : l.sync();
}

QString TrackerSettingsModel::disconnectTitle() const {
  return AppLocalizations::instance().disconnectService(deviceSyncServiceName(kind()));
}

QString TrackerSettingsModel::disconnectQuestion() const {
  return AppLocalizations::instance().confirmDisconnectService(deviceSyncServiceName(kind()));
}

// Before `start` there is no tracker, and no profile counts as current.
bool TrackerSettingsModel::isCurrent(const std::string& profileId) const {
  return tracker_ && tracker_->isCurrentProfile(profileId);
}

// Needs the lifecycle to be set, which `start` does before anything can be synchronised.
bool TrackerSettingsModel::inForeground() const {
  return services_.lifecycle->state() == AppLifecycleState::resumed;
}

void TrackerSettingsModel::retryStatus() {
  if (!services_.container) return;
  // Only marks the status as outdated; the new one arrives through the subscription made in
  // `start`, which calls `refresh`.
  services_.container->invalidate(kind() == DeviceSyncServiceKind::simkl ? simklStatusProvider
                                                                         : seenrStatusProvider);
}

std::unique_ptr<ServiceDeviceFlow> TrackerSettingsModel::makeDeviceFlow(
    const std::string& profileId) {
  // Null makes `connectAccount` leave without opening a dialog.
  if (!tracker_) return nullptr;
  return std::make_unique<TrackerDeviceFlow>(services_, kind(), profileId);
}

void TrackerSettingsModel::setAutoSync(bool enabled) {
  // Setting the value already in force sends no request.
  if (!profileId_ || !autoSyncEnabled() || enabled == autoSync()) return;
  detach(mutate(*profileId_, false, enabled), "services");
}

void TrackerSettingsModel::disconnectConfirmed(const std::string& profileId) {
  // The last argument has no effect when disconnecting.
  detach(mutate(profileId, true, false), "services");
}

// The id is taken by value because the coroutine outlasts its caller: `answerDisconnect` passes a
// reference into `profileId_`, which `refresh` may replace during the wait.
QCoro::Task<void> TrackerSettingsModel::mutate(std::string profileId, bool disconnecting,
                                               bool enabled) {
  if (busy_) co_return;
  busy_ = true;
  message_.clear();
  emit changed();
  // Held by the coroutine, so the flag and the service remain usable if the section is deleted
  // during the wait.
  std::shared_ptr<bool> alive = alive_;
  std::shared_ptr<DeviceSyncService> tracker = tracker_;
  bool failed = false;
  try {
    if (disconnecting) {
      auto unlinking = tracker->disconnect(profileId);
      co_await std::move(unlinking);
    } else {
      auto toggling = tracker->toggleAutoSync(profileId, enabled);
      co_await std::move(toggling);
    }
  } catch (...) {
    failed = true;
  }
  // An answer for another profile leaves `busy_` and `message_` alone, as they now describe the
  // profile shown; `refresh` resets them on the change.
  if (!*alive || !isCurrent(profileId)) co_return;
  if (failed) message_ = AppLocalizations::instance().servicesLoadError();
  busy_ = false;
  emit changed();
}

void TrackerSettingsModel::runSync() { detach(runSyncAndWait(), "services"); }

QCoro::Task<void> TrackerSettingsModel::runSyncAndWait() {
  if (busy_ || !tracker_ || !profileId_) co_return;
  // A copy, because `profileId_` can change while the start is awaited.
  const std::string profileId = *profileId_;
  busy_ = true;
  message_.clear();
  // Sent before the request, so the section shows the running action during the wait.
  emit changed();
  std::shared_ptr<bool> alive = alive_;
  std::shared_ptr<DeviceSyncService> tracker = tracker_;
  std::optional<std::string> jobId;
  bool failed = false;
  try {
    auto starting = tracker->startSync(profileId, false);
    jobId = co_await std::move(starting);
  } catch (...) {
    failed = true;
  }
  if (!*alive || !isCurrent(profileId)) co_return;
  if (failed || !jobId) {
    // No job to follow ("missing sync job") fails as any start does.
    failSync(profileId);
    co_return;
  }
  // Each synchronisation gets its own object. `pollResult` compares the pointers, so an earlier
  // job does not match a later one even for the same profile.
  job_ = std::make_shared<SyncJob>(SyncJob{profileId, *jobId});
  auto polling = pollResult(job_);
  // Waits for the first reading only. Later ones run from the timer, so this coroutine can end
  // while `busy_` is still true.
  co_await std::move(polling);
}

QCoro::Task<void> TrackerSettingsModel::pollResult(std::shared_ptr<SyncJob> job) {
  // Drops a call for a replaced job, and a second reading while one is under way.
  if (!isCurrent(job->profileId) || job != job_ || job->inFlight) co_return;
  syncTimer_.reset();
  job->inFlight = true;
  std::shared_ptr<bool> alive = alive_;
  std::shared_ptr<DeviceSyncService> tracker = tracker_;
  std::optional<DeviceSyncResult> result;
  bool failed = false;
  try {
    auto reading = tracker->syncResult(job->profileId, job->jobId);
    result = co_await std::move(reading);
  } catch (...) {
    failed = true;
  }
  // The coroutine shares ownership of `job`, so this write is valid even if the model is gone;
  // members may be read only after the `*alive` test that follows.
  job->inFlight = false;
  if (!*alive || job != job_ || !isCurrent(job->profileId)) co_return;
  // One failed reading ends the synchronisation here; it is not repeated as a failed poll of a
  // device code can be.
  if (failed) {
    failSync(job->profileId);
    co_return;
  }
  const AppLocalizations& l = AppLocalizations::instance();
  if (result->isTerminal()) {
    // Runs for an unsuccessful final result as well as for a completed one.
    tracker->refreshUserState(job->profileId);
    job_.reset();
    busy_ = false;
    message_ = result->isCompleted() ? deviceSyncSummary(l, *result) : l.syncFailed();
    emit changed();
    co_return;
  }
  ++job->results;
  // Counts only answers that were not final. Reaching the limit ends the following, not the job:
  // nothing here cancels it at the service, and Seenr's message says so by speaking of the
  // background.
  if (job->results >= kMaxResults) {
    job_.reset();
    busy_ = false;
    message_ = service_ == Service::simkl ? l.errorRequestTimeout() : l.serviceSyncBackground();
    emit changed();
    co_return;
  }
  // Away from the foreground the step waits for the return.
  if (!inForeground()) co_return;
  // The callback holds its own `job`, so if another one has replaced it by then, `pollResult`
  // returns without a request.
  syncTimer_ = services_.container->clock().schedule(
      kResultPause, [this, job] { detach(pollResult(job), "services"); });
}

void TrackerSettingsModel::failSync(const std::string& profileId) {
  // A failure that belongs to another profile must not end the action of the one shown.
  if (!isCurrent(profileId)) return;
  job_.reset();
  syncTimer_.reset();
  busy_ = false;
  message_ = AppLocalizations::instance().syncFailed();
  emit changed();
}

void TrackerSettingsModel::onLifecycle(AppLifecycleState state) {
  if (state != AppLifecycleState::resumed) {
    // Only the wait is dropped; the job is kept for the return.
    syncTimer_.reset();
    return;
  }
  // A reading still under way arranges the next step itself when its answer comes. While the start
  // is still awaited `job_` is empty and there is nothing to read.
  if (busy_ && job_ && !job_->inFlight) detach(pollResult(job_), "services");
}

}  // namespace ombrix
