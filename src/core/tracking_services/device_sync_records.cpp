/*
 * Turns parsed JSON replies of the device-code services into plain value records. Each fromJson
 * first makes sure the body is an object, then reads its members through the tracking_json
 * helpers. Their exceptions pass straight through, so a caller gets a complete record or none.
 */
#include "core/tracking_services/device_sync_records.h"

#include <algorithm>

#include "base/errors/errors.h"
#include "core/tracking_services/tracking_json.h"

namespace ombrix {

namespace tj = tracking_json;

DeviceSyncStatus DeviceSyncStatus::fromJson(const nlohmann::json& json) {
  constexpr const char* what = "service status";
  const auto& o = tj::object(json, what);
  DeviceSyncStatus status;
  tj::readConnection(o, what, status);
  // Looked up by hand because optionalString would throw for a non-string, whereas a bad timestamp
  // must not fail the whole status.
  if (const auto it = o.find("last_synced_at"); it != o.end() && it->is_string()) {
    status.lastSyncedAt = DateTime::tryParse(it->get<std::string>());
  }
  return status;
}

DeviceSyncDeviceCode DeviceSyncDeviceCode::fromJson(const nlohmann::json& json) {
  constexpr const char* what = "service device code";
  const auto& o = tj::object(json, what);
  DeviceSyncDeviceCode code;
  code.authSessionId = tj::requiredString(o, "auth_session_id", what);
  code.userCode = tj::requiredString(o, "user_code", what);
  code.verificationUri = tj::requiredString(o, "verification_uri", what);
  code.verificationUriComplete = tj::optionalString(o, "verification_uri_complete", what);
  // The default is applied before the clamp: absent gives 600, 0 or a negative number gives 1, and
  // 100000 gives 86400.
  code.expiresIn =
      std::clamp(tj::number(o, "expires_in", what).value_or(kDefaultExpiresIn), 1, kMaxExpiresIn);
  // The lower bound keeps the interval from being zero or negative; 900 is cut to 300.
  code.interval =
      std::clamp(tj::number(o, "interval", what).value_or(kDefaultInterval), 1, kMaxInterval);
  return code;
}

bool DeviceSyncResult::isTerminal() const {
  // Any other text, "pending" and unknown words included, counts as still running.
  return status == "completed" || status == "failed" || status == "cancelled";
}

DeviceSyncResult DeviceSyncResult::fromJson(const nlohmann::json& json) {
  constexpr const char* what = "service sync job";
  const auto& o = tj::object(json, what);
  // A missing section becomes an empty object, so its counts below read as 0 without further
  // checks.
  const auto& history = tj::objectOrEmpty(o, "history", what);
  const auto& favorites = tj::objectOrEmpty(o, "favorites", what);
  DeviceSyncResult result;
  result.status = tj::optionalString(o, "status", what).value_or("pending");
  result.pushed = tj::count(o, "pushed", what);
  result.pulled = tj::count(o, "pulled", what);
  result.skipped = tj::count(history, "skipped", what) + tj::count(favorites, "skipped", what);
  result.blockedRemovals = tj::count(favorites, "blocked_removals", what);
  // The flag is only ever raised, so one non-empty error in any of the three places is enough; an
  // "error" that is not a string throws.
  for (const auto* part : {&o, &history, &favorites}) {
    const auto error = tj::optionalString(*part, "error", what);
    if (error && !error->empty()) result.hasError = true;
  }
  return result;
}

}  // namespace ombrix
