#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/time/date_time.h"
#include "core/opensubtitles/os_models.h"

namespace ombrix {

// Whether an OpenSubtitles account is connected, who it is and how many
// downloads are left on it or on the device's anonymous quota.
struct OsAuthState {
  bool isLoggedIn = false;
  std::optional<std::string> username;
  std::optional<OsUser> user;
  int64_t anonRemaining = 5;
  int64_t anonAllowed = 5;
  std::optional<DateTime> anonResetTime;

  // Every value given replaces its field; none keeps it (no field can be
  // reset to none here). `anonAllowed` always carries over.
  OsAuthState copyWith(std::optional<int64_t> anonRemaining = {},
                       std::optional<DateTime> anonResetTime = {},
                       std::optional<bool> isLoggedIn = {}, std::optional<OsUser> user = {},
                       std::optional<std::string> username = {}) const {
    OsAuthState next = *this;
    if (anonRemaining) next.anonRemaining = *anonRemaining;
    if (anonResetTime) next.anonResetTime = anonResetTime;
    if (isLoggedIn) next.isLoggedIn = *isLoggedIn;
    if (user) next.user = std::move(user);
    if (username) next.username = std::move(username);
    return next;
  }
  friend bool operator==(const OsAuthState&, const OsAuthState&) = default;
};

}  // namespace ombrix
