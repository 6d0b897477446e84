#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>

#include "app/kit/content_model.h"
#include "runtime/state/container.h"

namespace ombrix {

class AppContext;
class AppLifecycleTracker;
class Router;

// Whether the user may leave the current page (the kids-profile exit check).
using LeaveGuard = std::function<QCoro::Task<bool>()>;

// What the listener reacts to. Every subscription answers the function that
// ends it.
struct UpdateNotificationServices {
  Router* router = nullptr;
  // Taps on the app-update notification.
  std::function<std::function<void()>(std::function<void()> onTap)> subscribeTaps;
  // The tap that launched the application, taken once (and cleared).
  std::function<bool()> takePendingTap;
  // Navigation readiness (signed in, current profile loaded) and its changes;
  // without it navigation counts as ready.
  std::function<bool()> navigationReady;
  std::function<std::function<void()>(std::function<void(bool ready)>)> subscribeReadiness;
  LeaveGuard leaveGuard;                     // none: leaving is allowed
  AppLifecycleTracker* lifecycle = nullptr;  // each resume checks again
  // Queues `check` for the end of the current frame (default: the next turn
  // of the event loop).
  std::function<void(std::function<void()> check)> endOfFrame;
};

// The first path segments of the signed-in application, where a tap may open
// the about page ("/home", "/settings/…", …); not sign-in, onboarding,
// profile selection or the disclaimer.
bool isInsideSignedInApp(const std::string& path);

// Brings the user to "/settings/about" after a tap on the app-update
// notification, once they are inside the signed-in application and the
// leave guard allows it. A tap that arrives earlier waits (pending) until a
// change of location, a resume or a change of readiness lets it through; a
// tap while the about page is shown is consumed without navigating. One
// check is queued at a time, one navigation runs at a time; losing readiness
// voids a navigation in flight.
//
// Thread affinity: the UI thread.
class UpdateNotificationListener : public ContentModel {
  Q_OBJECT
  QML_ELEMENT

 public:
  static constexpr const char* kAboutLocation = "/settings/about";

  explicit UpdateNotificationListener(QObject* parent = nullptr);
  // Starts at once (tests, C++ owners).
  explicit UpdateNotificationListener(UpdateNotificationServices services,
                                      QObject* parent = nullptr);
  ~UpdateNotificationListener() override;

  // Moves the location listener to another router and checks again.
  void setRouter(Router* router);

  bool pending() const { return pending_; }
  bool opening() const { return opening_; }
  uint64_t generation() const { return generation_; }

  void componentComplete() override;

 signals:

 private:
  void start();
  void stop();
  void listenToRouter();
  void schedule();
  void check();
  QCoro::Task<void> open();

  UpdateNotificationServices services_;
  bool started_ = false;
  bool pending_ = false;
  bool scheduled_ = false;
  bool opening_ = false;
  uint64_t generation_ = 0;
  bool lastReady_ = false;
  int routerListener_ = -1;
  Router* listenedRouter_ = nullptr;
  std::function<void()> endTaps_;
  std::function<void()> endReadiness_;
  QMetaObject::Connection lifecycleConnection_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
