#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/time/date_time.h"

namespace ombrix {

// One breadcrumb as the crash reporter stores it.
struct TelemetryBreadcrumb {
  std::string category;
  std::optional<std::string> message;
  std::optional<nlohmann::json> data;  // an object when present
  std::string level = "info";
  DateTime timestamp = DateTime::fromMicrosecondsSinceEpoch(0, true);

  nlohmann::json toJson() const;
};

// `text` with every web address ("http://" or "https://", any case, up to the
// first white space, control character, quote, "<" or ">") replaced by "[URL]".
std::string redactLoggedUrls(std::string_view text);

// Scrubs a breadcrumb of category "console" (printed diagnostic lines, which
// often carry stream and download addresses with credentials): its message and
// every text inside its data, at any depth, go through redactLoggedUrls.
// Other categories and an absent breadcrumb pass unchanged.
std::optional<TelemetryBreadcrumb> sanitizeConsoleBreadcrumb(
    std::optional<TelemetryBreadcrumb> breadcrumb);

}  // namespace ombrix
