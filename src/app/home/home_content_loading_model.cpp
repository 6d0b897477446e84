/*
 * Tells the content loading page whether to hold the splash, from the boot sync state in a
 * provider container. The container comes from the constructor or, failing that, from the content
 * at `componentComplete`; both paths end in `start`, which subscribes and turns state changes into
 * `changed`.
 */
#include "app/home/home_content_loading_model.h"

#include <variant>

#include "app/kit/app_context.h"
#include "providers/boot_sync_cells.h"

namespace ombrix {

bool homeContentLoadingHoldsSplash(const BootSyncState& state) {
  return !std::holds_alternative<BootSyncRunning>(state) &&
         !std::holds_alternative<BootSyncRecap>(state);
}

HomeContentLoadingModel::HomeContentLoadingModel(state::ProviderContainer* container,
                                                 QObject* parent)
    : ContentModel(parent), container_(container) {
  start();
}

void HomeContentLoadingModel::componentComplete() {
  if (content() && !container_) container_ = &content()->container();
  start();
}

void HomeContentLoadingModel::start() {
  // A model built over a container has already subscribed when `componentComplete` calls again, so
  // an active subscription ends the call.
  if (!container_ || subscription_.isActive()) return;
  subscription_ =
      container_->listen(bootSyncStateProvider, [this](const BootSyncState&) { emit changed(); });
  // Makes bindings drop the `true` they read while there was no container.
  emit changed();
}

bool HomeContentLoadingModel::holdsSplash() const {
  // Without the application (a test's scene) the page holds the splash.
  if (!container_) return true;
  return homeContentLoadingHoldsSplash(container_->read(bootSyncStateProvider));
}

}  // namespace ombrix
