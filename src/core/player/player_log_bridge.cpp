/*
 * Turns native log entries into application log lines. Live entries from the channel's signal and
 * kept entries from a fetch both end in handleEntry, which settles time, level, tag and text
 * before the logger sees them. Stream errors bypass that path and are logged directly as warnings.
 */
#include "core/player/player_log_bridge.h"

#include "base/async/async.h"
#include "base/async/clock.h"
#include "core/player/native_log_channel.h"
#include "models/json_fields.h"
#include "runtime/logging/app_logger.h"
#include "runtime/logging/log_redaction.h"

namespace ombrix {
namespace {

// The match is exact and case-sensitive: "warning" gives warning, while "WARNING", a number or a
// missing level gives info.
LogLevel levelOf(const nlohmann::json& entry) {
  auto it = entry.find("level");
  if (it == entry.end() || !it->is_string()) return LogLevel::info;
  const auto& text = it->get_ref<const std::string&>();
  if (text == "debug") return LogLevel::debug;
  if (text == "warning") return LogLevel::warning;
  if (text == "error") return LogLevel::error;
  return LogLevel::info;
}

}  // namespace

PlayerLogBridge::PlayerLogBridge(AppLogger& logger, Clock& clock, NativeLogChannel& channel,
                                 std::optional<PersistedNativeLogs> persisted)
    : logger_(logger), clock_(clock), channel_(channel), persisted_(std::move(persisted)) {}

PlayerLogBridge::~PlayerLogBridge() {
  // The connections use the channel as context, so Qt would keep them after the bridge is gone and
  // their lambdas would call through a dangling this.
  QObject::disconnect(entries_);
  QObject::disconnect(errors_);
}

PlayerLogBridge& PlayerLogBridge::instance() {
  // Allocated once and not deleted, so no destructor runs at exit. It has no persisted source, so
  // its reload returns at once.
  static PlayerLogBridge* bridge =
      new PlayerLogBridge(AppLogger::instance(), Clock::system(), NativeLogChannel::instance());
  return *bridge;
}

void PlayerLogBridge::start() {
  QObject::disconnect(entries_);
  QObject::disconnect(errors_);
  entries_ = QObject::connect(&channel_, &NativeLogChannel::entryArrived, &channel_,
                              [this](const nlohmann::json& entry) { handleEntry(entry); });
  errors_ = QObject::connect(&channel_, &NativeLogChannel::streamFailed, &channel_,
                             [this](const std::string& error) {
                               logger_.warning("log-bridge", "Native log stream error: " + error);
                             });
  // Runs after subscribing, so lines arriving during the fetch are still caught.
  detach(reloadPersistedLogs(), "log-bridge");
}

QCoro::Task<void> PlayerLogBridge::reloadPersistedLogs() {
  if (!persisted_) co_return;
  try {
    const std::optional<nlohmann::json> lines = co_await persisted_->fetch();
    if (!lines || !lines->is_array() || lines->empty()) co_return;
    for (const auto& entry : *lines) handleEntry(entry);
    // Clearing comes last: an exception before this point leaves the kept lines in place.
    co_await persisted_->clear();
  } catch (...) {
    // The kept lines stay for the next attempt.
  }
}

void PlayerLogBridge::handleEntry(const nlohmann::json& entry) {
  if (!entry.is_object()) return;
  // Arrival time is the fallback when "ts" is missing or not an integer: 1500 means 1.5 seconds
  // after the epoch, "1500" is ignored.
  DateTime ts = clock_.now();
  auto it = entry.find("ts");
  if (it != entry.end() && it->is_number_integer())
    ts = DateTime::fromMillisecondsSinceEpoch(it->get<int64_t>());
  // Engine lines carry the addresses they open whole, tokens and accounts
  // included.
  logger_.injectNativeLog(ts, levelOf(entry), textMemberIfAny(entry, "tag").value_or("native"),
                          redactStreamAddresses(textMemberIfAny(entry, "message").value_or("")));
}

}  // namespace ombrix
