#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "app/routes/app_redirect.h"
#include "core/router/router.h"

namespace ombrix {

// The account's profile list as profile reconciliation sees it.
struct KnownProfiles {
  bool loading = false;
  std::optional<std::vector<std::string>> ids;  // none: the list has no value
};

// What the application's router reads and changes outside itself. A hook
// left empty reads as "nothing known" (no profiles, no selection).
struct AppRouterHooks {
  // The redirect's inputs, read at every decision.
  std::function<RedirectInputs()> redirectInputs;
  std::function<KnownProfiles()> knownProfiles;
  std::function<std::optional<std::string>()> selectedProfileId;
  // Forgets the selected profile (and the start-up cache's profile id).
  std::function<void()> clearSelectedProfile;
};

// The one router of the application: the route table, the first location
// from the start-up cache, the global redirect, and the reactions to the
// state it depends on (each change re-runs the redirects).
//
// Thread affinity: the UI thread. Asynchronous work started here checks
// that the router still lives before it changes anything.
class AppRouter {
 public:
  explicit AppRouter(AppRouterHooks hooks);
  ~AppRouter();
  AppRouter(const AppRouter&) = delete;
  AppRouter& operator=(const AppRouter&) = delete;

  Router& router() { return *router_; }
  const Router& router() const { return *router_; }

  // Runs the redirects again for the current location.
  void refresh() { router_->refresh(); }

  // The sign-in state changed.
  void onAuthChanged() { refresh(); }
  // The profile list has a value and is not loading: refresh, then
  // reconcile the selection with the list (in the background).
  void onProfilesLoaded();
  // The disclaimer flag settled.
  void onDisclaimerSettled() { refresh(); }
  // The has-sources answer arrived for the first time.
  void onFirstHasSources() { refresh(); }

  // After one turn of the event loop: when still signed in and the selected
  // profile is missing from a loaded list, clears the selection and sends
  // the user to "/profiles?manual=1" (unless a recovery page is open).
  // Failures are ignored.
  QCoro::Task<void> reconcileKnownProfiles();
  // Goes to "/profiles?manual=1" when `needsSelection` and the current path
  // is not a profile-recovery path; otherwise refreshes.
  void refreshProfileRoute(bool needsSelection);

 private:
  RedirectInputs inputs() const;

  AppRouterHooks hooks_;
  std::unique_ptr<Router> router_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
