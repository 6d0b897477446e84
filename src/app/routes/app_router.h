#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "app/routes/app_redirect.h"
#include "runtime/router/router.h"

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

  // Follow-up work of sign-in and profile changes (an empty one is skipped).
  // Closes the persistent player and stops a native player session.
  std::function<void()> closePlayer;
  std::function<void()> refreshAnnouncements;
  std::function<QCoro::Task<void>()> resetBootSyncForSessionChange;
  // Invalidates the profile-preference sync and reads its result.
  std::function<QCoro::Task<bool>()> syncProfilePreferences;
  std::function<QCoro::Task<void>()> runBootSync;
  std::function<QCoro::Task<void>()> reevaluateBootSync;
  std::function<QCoro::Task<void>()> refreshSeriesFreshness;
  std::function<void(const std::string& profileId)> setActivePreferenceProfile;
  std::function<QCoro::Task<void>()> syncChannelUserState;
  std::function<QCoro::Task<void>()> syncLiveChannelOrder;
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
  const AppRouterHooks& hooks() const { return hooks_; }
  const Router& router() const { return *router_; }

  // Runs the redirects again for the current location.
  void refresh() { router_->refresh(); }

  // The sign-in state changed: a signed-out user loses the player; then
  // refresh; a new status also refreshes the announcements.
  void onAuthChanged(bool signedIn, bool statusChanged);
  // The selected profile id changed: when one was selected before, the
  // player closes and the start-up sync is reset for the new session.
  void onSelectedProfileChanged(const std::optional<std::string>& previous,
                                const std::optional<std::string>& next);
  // A new value of the current profile (none: no profile): the first profile
  // after start-up or sign-in syncs preferences and starts the start-up
  // sync; a switch closes the player and re-evaluates the sync; every
  // profile becomes the preference store's active one and syncs its
  // channel state.
  void onCurrentProfileChanged(const std::optional<std::string>& previous,
                               const std::optional<std::string>& next);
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
  QCoro::Task<void> firstProfileWork();
  QCoro::Task<void> profileSwitchWork();
  QCoro::Task<void> profileSyncWork();

  AppRouterHooks hooks_;
  std::unique_ptr<Router> router_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
