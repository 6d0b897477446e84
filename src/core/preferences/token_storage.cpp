#include "core/preferences/token_storage.h"

#include <algorithm>

#include "base/errors/errors.h"
#include "core/preferences/preference_keys.h"
#include "core/preferences/token_storage_state.h"

namespace ombrix {

Q_LOGGING_CATEGORY(lcTokenStorage, "ombrix.preferences")

namespace keys = preference_keys;
using namespace token_storage_detail;

namespace token_storage_detail {

State& state() {
  static State s;
  return s;
}

std::optional<bool> readBool(const std::string& key) {
  auto v = TokenStorage::sharedPrefs().get(key);
  if (v == "true") return true;
  if (v == "false") return false;
  return std::nullopt;
}

QCoro::Task<void> writeBool(std::string key, bool value) {
  co_await TokenStorage::sharedPrefs().set(key, boolText(value));
}

bool isSyncableExternalPlayer(const std::string& value) {
  return value == "builtin" || value == "ask";
}

}  // namespace token_storage_detail

namespace {

std::string enabledKey(const std::string& profileId) {
  return str(keys::kEnabledPrefix) + profileId;
}
std::string pendingKey(const std::string& profileId) {
  return str(keys::kPendingPrefix) + profileId;
}

bool isListed(const auto& list, std::string_view key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

// Awaits every task (their writes are already in the cache and coalesce into
// few file writes), then rethrows the first failure.
QCoro::Task<void> awaitAll(std::vector<QCoro::Task<void>> tasks) {
  std::exception_ptr first;
  for (auto& task : tasks) {
    try {
      co_await std::move(task);
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

QCoro::Task<void> copyIfAbsent(KeyValueStore& store, std::string from, std::string to) {
  if (store.contains(to)) co_return;
  if (auto v = store.get(from)) co_await store.set(to, *v);
}

}  // namespace

void TokenStorage::configure(Platform platform) { state().platform = std::move(platform); }

TokenStorage::Platform TokenStorage::platform() { return state().platform; }

void TokenStorage::resetForTesting() { state() = State{}; }

KeyValueStore& TokenStorage::sharedPrefs() {
  auto& store = state().platform.store;
  if (!store) throw StateError("The preference store is not configured");
  return *store;
}

bool TokenStorage::isProfileScopedKey(const std::string& key) {
  return isListed(keys::kProfileScoped, key);
}

std::string TokenStorage::profilePrefKey(const std::string& profileId, const std::string& key) {
  if (key == keys::kEpisodeSpoilerProtection)
    return str(keys::kProfilePrefPrefix) + profileId + str(keys::kSpoilerStringSuffix);
  return str(keys::kProfilePrefPrefix) + profileId + "." + key;
}

// ---- migration

QCoro::Task<void> TokenStorage::migrateIfNeeded() {
  auto& s = state();
  if (s.migrated) co_return;
  auto& store = sharedPrefs();
  if (readBool(str(keys::kMigratedV1)) == true) {
    s.migrated = true;
    co_return;
  }
  auto& secure = *s.platform.secure;
  for (auto name : keys::kMovedFromSecureStorage) {
    const std::string key(name);
    try {
      auto value = co_await secure.read(key);
      if (value && !store.contains(key)) co_await store.set(key, *value);
      co_await secure.deleteKey(key);
    } catch (const std::exception& e) {
      qCDebug(lcTokenStorage).noquote()
          << QString::fromStdString("[TokenStorage] migration of " + key + " skipped: " + e.what());
    }
  }
  co_await writeBool(str(keys::kMigratedV1), true);
  s.migrated = true;
}

// ---- profile initialisation

QCoro::Task<void> TokenStorage::initializeProfilePreferences(std::string profileId) {
  auto& runs = state().profileInitializations;
  if (auto it = runs.find(profileId); it != runs.end()) {
    auto run = it->second;
    co_await waitFor(run->done);
    if (run->error) std::rethrow_exception(run->error);
    co_return;
  }
  auto run = std::make_shared<InitializationRun>();
  runs.emplace(profileId, run);

  try {
    auto& store = sharedPrefs();
    const bool initialized = readBool(str(keys::kInitializedPrefix) + profileId) == true;
    if (!store.contains(str(keys::kLegacyClaimant)))
      co_await store.set(str(keys::kLegacyClaimant), profileId);
    const bool claimant = store.get(str(keys::kLegacyClaimant)) == profileId;

    if (!initialized) {
      std::vector<QCoro::Task<void>> copies;
      for (auto name : keys::kProfileScoped) {
        const std::string key(name);
        if (key == keys::kLiveChannelNameRules || key == keys::kArrowSeekSeconds ||
            key == keys::kEpisodeSpoilerProtection || key == keys::kLiveShowSeparateChannels)
          continue;
        const auto target = profilePrefKey(profileId, key);
        if (store.contains(target)) continue;
        std::optional<std::string> value;
        if (key == keys::kThemeMode || key == keys::kVisualTheme || key == keys::kCardScale ||
            key == keys::kFloatingNavbar)
          value = store.get(key + "." + profileId);
        if (!value && claimant) value = store.get(key);
        if (!value) continue;
        if (key == keys::kExternalPlayer && !isSyncableExternalPlayer(*value)) continue;
        copies.push_back(store.set(target, *value));
      }
      co_await awaitAll(std::move(copies));
      co_await writeBool(str(keys::kInitializedPrefix) + profileId, true);
    }

    if (claimant) {
      static constexpr std::array<std::string_view, 2> kClaimantOnly = {
          keys::kArrowSeekSeconds, keys::kLiveShowSeparateChannels};
      for (auto name : kClaimantOnly) {
        const std::string key(name);
        co_await copyIfAbsent(store, key, profilePrefKey(profileId, key));
      }
    }

    const auto spoilerKey = profilePrefKey(profileId, str(keys::kEpisodeSpoilerProtection));
    if (!store.contains(spoilerKey)) {
      auto flag = readBool(str(keys::kProfilePrefPrefix) + profileId + "." +
                           str(keys::kEpisodeSpoilerProtection));
      if (!flag && claimant) flag = readBool(str(keys::kEpisodeSpoilerProtection));
      if (flag) co_await store.set(spoilerKey, boolText(*flag));
    }

    if (readBool(str(keys::kLiveRulesClaimed)) != true) {
      const auto rulesKey = profilePrefKey(profileId, str(keys::kLiveChannelNameRules));
      auto global = store.get(str(keys::kLiveChannelNameRules));
      if (!store.contains(rulesKey) && global) {
        co_await store.set(rulesKey, *global);
        co_await writeBool(str(keys::kLiveRulesImportedPrefix) + profileId, true);
      }
      co_await writeBool(str(keys::kLiveRulesClaimed), true);
    }
  } catch (...) {
    run->error = std::current_exception();
  }
  run->done->open();
  if (run->error) std::rethrow_exception(run->error);
}

// ---- reads and writes

QCoro::Task<std::optional<std::string>> TokenStorage::getPref(std::string key) {
  co_await migrateIfNeeded();
  const auto active = state().activeProfile;
  if (active && isProfileScopedKey(key)) {
    co_await initializeProfilePreferences(*active);
    co_return sharedPrefs().get(profilePrefKey(*active, key));
  }
  co_return sharedPrefs().get(key);
}

QCoro::Task<void> TokenStorage::setPref(std::string key, std::string value) {
  co_await setPrefForProfile(std::move(key), std::move(value), state().activeProfile);
}

QCoro::Task<void> TokenStorage::setPrefForProfile(std::string key, std::string value,
                                                  std::optional<std::string> profileId) {
  co_await migrateIfNeeded();
  if (profileId && isProfileScopedKey(key)) {
    co_await initializeProfilePreferences(*profileId);
    co_await sharedPrefs().set(profilePrefKey(*profileId, key), value);
    co_await recordPreferenceChange(*profileId, key, value);
    co_return;
  }
  co_await sharedPrefs().set(key, std::move(value));
}

QCoro::Task<void> TokenStorage::removePref(std::string key) {
  co_await migrateIfNeeded();
  const auto active = state().activeProfile;
  if (active && isProfileScopedKey(key)) {
    co_await initializeProfilePreferences(*active);
    co_await sharedPrefs().remove(profilePrefKey(*active, key));
    co_await recordPreferenceChange(*active, key, std::nullopt);
    co_return;
  }
  co_await sharedPrefs().remove(key);
}

QCoro::Task<std::optional<std::string>> TokenStorage::getProfilePref(std::string profileId,
                                                                     std::string key) {
  co_await migrateIfNeeded();
  co_await initializeProfilePreferences(profileId);
  co_return sharedPrefs().get(profilePrefKey(profileId, key));
}

QCoro::Task<void> TokenStorage::setProfilePref(std::string profileId, std::string key,
                                               std::string value) {
  co_await migrateIfNeeded();
  co_await initializeProfilePreferences(profileId);
  co_await sharedPrefs().set(profilePrefKey(profileId, key), value);
  co_await recordPreferenceChange(profileId, key, value);
}

// ---- profiles and the journal

void TokenStorage::selectPreferenceProfile(std::optional<std::string> profileId) {
  state().activeProfile = std::move(profileId);
}

std::optional<std::string> TokenStorage::activePreferenceProfile() { return state().activeProfile; }

uint64_t TokenStorage::setChangeListener(ChangeListener listener) {
  auto& s = state();
  s.listener = std::move(listener);
  return ++s.listenerTicket;
}

void TokenStorage::clearChangeListener(uint64_t ticket) {
  auto& s = state();
  if (s.listenerTicket == ticket) s.listener = nullptr;
}

QCoro::Task<void> TokenStorage::serializePending(std::function<QCoro::Task<void>()> action) {
  auto& s = state();
  auto previous = s.pendingTail;
  auto mine = std::make_shared<AsyncGate>();
  s.pendingTail = mine;  // at once, before any wait: call order is queue order
  co_await waitFor(previous);
  std::exception_ptr error;
  try {
    co_await action();
  } catch (...) {
    error = std::current_exception();
  }
  mine->open();
  if (error) std::rethrow_exception(error);
}

PreferenceChanges TokenStorage::decodePending(const std::optional<std::string>& text) {
  if (!text) return {};
  auto json = nlohmann::ordered_json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded() || !json.is_object()) return {};
  PreferenceChanges out;
  for (auto& [key, value] : json.items()) {
    if (value.is_string()) {
      out[key] = value.get<std::string>();
    } else if (value.is_null()) {
      out[key] = std::nullopt;
    } else {
      return {};  // a bad journal is dropped, never repaired
    }
  }
  return out;
}

namespace {

std::string encodePending(const PreferenceChanges& journal) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  for (const auto& [key, value] : journal) {
    if (value)
      json[key] = *value;
    else
      json[key] = nullptr;
  }
  return json.dump();
}

}  // namespace

QCoro::Task<void> TokenStorage::recordPreferenceChange(std::string profileId, std::string key,
                                                       std::optional<std::string> value,
                                                       bool notify) {
  if (readBool(enabledKey(profileId)) != true) co_return;
  if (key == keys::kExternalPlayer && value && !isSyncableExternalPlayer(*value)) co_return;
  auto write = [profileId, key, value]() -> QCoro::Task<void> {
    auto& store = sharedPrefs();
    auto journal = decodePending(store.get(pendingKey(profileId)));
    journal[key] = value;
    co_await store.set(pendingKey(profileId), encodePending(journal));
  };
  co_await serializePending(write);
  if (notify) {
    if (auto listener = state().listener) listener(profileId);
  }
}

QCoro::Task<void> TokenStorage::queueProfilePreference(std::string profileId, std::string key,
                                                       std::optional<std::string> value) {
  co_await recordPreferenceChange(std::move(profileId), std::move(key), std::move(value),
                                  /*notify=*/false);
}

QCoro::Task<PreferenceChanges> TokenStorage::pendingProfilePreferences(std::string profileId) {
  auto tail = state().pendingTail;
  co_await waitFor(tail);
  co_await sharedPrefs().reload();
  co_return decodePending(sharedPrefs().get(pendingKey(profileId)));
}

QCoro::Task<void> TokenStorage::acknowledgeProfilePreferences(std::string profileId,
                                                              PreferenceChanges sentValues) {
  auto acknowledge = [profileId, sentValues]() -> QCoro::Task<void> {
    auto& store = sharedPrefs();
    auto journal = decodePending(store.get(pendingKey(profileId)));
    for (const auto& [key, sent] : sentValues) {
      auto it = journal.find(key);
      if (it != journal.end() && it->second == sent) journal.erase(it);
    }
    co_await store.set(pendingKey(profileId), encodePending(journal));
  };
  co_await serializePending(acknowledge);
}

QCoro::Task<bool> TokenStorage::isProfilePreferenceSyncEnabled(std::string profileId) {
  co_return readBool(enabledKey(profileId)) == true;
}

QCoro::Task<void> TokenStorage::setProfilePreferenceSyncEnabled(std::string profileId,
                                                                bool enabled) {
  co_await writeBool(enabledKey(profileId), enabled);
  if (!enabled) {
    auto drop = [profileId]() -> QCoro::Task<void> {
      co_await sharedPrefs().remove(pendingKey(profileId));
    };
    co_await serializePending(drop);
  }
}

bool TokenStorage::isBackgroundSyncKey(const std::string& key) {
  // "^catalog_background_sync\.[a-zA-Z0-9_-]{1,64}$"
  const auto prefix = keys::kBackgroundSyncPrefix;
  if (!key.starts_with(prefix)) return false;
  const auto id = std::string_view(key).substr(prefix.size());
  if (id.empty() || id.size() > 64) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

bool TokenStorage::isNewSyncPreference(const std::string& key) {
  return key == keys::kArrowSeekSeconds || key == keys::kEpisodeSpoilerProtection ||
         key == keys::kLiveShowSeparateChannels || isBackgroundSyncKey(key);
}

QCoro::Task<void> TokenStorage::saveBackgroundSyncOverride(std::string profileId,
                                                           std::string sourceId, bool enabled) {
  co_await setProfilePref(std::move(profileId), str(keys::kBackgroundSyncPrefix) + sourceId,
                          boolText(enabled));
}

QCoro::Task<std::map<std::string, std::map<std::string, bool>>>
TokenStorage::backgroundSyncOverrides() {
  auto& store = sharedPrefs();
  const std::string marker = "." + str(keys::kBackgroundSyncPrefix);
  std::map<std::string, std::map<std::string, bool>> out;
  for (const auto& key : store.keys()) {
    if (!key.starts_with(keys::kProfilePrefPrefix)) continue;
    const auto at = key.find(marker, keys::kProfilePrefPrefix.size());
    if (at == std::string::npos) continue;
    const auto value = store.get(key);
    if (value != "true" && value != "false") continue;
    const auto profileId =
        key.substr(keys::kProfilePrefPrefix.size(), at - keys::kProfilePrefPrefix.size());
    out[profileId][key.substr(at + marker.size())] = *value == "true";
  }
  co_return out;
}

std::vector<std::string> TokenStorage::backgroundSyncKeys(const std::string& profileId) {
  const std::string own = str(keys::kProfilePrefPrefix) + profileId + ".";
  const std::string prefix = own + str(keys::kBackgroundSyncPrefix);
  std::vector<std::string> out;
  for (const auto& key : sharedPrefs().keys()) {
    if (key.starts_with(prefix)) out.push_back(key.substr(own.size()));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// ---- housekeeping

QCoro::Task<void> TokenStorage::clear() {
  co_await clearAuth();
  auto& store = sharedPrefs();
  std::vector<QCoro::Task<void>> removals;
  for (const auto& key : store.keys()) {
    const bool deviceKey =
        isListed(keys::kDeviceKeys, key) ||
        std::any_of(keys::kDeviceKeyPrefixes.begin(), keys::kDeviceKeyPrefixes.end(),
                    [&](std::string_view prefix) { return key.starts_with(prefix); });
    if (!deviceKey) removals.push_back(store.remove(key));
  }
  co_await awaitAll(std::move(removals));
  auto& s = state();
  s.activeProfile.reset();
  s.listener = nullptr;
  s.profileInitializations.clear();
}

QCoro::Task<void> TokenStorage::reloadPlayerPreferencesCache() { co_await sharedPrefs().reload(); }

}  // namespace ombrix
