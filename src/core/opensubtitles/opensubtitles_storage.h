#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "base/time/date_time.h"

namespace ombrix {

class Clock;
class KeyValueStore;
class SecureStorage;

// The anonymous download quota: allowance, downloads left, reset time.
struct OsAnonQuota {
  int64_t allowed = 5;
  int64_t remaining = 5;
  std::optional<DateTime> resetTime;
  friend bool operator==(const OsAnonQuota&, const OsAnonQuota&) = default;
};

// What the OpenSubtitles feature remembers on the device, for every profile:
// the access token (secure storage "os_jwt" only, never the plain store), the
// user name ("os_username") and the anonymous quota ("os_anon_*"). Token and
// user name are cached in memory after the first read or write.
//
// Thread affinity: the UI thread. Store failures reach the caller.
class OpenSubtitlesStorage {
 public:
  static constexpr const char* kJwtKey = "os_jwt";
  static constexpr const char* kUsernameKey = "os_username";
  static constexpr const char* kAnonAllowedKey = "os_anon_allowed";
  static constexpr const char* kAnonRemainingKey = "os_anon_remaining";
  static constexpr const char* kAnonResetKey = "os_anon_reset";

  OpenSubtitlesStorage(std::shared_ptr<KeyValueStore> prefs, std::shared_ptr<SecureStorage> secure,
                       Clock& clock);

  QCoro::Task<std::optional<std::string>> getJwt();
  QCoro::Task<void> saveJwt(const std::string& token);
  QCoro::Task<void> clearJwt();
  QCoro::Task<std::optional<std::string>> getUsername();
  QCoro::Task<void> saveUsername(const std::string& name);

  QCoro::Task<OsAnonQuota> getAnonQuota();
  QCoro::Task<void> saveAnonQuota(int64_t allowed, int64_t remaining,
                                  std::optional<DateTime> resetTime);
  QCoro::Task<void> clearAnonQuota();

  // Signs out locally: token, quota and user name.
  QCoro::Task<void> clear();

 private:
  std::optional<int64_t> intPref(const char* key) const;

  std::shared_ptr<KeyValueStore> prefs_;
  std::shared_ptr<SecureStorage> secure_;
  Clock& clock_;
  std::optional<std::string> jwtCache_;
  std::optional<std::string> usernameCache_;
};

}  // namespace ombrix
