#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include <QCoro/QCoroTask>
#include <QObject>

#include "runtime/state/container.h"
#include "runtime/state/value_stream.h"

namespace ombrix {

class Router;

// Turns taps on seasonal theme notifications into one navigation to the
// visual-theme setting, as soon as a browsing screen is shown and the
// authorisation (the kids-profile exit check) allows it. Where the platform
// shows no seasonal notification it never subscribes to taps.
//
// Thread affinity: the UI thread. The container and the router must outlive
// it (or the router be replaced with `setRouter` first).
class SeasonalThemeNotificationListener : public QObject {
  Q_OBJECT

 public:
  // Asked before opening the setting; yields whether to go on.
  using Authorize = std::function<QCoro::Task<bool>()>;
  // Runs the callback after the next frame (default: after the current event).
  using FrameScheduler = std::function<void(QObject* context, std::function<void()>)>;

  static constexpr std::string_view kSelectorLocation = "/settings/appearance?setting=visual-theme";

  SeasonalThemeNotificationListener(state::ProviderContainer& container, Router& router,
                                    Authorize authorize, FrameScheduler scheduler = {},
                                    QObject* parent = nullptr);
  ~SeasonalThemeNotificationListener() override;

  void setRouter(Router& router);

  // Whether the first segment of `path` names a browsing screen ("home",
  // "settings", "player", …); "/" and the sign-in and profile screens do not.
  static bool isBrowsingRoute(std::string_view path);

  bool tapPending() const { return pending_; }
  bool subscribedToTaps() const { return subscribed_; }

 private:
  void bindRouter(Router& router);
  void unbindRouter();
  void scheduleNavigation();
  void checkAfterFrame();
  QCoro::Task<void> openSelector();
  bool ready();

  state::ProviderContainer& container_;
  Router* router_ = nullptr;
  int routerListener_ = 0;
  Authorize authorize_;
  FrameScheduler scheduler_;
  state::StreamSubscription taps_;
  state::ProviderSubscription readiness_;
  bool subscribed_ = false;
  bool pending_ = false;
  bool scheduled_ = false;
  bool opening_ = false;
  uint64_t generation_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
