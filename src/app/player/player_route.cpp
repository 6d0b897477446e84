/*
 * Puts a player page of the router's stack on screen in the persistent presentation and takes both
 * down again when needed. Launching looks the page up by key, turns its stored request into a
 * screen, and hands the presentation two callbacks: one builds the player state, the other removes
 * the launching page. Reconciling works later and on its own, closing whatever player is shown
 * once its source is no longer usable. Both rely on the presentation's own state, not on globals
 * kept here.
 */
#include "app/player/player_route.h"

#include <QPointer>
#include <QQmlEngine>

#include "base/async/async.h"
#include "core/live/live_channel_selection_key.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_screen_state.h"
#include "runtime/router/router.h"

namespace ombrix {

void closePlayerRoute(Router& router, const std::string& pageKey) {
  const auto& stack = router.stack();
  const bool present = std::any_of(stack.begin(), stack.end(),
                                   [&](const RouterState& s) { return s.pageKey == pageKey; });
  // A page that has already left the stack ends here, so a repeated call never reaches the jump to
  // "/home" below.
  if (!present) return;
  if (!router.removePage(pageKey)) router.go("/home");
}

void launchPersistentPlayer(Router& router, const std::string& pageKey, QObject* page,
                            PersistentPlayerPresentation& presentation,
                            std::function<PlayerScreenServices()> services) {
  const auto& stack = router.stack();
  auto it = std::find_if(stack.begin(), stack.end(),
                         [&](const RouterState& s) { return s.pageKey == pageKey; });
  if (it == stack.end()) return;
  std::optional<PlaybackRequest> request = PlaybackRequest::fromExtra(it->extra);
  if (!request || !request->text("streamUrl")) return;
  PlayerScreen screen = PlayerScreen::fromRequest(*request);
  // Reads the channel list through a pointer into screen, so the key must be computed before
  // screen is moved into makeEntry.
  const std::optional<std::string> selectionKey = liveChannelSelectionKey(
      screen.liveCategoryId, screen.liveChannels ? &*screen.liveChannels : nullptr);
  // Becomes null when the launch view is destroyed, and onPresented then leaves the stack alone.
  QPointer<QObject> launch(page);
  Router* r = &router;
  auto onPresented = [launch, r, pageKey]() -> QCoro::Task<void> {
    if (launch) closePlayerRoute(*r, pageKey);
    co_return;
  };
  // Owns its screen and services because it may run after this function has returned and the stack
  // entry behind `it` has changed.
  auto makeEntry = [screen = std::move(screen),
                    services = std::move(services)]() -> std::unique_ptr<QObject> {
    auto state = std::make_unique<PlayerScreenState>(screen, services());
    // The unique_ptr owns the state, so the QML engine must not garbage collect it as well.
    QQmlEngine::setObjectOwnership(state.get(), QQmlEngine::CppOwnership);
    state->start();
    return state;
  };
  detach(presentation.open(std::move(makeEntry), std::move(onPresented), selectionKey), "Player");
}

QCoro::Task<void> reconcilePersistentPlayerSources(
    std::optional<std::string> slotSourceId, std::optional<std::vector<PlayerSourceState>> sources,
    PersistentPlayerPresentation& presentation, std::function<bool(const std::string&)> canUse) {
  // Nothing to check without a shown player or a loaded list.
  if (!presentation.shown() || !sources) co_return;
  // The player this check is for; a player replaced meanwhile is left alone.
  const uint64_t session = presentation.sessionCounter();
  // Taken before the wait below and compared after it, together with the session, to notice that
  // the player changed in between.
  const uint64_t generation = presentation.generation();
  auto reader = presentation.callbacks().readLiveIdentity;
  // The source it plays: the held slot's, else the live item's.
  std::optional<std::string> sourceId = slotSourceId;
  if (!sourceId && reader) {
    try {
      auto reading = reader();
      std::optional<LivePlaybackIdentity> identity = co_await std::move(reading);
      if (identity) sourceId = identity->sourceId;
    } catch (...) {
      // An identity that cannot be read proves nothing about the source, so the player stays open.
      co_return;
    }
    if (!presentation.shown() || presentation.sessionCounter() != session ||
        presentation.generation() != generation) {
      co_return;
    }
  }
  // Add-on live sources never close it.
  if (!sourceId || sourceId->empty() || sourceId->starts_with("stremio-live:")) co_return;
  // A listed, active source it may still use keeps it open.
  const bool listedActive = std::any_of(sources->begin(), sources->end(), [&](const auto& s) {
    return s.id == *sourceId && s.active;
  });
  // An empty canUse counts as permission. For a source that is unlisted or inactive canUse is not
  // asked at all, and the player closes.
  if (listedActive && (!canUse || canUse(*sourceId))) co_return;
  auto closing = presentation.close();
  co_await std::move(closing);
}

}  // namespace ombrix
