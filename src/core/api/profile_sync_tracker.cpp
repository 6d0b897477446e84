/*
 * Stores each mark as one "profile:source" text in a single JSON list, which is read whole,
 * extended and written back under a mutex. Lookups take no lock: they read the list in one step,
 * without waiting.
 */
#include "core/api/profile_sync_tracker.h"

#include <nlohmann/json.hpp>

#include "base/async/async_mutex.h"
#include "core/preferences/token_storage.h"

namespace ombrix {

namespace {

constexpr const char* kKey = "profile_source_synced_pairs";

AsyncMutex& trackerMutex() {
  static AsyncMutex* mutex = new AsyncMutex();
  return *mutex;
}

// An absent, unparseable or non-list preference reads as an empty set, and items that are not
// texts are skipped.
std::set<std::string> readPairs() {
  std::set<std::string> pairs;
  const auto text = TokenStorage::sharedPrefs().get(kKey);
  if (!text) return pairs;
  try {
    const auto json = nlohmann::json::parse(*text);
    if (!json.is_array()) return pairs;
    for (const auto& item : json) {
      if (item.is_string()) pairs.insert(item.get<std::string>());
    }
  } catch (const std::exception&) {
  }
  return pairs;
}

}  // namespace

QCoro::Task<void> markSyncedForProfile(std::string profileId, std::string sourceId) {
  auto mark = [&]() -> QCoro::Task<void> {
    auto pairs = readPairs();
    // A pair that is already listed causes no write.
    if (pairs.insert(profileId + ":" + sourceId).second ||
        !TokenStorage::sharedPrefs().contains(kKey)) {
      std::string key = kKey;
      std::string text = nlohmann::json(pairs).dump();
      co_await TokenStorage::sharedPrefs().set(key, text);
    }
  };
  co_await trackerMutex().protect(mark);
}

QCoro::Task<std::set<std::string>> getSyncedSourceIdsForProfile(std::string profileId) {
  std::set<std::string> ids;
  const std::string prefix = profileId + ":";
  for (const auto& pair : readPairs()) {
    // The colon belongs to the prefix, so profile "1" matches "1:a" but not "12:a".
    if (pair.rfind(prefix, 0) == 0) ids.insert(pair.substr(prefix.size()));
  }
  co_return ids;
}

}  // namespace ombrix
