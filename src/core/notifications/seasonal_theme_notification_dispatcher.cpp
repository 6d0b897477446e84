#include "core/notifications/seasonal_theme_notification_dispatcher.h"

namespace ombrix {

SeasonalThemeNotificationDispatcher::SeasonalThemeNotificationDispatcher(
    std::shared_ptr<SeasonalThemeNotificationReceiptStore> receipts)
    : receipts_(std::move(receipts)) {}

QCoro::Task<void> SeasonalThemeNotificationDispatcher::dispatch(std::string userId, DateTime date,
                                                                SeasonalThemeDeliver deliver) {
  std::function<QCoro::Task<void>()> work = [this, userId, date, deliver] {
    return run(userId, date, deliver);
  };
  co_await queue_.protect(std::move(work));
}

QCoro::Task<void> SeasonalThemeNotificationDispatcher::run(std::string userId, DateTime date,
                                                           SeasonalThemeDeliver deliver) {
  for (const SeasonalThemeNotification& notification :
       SeasonalThemeNotification::availableOn(date)) {
    const std::string key = notification.receiptKey();
    if (co_await receipts_->wasNotified(userId, key)) continue;
    if (co_await deliver(notification)) co_await receipts_->markNotified(userId, key);
  }
}

}  // namespace ombrix
