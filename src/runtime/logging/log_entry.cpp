/*
 * Builds the JSON form of a log entry, with keys in insertion order and the severity written as
 * its name.
 */
#include "runtime/logging/log_entry.h"

#include "runtime/logging/log_redaction.h"

namespace ombrix {

std::string_view logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::debug:
      return "debug";
    case LogLevel::info:
      return "info";
    case LogLevel::warning:
      return "warning";
    case LogLevel::error:
      return "error";
  }
  return "info";
}

nlohmann::ordered_json LogEntry::toJson() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["ts"] = ts.toUtc().toIso8601String();
  json["level"] = std::string(logLevelName(level));
  json["tag"] = tag;
  json["message"] = message;
  // Details go through redaction again on output; a missing, non-object or empty value leaves the
  // key out.
  if (data && data->is_object() && !data->empty()) json["data"] = redactLogData(*data);
  return json;
}

}  // namespace ombrix
