#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/time/date_time.h"
#include "runtime/telemetry/telemetry_scrub.h"

namespace ombrix {

// One reported exception: its type, its text and the file of each stack
// frame (innermost last, as the report format orders them).
struct CrashException {
  std::string type;
  std::string value;
  std::vector<std::string> frameFiles;
  std::optional<uint64_t> threadId;
};

// One event for the crash-report service, before it is serialised.
struct CrashEvent {
  std::string eventId;  // 32 lower-case hexadecimal digits
  DateTime timestamp = DateTime::fromMicrosecondsSinceEpoch(0, true);
  std::string level = "error";
  std::optional<std::string> message;
  std::vector<CrashException> exceptions;
  std::map<std::string, std::string> tags;
  nlohmann::json contexts = nlohmann::json::object();
  nlohmann::json threads = nlohmann::json::array();
  std::optional<std::string> userId;
  std::vector<TelemetryBreadcrumb> breadcrumbs;
  // {"note": hint} when the caller gave one.
  nlohmann::json hint = nlohmann::json::object();
  std::string environment;
  std::string release;

  nlohmann::json toJson() const;
};

// The stack trace text of a report as frame file names: one frame per
// non-empty line, innermost first in the text, returned outermost first.
std::vector<std::string> stackFramesFromText(const std::string& stackTrace);

// The report filter: drops the events whose first exception is known noise
// (missing profile, broken SVG data, a layout race of a fractional
// translation, cache and font-loader failures raised inside those libraries).
// Every other event, and every event without an exception, passes.
std::optional<CrashEvent> crashNoiseFilter(CrashEvent event);

}  // namespace ombrix
