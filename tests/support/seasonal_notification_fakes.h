#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/api/auth_state.h"
#include "core/notifications/seasonal_theme_notification_delivery.h"
#include "providers/auth_cells.h"
#include "runtime/platform/async_gate.h"

namespace ombrix::test {

// A delivery whose answers, taps and pending tap are in the test's hands.
// `canNotify` waits for `canNotifyGate` when one is set.
class FakeSeasonalDelivery : public SeasonalThemeNotificationDelivery {
 public:
  QCoro::Task<bool> canNotify() override {
    ++canNotifyCalls;
    if (auto gate = canNotifyGate) co_await waitFor(gate);
    co_return canNotifyAnswer;
  }
  QCoro::Task<bool> notifySeasonalTheme(SeasonalThemeNotification notification) override {
    ++notifyCalls;
    if (notifyAnswer) shown.push_back(notification.receiptKey());
    co_return notifyAnswer;
  }
  state::ValueStream<SeasonalThemeNotification> seasonalThemeTaps() const override {
    return taps.stream();
  }
  std::optional<SeasonalThemeNotification> takePendingSeasonalThemeTap() override {
    return std::exchange(pendingTap, std::nullopt);
  }

  bool canNotifyAnswer = true;
  bool notifyAnswer = true;
  std::shared_ptr<AsyncGate> canNotifyGate;
  int canNotifyCalls = 0;
  int notifyCalls = 0;
  std::vector<std::string> shown;  // receipt keys, in order
  std::optional<SeasonalThemeNotification> pendingTap;
  state::StreamController<SeasonalThemeNotification> taps;
};

// The sign-in state, set by the test.
class SettableAuth : public AuthNotifier {
 public:
  AuthState build(state::Ref&) override { return AuthState{AuthStatus::unauthenticated}; }
  void set(AuthState next) { setState(std::move(next)); }
  static AuthState signedIn(const std::string& userId) {
    return AuthState{AuthStatus::authenticated, User{userId, userId + "@example.com"}};
  }
};

}  // namespace ombrix::test
