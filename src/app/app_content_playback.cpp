/*
 * Connects the application content to the one player that outlives its page. Opening a page hands
 * the launcher a factory for the player's services, while supervision passes source changes and
 * application lifecycle changes to whatever player the shared presentation holds at that moment.
 * The last part gives the zapping overlay's channel its readers for category channels and
 * favourites, which go through the same state container.
 */
#include "app/app_content.h"

#include "app/kit/snack_bar_host.h"
#include "app/player/player_route.h"
#include "app/player/zapping_overlay_channel.h"
#include "base/async/async.h"
#include "base/async/clock.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_lifecycle.h"
#include "core/player/player_screen_state.h"
#include "core/sources/source_share_access.h"
#include "providers/announcement_cells.h"
#include "providers/catalogue_configuration_cells.h"
#include "providers/catchup_cells.h"
#include "providers/disclaimer_cells.h"
#include "providers/home_feed_cells.h"
#include "providers/live_channel_overlay_cells.h"
#include "providers/menu_customization_cells.h"
#include "providers/player_screen_cells.h"
#include "providers/seasonal_theme_cells.h"
#include "providers/source_cells.h"
#include "providers/stream_concurrency_cells.h"
#include "providers/watch_history_cells.h"

// The player over the pages: its page, its sources' supervision and the
// zapping overlay's channel.

namespace ombrix {

PersistentPlayerPresentation* AppContent::playerPresentation() const {
  return &PersistentPlayerPresentation::instance();
}

void AppContent::openPlayer(const QString& pageKey, QObject* page) {
  state::ProviderContainer* container = container_.get();
  launchPersistentPlayer(appRouter_->router(), pageKey.toStdString(), page,
                         PersistentPlayerPresentation::instance(), [container] {
                           // The services are built when the launcher calls this factory, not when
                           // the page opens. The two message hooks are then pointed at the snack
                           // bar; they differ in that the second also carries an icon.
                           PlayerScreenServices services = playerScreenServices(*container);
                           services.showMessage = [](const QString& message, Millis duration) {
                             SnackBarOptions options;
                             options.duration = duration;
                             showSnackBar(message, std::move(options));
                           };
                           services.showIconMessage = [](const QString& message, Millis duration,
                                                         const QString& icon) {
                             SnackBarOptions options;
                             options.duration = duration;
                             options.icon = icon;
                             showSnackBar(message, std::move(options));
                           };
                           return services;
                         });
}

void AppContent::installPlayerSupervision() {
  PersistentPlayerPresentation& presentation = PersistentPlayerPresentation::instance();
  // The presentation receives two callbacks, one that asks whether a source may be used and one
  // that reports a blocked source. Each looks up the shared access object per call, so the answer
  // reflects the state at that time.
  presentation.setSourceAccess(
      [](const std::string& id) { return SourceShareAccess::instance().canUse(id); },
      [](const std::string& id) { SourceShareAccess::instance().notifyBlocked(id); });
  // Every change of the profile's sources: the player of a source that is
  // gone, inactive or no longer shared closes.
  state::ProviderContainer* container = container_.get();
  // The subscription is held in a member so that it lasts beyond this method.
  playerSourcesSubscription_ = container_->listen(
      sourcesStateProvider, [container](const state::AsyncValue<ProfileScopedList<Source>>& value) {
        std::optional<std::vector<PlayerSourceState>> loaded;
        // The list stays unset while sources load, even if the old value is still there, and also
        // when there is no value. For example, a reload over two known sources passes nullopt,
        // while a settled empty list passes an empty vector. Merging the two would make a mere
        // reload look like the loss of every source.
        if (!value.isLoading() && value.hasValue()) {
          loaded.emplace();
          for (const Source& source : *value.valueOrNull())
            loaded->push_back(PlayerSourceState{source.id, source.isActive});
        }
        std::shared_ptr<StreamConcurrencyService> slotService =
            container->read(streamConcurrencyProvider);
        // The service pointer may be null, in which case there is no slot source. The id is read
        // on each change, so it names the source registered at that time.
        std::optional<std::string> slotSource =
            slotService ? slotService->registeredSourceId() : std::nullopt;
        detach(
            reconcilePersistentPlayerSources(
                std::move(slotSource), std::move(loaded), PersistentPlayerPresentation::instance(),
                [](const std::string& id) { return SourceShareAccess::instance().canUse(id); }),
            "Player");
      });
  // Background and foreground reach the player shown.
  connect(&AppLifecycleTracker::instance(), &AppLifecycleTracker::lifecycleChanged, this,
          [](AppLifecycleState state) {
            // The player is looked up at each lifecycle change, so one opened after this
            // connection is reached too. qobject_cast gives null both for no player and for an
            // object of another type, and the change is then ignored.
            QObject* entry = PersistentPlayerPresentation::instance().player();
            if (auto* player = qobject_cast<PlayerScreenState*>(entry))
              player->lifecycle().didChangeAppLifecycleState(state);
          });
}

void AppContent::installZappingOverlay() {
  // The native zapping overlay's channel, answered here (nothing calls it on
  // this desktop).
  ZappingOverlayChannel::Reads zappingReads;
  zappingReads.categoryChannels =
      liveChannelOverlayServices(state::ContainerHandle::of(*container_)).categoryChannels;
  // The handle is captured by the lambda object, not stored in the coroutine frame, and is used
  // again after the first suspension. The function object must therefore stay alive until a
  // running read has finished.
  zappingReads.liveFavorites =
      [handle = state::ContainerHandle::of(*container_)]() -> QCoro::Task<std::vector<Channel>> {
    {
      // Waits for the favourites list to settle and discards its value before the guide's
      // favourites are requested. The inner scope ends this future before the second read starts.
      auto listing = handle.get().read(favoritesListProvider.future());
      co_await std::move(listing);
    }
    auto reading = handle.get().read(tvGuideLiveFavoritesProvider.future());
    const ChannelListRef favourites = co_await std::move(reading);
    // A null list becomes an empty vector; otherwise the channels are copied, so the caller gets a
    // list of its own.
    co_return favourites ? *favourites : std::vector<Channel>{};
  };
  zappingOverlay_ = std::make_unique<ZappingOverlayChannel>(*container_, std::move(zappingReads));
  zappingOverlay_->install();
}

}  // namespace ombrix
