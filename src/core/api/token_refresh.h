#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "base/time/date_time.h"
#include "runtime/http/http_client.h"

namespace ombrix {

// The account id of an access token (its "user_id", else its "sub"), or none.
std::optional<std::string> accountOwnerFromAccessToken(const std::optional<std::string>& token);

// The expiry ("exp") of an access token as a local time, or none.
std::optional<DateTime> jwtExpiry(const std::string& token);

// Renews the token pair with the stored refresh token. Single flight for the
// whole process: concurrent callers share one POST "/auth/refresh" and its
// result. A pair replaced meanwhile (sign-in, sign-out) is never overwritten
// or deleted. True when a new pair was stored.
QCoro::Task<bool> sharedTokenRefresh(http::HttpClient* refreshClient = nullptr);

// Process-wide pieces of the sign-in that the refresh and the account state
// share.
//
// Thread affinity: the UI thread.
class AuthSession {
 public:
  // The sign-out run when a sign-in cannot be renewed; replaced on each build
  // of the account state.
  static void setExpirySignOut(std::function<void()> callback);
  // Clears the latch that lets the expiry sign-out be scheduled once.
  static void clearExpiryLatch();
  // Schedules the expiry sign-out right after the current step, once per sign-in.
  static void scheduleExpirySignOutOnce();
  static void resetForTesting();
};

}  // namespace ombrix
