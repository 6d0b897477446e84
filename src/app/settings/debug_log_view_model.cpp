/*
 * Keeps a copy of the application log, filters it by level into list rows and uploads the log on
 * request. Each entry the logger reports causes the copy to be taken again and the rows to be
 * rebuilt, newest first. The rows are pointers into that copy, so any change to entries_ has to be
 * followed by refilter(). The upload is a coroutine that can outlive the model, so after a wait it
 * checks a weak pointer before it touches members.
 */
#include "app/settings/debug_log_view_model.h"

#include <mutex>
#include <stdexcept>

#include "base/async/async.h"
#include "runtime/logging/app_logger.h"
#include "runtime/logging/debug_log_upload.h"

namespace ombrix {

namespace {

std::mutex defaultsMutex;
// Returns a reference to shared state, so callers hold defaultsMutex for as long as they use it.
DebugLogServices& defaults() {
  static DebugLogServices services;
  return services;
}

// Only the logger and the clock get a substitute. The uploader and the profile callback may stay
// empty; sendLogs() tests for them and reports an error.
DebugLogServices withFallbacks(DebugLogServices s) {
  if (!s.logger) s.logger = &AppLogger::instance();
  if (!s.clock) s.clock = &Clock::system();
  return s;
}

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

// Models that already exist keep the services they copied at construction.
void DebugLogViewModel::setDefaultServices(DebugLogServices services) {
  std::lock_guard lock(defaultsMutex);
  defaults() = std::move(services);
}

// The lambda runs at once, so the lock covers just the copy and is released before the other
// constructor starts.
DebugLogViewModel::DebugLogViewModel(QObject* parent)
    : DebugLogViewModel(
          [] {
            std::lock_guard lock(defaultsMutex);
            return defaults();
          }(),
          parent) {}

DebugLogViewModel::DebugLogViewModel(DebugLogServices services, QObject* parent)
    : QAbstractListModel(parent), services_(withFallbacks(std::move(services))) {
  entries_ = services_.logger->entries();
  refilter();
  // The signal only serves as a trigger: its entry is ignored and the whole log is read again.
  connect(services_.logger, &AppLogger::logged, this, [this](const LogEntry&) { reload(); });
}

DebugLogViewModel::~DebugLogViewModel() { *alive_ = false; }

int DebugLogViewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(filtered_.size());
}

QVariant DebugLogViewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(filtered_.size())) return {};
  const LogEntry& e = *filtered_[static_cast<size_t>(index.row())];
  switch (role) {
    case TimeRole:
      return timeText(e.ts);
    case LevelRole:
      return levelText(e.level);
    case LevelColorRole:
      return levelColor(e.level);
    case TagRole:
      return QString::fromStdString(e.tag);
    case MarkupRole:
      return lineMarkup(e);
    case MessageRole:
    case Qt::DisplayRole:
      return QString::fromStdString(e.message);
    default:
      return {};
  }
}

QHash<int, QByteArray> DebugLogViewModel::roleNames() const {
  return {{TimeRole, "time"}, {LevelRole, "level"},     {LevelColorRole, "levelColor"},
          {TagRole, "tag"},   {MessageRole, "message"}, {MarkupRole, "markup"}};
}

// Text is escaped inside run, so a message containing "<b>" shows those characters instead of
// turning bold.
QString DebugLogViewModel::lineMarkup(const LogEntry& e) {
  const auto run = [](const QString& colour, const QString& text) {
    return QStringLiteral("<font color=\"%1\">%2</font>").arg(colour, text.toHtmlEscaped());
  };
  return run(QStringLiteral("#616161"), timeText(e.ts) + ' ') + QStringLiteral("<b>") +
         run(levelColor(e.level).name(), levelText(e.level) + ' ') + QStringLiteral("</b>") +
         run(QStringLiteral("#9E9E9E"),
             '[' + QString::fromStdString(e.tag) + QStringLiteral("] ")) +
         run(QStringLiteral("#E0E0E0"), QString::fromStdString(e.message));
}

// Converts to local time first; 8 h 5 min 9 s becomes "08:05:09".
QString DebugLogViewModel::timeText(const DateTime& ts) {
  const DateTime local = ts.toLocal();
  return twoDigits(local.hour()) + ':' + twoDigits(local.minute()) + ':' +
         twoDigits(local.second());
}

QString DebugLogViewModel::levelText(LogLevel level) {
  switch (level) {
    case LogLevel::debug:
      return QStringLiteral("DBG");
    case LogLevel::info:
      return QStringLiteral("INF");
    case LogLevel::warning:
      return QStringLiteral("WRN");
    case LogLevel::error:
      return QStringLiteral("ERR");
  }
  return {};
}

