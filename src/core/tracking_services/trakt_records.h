#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/tracking_services/device_code_poll.h"

namespace ombrix {

// The records of a profile's Trakt link as the backend reports them. The
// backend holds the Trakt tokens; the client only sees these.
//
// Every `fromJson` throws FormatException for a body that is not a JSON
// object or a value of the wrong JSON type. Counts are any JSON number
// truncated to an integer, 0 when absent or null.

// GET "/profiles/<id>/trakt/status". Flags are false when absent or null;
// "client_id" must be a string or null and is not kept.
struct TraktStatus {
  bool configured = false;
  bool connected = false;
  std::optional<std::string> username;
  bool autoSync = false;
  bool authInvalid = false;

  static TraktStatus fromJson(const nlohmann::json& json);
  friend bool operator==(const TraktStatus&, const TraktStatus&) = default;
};

// POST ".../trakt/device-code". "verification_url" must be a string but is
// not kept (the activation address is built from the user code);
// "expires_in" may be a number or absent and is not kept.
struct TraktDeviceCode {
  static constexpr int kDefaultInterval = 5;
  static constexpr int kMinInterval = 1;
  static constexpr int kMaxInterval = 300;

  std::string deviceCode;  // sent back on every poll, never shown
  std::string userCode;
  // Seconds between polls: 5 when absent or null, clamped to 1..300 (0
  // would poll the backend back to back).
  int interval = kDefaultInterval;

  static TraktDeviceCode fromJson(const nlohmann::json& json);
  friend bool operator==(const TraktDeviceCode&, const TraktDeviceCode&) = default;
};

using TraktPollKind = DevicePollKind;

// The outcome of one POST ".../trakt/device/poll".
struct TraktPollResult {
  TraktPollKind kind = TraktPollKind::pending;
  std::optional<std::string> username;  // success only
  std::optional<std::string> error;     // every kind but success and pending

  // From an answer below 500: 200 success (username from the body), 202
  // pending, 403 denied, 410 expired, 429 slowDown, anything else error. The
  // error text is the body's string "error", else "poll failed". Only a 200
  // body must be a JSON object (FormatException otherwise).
  static TraktPollResult fromReply(int status, const std::string& body);
  friend bool operator==(const TraktPollResult&, const TraktPollResult&) = default;
};

// History (keys "synced", "pulled") and watchlist ("pushed", "pulled").
struct TraktSyncCounts {
  int pushed = 0;  // sent from the profile to Trakt
  int pulled = 0;  // brought from Trakt into the profile

  static TraktSyncCounts fromHistoryJson(const nlohmann::json& json);
  static TraktSyncCounts fromWatchlistJson(const nlohmann::json& json);
  friend bool operator==(const TraktSyncCounts&, const TraktSyncCounts&) = default;
};

// The profile's own lists, synchronised both ways.
struct TraktOwnedSync {
  int listsPushed = 0;
  int listsPulled = 0;
  int itemsPushed = 0;
  int itemsPulled = 0;
  int itemsRemovedLocal = 0;
  int itemsRemovedRemote = 0;
  std::optional<std::string> error;

  static TraktOwnedSync fromJson(const nlohmann::json& json);
  friend bool operator==(const TraktOwnedSync&, const TraktOwnedSync&) = default;
};

// Liked and generated lists, only pulled.
struct TraktPullOnlySync {
  int listsPulled = 0;
  int listsRemovedLocal = 0;
  int itemsPulled = 0;
  int itemsRemovedLocal = 0;
  std::optional<std::string> error;

  static TraktPullOnlySync fromJson(const nlohmann::json& json);
  friend bool operator==(const TraktPullOnlySync&, const TraktPullOnlySync&) = default;
};

// POST ".../trakt/sync-lists": a missing "owned", "liked" or "smart" reads
// as all zeros without an error.
struct TraktListSyncResult {
  TraktOwnedSync owned;
  TraktPullOnlySync liked;
  TraktPullOnlySync smart;

  // Lists and items touched in every part, as the sync summary counts them.
  int listCount() const;
  int itemCount() const;
  bool anyError() const;

  static TraktListSyncResult fromJson(const nlohmann::json& json);
  friend bool operator==(const TraktListSyncResult&, const TraktListSyncResult&) = default;
};

// The three parts of a full synchronisation; a failed part is none.
struct TraktFullSyncOutcome {
  std::optional<TraktSyncCounts> history;
  std::optional<TraktSyncCounts> watchlist;
  std::optional<TraktListSyncResult> lists;
};

// Trakt's activation page for a user code: `webHost` + "/activate/" + the
// code (percent-encoded), without a doubled slash.
std::string traktActivationUrl(const std::string& webHost, const std::string& userCode);

}  // namespace ombrix
