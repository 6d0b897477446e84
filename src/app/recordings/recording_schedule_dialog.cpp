/*
 * Schedules a recording of one guide programme through a dialog. showRecordingScheduleDialog
 * refreshes the notifier first, because the model takes its default margins from the notifier's
 * state, then waits on the dialog host. Submitting works out the effective range, checks it
 * against the known jobs, requests permissions and then schedules. A conflict on the way opens a
 * second dialog over the first, and agreeing to replace submits again with that job excluded.
 * RecordingViewServices carries the dependencies and supplies fallbacks for several that are
 * unset.
 */
#include "app/recordings/recording_schedule_dialog.h"

#include <algorithm>
#include <chrono>

#include <QPointer>

#include "app/kit/snack_bar_host.h"
#include "app/recordings/recording_texts.h"
#include "base/async/async.h"
#include "providers/profile_cells.h"
#include "providers/recording_cells.h"
#include "runtime/platform/platform_settings.h"
#include "runtime/platform/platform_utils.h"

namespace ombrix {

RecordingStrings RecordingViewServices::texts() const {
  return strings ? strings() : RecordingTexts::current();
}

QString RecordingViewServices::range(const DateTime& start, const DateTime& end) const {
  if (timeRange) return timeRange(start, end);
  return QString::fromStdString(recordingTimeRange(texts(), start, end, std::nullopt,
                                                   PlatformSettings::instance().use24HourFormat()));
}

QString RecordingViewServices::rangeMs(int64_t startMs, int64_t endMs) const {
  return range(DateTime::fromMillisecondsSinceEpoch(startMs),
               DateTime::fromMillisecondsSinceEpoch(endMs));
}

std::string RecordingViewServices::profileOf(const RecordingJob& job) const {
  if (profileName) {
    if (auto name = profileName(job.profileId())) return *name;
  }
  if (std::string name = job.text("profileName"); !name.empty()) return name;
  return texts().anotherProfile();
}

RecordingViewServices appRecordingViewServices(state::ProviderContainer& container,
                                               RecordingDialogHost* host) {
  RecordingViewServices services;
  services.notifier = container.read(recordingProvider);
  services.host = host;
  services.tv = PlatformUtils::isTVCached();
  services.toast = [](const QString& message) { ToastMessenger::showText(message); };
  // Captures the container by reference, so it must outlive the services. The profiles are read at
  // each call; while no list is available the answer is none and profileOf falls back to the job's
  // own name.
  services.profileName = [&container](const std::string& id) -> std::optional<std::string> {
    const auto profiles = container.read(profilesStateProvider);
    if (const auto& list = profiles.valueOrNull()) {
      for (const Profile& profile : *list) {
        if (profile.id == id) return profile.name;
      }
    }
    return std::nullopt;
  };
  return services;
}

// The base reads the texts, margins and TV flag from services before the member takes it over. The
// notifier must not be null.
RecordingScheduleModel::RecordingScheduleModel(RecordingViewServices services, Channel channel,
                                               EpgProgram programme, QObject* parent)
    : RecordingMarginsModel(Kind::schedule, QString::fromStdString(services.texts().record()),
                            services.tv, services.notifier->state().defaultBeforeMinutes,
                            services.notifier->state().defaultAfterMinutes, parent),
      services_(std::move(services)),
      channel_(std::move(channel)),
      programme_(std::move(programme)) {}

void RecordingScheduleModel::setRecurring(bool on) {
  if (busy() || recurring_ == on) return;
  recurring_ = on;
  emit changed();
}

// For a programme from 20:00 to 21:00 with before −5 and after 10, the range at 19:00 is 19:55 to
// 21:10. At 19:57 the early start has passed, so it begins at 19:57. Once the programme has begun
// the start is the current time, whatever the before margin.
std::pair<DateTime, DateTime> RecordingScheduleModel::range() const {
  const DateTime now = services_.clockOrSystem().now();
  const DateTime candidate = programme_.startTime.add(std::chrono::minutes(before()));
  const DateTime start = programme_.startTime < now || candidate < now ? now : candidate;
  return {start, programme_.endTime.add(std::chrono::minutes(after()))};
}

QString RecordingScheduleModel::rangeText() const {
  const auto [start, end] = range();
  return services_.range(start, end);
}

bool RecordingScheduleModel::remainingOnly() const {
  return programme_.startTime < services_.clockOrSystem().now();
}

void RecordingScheduleModel::submit() {
  if (busy() || !shown()) return;
  detach(submitting({}), "[recordings] schedule");
}

QCoro::Task<void> RecordingScheduleModel::submitting(std::vector<std::string> replaceIds) {
  QPointer<RecordingScheduleModel> self(this);
  // The strings are a local copy, so the failure handler can use them after a wait without going
  // through the model.
  const RecordingStrings strings = services_.texts();
  const auto [start, end] = range();
  const DateTime now = services_.clockOrSystem().now();
  // Margins can turn the range round: a programme from 20:00 to 20:30 with before 40 and after 0
  // would start at 20:40, after its end. This is reported before busy is set, so the form stays
  // editable.
  if (!(end > start && end > now)) {
    setError(QString::fromStdString(strings.invalidTime()));
    co_return;
  }
  setBusy(true);
  setError({});
  // A shared reference of its own keeps the notifier alive across the waits below, even if the
  // model goes.
  std::shared_ptr<RecordingNotifier> notifier = services_.notifier;
  std::optional<RecordingJob> conflicting;
  std::optional<QString> failure;
  std::optional<RecordingJob> scheduled;
  try {
    const int64_t startMs = recording::wholeMillis(start);
    const int64_t endMs = recording::wholeMillis(end);
    for (const RecordingJob& job : notifier->state().jobs) {
      const std::string status = job.status();
      // A job the user agreed to replace may still be in the list; without this skip the next
      // attempt would stop at the same conflict.
      if (std::find(replaceIds.begin(), replaceIds.end(), job.id()) != replaceIds.end()) continue;
      if (status != "scheduled" && status != "blocked" && status != "recording" &&
          status != "waiting") {
        continue;
      }
      // Touching ranges do not overlap: a job ending at 21:00 allows a start at 21:00, but not at
      // 20:55. Throwing sends a local conflict down the same path as one thrown by the notifier.
      if (job.number("startMs") < endMs && startMs < job.number("endMs"))
        throw RecordingConflict(job);
    }
    // The flag is true only for a start more than five seconds ahead; a range that begins now
    // passes false.
    auto asking = notifier->requestPermissions(start > now.add(std::chrono::seconds(5)));
    co_await std::move(asking);
    RecordingRequest request;
    request.channel = channel_;
    request.program = programme_;
    request.start = start;
    request.end = end;
    request.startOffsetMinutes = before();
    request.endOffsetMinutes = after();
    request.recurring = recurring_;
    request.replaceIds = replaceIds;
    auto scheduling = notifier->schedule(std::move(request));
    scheduled = co_await std::move(scheduling);
  } catch (const RecordingConflict& conflict) {
    conflicting = conflict.job();
  } catch (const std::exception& e) {
    failure = QString::fromStdString(strings.failure(e));
  }
  if (!self || !self->shown()) co_return;
  if (scheduled) {
    if (services_.toast) {
      services_.toast(QString::fromStdString(
          scheduled->status() == "blocked" ? strings.setupHint() : strings.scheduled()));
    }
    // Here false means scheduled, whereas the edit dialogs close with true on success. A dismissal
    // carries no value, so callers can tell the two apart.
    closeWith(false);
    co_return;
  }
  // Cleared before the question, so that declining returns to an editable form. A repeated
  // submission sets it again and works out the range afresh.
  setBusy(false);
  if (failure) {
    setError(*failure);
    co_return;
  }
  if (!conflicting || !services_.host) co_return;
  auto* dialog = new RecordingConfirmModel(
      Kind::conflict,
      {.title = QString::fromStdString(strings.conflict()),
       .message = QString::fromStdString(strings.conflictHint()),
       .confirmLabel = QString::fromStdString(strings.replace()),
       .secondaryLabel = QString::fromStdString(strings.keep()),
       .detailTitle = QString::fromStdString(conflicting->title()),
       .detailText =
           services_.rangeMs(conflicting->number("startMs"), conflicting->number("endMs")) +
           QLatin1Char('\n') +
           QString::fromStdString(strings.profile() + ": " + services_.profileOf(*conflicting))},
      services_.tv);
  auto asking = showRecordingDialog(services_.host, dialog);
  const std::optional<bool> replace = co_await std::move(asking);
  // Comparing with true treats both "keep" and a dismissal without a value as a refusal.
  if (!self || !self->shown() || replace != true) co_return;
  // The ids add up over the rounds: after replacing A and then meeting B, the next attempt
  // excludes both, so A is not asked about again.
  replaceIds.push_back(conflicting->id());
  auto again = self->submitting(std::move(replaceIds));
  co_await std::move(again);
}

QCoro::Task<std::optional<bool>> showRecordingScheduleDialog(QObject* view,
                                                             RecordingViewServices services,
                                                             Channel channel,
                                                             EpgProgram programme) {
  QPointer<QObject> caller(view);
  std::optional<QString> failure;
  try {
    auto refreshing = services.notifier->refresh();
    co_await std::move(refreshing);
  } catch (const std::exception& e) {
    failure = QString::fromStdString(services.texts().failure(e));
  }
  // Tested before the failure, so a view that went away during the refresh gets no toast either.
  if (!caller || !services.host) co_return std::nullopt;
  if (failure) {
    if (services.toast) services.toast(*failure);
    co_return std::nullopt;
  }
  // The host is copied out first because services is moved into the model below.
  RecordingDialogHost* host = services.host;
  auto* dialog =
      new RecordingScheduleModel(std::move(services), std::move(channel), std::move(programme));
  auto showing = showRecordingDialog(host, dialog);
  co_return co_await std::move(showing);
}

}  // namespace ombrix
