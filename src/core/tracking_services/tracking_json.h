#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace ombrix::tracking_json {

// Strict reads of the tracking services' replies. Each throws
// FormatException naming `what` and the key for a value of the wrong JSON
// type; absent and null read as the default.

// The body itself: a JSON object.
const nlohmann::json& object(const nlohmann::json& json, const char* what);
// A member object; absent or null reads as an empty object.
const nlohmann::json& objectOrEmpty(const nlohmann::json& json, const char* key, const char* what);
bool flag(const nlohmann::json& json, const char* key, const char* what);
// Any JSON number truncated to an integer (saturating at the int range).
std::optional<int> number(const nlohmann::json& json, const char* key, const char* what);
int count(const nlohmann::json& json, const char* key, const char* what);
std::optional<std::string> optionalString(const nlohmann::json& json, const char* key,
                                          const char* what);
std::string requiredString(const nlohmann::json& json, const char* key, const char* what);

// The connection fields every service's status shares: "configured",
// "connected", "username", "auto_sync", "auth_invalid" ("client_id" is
// checked, not kept).
template <typename Status>
void readConnection(const nlohmann::json& o, const char* what, Status& status) {
  optionalString(o, "client_id", what);
  status.configured = flag(o, "configured", what);
  status.connected = flag(o, "connected", what);
  status.username = optionalString(o, "username", what);
  status.autoSync = flag(o, "auto_sync", what);
  status.authInvalid = flag(o, "auth_invalid", what);
}

}  // namespace ombrix::tracking_json
