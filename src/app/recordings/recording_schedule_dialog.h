#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "app/recordings/recording_dialogs.h"
#include "base/async/clock.h"
#include "core/recordings/recording_notifier.h"
#include "models/channel.h"
#include "models/epg_program.h"

namespace ombrix {

// What the recording dialogs need: the notifier, where dialogs show, the
// clock, the names of the account's profiles, the toast and the texts.
struct RecordingViewServices {
  std::shared_ptr<RecordingNotifier> notifier;
  RecordingDialogHost* host = nullptr;
  Clock* clock = nullptr;  // Clock::system() when null
  // The name of the account's profile `id`; none when it is not in the list.
  std::function<std::optional<std::string>(const std::string& id)> profileName;
  // Shows `message` as a toast for 4 seconds.
  std::function<void(const QString& message)> toast;
  // A recording's time range; by default in the recording texts' own
  // language (recordingTimeRange).
  std::function<QString(const DateTime& start, const DateTime& end)> timeRange;
  std::function<RecordingStrings()> strings;
  bool tv = false;

  Clock& clockOrSystem() const { return clock ? *clock : Clock::system(); }
  RecordingStrings texts() const;
  QString range(const DateTime& start, const DateTime& end) const;
  QString rangeMs(int64_t startMs, int64_t endMs) const;
  // The profile line of a job: the account's name for its profile, else its
  // "profileName", else "Another profile".
  std::string profileOf(const RecordingJob& job) const;
};

namespace state {
class ProviderContainer;
}

// The recording views' services of the application over `container`, the
// dialogs shown on `host`.
RecordingViewServices appRecordingViewServices(state::ProviderContainer& container,
                                               RecordingDialogHost* host);

// The schedule dialog of one guide programme: the margins (the state's
// defaults at opening), the every-airing switch, the effective range and
// its errors. Record submits; a conflict asks through the conflict dialog
// and, when the user replaces, submits again with the ids replaced so far.
class RecordingScheduleModel : public RecordingMarginsModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by showRecordingScheduleDialog")
  Q_PROPERTY(QString programmeTitle READ programmeTitle CONSTANT)
  Q_PROPERTY(QString channelName READ channelName CONSTANT)
  Q_PROPERTY(bool recurring READ recurring WRITE setRecurring NOTIFY changed)
  Q_PROPERTY(QString range READ rangeText NOTIFY changed)
  Q_PROPERTY(bool remainingOnly READ remainingOnly NOTIFY changed)

 public:
  RecordingScheduleModel(RecordingViewServices services, Channel channel, EpgProgram programme,
                         QObject* parent = nullptr);

  QString programmeTitle() const { return QString::fromStdString(programme_.title); }
  QString channelName() const { return QString::fromStdString(channel_.name); }
  bool recurring() const { return recurring_; }
  void setRecurring(bool on);
  QString rangeText() const;
  bool remainingOnly() const;
  // The effective (start, end) now.
  std::pair<DateTime, DateTime> range() const;

  Q_INVOKABLE void submit();
  // Time moved on: the range and the late-start line follow.
  Q_INVOKABLE void tick() { emit changed(); }

 private:
  QCoro::Task<void> submitting(std::vector<std::string> replaceIds);

  RecordingViewServices services_;
  Channel channel_;
  EpgProgram programme_;
  bool recurring_ = false;
};

// Refreshes the recording state, then shows the schedule dialog of
// `programme` on `channel` while `view` lives; answers `false` after a
// recording was scheduled, none when the user cancelled or dismissed it, the
// view went or the refresh failed (its failure then shows as a toast).
QCoro::Task<std::optional<bool>> showRecordingScheduleDialog(QObject* view,
                                                             RecordingViewServices services,
                                                             Channel channel, EpgProgram programme);

}  // namespace ombrix
