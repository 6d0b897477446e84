/*
 * Decides whether a profile switch must hide the routed content, and whether the cover shows a
 * failure. Cell listeners and the router listener lead to decide(), which repeats decideOnce()
 * until no change arrived during the pass. settled_ holds the last profile that was fully in place
 * and pending_ the one being switched to.
 */
#include "app/profiles/profile_transition_guard.h"

#include <array>

#include "app/kit/app_context.h"
#include "app/routes/app_router.h"
#include "models/profile.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "runtime/router/router.h"

namespace ombrix {

// The listed paths must match whole, so "/settings/account" passes and "/settings" does not; the
// last two tests match by prefix.
bool isProfileTransitionRecoveryPath(std::string_view path) {
  static constexpr std::array<std::string_view, 9> kPaths = {
      "/",         "/login",       "/disclaimer", "/profiles",        "/forgot-password",
      "/tv-login", "/device-link", "/pairing",    "/settings/account"};
  for (std::string_view p : kPaths) {
    if (path == p) return true;
  }
  return path.starts_with("/onboarding") || path.starts_with("/l/");
}

ProfileTransitionGuard::ProfileTransitionGuard(QObject* parent) : ContentModel(parent) {}

ProfileTransitionGuard::ProfileTransitionGuard(state::ProviderContainer& container,
                                               std::function<std::string()> path,
                                               std::function<void()> selectProfile, QObject* parent)
    : ContentModel(parent),
      container_(&container),
      path_(std::move(path)),
      selectProfile_(std::move(selectProfile)) {
  start();
}

// The router's listener captures this object and must be removed before it goes; -1 means none was
// added.
ProfileTransitionGuard::~ProfileTransitionGuard() {
  if (router_ && routerListener_ >= 0) router_->removeListener(routerListener_);
}

void ProfileTransitionGuard::componentComplete() {
  if (!content() || container_) return;
  container_ = &content()->container();
  router_ = &content()->appRouter().router();
  Router* router = router_;
  path_ = [router] { return router->state().path; };
  selectProfile_ = [router] { router->go("/profiles?manual=1"); };
  routerListener_ = router_->addListener([this](StackChangeKind) { decide(); });
  start();
}

void ProfileTransitionGuard::start() {
  auto changed = [this](const auto&...) { decide(); };
  subscriptions_.push_back(container_->listen(selectedProfileIdProvider, changed));
  subscriptions_.push_back(container_->listen(currentProfileProvider, changed));
  subscriptions_.push_back(container_->listen(sourcesStateProvider, changed));
  decide();
}

// Reading a cell can notify the listeners and re-enter here. The nested call only sets again_, so
// passes never overlap and the last one sees the newest values.
void ProfileTransitionGuard::decide() {
  if (!container_) return;
  if (deciding_) {
    again_ = true;  // a cell changed while it was read: decide once more
    return;
  }
  deciding_ = true;
  do {
    again_ = false;
    decideOnce();
  } while (again_);
  deciding_ = false;
}

void ProfileTransitionGuard::decideOnce() {
  const std::optional<std::string> selected = container_->read(selectedProfileIdProvider);
  const state::AsyncValue<Profile> current = container_->read(currentProfileProvider);
  std::optional<std::string> currentId;
  if (const auto& profile = current.valueOrNull()) currentId = profile->id;
  const bool currentSettled = current.hasValue() && !current.isLoading() && !current.hasError();
  // A settled current profile decides; until then the selection names the target.
  const std::optional<std::string> target = currentSettled ? currentId : selected;

  bool transition = false;
  if (!target) {
    pending_.reset();
    settled_.reset();
  } else {
    // From settled a to selected b: the ids differ, so b becomes pending. Once b is current,
    // pending_ alone keeps the transition open until its sources have a value or an error; then b
    // is settled. With nothing settled before, the first profile raises no cover.
    transition = (settled_ && *settled_ != *target) || (currentId && *currentId != *target) ||
                 pending_.has_value();
    if (transition) pending_ = target;
    if (transition && currentId == target && !current.hasError()) {
      const auto sources = container_->read(sourcesStateProvider);
      if (sources.valueOrNull() || sources.hasError()) {
        transition = false;
        pending_.reset();
      }
    }
    if (!transition && currentId) settled_ = currentId;
  }
  // A recovery path hides the cover but leaves pending_ set, so moving to another path brings it
  // back.
  const bool covering = transition && !(path_ && isProfileTransitionRecoveryPath(path_()));
  const bool failed = covering && current.hasError() && !current.isLoading();
  if (covering == covering_ && failed == failed_) return;
  covering_ = covering;
  failed_ = failed;
  emit changed();
}

void ProfileTransitionGuard::retry() {
  if (!container_) return;
  container_->invalidate(profilesProvider);
  container_->invalidate(currentProfileProvider);
}

void ProfileTransitionGuard::selectProfile() {
  if (selectProfile_) selectProfile_();
}

}  // namespace ombrix
