#include "core/notifications/seasonal_theme_notification_receipts.h"

#include <nlohmann/json.hpp>

#include "base/errors/errors.h"
#include "core/preferences/token_storage.h"
#include "runtime/platform/key_value_store.h"

namespace ombrix {

std::string SharedPreferencesSeasonalThemeNotificationReceiptStore::keyFor(
    const std::string& userId, const std::string& receiptKey) {
  return "seasonal_theme_notification:" + nlohmann::json::array({userId, receiptKey}).dump();
}

KeyValueStore& SharedPreferencesSeasonalThemeNotificationReceiptStore::store() const {
  return store_ ? *store_ : TokenStorage::sharedPrefs();
}

QCoro::Task<bool> SharedPreferencesSeasonalThemeNotificationReceiptStore::wasNotified(
    std::string userId, std::string receiptKey) {
  co_return store().get(keyFor(userId, receiptKey)) == "true";
}

QCoro::Task<void> SharedPreferencesSeasonalThemeNotificationReceiptStore::markNotified(
    std::string userId, std::string receiptKey) {
  bool saved = true;
  try {
    auto writing = store().set(keyFor(userId, receiptKey), "true");
    co_await writing;
  } catch (...) {
    saved = false;
  }
  if (!saved) throw StateError("Could not save seasonal notification receipt");
}

}  // namespace ombrix
