#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QLoggingCategory>
#include <QObject>
#include <nlohmann/json.hpp>

#include "runtime/logging/log_entry.h"

namespace ombrix {

class Clock;

// The process-wide in-memory application log: what the debug-log screen shows
// and uploads. Keeps the latest `kCapacity` entries, oldest first, with
// credentials removed from messages and data (see log_redaction.h).
// Entries below `minLevel` are not kept.
//
// Every line is also forwarded, redacted, to the Qt logging category
// "ombrix.<tag>" (debug → qDebug, info → qInfo, warning → qWarning,
// error → qCritical), so failures show at warning level or above.
//
// Thread affinity: the UI thread. `logged` is delivered in a later turn of
// the event loop, after the call that stored the entry has returned.
class AppLogger : public QObject {
  Q_OBJECT

 public:
  static constexpr size_t kCapacity = 2000;
  static constexpr LogLevel minLevel = LogLevel::info;

  // A standalone logger (tests); production code uses `instance()`.
  explicit AppLogger(Clock& clock, QObject* parent = nullptr);
  ~AppLogger() override;

  static AppLogger& instance();

  void debug(const std::string& tag, const std::string& message,
             std::optional<nlohmann::ordered_json> data = std::nullopt);
  void info(const std::string& tag, const std::string& message,
            std::optional<nlohmann::ordered_json> data = std::nullopt);
  void warning(const std::string& tag, const std::string& message,
               std::optional<nlohmann::ordered_json> data = std::nullopt);
  void error(const std::string& tag, const std::string& message,
             std::optional<nlohmann::ordered_json> data = std::nullopt);
  void log(LogLevel level, const std::string& tag, const std::string& message,
           std::optional<nlohmann::ordered_json> data = std::nullopt);

  // A line of the playback engine's native side, with its own time stamp.
  // Redacted like every other line: engine lines carry stream URLs.
  void injectNativeLog(DateTime ts, LogLevel level, const std::string& tag,
                       const std::string& message);

  // A copy of the ring, oldest first.
  std::vector<LogEntry> entries() const;
  size_t length() const { return ring_.size(); }
  // Empties the ring; emits nothing.
  void clear();
  // The entries' JSON forms in ring order, as a JSON array.
  nlohmann::ordered_json exportEntries() const;

 signals:
  void logged(const ombrix::LogEntry& entry);

 private:
  void store(LogEntry entry);
  void forward(const LogEntry& entry);
  const QLoggingCategory& category(const std::string& tag);

  Clock& clock_;
  std::deque<LogEntry> ring_;
  // Categories live as long as the logger; their names must outlive them.
  std::map<std::string, std::pair<std::unique_ptr<std::string>, std::unique_ptr<QLoggingCategory>>,
           std::less<>>
      categories_;
};

}  // namespace ombrix
