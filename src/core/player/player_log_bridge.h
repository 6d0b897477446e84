#pragma once

#include <functional>
#include <optional>

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <nlohmann/json.hpp>

namespace ombrix {

class AppLogger;
class Clock;
class NativeLogChannel;

// Lines an engine kept while nobody listened. Absent on desktop Linux, where
// libmpv runs in-process and every line arrives live.
struct PersistedNativeLogs {
  std::function<QCoro::Task<std::optional<nlohmann::json>>()> fetch;  // a list of entries
  std::function<QCoro::Task<void>()> clear;
};

// Feeds the playback engine's own log lines into the application log
// (AppLogger::injectNativeLog, which redacts them and drops debug lines),
// their stream addresses without secrets first (redactStreamAddresses).
//
// Thread affinity: the UI thread. The logger, clock and channel must outlive
// the bridge.
class PlayerLogBridge {
 public:
  PlayerLogBridge(AppLogger& logger, Clock& clock, NativeLogChannel& channel,
                  std::optional<PersistedNativeLogs> persisted = std::nullopt);
  ~PlayerLogBridge();
  PlayerLogBridge(const PlayerLogBridge&) = delete;
  PlayerLogBridge& operator=(const PlayerLogBridge&) = delete;

  // The process-wide bridge over AppLogger::instance() and the engine channel.
  static PlayerLogBridge& instance();

  // (Re)subscribes to the channel (one subscription however often it is
  // called) and starts loading the kept lines without waiting.
  void start();
  // Fetches the kept lines again, logs them, then clears them. Never throws.
  QCoro::Task<void> reloadPersistedLogs();

  // One native entry into the application log; anything but a map is skipped.
  void handleEntry(const nlohmann::json& entry);

 private:
  AppLogger& logger_;
  Clock& clock_;
  NativeLogChannel& channel_;
  std::optional<PersistedNativeLogs> persisted_;
  QMetaObject::Connection entries_;
  QMetaObject::Connection errors_;
};

}  // namespace ombrix
