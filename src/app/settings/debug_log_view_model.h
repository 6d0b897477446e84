#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QColor>
#include <QCoro/QCoroTask>

#include "base/async/clock.h"
#include "runtime/logging/log_entry.h"

namespace ombrix {

class AppLogger;
class DebugLogUploader;

// What the debug-log screen needs from the rest of the application.
struct DebugLogServices {
  AppLogger* logger = nullptr;
  Clock* clock = nullptr;
  std::shared_ptr<DebugLogUploader> uploader;  // null: uploads fail with "Error: …"
  // The current profile's id; throws when there is none.
  std::function<QCoro::Task<std::string>()> currentProfileId;
  // Adds native player lines stored while nobody listened; may be empty.
  std::function<QCoro::Task<void>()> reloadPersistedNativeLogs;
  std::string version;
  std::string buildNumber;
};

// The debug-log screen: the application log live, a level filter, Clear and
// the upload to the backend. Rows are the filtered entries newest first (the
// view lays them out bottom-up, so the newest is at the bottom).
//
// Thread affinity: the UI thread. Destroying the model drops the outcome of
// an upload still running.
class DebugLogViewModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int filterLevel READ filterLevel WRITE setFilterLevel NOTIFY filterChanged)
  Q_PROPERTY(QString counterText READ counterText NOTIFY countsChanged)
  Q_PROPERTY(bool empty READ empty NOTIFY countsChanged)
  Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
  Q_PROPERTY(QString status READ status NOTIFY statusChanged)
  Q_PROPERTY(bool statusIsError READ statusIsError NOTIFY statusChanged)
  Q_PROPERTY(QStringList filterNames READ filterNames CONSTANT)
  // The filter menu's entry in force (index into filterNames).
  Q_PROPERTY(int filterIndex READ filterIndex NOTIFY filterChanged)

 public:
  enum Role {
    TimeRole = Qt::UserRole + 1,
    LevelRole,
    LevelColorRole,
    TagRole,
    MessageRole,
    MarkupRole  // the whole line as escaped styled text
  };

  // Uses the process-wide services (see `setDefaultServices`).
  explicit DebugLogViewModel(QObject* parent = nullptr);
  DebugLogViewModel(DebugLogServices services, QObject* parent = nullptr);
  ~DebugLogViewModel() override;

  // The services of models that QML creates; set once by start-up.
  static void setDefaultServices(DebugLogServices services);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // -1: every level; else the lowest level shown (0 debug … 3 error).
  int filterLevel() const { return filterLevel_ ? static_cast<int>(*filterLevel_) : -1; }
  void setFilterLevel(int level);
  // The filter menu: "All", "DBG", "INF", "WRN", "ERR"; index 0 clears.
  QStringList filterNames() const;
  Q_INVOKABLE void chooseFilter(int menuIndex);
  int filterIndex() const { return filterLevel() + 1; }

  QString counterText() const;
  bool empty() const { return filtered_.empty(); }
  bool sending() const { return sending_; }
  QString status() const { return status_; }
  bool statusIsError() const { return status_.startsWith(QStringLiteral("Error")); }

  Q_INVOKABLE void clear();
  Q_INVOKABLE void send();
  // The upload itself; refuses a second start while one runs.
  QCoro::Task<void> sendLogs();

  // The line texts, for tests and the view: "08:05:09", "DBG".
  static QString timeText(const DateTime& ts);
  static QString levelText(LogLevel level);
  static QColor levelColor(LogLevel level);
  // Time (dark grey), level (bold, its colour), "[tag]" (middle grey) and
  // message (light grey); every outside text escaped.
  static QString lineMarkup(const LogEntry& entry);

 signals:
  void filterChanged();
  void countsChanged();
  void sendingChanged();
  void statusChanged();
  // 800 ms after a successful upload: the view closes the screen.
  void closeRequested();

 private:
  void reload();
  void refilter();
  void setStatus(QString status);
  void setSending(bool sending);

  DebugLogServices services_;
  std::vector<LogEntry> entries_;
  std::vector<const LogEntry*> filtered_;  // newest first
  std::optional<LogLevel> filterLevel_;
  bool sending_ = false;
  QString status_;
  std::unique_ptr<ClockTimer> closeTimer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
