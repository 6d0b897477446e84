/*
 * Owns the router and turns account and profile changes into redirects and background work. Each
 * redirect decision reads its inputs afresh through the hooks, so a change takes effect once a
 * handler calls refresh. The handlers run their immediate hooks directly and detach the slower
 * work as coroutines. The profile work coroutines copy the hooks and so do not need this object
 * after they start, whereas the reconciliation uses members and checks the shared alive flag
 * first.
 */
#include "app/routes/app_router.h"

#include <algorithm>
#include <chrono>

#include <QCoro/QCoroTimer>
#include <QDebug>

#include "app/routes/routes.h"
#include "base/async/async.h"
#include "base/logging/log_categories.h"
#include "core/player/channel_route_extra_codec.h"

namespace ombrix {

AppRouter::AppRouter(AppRouterHooks hooks) : hooks_(std::move(hooks)) {
  const RedirectInputs first = inputs();
  RouterConfig config;
  config.routes = ombrixRouteTable();
  config.initialLocation = computeInitialLocation(first.startup, first.tokenOwner);
  config.errorPage = kRouteErrorPage;
  config.redirectLimit = 5;
  config.redirect = [this](const RouterState& state) { return ombrixRedirect(state, inputs()); };
  config.encodeExtra = [](const std::any& extra) { return ChannelRouteExtraCodec::encode(extra); };
  router_ = std::make_unique<Router>(std::move(config));
}

// Coroutines keep only a weak reference to this flag, so after destruction they find it either
// false or expired.
AppRouter::~AppRouter() { *alive_ = false; }

RedirectInputs AppRouter::inputs() const {
  return hooks_.redirectInputs ? hooks_.redirectInputs() : RedirectInputs{};
}

void AppRouter::onAuthChanged(bool signedIn, bool statusChanged) {
  if (!signedIn && hooks_.closePlayer) hooks_.closePlayer();
  refresh();
  if (statusChanged && hooks_.refreshAnnouncements) hooks_.refreshAnnouncements();
}

void AppRouter::onSelectedProfileChanged(const std::optional<std::string>& previous,
                                         const std::optional<std::string>& next) {
  // A first selection, from none to "a", needs no reset. Clearing a selection, from "a" to none,
  // does pass this test and closes the player.
  if (!previous || previous == next) return;
  if (hooks_.closePlayer) hooks_.closePlayer();
  if (!hooks_.resetBootSyncForSessionChange) return;
  // The hook is a by-value parameter, so its copy lives in the coroutine frame until the reset
  // finishes, even if the router is destroyed meanwhile. Capturing it in the lambda would not do
  // that, because the lambda object dies when this method returns.
  auto reset = [](std::function<QCoro::Task<void>()> fn) -> QCoro::Task<void> {
    try {
      auto resetting = fn();
      co_await resetting;
    } catch (const std::exception& e) {
      qCWarning(lcSync).noquote() << "[auto-sync] profile revocation deferred:" << e.what();
    }
  };
  detach(reset(hooks_.resetBootSyncForSessionChange), "auto-sync");
}

void AppRouter::onCurrentProfileChanged(const std::optional<std::string>& previous,
                                        const std::optional<std::string>& next) {
  if (!previous && next) {
    detach(firstProfileWork(), "router");
    return;
  }
  // A new value with the same id skips this block but still reaches the preference and channel
  // sync below. A real switch starts both pieces of work, and neither waits for the other.
  if (previous && next && *previous != *next) {
    if (hooks_.closePlayer) hooks_.closePlayer();
    detach(profileSwitchWork(), "router");
  }
  if (!next) return;
  if (hooks_.setActivePreferenceProfile) hooks_.setActivePreferenceProfile(*next);
  detach(profileSyncWork(), "router");
}

namespace {

// Awaits `fn` when there is one; a failure is printed with `skipped` (or
// dropped when empty). Answers whether it completed.
template <typename T>
QCoro::Task<bool> awaitStep(std::function<QCoro::Task<T>()> fn, const char* skipped) {
  // An empty hook and a failed one both answer false, and no exception leaves this function, so
  // callers can await steps in a row without one failure stopping the next. The step's own result
  // is discarded.
  if (!fn) co_return false;
  try {
    auto step = fn();
    co_await step;
    co_return true;
  } catch (const std::exception& e) {
    if (skipped) qCWarning(lcSeriesFreshness).noquote() << skipped << e.what();
  } catch (...) {
  }
  co_return false;
}

}  // namespace

QCoro::Task<void> AppRouter::firstProfileWork() {
  const AppRouterHooks hooks = hooks_;  // the router may go while this runs
  // A failed preference sync counts as "sync off".
  auto preferences = awaitStep<bool>(hooks.syncProfilePreferences, nullptr);
  co_await preferences;
  // Whatever the start-up sync's outcome, the freshness refresh follows.
  auto bootSync = awaitStep<void>(hooks.runBootSync, nullptr);
  co_await bootSync;
  auto freshness = awaitStep<void>(hooks.refreshSeriesFreshness,
                                   "[series-freshness] post-sync refresh skipped:");
  co_await freshness;
}

QCoro::Task<void> AppRouter::profileSwitchWork() {
  const AppRouterHooks hooks = hooks_;
  auto reevaluating = awaitStep<void>(hooks.reevaluateBootSync, nullptr);
  co_await reevaluating;
  auto freshness =
      awaitStep<void>(hooks.refreshSeriesFreshness, "[series-freshness] profile refresh skipped:");
  co_await freshness;
}

QCoro::Task<void> AppRouter::profileSyncWork() {
  const AppRouterHooks hooks = hooks_;
  // Preferences and channel user state together, then the channel order;
  // any failure along the chain is ignored.
  auto preferences = awaitStep<bool>(hooks.syncProfilePreferences, nullptr);
  // QCoro tasks start running when they are called, so this step is already under way before the
  // first await and the two overlap. The channel order is created only after both have ended.
  auto userState = awaitStep<void>(hooks.syncChannelUserState, nullptr);
  co_await preferences;
  co_await userState;
  auto order = awaitStep<void>(hooks.syncLiveChannelOrder, nullptr);
  co_await order;
}

void AppRouter::onProfilesLoaded() {
  refresh();
  detach(reconcileKnownProfiles(), "router");
}

QCoro::Task<void> AppRouter::reconcileKnownProfiles() {
  std::weak_ptr<bool> alive = alive_;
  // Let the change that triggered this finish first.
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  // No member may be touched before this check. Nothing below suspends again, so checking once is
  // enough.
  if (alive.expired() || !*alive.lock()) co_return;
  try {
    if (!inputs().signedIn) co_return;
    const KnownProfiles profiles = hooks_.knownProfiles ? hooks_.knownProfiles() : KnownProfiles{};
    const std::optional<std::string> selected =
        hooks_.selectedProfileId ? hooks_.selectedProfileId() : std::nullopt;
    // Only a loaded list can prove a profile missing. A loaded but empty list does: with "a"
    // selected and no ids, the selection is cleared.
    if (profiles.loading || !profiles.ids || !selected) co_return;
    const auto& ids = *profiles.ids;
    if (std::find(ids.begin(), ids.end(), *selected) != ids.end()) co_return;
    // The selection goes first because the navigation that follows reads the redirect inputs again
    // and should no longer see the old profile.
    if (hooks_.clearSelectedProfile) hooks_.clearSelectedProfile();
    refreshProfileRoute(true);
  } catch (...) {
    // The selection and the location stay as they are.
  }
}

void AppRouter::refreshProfileRoute(bool needsSelection) {
  if (needsSelection && !isProfileRecoveryPath(router_->state().path)) {
    router_->go("/profiles?manual=1");
  } else {
    refresh();
  }
}

}  // namespace ombrix
