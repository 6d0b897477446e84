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
  auto queued = queue_.protect(std::move(work));
  co_await queued;
}

QCoro::Task<void> SeasonalThemeNotificationDispatcher::run(std::string userId, DateTime date,
                                                           SeasonalThemeDeliver deliver) {
  for (const SeasonalThemeNotification& notification :
       SeasonalThemeNotification::availableOn(date)) {
    const std::string key = notification.receiptKey();
    auto reading = receipts_->wasNotified(userId, key);
    if (co_await reading) continue;
    auto delivering = deliver(notification);
    if (!co_await delivering) continue;
    auto writing = receipts_->markNotified(userId, key);
    co_await writing;
  }
}

}  // namespace ombrix
