/*
 * Keeps a subscription to the update status and turns each value into one flag, signalling only
 * when the flag changes. A model made by QML subscribes once it is complete and has content; one
 * made with a container subscribes in its constructor.
 */
#include "app/update/update_badge_model.h"

#include "app/kit/app_context.h"
#include "providers/update_cells.h"

namespace ombrix {

UpdateBadgeModel::UpdateBadgeModel(QObject* parent) : ContentModel(parent) {
  // Another content after completion is watched at once.
  connect(this, &ContentModel::contentChanged, this, [this] {
    // Content set before completion is left to componentComplete().
    if (complete_ && content()) watch(content()->container());
  });
}

UpdateBadgeModel::UpdateBadgeModel(state::ProviderContainer& container, QObject* parent)
    : ContentModel(parent) {
  complete_ = true;
  watch(container);
}

void UpdateBadgeModel::componentComplete() {
  complete_ = true;
  if (content()) watch(content()->container());
}

void UpdateBadgeModel::watch(state::ProviderContainer& container) {
  subscription_ = container.listen(
      updateStatusProvider,
      [this](const state::AsyncValue<UpdateStatus>& status) {
        const bool visible = updateBadgeVisible(status);
        // Several statuses map to the same flag: going from loading to up to date stays false and
        // emits nothing.
        if (visible == dotVisible_) return;
        dotVisible_ = visible;
        emit dotVisibleChanged();
      },
      true);
}

}  // namespace ombrix
