#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>
#include <QObject>

#include "app/seasonal_theme_notification_listener.h"
#include "runtime/state/container.h"

namespace ombrix {

class AppState;
class Router;

// The root application's part in the seasonal notification: keeps the
// dispatch cell watched while no player is in front, runs it again on each
// return to the foreground, and owns the tap listener with the kids-profile
// exit check as its authorisation.
//
// Thread affinity: the UI thread. The container, router and application
// state must outlive it.
class SeasonalThemeNotificationHost : public QObject {
  Q_OBJECT

 public:
  SeasonalThemeNotificationHost(state::ProviderContainer& container, Router& router,
                                AppState& appState, QObject* parent = nullptr);
  ~SeasonalThemeNotificationHost() override;

  // Return to the foreground: the dispatch runs again.
  void invalidateOnResume();
  bool watchingDispatch() const { return watching_.isActive(); }
  SeasonalThemeNotificationListener& listener() { return *listener_; }

 private:
  void followPlayback();
  // Yields true when the guard allowed and the profile did not change meanwhile.
  static QCoro::Task<bool> authorize(state::ProviderContainer* container,
                                     std::weak_ptr<bool> alive);

  state::ProviderContainer& container_;
  AppState& appState_;
  state::ProviderSubscription watching_;
  std::unique_ptr<SeasonalThemeNotificationListener> listener_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
