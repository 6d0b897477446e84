/*
 * Cleans up one engine message, translates its level and passes it to the logger, stamped with the
 * time of forwarding.
 */
#include "runtime/logging/native_log_forwarding.h"

#include "base/async/clock.h"
#include "runtime/logging/app_logger.h"

namespace ombrix {

void forwardMpvLogMessage(AppLogger& logger, std::string_view prefix, std::string_view level,
                          std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  if (text.empty()) return;
  // Starting value for each level text not matched below, so "v", "debug", "trace" and unknown
  // texts become debug.
  LogLevel mapped = LogLevel::debug;
  if (level == "fatal" || level == "error")
    mapped = LogLevel::error;
  else if (level == "warn")
    mapped = LogLevel::warning;
  else if (level == "info")
    mapped = LogLevel::info;
  logger.injectNativeLog(DateTime::systemNow(), mapped, "mpv/" + std::string(prefix),
                         std::string(text));
}

}  // namespace ombrix
