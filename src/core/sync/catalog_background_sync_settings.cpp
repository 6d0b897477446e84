/*
 * Answers whether a source may sync in the background by merging two device records, the
 * registered sources and the switched-off ids, with the overrides kept per profile. Readers first
 * await `_legacyEnabledSources`, which reloads the store, then fetch the overrides; where both
 * speak, a profile's override wins. Changes pass through `_updateSettings`, whose lock belongs to
 * the thread, so a read and the write that depends on it stay together.
 */
#include "core/sync/catalog_background_sync_settings.h"

#include <memory>

#include <QDebug>
#include <nlohmann/json.hpp>

#include "base/async/async_mutex.h"
#include "core/preferences/token_storage.h"

namespace ombrix {

namespace {

// The switched-off list; anything unreadable reads as empty.
std::set<std::string> switchedOffSources() {
  // Does not reload the store, so it belongs after the reload in `_legacyEnabledSources`. Entries
  // that are not strings are skipped: ["a", 3, "b"] gives a and b.
  std::set<std::string> out;
  const std::optional<std::string> text =
      TokenStorage::sharedPrefs().get(CatalogBackgroundSyncSettings::kDisabledSourcesKey);
  if (!text) return out;
  try {
    const nlohmann::json list = nlohmann::json::parse(*text);
    if (!list.is_array()) return out;
    for (const auto& id : list)
      if (id.is_string()) out.insert(id.get<std::string>());
  } catch (const std::exception&) {
  }
  return out;
}

// The pending-change lock of this thread: exists while a change is pending.
struct SettingsChangeLock {
  std::shared_ptr<AsyncMutex> mutex;
  int pending = 0;
};
thread_local SettingsChangeLock settingsChangeLock;

}  // namespace

QCoro::Task<std::map<std::string, std::string>>
CatalogBackgroundSyncSettings::_legacyEnabledSources() {
  KeyValueStore& store = TokenStorage::sharedPrefs();
  co_await store.reload();
  std::map<std::string, std::string> out;
  const std::optional<std::string> text = store.get(kSourcesKey);
  if (!text) co_return out;
  try {
    const nlohmann::json map = nlohmann::json::parse(*text);
    if (!map.is_object()) co_return out;
    for (const auto& [sourceId, profileId] : map.items()) {
      if (!profileId.is_string()) co_return std::map<std::string, std::string>{};
      out[sourceId] = profileId.get<std::string>();
    }
    for (const std::string& off : switchedOffSources()) out.erase(off);
  } catch (const std::exception&) {
    co_return std::map<std::string, std::string>{};
  }
  co_return out;
}

// The first match decides: the override of the given profile, or else of the one that registered
// the source; then registration, which means on; then the switched-off list. A source found in no
// record is on.
QCoro::Task<bool> CatalogBackgroundSyncSettings::isEnabled(std::string sourceId,
                                                           std::optional<std::string> profileId) {
  const std::map<std::string, std::string> legacy = co_await _legacyEnabledSources();
  const std::map<std::string, std::map<std::string, bool>> overrides =
      co_await TokenStorage::backgroundSyncOverrides();
  std::optional<std::string> deciding = profileId;
  if (!deciding) {
    auto it = legacy.find(sourceId);
    if (it != legacy.end()) deciding = it->second;
  }
  if (deciding) {
    auto profile = overrides.find(*deciding);
    if (profile != overrides.end()) {
      auto value = profile->second.find(sourceId);
      if (value != profile->second.end()) co_return value->second;
    }
  } else {
    // Without a profile to ask, the lowest profile id with an override decides, since the map is
    // sorted: p1 false and p2 true give false.
    for (const auto& [profile, values] : overrides) {
      auto value = values.find(sourceId);
      if (value != values.end()) co_return value->second;
    }
  }
  if (legacy.count(sourceId)) co_return true;
  co_return !switchedOffSources().count(sourceId);
}

QCoro::Task<std::set<std::string>> CatalogBackgroundSyncSettings::enabledSourceIds(
    std::string profileId) {
  const std::map<std::string, std::string> legacy = co_await _legacyEnabledSources();
  const std::map<std::string, std::map<std::string, bool>> overrides =
      co_await TokenStorage::backgroundSyncOverrides();
  const std::map<std::string, bool> none;
  auto it = overrides.find(profileId);
  const std::map<std::string, bool>& own = it == overrides.end() ? none : it->second;
  std::set<std::string> out;
  // The registering profile does not matter here: a source registered by p1 also counts for p2
  // unless p2's own override is false. To appear, a source must be registered or switched on by an
  // override.
  for (const auto& [sourceId, registeredBy] : legacy) {
    auto value = own.find(sourceId);
    if (value == own.end() || value->second) out.insert(sourceId);
  }
  for (const auto& [sourceId, enabled] : own)
    if (enabled) out.insert(sourceId);
  co_return out;
}

QCoro::Task<std::map<std::string, std::set<std::string>>>
CatalogBackgroundSyncSettings::enabledSourcesByProfile() {
  const std::map<std::string, std::string> legacy = co_await _legacyEnabledSources();
  const std::map<std::string, std::map<std::string, bool>> overrides =
      co_await TokenStorage::backgroundSyncOverrides();
  std::map<std::string, std::set<std::string>> out;
  // Here a registration counts for its own profile only. If p1 registered the source, true in p2
  // lists it under both, and false in p2 leaves p1 as it is. A profile with nothing enabled gets
  // no key.
  for (const auto& [sourceId, profileId] : legacy) {
    auto profile = overrides.find(profileId);
    if (profile != overrides.end()) {
      auto value = profile->second.find(sourceId);
      if (value != profile->second.end() && !value->second) continue;
    }
    out[profileId].insert(sourceId);
  }
  for (const auto& [profileId, values] : overrides)
    for (const auto& [sourceId, enabled] : values)
      if (enabled) out[profileId].insert(sourceId);
  co_return out;
}

QCoro::Task<void> CatalogBackgroundSyncSettings::registerSources(std::vector<Source> sources,
                                                                 std::string profileId) {
  // The records are read inside the action, under the lock. Two overlapping calls that add a and b
  // would otherwise start from the same map, and the later write would drop the other's source.
  std::function<QCoro::Task<void>()> action = [sources = std::move(sources),
                                               profileId]() -> QCoro::Task<void> {
    std::map<std::string, std::string> legacy = co_await _legacyEnabledSources();
    const std::set<std::string> switchedOff = switchedOffSources();
    const std::map<std::string, std::map<std::string, bool>> overrides =
        co_await TokenStorage::backgroundSyncOverrides();
    const std::map<std::string, bool> none;
    auto it = overrides.find(profileId);
    const std::map<std::string, bool>& own = it == overrides.end() ? none : it->second;
    bool changed = false;
    for (const Source& source : sources) {
      if (own.count(source.id)) continue;
      // Must come before the registration test: the map read above has lost its switched-off ids,
      // so such a source would look new and be registered again.
      if (switchedOff.count(source.id)) {
        auto save = TokenStorage::saveBackgroundSyncOverride(profileId, source.id, false);
        co_await std::move(save);
        continue;
      }
      if (!legacy.count(source.id)) {
        legacy[source.id] = profileId;
        changed = true;
      }
    }
    if (changed) {
      auto save = _saveEnabledSources(std::move(legacy));
      co_await std::move(save);
    }
  };
  auto update = _updateSettings(std::move(action));
  co_await std::move(update);
}

QCoro::Task<void> CatalogBackgroundSyncSettings::setEnabled(std::string sourceId,
                                                            std::string profileId, bool enabled) {
  std::function<QCoro::Task<void>()> action = [sourceId, profileId,
                                               enabled]() -> QCoro::Task<void> {
    auto save = TokenStorage::saveBackgroundSyncOverride(profileId, sourceId, enabled);
    co_await std::move(save);
    co_await refreshSchedule();
  };
  auto update = _updateSettings(std::move(action));
  co_await std::move(update);
}

QCoro::Task<void> CatalogBackgroundSyncSettings::refreshSchedule() {
  // No background task scheduler on this desktop: nothing to schedule.
  co_return;
}

QCoro::Task<void> CatalogBackgroundSyncSettings::_updateSettings(
    std::function<QCoro::Task<void>()> action) {
  SettingsChangeLock& lock = settingsChangeLock;
  if (!lock.mutex) lock.mutex = std::make_shared<AsyncMutex>();
  // Counted before the wait, so that a change which ends meanwhile keeps the mutex for this one:
  // with A running and B waiting the count is 2, A's end leaves 1, and B's end drops the mutex.
  ++lock.pending;
  std::shared_ptr<AsyncMutex> mutex = lock.mutex;
  // A failure is held back until the count is lowered; thrown straight out, it would leave the
  // count above zero for good.
  std::exception_ptr failure;
  try {
    auto guarded = mutex->protect(std::move(action));
    co_await std::move(guarded);
  } catch (...) {
    failure = std::current_exception();
  }
  if (--settingsChangeLock.pending == 0) settingsChangeLock.mutex.reset();
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> CatalogBackgroundSyncSettings::_saveEnabledSources(
    std::map<std::string, std::string> map) {
  // Replaces the stored map as a whole, so the caller passes all registrations and not only the
  // new ones.
  nlohmann::json json = nlohmann::json::object();
  for (const auto& [sourceId, profileId] : map) json[sourceId] = profileId;
  auto write = TokenStorage::sharedPrefs().set(kSourcesKey, json.dump());
  co_await std::move(write);
  co_await refreshSchedule();
}

}  // namespace ombrix
