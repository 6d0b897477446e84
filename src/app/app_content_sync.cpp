#include "app/app_content.h"

#include <QPointer>

#include "core/api/auth_state.h"
#include "providers/announcement_cells.h"
#include "providers/auth_cells.h"
#include "providers/boot_sync_cells.h"
#include "providers/catalogue_configuration_cells.h"
#include "providers/catchup_cells.h"
#include "providers/disclaimer_cells.h"
#include "providers/menu_customization_cells.h"
#include "providers/profile_cells.h"
#include "providers/seasonal_theme_cells.h"
#include "providers/source_cells.h"
#include "providers/stand_in_cells.h"
#include "providers/watch_history_cells.h"

// The automatic sync: the start-up decision, its cover and banner, and the
// guide-loading toast.

namespace ombrix {

void AppContent::installAutomaticSync() {
  state::ProviderContainer* container = container_.get();
  QPointer<AppContent> self(this);
  // The start-up decision starts the first time a profile is current while
  // no player is in front.
  auto watchTrigger = [self, container] {
    if (!self || self->bootSyncTriggerSubscription_.isActive()) return;
    if (AppLifecycleTracker::instance().playerActive()) return;
    if (container->read(authProvider).status != AuthStatus::authenticated) return;
    if (!container->read(currentProfileProvider).valueOrNull()) return;
    self->bootSyncTriggerSubscription_ =
        container->listen(bootSyncTriggerProvider, [](const state::AsyncValue<bool>&) {});
  };
  connect(&AppLifecycleTracker::instance(), &AppLifecycleTracker::playerActivityChanged, this,
          [watchTrigger](bool active) {
            if (!active) watchTrigger();
          });
  // A source list that arrives may be the first with a current profile.
  triggerSourcesSubscription_ = container_->listen(
      sourcesStateProvider,
      [watchTrigger](const state::AsyncValue<ProfileScopedList<Source>>&) { watchTrigger(); });
  // The start-up sync's cover, and the layer over every page that follows
  // the sources' syncs (and checks each source list for catalogues
  // published elsewhere).
  bootSyncGate_ = std::make_unique<BootSyncGateModel>(*container_, container_->clock(),
                                                      defaultBootSyncGateActions(*container_));
  syncBannerHost_ = std::make_unique<GlobalSyncBannerHost>(
      *container_, container_->clock(), [this] { return appState_ && appState_->playerInFront(); });
}

EpgProgressToastModel* AppContent::createEpgProgressToastModel(QObject* view) {
  return new EpgProgressToastModel(*container_, container_->clock(), view);
}

LiveGuideRefresher* AppContent::createLiveGuideRefresher(QObject* view) {
  auto* refresher = new LiveGuideRefresher(
      appLiveGuideRefresherServices(*container_, appRouter_->router()), view);
  liveRefresher_ = refresher;
  connect(refresher, &LiveGuideRefresher::activeChanged, this, &AppContent::updateEpgToastAllowed);
  connect(refresher, &QObject::destroyed, this, &AppContent::updateEpgToastAllowed,
          Qt::QueuedConnection);
  syncNoticeSubscription_ = container_->listen(
      automaticSyncNoticeVisibleProvider, [this](const bool&) { updateEpgToastAllowed(); }, false);
  updateEpgToastAllowed();
  return refresher;
}

void AppContent::updateEpgToastAllowed() {
  const bool allowed = liveRefresher_ && liveRefresher_->active() &&
                       !container_->read(automaticSyncNoticeVisibleProvider);
  if (allowed == epgToastAllowed_) return;
  epgToastAllowed_ = allowed;
  emit epgToastAllowedChanged();
}

}  // namespace ombrix
