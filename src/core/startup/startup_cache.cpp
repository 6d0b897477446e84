/*
 * Keeps the start-up hints in one process-wide record and mirrors some of them to the preference
 * store. Until load finishes, the getters answer the defaults of StartupHints or whatever a setter
 * has put there. Getters read memory without waiting; the asynchronous setters change memory first
 * and then await the store, while setHasTokens and setProfileId change memory alone. clearOnLogout
 * resets the record and removes the stored entries.
 */
#include "core/startup/startup_cache.h"

#include <nlohmann/json.hpp>

#include "core/preferences/token_storage.h"
#include "models/profile_id.h"

namespace ombrix {

namespace {

constexpr const char* kHasSourcesHintKey = "has_sources_hint";
constexpr const char* kPendingPairingKey = "pending_pairing";
constexpr const char* kPendingCustomizationKey = "pending_profile_customization";

// The function-local static is built on first use. The methods below share this one record without
// a lock, so they belong on one thread.
StartupHints& cached() {
  static StartupHints hints;
  return hints;
}

// [owner id, profile id, flag]: exactly three texts, a non-empty owner and
// a profile id that is a UUID; the flag is set by "true" only.
std::optional<PendingProfileCustomization> parsePending(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  // With exceptions turned off, malformed text parses to a discarded value, which is not an array
  // and so is rejected below.
  const auto json = nlohmann::json::parse(*text, nullptr, false);
  if (!json.is_array() || json.size() != 3) return std::nullopt;
  for (const auto& item : json) {
    if (!item.is_string()) return std::nullopt;
  }
  const std::string owner = json[0].get<std::string>();
  const std::string profile = json[1].get<std::string>();
  if (owner.empty() || !isValidProfileId(profile)) return std::nullopt;
  return PendingProfileCustomization{owner, profile, json[2].get<std::string>() == "true"};
}

}  // namespace

QCoro::Task<void> StartupCache::load() {
  // Filled locally and published in one assignment after the last read, so getters called between
  // the awaits never see a half-loaded record; a store failure during the reads leaves the old one
  // in place.
  StartupHints hints;
  auto checking = TokenStorage::hasTokens();
  hints.hasTokens = co_await checking;

  auto readingProfile = TokenStorage::getDefaultProfile();
  const auto profile = co_await readingProfile;
  if (profile && isValidProfileId(*profile)) {
    hints.profileId = profile;
  } else if (profile) {
    auto clearing = TokenStorage::clearDefaultProfile();
    co_await clearing;
  }
  auto readingHint = TokenStorage::getPref(kHasSourcesHintKey);
  const auto hint = co_await readingHint;
  // Two separate tests keep three states: no entry, or a text other than these two, leaves the
  // hint empty.
  if (hint == "true") hints.hasSourcesHint = true;
  if (hint == "false") hints.hasSourcesHint = false;
  auto readingPairing = TokenStorage::getPref(kPendingPairingKey);
  hints.pendingPairing = co_await readingPairing == "true";
  auto readingPending = TokenStorage::getPref(kPendingCustomizationKey);
  const auto pending = co_await readingPending;
  hints.pendingCustomization = parsePending(pending);
  cached() = std::move(hints);
  // Every start opens on the route chosen from these hints.
  auto forgetting = TokenStorage::clearLastRoute();
  co_await forgetting;
}

bool StartupCache::hasTokens() { return cached().hasTokens; }

void StartupCache::setHasTokens(bool value) { cached().hasTokens = value; }

std::optional<std::string> StartupCache::profileId() { return cached().profileId; }

void StartupCache::setProfileId(std::optional<std::string> profileId) {
  // An invalid id is turned into none rather than refused, so it also clears the id held before.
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
  // For owner "u1" with importPending set, the text is a JSON list of "u1", the profile id and
  // "true". The flag is written as text because parsePending refuses an element that is not a
  // string.
  std::string text = nlohmann::json::array({pending->ownerId, pending->profileId,
                                            pending->importPending ? "true" : "false"})
                         .dump();
  co_await TokenStorage::setPref(key, text);
}

StartupHints StartupCache::hints() { return cached(); }

QCoro::Task<void> StartupCache::clearOnLogout() {
  // Memory is reset before the first await, so getters already answer the defaults while the
  // stored entries are being removed.
  cached() = StartupHints{};
  for (const char* key : {kHasSourcesHintKey, kPendingPairingKey, kPendingCustomizationKey}) {
    auto removing = TokenStorage::removePref(key);
    co_await removing;
  }
  auto forgettingProfile = TokenStorage::clearLastUsedProfile();
  co_await forgettingProfile;
  auto forgettingRoute = TokenStorage::clearLastRoute();
  co_await forgettingRoute;
}

void StartupCache::resetForTesting() { cached() = StartupHints{}; }

}  // namespace ombrix
