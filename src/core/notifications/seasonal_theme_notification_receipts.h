#pragma once

#include <string>

#include <QCoro/QCoroTask>

namespace ombrix {

class KeyValueStore;

// Remembers, per user and season, which seasonal notifications were shown.
class SeasonalThemeNotificationReceiptStore {
 public:
  virtual ~SeasonalThemeNotificationReceiptStore() = default;
  virtual QCoro::Task<bool> wasNotified(std::string userId, std::string receiptKey) = 0;
  // Throws StateError "Could not save seasonal notification receipt" when
  // the store could not keep it.
  virtual QCoro::Task<void> markNotified(std::string userId, std::string receiptKey) = 0;
};

// Receipts in the application's key-value store (device-wide, spared by the
// sign-out wipe): "seasonal_theme_notification:" + the compact JSON array
// [userId, receiptKey], value "true".
class SharedPreferencesSeasonalThemeNotificationReceiptStore final
    : public SeasonalThemeNotificationReceiptStore {
 public:
  // Over `store` (not owned); the application's store when null.
  explicit SharedPreferencesSeasonalThemeNotificationReceiptStore(KeyValueStore* store = nullptr)
      : store_(store) {}

  QCoro::Task<bool> wasNotified(std::string userId, std::string receiptKey) override;
  QCoro::Task<void> markNotified(std::string userId, std::string receiptKey) override;

  static std::string keyFor(const std::string& userId, const std::string& receiptKey);

 private:
  KeyValueStore& store() const;

  KeyValueStore* store_;
};

}  // namespace ombrix
