#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "app/kit/content_model.h"
#include "runtime/state/container.h"

namespace ombrix {

class AppContext;
class Router;

// Paths the transition cover never hides, so that the user can always act
// there: "/", "/login", "/disclaimer", "/profiles", "/forgot-password",
// "/tv-login", "/device-link", "/pairing", "/settings/account" and
// everything under "/onboarding" and "/l/".
bool isProfileTransitionRecoveryPath(std::string_view path);

// Covers the routed content from the moment another profile is selected
// until that profile is current and its sources have loaded or failed: a
// spinner, or, when the new profile cannot be resolved, the error view with
// Retry and "Select Profile". Never on a recovery path. The decision is
// taken again on every change of the selection, the current profile, its
// sources and the location.
//
// Thread affinity: the UI thread.
class ProfileTransitionGuard : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  // The cover is up.
  Q_PROPERTY(bool covering READ covering NOTIFY changed)
  // The cover shows the error view (the current profile failed).
  Q_PROPERTY(bool failed READ failed NOTIFY changed)

 public:
  explicit ProfileTransitionGuard(QObject* parent = nullptr);
  // Without the application: the container, the current path and the
  // cover button's action (tests).
  ProfileTransitionGuard(state::ProviderContainer& container, std::function<std::string()> path,
                         std::function<void()> selectProfile, QObject* parent = nullptr);
  ~ProfileTransitionGuard() override;

  bool covering() const { return covering_; }
  bool failed() const { return failed_; }
  bool transitioning() const { return pending_.has_value(); }

  // The error view's Retry: the profile list and the current profile again.
  Q_INVOKABLE void retry();
  // "Select Profile": "/profiles?manual=1".
  Q_INVOKABLE void selectProfile();
  // The location changed.
  void locationChanged() { decide(); }

  void componentComplete() override;

 signals:
  void changed();

 private:
  void start();
  void decide();
  void decideOnce();

  state::ProviderContainer* container_ = nullptr;
  std::function<std::string()> path_;
  std::function<void()> selectProfile_;
  Router* router_ = nullptr;
  int routerListener_ = -1;
  std::optional<std::string> settled_;
  std::optional<std::string> pending_;
  bool covering_ = false;
  bool failed_ = false;
  bool deciding_ = false;
  bool again_ = false;
  std::vector<state::ProviderSubscription> subscriptions_;
};

}  // namespace ombrix