QColor DebugLogViewModel::levelColor(LogLevel level) {
  switch (level) {
    case LogLevel::debug:
      return QColor::fromRgba(0xFF888888);
    case LogLevel::info:
      return QColor::fromRgba(0xFF4FC3F7);
    case LogLevel::warning:
      return QColor::fromRgba(0xFFFFB74D);
    case LogLevel::error:
      return QColor::fromRgba(0xFFEF5350);
  }
  return {};
}

QStringList DebugLogViewModel::filterNames() const {
  return {QStringLiteral("All"), QStringLiteral("DBG"), QStringLiteral("INF"),
          QStringLiteral("WRN"), QStringLiteral("ERR")};
}

// Menu index 0 becomes -1, which means no filter; index 3 ("WRN") becomes level 2.
void DebugLogViewModel::chooseFilter(int menuIndex) { setFilterLevel(menuIndex - 1); }

void DebugLogViewModel::setFilterLevel(int level) {
  std::optional<LogLevel> next;
  // The cast relies on LogLevel running from debug = 0 to error = 3. Any number outside that range
  // removes the filter.
  if (level >= 0 && level <= 3) next = static_cast<LogLevel>(level);
  if (next == filterLevel_) return;
  filterLevel_ = next;
  refilter();
  emit filterChanged();
}

// Rows shown against the logger's own total, such as "3 / 120" with a filter on.
QString DebugLogViewModel::counterText() const {
  return QString::number(filtered_.size()) + QStringLiteral(" / ") +
         QString::number(services_.logger->length());
}

void DebugLogViewModel::reload() {
  entries_ = services_.logger->entries();
  refilter();
}

void DebugLogViewModel::refilter() {
  beginResetModel();
  filtered_.clear();
  // Walks backwards to put the newest first. The level is a minimum: with warning chosen, the
  // entries DBG, WRN, ERR give the rows ERR, WRN.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if (!filterLevel_ || it->level >= *filterLevel_) filtered_.push_back(&*it);
  endResetModel();
  emit countsChanged();
}

// Empties the logger itself, not just this view, and also removes the last upload's status text.
void DebugLogViewModel::clear() {
  services_.logger->clear();
  entries_.clear();
  refilter();
  setStatus({});
}

void DebugLogViewModel::setStatus(QString status) {
  if (status == status_) return;
  status_ = std::move(status);
  emit statusChanged();
}

void DebugLogViewModel::setSending(bool sending) {
  if (sending == sending_) return;
  sending_ = sending;
  emit sendingChanged();
}

void DebugLogViewModel::send() { detach(sendLogs(), "debug-logs"); }

QCoro::Task<void> DebugLogViewModel::sendLogs() {
  // The flag is set before the first wait, so a second call during an upload ends here.
  if (sending_) co_return;
  setSending(true);
  setStatus({});
  // Expires once the model's alive_ member is destroyed, since the coroutine holds no owning
  // reference.
  const std::weak_ptr<bool> alive = alive_;
  // Copies: the model may be destroyed while the upload runs.
  const DebugLogServices services = services_;
  QString outcome;
  try {
    // Thrown so that missing services end in the same catch block as a failed upload.
    if (!services.uploader) throw std::runtime_error("No backend connection");
    if (!services.currentProfileId) throw std::runtime_error("No profile selected");
    auto profileTask = services.currentProfileId();
    const std::string profileId = co_await profileTask;
    if (services.reloadPersistedNativeLogs) {
      auto reloadTask = services.reloadPersistedNativeLogs();
      co_await reloadTask;
    }
    // Without the model only this refresh is skipped; the upload goes on, using the copied
    // services.
    if (!alive.expired()) reload();
    nlohmann::ordered_json entries = services.logger->exportEntries();
    nlohmann::ordered_json body =
        buildDebugLogBody(services.version, services.buildNumber, profileId, std::move(entries));
    auto uploadTask = services.uploader->upload(std::move(body));
    const int status = co_await uploadTask;
    if (alive.expired()) co_return;
    if (status == 200 || status == 201) {
      outcome = QStringLiteral("Sent %1 entries").arg(entries_.size());
      setStatus(outcome);
      // Reset here because the early return below bypasses the reset at the end.
      setSending(false);
      // The timer is kept in a member so that it outlives this coroutine.
      closeTimer_ = services.clock->schedule(Millis(800), [this, alive] {
        if (!alive.expired()) emit closeRequested();
      });
      co_return;
    }
    // Both failure texts must begin with "Error", because statusIsError() recognises a failure by
    // that prefix.
    outcome = QStringLiteral("Error: %1").arg(status);
  } catch (const std::exception& e) {
    outcome = QStringLiteral("Error: ") + QString::fromStdString(e.what());
  }
  if (alive.expired()) co_return;
  setStatus(outcome);
  setSending(false);
}

}  // namespace ombrix
