#include "app/routes/app_router.h"

#include <algorithm>
#include <chrono>

#include <QCoro/QCoroTimer>

#include "app/routes/ombrix_routes.h"
#include "core/async/async.h"

namespace ombrix {

AppRouter::AppRouter(AppRouterHooks hooks) : hooks_(std::move(hooks)) {
  const RedirectInputs first = inputs();
  RouterConfig config;
  config.routes = ombrixRouteTable();
  config.initialLocation = computeInitialLocation(first.startup, first.tokenOwner);
  config.errorPage = kRouteErrorPage;
  config.redirectLimit = 5;
  config.redirect = [this](const RouterState& state) { return ombrixRedirect(state, inputs()); };
  router_ = std::make_unique<Router>(std::move(config));
}

AppRouter::~AppRouter() { *alive_ = false; }

RedirectInputs AppRouter::inputs() const {
  return hooks_.redirectInputs ? hooks_.redirectInputs() : RedirectInputs{};
}

void AppRouter::onProfilesLoaded() {
  refresh();
  detach(reconcileKnownProfiles(), "router");
}

QCoro::Task<void> AppRouter::reconcileKnownProfiles() {
  std::weak_ptr<bool> alive = alive_;
  // Let the change that triggered this finish first.
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  if (alive.expired() || !*alive.lock()) co_return;
  try {
    if (!inputs().signedIn) co_return;
    const KnownProfiles profiles = hooks_.knownProfiles ? hooks_.knownProfiles() : KnownProfiles{};
    const std::optional<std::string> selected =
        hooks_.selectedProfileId ? hooks_.selectedProfileId() : std::nullopt;
    if (profiles.loading || !profiles.ids || !selected) co_return;
    const auto& ids = *profiles.ids;
    if (std::find(ids.begin(), ids.end(), *selected) != ids.end()) co_return;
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
