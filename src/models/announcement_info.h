#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ombrix {

// A notice the backend shows to every user (GET "/announcement").
struct AnnouncementInfo {
  std::string message;                  // "message", never empty
  std::string severity = "info";        // "severity": "info", "warning" or "critical"
  std::optional<std::string> ctaLabel;  // "cta_label"
  std::optional<std::string> ctaUrl;    // "cta_url"

  // A call to action: both label and link present and not empty.
  bool hasCta() const;

  // None for no object, or when "message" is absent, null or empty.
  // "severity" defaults to "info" when absent or null. Throws TypeError when
  // the body is not an object or a key holds another kind than text.
  static std::optional<AnnouncementInfo> fromJson(const nlohmann::json* json);

  // What a dismissal stores: severity, the message's hash (FNV-1a 64 of its
  // UTF-8 bytes, as an unsigned decimal), the label and the link, joined
  // with ":"; an absent label or link is written "null".
  std::string dismissalKey() const;

  bool operator==(const AnnouncementInfo&) const = default;
};

// FNV-1a, 64 bits: the same in every run and build.
uint64_t fnv1a64(std::string_view bytes);

}  // namespace ombrix
