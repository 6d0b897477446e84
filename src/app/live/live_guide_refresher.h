#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "base/async/clock.h"
#include "runtime/state/container.h"

namespace ombrix {

class Router;

// Keeps the programme guide fresh while the Live tab is the selected tab:
// when it becomes selected, every 6 hours, and when a source's guide
// settings change (the source-edit revision moves). Each check first
// starts the catch-up mode detection of the active sources; it then
// refreshes the guide unless the revision is unchanged and the last
// refresh is under 45 s old. Nothing happens while another page lies over
// the tab's route. Leaving the tab stops the timer, forgets the last
// refresh and cancels what is pending. The checks that follow a change run
// after the current frame.
//
// Thread affinity: the UI thread.
class LiveGuideRefresher : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the application content")
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

 public:
  static constexpr Millis kPeriod = std::chrono::hours(6);
  static constexpr Millis kGuard = std::chrono::seconds(45);

  struct Services {
    Clock* clock = nullptr;  // required
    // The guide's source-edit revision now.
    std::function<int64_t()> sourceEditRevision;
    // Calls `changed` on every new revision; the result ends the watch.
    std::function<state::ProviderSubscription(std::function<void()> changed)> watchRevision;
    // Whether the tab's route is the current one (no page over it).
    std::function<bool()> routeCurrent;
    std::function<void()> detectCatchup;
    // The now/next readers reload and the active sources' guides refresh.
    std::function<void()> refreshGuide;
    // Pending catch-up detection and guide refresh displays are dropped.
    std::function<void()> cancelPending;
  };

  explicit LiveGuideRefresher(Services services, QObject* parent = nullptr);
  ~LiveGuideRefresher() override;

  bool active() const { return active_; }
  void setActive(bool active);
  bool timerRunning() const { return timer_ != nullptr; }
  const std::optional<std::chrono::steady_clock::time_point>& lastRefresh() const {
    return lastRefresh_;
  }

  // One check (the rules above).
  void check();

 signals:
  void activeChanged();

 private:
  void startTimer();
  void afterFrame(std::function<void()> run);
  void onRevision();

  Services services_;
  bool active_ = false;
  int64_t seenRevision_ = 0;
  std::optional<std::chrono::steady_clock::time_point> lastRefresh_;
  std::unique_ptr<ClockTimer> timer_;
  state::ProviderSubscription revisionWatch_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The refresher over the application's guide cells, the current route being
// "/home" on `router`; both must outlive it.
LiveGuideRefresher::Services appLiveGuideRefresherServices(state::ProviderContainer& container,
                                                           Router& router);

}  // namespace ombrix
