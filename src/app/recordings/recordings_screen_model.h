#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "app/kit/content_model.h"
#include "app/recordings/recording_dialogs.h"
#include "app/recordings/recording_schedule_dialog.h"
#include "app/recordings/recordings_screen_lists.h"
#include "core/player/playback_request.h"
#include "runtime/state/container.h"
#include "runtime/state/value_stream.h"

namespace ombrix {

class AppContext;
class AppLifecycleTracker;

// The enums of the recordings views (QML: `RecordingsView.Icon` …).
namespace recordings_view {
Q_NAMESPACE
QML_NAMED_ELEMENT(RecordingsView)
// The job-state icon of a card.
enum class Icon { running, playable, other };
Q_ENUM_NS(Icon)
}  // namespace recordings_view

// The job cards of one tab, keyed by job id. Roles: jobId, title,
// timeRange, statusLabel, running, sizeLine ("· 12 MB", or empty), reasonLine, interruptionsTitle,
// interruptionReasons, interruptionRanges, icon (Icon) and one flag per
// action (canPlay, canStop, canFinishSetup, canReplace, canEdit, canCancel,
// canDelete).
class RecordingJobCardsModel : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role {
    jobId = Qt::UserRole + 1,
    title,
    timeRange,
    statusLabel,
    running,
    sizeLine,
    reasonLine,
    interruptionsTitle,
    interruptionReasons,
    interruptionRanges,
    icon,
    canPlay,
    canStop,
    canFinishSetup,
    canReplace,
    canEdit,
    canCancel,
    canDelete
  };
  using Range = std::function<QString(const RecordingJob&)>;
  explicit RecordingJobCardsModel(Range range, QObject* parent = nullptr)
      : QAbstractListModel(parent), range_(std::move(range)) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  int count() const { return rowCount(); }

  void setCards(std::vector<RecordingJobCard> cards);
  const std::vector<RecordingJobCard>& cards() const { return cards_; }
  const RecordingJobCard* find(const std::string& id) const;

 signals:
  void countChanged();

 private:
  Range range_;
  std::vector<RecordingJobCard> cards_;
};

// The rule cards. Roles: ruleId, title, statusLine, marginsLine, paused.
class RecordingRuleCardsModel : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role { ruleId = Qt::UserRole + 1, title, statusLine, marginsLine, paused };
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  int count() const { return rowCount(); }

  void setCards(std::vector<RecordingRuleCard> cards);
  const std::vector<RecordingRuleCard>& cards() const { return cards_; }

 signals:
  void countChanged();

 private:
  std::vector<RecordingRuleCard> cards_;
};

// What the recordings screen needs beside the recording views' services.
struct RecordingsScreenServices {
  RecordingViewServices view;  // the host is the screen's own when null
  // The current profile's id; none while there is none.
  std::function<std::optional<std::string>()> currentProfileId;
  AppLifecycleTracker* lifecycle = nullptr;  // the application's when null
  // Pushes "/player" with the request.
  std::function<void(PlaybackRequest)> play;
  // Leaves the screen (back, else home).
  std::function<void()> leave;
};

void completeRecordingsScreenServices(RecordingsScreenServices& services, AppContext& content);

// The "/player" request of a recorded video.
PlaybackRequest recordingPlaybackRequest(const RecordingJob& job);

