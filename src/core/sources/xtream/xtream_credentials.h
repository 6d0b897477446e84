#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/time/date_time.h"

namespace ombrix {

// An Xtream source's credentials as the backend returns them. `url` is the
// source's playlist URL (empty when absent); when the backend gives no
// "xtream_host" the three values come from that URL when it is a panel export.
// Holds a password: never log it.
struct XtreamCredentials {
  std::string host;
  std::string username;
  std::string password;
  std::string url;

  // Throws TypeError when "url", "xtream_host" or (with a host) the user name
  // or password is present but not a text.
  static XtreamCredentials fromJson(const nlohmann::json& json);
  bool operator==(const XtreamCredentials&) const = default;
};

// The panel's account record ("user_info" of an authentication answer).
struct XtreamAccountInfo {
  std::string status = "unknown";
  std::optional<DateTime> expiry;
  int64_t maxConnections = 0;
  int64_t activeConnections = 0;
  bool isTrial = false;
  std::optional<DateTime> createdAt;

  bool isActive() const;
  // Throws TypeError when "user_info" is neither an object nor null.
  static XtreamAccountInfo fromJson(const nlohmann::json& answer);
};

}  // namespace ombrix
