#include "core/startup/startup_cache.h"

#include <nlohmann/json.hpp>

#include "core/preferences/token_storage.h"
#include "models/profile_id.h"

namespace ombrix {

namespace {

constexpr const char* kDefaultProfileKey = "default_profile_id";
constexpr const char* kHasSourcesHintKey = "has_sources_hint";
constexpr const char* kPendingPairingKey = "pending_pairing";
constexpr const char* kPendingCustomizationKey = "pending_profile_customization";

StartupHints& cached() {
  static StartupHints hints;
  return hints;
}

std::optional<PendingProfileCustomization> parsePending(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const auto json = nlohmann::json::parse(*text, nullptr, false);
  if (!json.is_array() || json.size() != 3) return std::nullopt;
  for (const auto& item : json) {
    if (!item.is_string()) return std::nullopt;
  }
  const std::string flag = json[2].get<std::string>();
  if (flag != "true" && flag != "false") return std::nullopt;
  return PendingProfileCustomization{json[0].get<std::string>(), json[1].get<std::string>(),
                                     flag == "true"};
}

}  // namespace

QCoro::Task<void> StartupCache::load() {
  StartupHints hints;
  const auto token = co_await TokenStorage::getAccessToken();
  hints.hasTokens = token && !token->empty();

  std::string key = kDefaultProfileKey;
  const auto profile = co_await TokenStorage::getPref(key);
  if (profile && isValidProfileId(*profile)) {
    hints.profileId = profile;
  } else if (profile) {
    co_await TokenStorage::removePref(key);
  }
  key = kHasSourcesHintKey;
  const auto hint = co_await TokenStorage::getPref(key);
  if (hint == "true") hints.hasSourcesHint = true;
  if (hint == "false") hints.hasSourcesHint = false;
  key = kPendingPairingKey;
  hints.pendingPairing = co_await TokenStorage::getPref(key) == "true";
  key = kPendingCustomizationKey;
  const auto pending = co_await TokenStorage::getPref(key);
  hints.pendingCustomization = parsePending(pending);
  cached() = std::move(hints);
}

bool StartupCache::hasTokens() { return cached().hasTokens; }

void StartupCache::setHasTokens(bool value) { cached().hasTokens = value; }

std::optional<std::string> StartupCache::profileId() { return cached().profileId; }

void StartupCache::setProfileId(std::optional<std::string> profileId) {
  if (profileId && !isValidProfileId(*profileId)) profileId.reset();
  cached().profileId = std::move(profileId);
}

std::optional<bool> StartupCache::hasSourcesHint() { return cached().hasSourcesHint; }

QCoro::Task<void> StartupCache::setHasSourcesHint(bool value) {
  cached().hasSourcesHint = value;
  std::string key = kHasSourcesHintKey;
  std::string text = value ? "true" : "false";
  co_await TokenStorage::setPref(key, text);
}

bool StartupCache::pendingPairing() { return cached().pendingPairing; }

QCoro::Task<void> StartupCache::setPendingPairing(bool value) {
  cached().pendingPairing = value;
  std::string key = kPendingPairingKey;
  std::string text = value ? "true" : "false";
  co_await TokenStorage::setPref(key, text);
}

std::optional<PendingProfileCustomization> StartupCache::pendingProfileCustomization() {
  return cached().pendingCustomization;
}

QCoro::Task<void> StartupCache::setPendingProfileCustomization(
    std::optional<PendingProfileCustomization> pending) {
  cached().pendingCustomization = pending;
  std::string key = kPendingCustomizationKey;
  if (!pending) {
    co_await TokenStorage::removePref(key);
    co_return;
  }
  std::string text = nlohmann::json::array({pending->ownerId, pending->profileId,
                                            pending->importPending ? "true" : "false"})
                         .dump();
  co_await TokenStorage::setPref(key, text);
}

StartupHints StartupCache::hints() { return cached(); }

QCoro::Task<void> StartupCache::clearOnLogout() {
  cached() = StartupHints{};
  for (const char* key : {kHasSourcesHintKey, kPendingPairingKey, kPendingCustomizationKey}) {
    std::string k = key;
    co_await TokenStorage::removePref(k);
  }
}

void StartupCache::resetForTesting() { cached() = StartupHints{}; }

}  // namespace ombrix
