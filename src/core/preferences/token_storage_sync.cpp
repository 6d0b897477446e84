// Settings export and import, the snapshot of a profile's synced values and
// the merge of the values the server holds for a profile.

#include <set>

#include "core/preferences/preference_keys.h"
#include "core/preferences/token_storage.h"
#include "core/preferences/token_storage_state.h"

namespace ombrix {

namespace keys = preference_keys;
using namespace token_storage_detail;

namespace {

// Import applies this test to the keys it is given, so it accepts the same list that the export
// walks.
bool isExported(const std::string& key) {
  return std::find(keys::kExported.begin(), keys::kExported.end(), key) != keys::kExported.end();
}

}  // namespace

// Walks the export list, not the store, so a stored key outside that list stays out of the result.
QCoro::Task<PreferenceMap> TokenStorage::exportSettingsMap() {
  co_await migrateIfNeeded();
  auto& store = sharedPrefs();
  const auto active = state().activeProfile;
  PreferenceMap out;
  for (auto name : keys::kExported) {
    const std::string key(name);
    // With an active profile, a profile-scoped key is read from that profile's own entry; without
    // one, the bare key is read.
    const auto value = active && isProfileScopedKey(key) ? store.get(profilePrefKey(*active, key))
                                                         : store.get(key);
    // Unset and empty values are left out, so importing the result leaves those keys as they are.
    if (value && !value->empty()) out[key] = *value;
  }
  co_return out;
}

// Returns how many entries were written: five entries with two keys outside the export list give
// 3. Keys missing from the map keep their values.
QCoro::Task<int> TokenStorage::importSettingsMap(PreferenceMap settings) {
  co_await migrateIfNeeded();
  int written = 0;
  for (const auto& [key, value] : settings) {
    if (!isExported(key)) continue;
    // Stored as given: each reader validates the value when it uses it.
    co_await setPrefForProfile(key, value, state().activeProfile);
    ++written;
  }
  co_return written;
}

// The result uses bare key names without the profile prefix, the same form
// applyRemoteProfilePreferences expects.
QCoro::Task<PreferenceMap> TokenStorage::profilePreferenceSnapshot(std::string profileId) {
  co_await migrateIfNeeded();
  co_await initializeProfilePreferences(profileId);
  auto& store = sharedPrefs();
  std::vector<std::string> synced(keys::kProfileScoped.begin(), keys::kProfileScoped.end());
  for (auto& key : backgroundSyncKeys(profileId)) synced.push_back(std::move(key));
  PreferenceMap out;
  for (const auto& key : synced) {
    auto value = store.get(profilePrefKey(profileId, key));
    // Only a missing value is skipped; unlike in the export, an empty one is kept.
    if (!value) continue;
    if (key == keys::kExternalPlayer && !isSyncableExternalPlayer(*value)) continue;
    out[key] = *value;
  }
  co_return out;
}

// Returns true when at least one local value was written or removed. Offering a local value to the
// server does not count.
QCoro::Task<bool> TokenStorage::applyRemoteProfilePreferences(std::string profileId,
                                                              PreferenceChanges remoteValues) {
  co_await migrateIfNeeded();
  co_await initializeProfilePreferences(profileId);
  const auto pending = co_await pendingProfilePreferences(profileId);
  auto& store = sharedPrefs();

  // The set drops duplicates while the vector keeps the order, so a key known to several sources
  // is handled once.
  std::vector<std::string> walk;
  std::set<std::string> seen;
  auto add = [&](const std::string& key) {
    if (seen.insert(key).second) walk.push_back(key);
  };
  for (auto key : keys::kProfileScoped) add(std::string(key));
  for (const auto& [key, value] : remoteValues) add(key);
  for (const auto& key : backgroundSyncKeys(profileId)) add(key);

  bool changed = false;
  for (const auto& key : walk) {
    if (!isProfileScopedKey(key) && !isBackgroundSyncKey(key)) continue;  // not ours to take
    if (pending.find(key) != pending.end()) continue;  // a local change not yet uploaded wins
    const auto profileKey = profilePrefKey(profileId, key);
    const auto local = store.get(profileKey);
    // Comes before the remote value is looked at, so a device-only choice is neither overwritten
    // nor removed.
    if (key == keys::kExternalPlayer && local && !isSyncableExternalPlayer(*local)) continue;

    const auto remoteIt = remoteValues.find(key);
    // A key the server left out and one it sent without a value are treated alike.
    const bool remoteHasValue = remoteIt != remoteValues.end() && remoteIt->second.has_value();
    if (!remoteHasValue) {
      if (!local) continue;
      if (isNewSyncPreference(key)) {
        // The server predates this key: offer the local value instead.
        co_await recordPreferenceChange(profileId, key, *local, /*notify=*/false);
      } else {
        co_await store.remove(profileKey);
        changed = true;
      }
      continue;
    }
    const auto& remote = *remoteIt->second;
    if (key == keys::kExternalPlayer && !isSyncableExternalPlayer(remote)) continue;
    // A missing local value never equals the remote text, so it goes on to the write.
    if (local == remote) continue;
    co_await store.set(profileKey, remote);
    changed = true;
  }
  // Set after the whole walk, so an exception on the way leaves the flag as it was.
  co_await writeBool(str(keys::kRemoteHydratedPrefix) + profileId, true);
  co_return changed;
}

QCoro::Task<void> TokenStorage::reconcileLegacyLiveRules(std::string profileId,
                                                         PreferenceChanges remoteValues) {
  co_await initializeProfilePreferences(profileId);
  const auto flagKey = str(keys::kLiveRulesImportedPrefix) + profileId;
  // A missing flag is not true either, so it also ends here.
  if (readBool(flagKey) != true) co_return;
  const std::string rules(keys::kLiveChannelNameRules);
  if (remoteValues.find(rules) == remoteValues.end()) {
    const auto pending = co_await pendingProfilePreferences(profileId);
    const auto local = sharedPrefs().get(profilePrefKey(profileId, rules));
    if (pending.find(rules) == pending.end() && local)
      co_await recordPreferenceChange(profileId, rules, *local, /*notify=*/false);
  }
  // Removed last: if recording the change throws, the flag stays and a later call tries again.
  co_await sharedPrefs().remove(flagKey);
}

}  // namespace ombrix
