#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QCoro/QCoroTask>

#include "base/async/async_mutex.h"
#include "base/time/date_time.h"
#include "core/notifications/seasonal_theme_notification.h"
#include "core/notifications/seasonal_theme_notification_receipts.h"

namespace ombrix {

// Shows one notification; yields true when it was shown.
using SeasonalThemeDeliver = std::function<QCoro::Task<bool>(SeasonalThemeNotification)>;

// Tells a user once per seasonal theme and season. Dispatches run one after
// another (a queue), so overlapping ones never read and write receipts at the
// same time; a failed dispatch never blocks the next.
//
// Thread affinity: the UI thread.
class SeasonalThemeNotificationDispatcher {
 public:
  explicit SeasonalThemeNotificationDispatcher(
      std::shared_ptr<SeasonalThemeNotificationReceiptStore> receipts);

  // Queues one dispatch for the notifications due on `date` and completes
  // when it has run: for each one without a receipt, `deliver`; a receipt
  // only for those shown. Throws what the receipts or `deliver` throw.
  QCoro::Task<void> dispatch(std::string userId, DateTime date, SeasonalThemeDeliver deliver);

 private:
  QCoro::Task<void> run(std::string userId, DateTime date, SeasonalThemeDeliver deliver);

  std::shared_ptr<SeasonalThemeNotificationReceiptStore> receipts_;
  AsyncMutex queue_;
};

}  // namespace ombrix
