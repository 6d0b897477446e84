#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QMetaType>
#include <nlohmann/json.hpp>

#include "base/time/date_time.h"

namespace ombrix {

// Severity, in ascending order; comparisons use the position.
enum class LogLevel { debug = 0, info = 1, warning = 2, error = 3 };

// "debug", "info", "warning" or "error".
std::string_view logLevelName(LogLevel level);

// One immutable line of the application log. `message` and `data` are stored
// already redacted.
struct LogEntry {
  DateTime ts;
  LogLevel level = LogLevel::info;
  std::string tag;
  std::string message;
  // A JSON object of structured details (status codes, durations, kinds).
  std::optional<nlohmann::ordered_json> data;

  // {"ts": UTC ISO-8601 with ms (and µs when not zero) and "Z", "level",
  //  "tag", "message", "data" only when it holds at least one key}.
  nlohmann::ordered_json toJson() const;
};

}  // namespace ombrix

Q_DECLARE_METATYPE(ombrix::LogEntry)
