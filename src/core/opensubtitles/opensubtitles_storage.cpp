/*
 * Keeps the sign-in token in the secure store and the user name and anonymous quota in the
 * key-value store, with the quota numbers saved as text. Token and user name are answered from
 * memory once known, while the quota is read from the store each time and checked against the
 * clock. Writes reach the store before the cached copy changes, so a write that throws leaves the
 * cache as it was.
 */
#include "core/opensubtitles/opensubtitles_storage.h"

#include <charconv>

#include "base/async/clock.h"
#include "runtime/platform/key_value_store.h"
#include "runtime/platform/secure_storage.h"

namespace ombrix {

OpenSubtitlesStorage::OpenSubtitlesStorage(std::shared_ptr<KeyValueStore> prefs,
                                           std::shared_ptr<SecureStorage> secure, Clock& clock)
    : prefs_(std::move(prefs)), secure_(std::move(secure)), clock_(clock) {}

// Only a token that was found is cached; after an empty result the next call asks the secure store
// again.
QCoro::Task<std::optional<std::string>> OpenSubtitlesStorage::getJwt() {
  // Copies: a member named in co_return is moved from by this compiler.
  if (!jwtCache_) {
    std::string key = kJwtKey;
    jwtCache_ = co_await secure_->read(key);
  }
  std::optional<std::string> token = jwtCache_;
  co_return token;
}

QCoro::Task<void> OpenSubtitlesStorage::saveJwt(const std::string& token) {
  std::string key = kJwtKey;
  co_await secure_->write(key, token);
  // token is a reference read again after the co_await, so the caller must keep the string alive
  // until the task has finished.
  jwtCache_ = token;
}

QCoro::Task<void> OpenSubtitlesStorage::clearJwt() {
  std::string key = kJwtKey;
  co_await secure_->deleteKey(key);
  jwtCache_.reset();
}

QCoro::Task<std::optional<std::string>> OpenSubtitlesStorage::getUsername() {
  if (!usernameCache_) usernameCache_ = prefs_->get(kUsernameKey);
  std::optional<std::string> name = usernameCache_;
  co_return name;
}

QCoro::Task<void> OpenSubtitlesStorage::saveUsername(const std::string& name) {
  std::string key = kUsernameKey;
  co_await prefs_->set(key, name);
  usernameCache_ = name;
}

std::optional<int64_t> OpenSubtitlesStorage::intPref(const char* key) const {
  const auto text = prefs_->get(key);
  if (!text) return std::nullopt;
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  // The whole text must be a number in range: "12" gives 12, while "12x", an empty text or an
  // overflowing value counts as not stored.
  if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return value;
}

QCoro::Task<OsAnonQuota> OpenSubtitlesStorage::getAnonQuota() {
  OsAnonQuota quota;
  quota.allowed = intPref(kAnonAllowedKey).value_or(5);
  const auto resetText = prefs_->get(kAnonResetKey);
  const std::optional<DateTime> reset = resetText ? DateTime::tryParse(*resetText) : std::nullopt;
  // With 5 allowed, 0 left and a reset time in the past, this returns 5 left and no reset time. At
  // the exact reset time the stored count still applies.
  if (reset && clock_.now().isAfter(*reset)) {
    quota.remaining = quota.allowed;  // renewed; the next save overwrites the entries
    co_return quota;
  }
  // A missing or unreadable count means that nothing has been used yet.
  quota.remaining = intPref(kAnonRemainingKey).value_or(quota.allowed);
  quota.resetTime = reset;
  co_return quota;
}

QCoro::Task<void> OpenSubtitlesStorage::saveAnonQuota(int64_t allowed, int64_t remaining,
                                                      std::optional<DateTime> resetTime) {
  std::string remainingKey = kAnonRemainingKey;
  std::string remainingText = std::to_string(remaining);
  co_await prefs_->set(remainingKey, remainingText);
  std::string allowedKey = kAnonAllowedKey;
  std::string allowedText = std::to_string(allowed);
  co_await prefs_->set(allowedKey, allowedText);
  if (resetTime) {
    std::string resetKey = kAnonResetKey;
    std::string resetText = resetTime->toIso8601String();
    co_await prefs_->set(resetKey, resetText);
  }
}

QCoro::Task<void> OpenSubtitlesStorage::clearAnonQuota() {
  for (const char* name : {kAnonRemainingKey, kAnonAllowedKey, kAnonResetKey}) {
    std::string key = name;
    co_await prefs_->remove(key);
  }
}

QCoro::Task<void> OpenSubtitlesStorage::clear() {
  // The token goes first: if a later removal throws, the sign-in is already gone.
  co_await clearJwt();
  co_await clearAnonQuota();
  std::string key = kUsernameKey;
  co_await prefs_->remove(key);
  usernameCache_.reset();
}

}  // namespace ombrix
