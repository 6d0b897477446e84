#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/time/date_time.h"
#include "core/tracking_services/device_code_poll.h"

namespace ombrix {

// The records of the SIMKL and Seenr links. Both services speak the same
// backend shape, so one set of records serves both; the aliases keep each
// service's own names.
//
// Every `fromJson` throws FormatException for a body that is not a JSON
// object, a missing required string or a value of the wrong JSON type.
// Numbers are any JSON number truncated to an integer.

// GET "/profiles/<id>/<service>/status". Flags are false when absent or
// null; "last_synced_at" is none when absent, null or not a date-time.
struct DeviceSyncStatus {
  bool configured = false;
  bool connected = false;
  std::optional<std::string> username;
  bool autoSync = false;
  bool authInvalid = false;
  std::optional<DateTime> lastSyncedAt;

  static DeviceSyncStatus fromJson(const nlohmann::json& json);
  friend bool operator==(const DeviceSyncStatus&, const DeviceSyncStatus&) = default;
};
using SimklStatus = DeviceSyncStatus;
using SeenrStatus = DeviceSyncStatus;

// POST ".../device-code".
struct DeviceSyncDeviceCode {
  static constexpr int kDefaultExpiresIn = 600;
  static constexpr int kMaxExpiresIn = 86400;
  static constexpr int kDefaultInterval = 5;
  static constexpr int kMaxInterval = 300;

  std::string authSessionId;  // sent back on every poll
  std::string userCode;
  std::string verificationUri;
  std::optional<std::string> verificationUriComplete;
  int expiresIn = kDefaultExpiresIn;  // seconds, 600 when absent, then 1..86400
  int interval = kDefaultInterval;    // seconds, 5 when absent, then 1..300

  // The page "Continue to" opens: the complete address when given, else the
  // plain one.
  const std::string& verificationUrl() const {
    return verificationUriComplete ? *verificationUriComplete : verificationUri;
  }

  static DeviceSyncDeviceCode fromJson(const nlohmann::json& json);
  friend bool operator==(const DeviceSyncDeviceCode&, const DeviceSyncDeviceCode&) = default;
};
using SimklDeviceCode = DeviceSyncDeviceCode;
using SeenrDeviceCode = DeviceSyncDeviceCode;

using DeviceSyncPollKind = DevicePollKind;
using SimklPollKind = DeviceSyncPollKind;
using SeenrPollKind = DeviceSyncPollKind;

// GET ".../sync/<job id>".
struct DeviceSyncResult {
  std::string status = "pending";  // "pending" when absent or null
  int pushed = 0;
  int pulled = 0;
  int skipped = 0;          // "history"."skipped" + "favorites"."skipped"
  int blockedRemovals = 0;  // "favorites"."blocked_removals"
  // A non-empty top-level, "history" or "favorites" "error".
  bool hasError = false;

  // "completed", "failed" or "cancelled".
  bool isTerminal() const;
  bool isCompleted() const { return status == "completed"; }

  static DeviceSyncResult fromJson(const nlohmann::json& json);
  friend bool operator==(const DeviceSyncResult&, const DeviceSyncResult&) = default;
};
using SimklSyncResult = DeviceSyncResult;
using SeenrSyncResult = DeviceSyncResult;

}  // namespace ombrix
