#include "app/update/update_badge_model.h"

#include "app/app_content.h"
#include "providers/update_cells.h"

namespace ombrix {

UpdateBadgeModel::UpdateBadgeModel(QObject* parent) : QObject(parent) {}

UpdateBadgeModel::UpdateBadgeModel(state::ProviderContainer& container, QObject* parent)
    : QObject(parent) {
  complete_ = true;
  watch(container);
}

void UpdateBadgeModel::setContent(AppContent* content) {
  if (content_ == content) return;
  content_ = content;
  emit contentChanged();
  if (complete_ && content_) watch(content_->container());
}

void UpdateBadgeModel::componentComplete() {
  complete_ = true;
  if (content_) watch(content_->container());
}

void UpdateBadgeModel::watch(state::ProviderContainer& container) {
  subscription_ = container.listen(
      updateStatusProvider,
      [this](const state::AsyncValue<UpdateStatus>& status) {
        const bool visible = updateBadgeVisible(status);
        if (visible == dotVisible_) return;
        dotVisible_ = visible;
        emit dotVisibleChanged();
      },
      true);
}

}  // namespace ombrix