// "/settings/recordings": the current profile's recorded videos, followed
// programmes and planned airings, with their actions and dialogs. Follows
// the recording state; refreshes it at once and every 3 seconds while the
// application is resumed (not at all in the background; at once on return).
// Every change goes through `act`, which turns a failure into a 4-second
// toast, except the margin edit of a job, which fails inside its dialog.
//
// Thread affinity: the UI thread.
class RecordingsScreenModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(ombrix::RecordingJobCardsModel* videos READ videos CONSTANT)
  Q_PROPERTY(ombrix::RecordingJobCardsModel* planned READ planned CONSTANT)
  Q_PROPERTY(ombrix::RecordingRuleCardsModel* rules READ rules CONSTANT)
  Q_PROPERTY(ombrix::RecordingDialogHost* dialogs READ dialogs CONSTANT)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool error READ error NOTIFY changed)
  Q_PROPERTY(bool setupComplete READ setupComplete NOTIFY changed)
  Q_PROPERTY(bool showOccurrencesHeading READ showOccurrencesHeading NOTIFY changed)
  Q_PROPERTY(bool showPlannedEmpty READ showPlannedEmpty NOTIFY changed)
  Q_PROPERTY(bool showVideosEmpty READ showVideosEmpty NOTIFY changed)
  Q_PROPERTY(bool tv READ tv NOTIFY changed)

 public:
  explicit RecordingsScreenModel(QObject* parent = nullptr);
  RecordingsScreenModel(RecordingsScreenServices services, QObject* parent = nullptr);
  ~RecordingsScreenModel() override;

  void componentComplete() override;
  void start();

  RecordingJobCardsModel* videos() { return &videos_; }
  RecordingJobCardsModel* planned() { return &planned_; }
  RecordingRuleCardsModel* rules() { return &rules_; }
  RecordingDialogHost* dialogs() { return &dialogs_; }
  bool loading() const;
  bool error() const;
  bool setupComplete() const;
  bool showOccurrencesHeading() const { return lists_.showOccurrencesHeading(); }
  bool showPlannedEmpty() const { return lists_.showPlannedEmpty(); }
  bool showVideosEmpty() const { return lists_.videos.empty(); }
  bool tv() const { return services_.view.tv; }
  bool polling() const { return poll_ != nullptr; }
  const RecordingsScreenLists& lists() const { return lists_; }

  Q_INVOKABLE void play(const QString& jobId);
  Q_INVOKABLE void stop(const QString& jobId);
  Q_INVOKABLE void cancel(const QString& jobId);
  Q_INVOKABLE void remove(const QString& jobId);
  Q_INVOKABLE void finishSetup();
  Q_INVOKABLE void replace(const QString& jobId);
  Q_INVOKABLE void edit(const QString& jobId);
  Q_INVOKABLE void toggleRulePaused(const QString& ruleId);
  Q_INVOKABLE void editRule(const QString& ruleId);
  Q_INVOKABLE void deleteRule(const QString& ruleId);
  Q_INVOKABLE void openSettings();
  // Pull-to-refresh, "Retry" and the poll.
  Q_INVOKABLE void refresh();
  Q_INVOKABLE void leave();

  // The action, its failure shown as the 4-second toast; answers whether
  // it succeeded.
  QCoro::Task<bool> act(std::function<QCoro::Task<void>()> action);

 signals:
  void changed();

 private:
  QCoro::Task<void> refreshing();
  QCoro::Task<bool> confirm(QString title, QString message, QString confirmLabel);
  QCoro::Task<void> confirmThenCancel(std::string id, QString title, QString message,
                                      QString confirmLabel);
  QCoro::Task<void> resolveConflict(RecordingJob job);
  QCoro::Task<void> editJob(RecordingJob job);
  QCoro::Task<void> editRuleDialog(RecordingRule rule);
  QCoro::Task<void> settingsDialog();
  void run(QCoro::Task<void> task, const char* tag);
  void startPolling();
  void stopPolling();
  void lifecycleChanged(int state);
  void rebuild();
  const RecordingJobCard* card(const QString& id) const;
  RecordingNotifier* notifier() const { return services_.view.notifier.get(); }

  RecordingsScreenServices services_;
  RecordingDialogHost dialogs_;
  RecordingJobCardsModel videos_;
  RecordingJobCardsModel planned_;
  RecordingRuleCardsModel rules_;
  RecordingsScreenLists lists_;
  state::StreamSubscription stateSubscription_;
  std::vector<state::ProviderSubscription> cellSubscriptions_;
  std::unique_ptr<ClockTimer> poll_;
  QPointer<RecordingSettingsModel> settings_;
  bool refreshing_ = false;
  bool started_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
