#pragma once

#include <string>

#include <QObject>
#include <nlohmann/json.hpp>

namespace ombrix {

// The process-wide stream of the playback engine's own log lines, as native
// log entries: maps with "level" ("debug", "info", "warning", "error"),
// "tag", "message" and optionally "ts" (milliseconds since the epoch).
// Every MpvPlayer publishes libmpv's log messages here; PlayerLogBridge
// feeds them into the application log.
//
// Thread affinity: the UI thread (publishers and receivers alike).
class NativeLogChannel : public QObject {
  Q_OBJECT

 public:
  static NativeLogChannel& instance();

  // One libmpv log message (its level name, module prefix and text).
  void publishEngineLine(const char* mpvLevel, const char* prefix, const char* text);
  void publish(const nlohmann::json& entry) { emit entryArrived(entry); }
  void publishError(const std::string& error) { emit streamFailed(error); }

 signals:
  void entryArrived(const nlohmann::json& entry);
  void streamFailed(const std::string& error);
};

}  // namespace ombrix
