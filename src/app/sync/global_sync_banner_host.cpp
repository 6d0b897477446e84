/*
 * Condenses the route, player, source list, profile and start-up sync into one inputs value and
 * applies it in `build`. Listeners call `rebuild`, which reads the inputs afresh. `build` runs the
 * timers, compares the inputs with what earlier builds left in `previousIds_` and `wasSyncing_`,
 * and queues outside work through `afterFrame`. That work goes through the callbacks in
 * `services_`, so `build` itself needs no container.
 */
#include "app/sync/global_sync_banner_host.h"

#include <algorithm>
#include <array>

#include <QPointer>
#include <QTimer>

#include "app/routes/router_cells.h"
#include "base/async/async.h"
#include "core/api/cache_service.h"
#include "core/startup/startup_cache.h"
#include "core/sync/catalogue_freshness_service.h"
#include "providers/boot_sync_cells.h"
#include "providers/profile_cells.h"
#include "providers/refresh_groups.h"
#include "providers/source_cells.h"
#include "providers/source_status_cells.h"
#include "runtime/platform/app_lifecycle_tracker.h"

namespace ombrix {

// A removal alone is no arrival: {A} after {A, B} gives false, {A, C} after {A, B} gives true.
bool shouldHandleRemoteSourceArrival(const std::set<std::string>& current, bool pendingPairing,
                                     const std::optional<std::set<std::string>>& previous) {
  if (!pendingPairing || current.empty()) return false;
  return std::any_of(current.begin(), current.end(),
                     [&](const std::string& id) { return !previous || previous->count(id) == 0; });
}

bool syncBannerShowsForRoute(std::string_view path) {
  static constexpr std::array<std::string_view, 7> hidden = {
      "/disclaimer", "/login", "/tv-login", "/link-device", "/profiles", "/onboarding", "/player"};
  // Matches by prefix, so pages below a listed one are hidden too: "/profiles/edit" is hidden by
  // "/profiles", while "/profile" is not.
  return std::none_of(hidden.begin(), hidden.end(),
                      [&](std::string_view prefix) { return path.starts_with(prefix); });
}

void refreshAccountConfiguration(state::ProviderContainer& container) {
  container.invalidate(userSourcesProvider);
  container.invalidate(profilesProvider);
  container.invalidate(sourcesProvider);
}

GlobalSyncBannerServices defaultGlobalSyncBannerServices(state::ProviderContainer& container,
                                                         Clock& clock) {
  // The callbacks hold this pointer, so they must not run once the container is gone.
  auto* c = &container;
  GlobalSyncBannerServices s;
  s.clock = &clock;
  s.pollSources = [c] { c->invalidate(sourcesProvider); };
  s.refreshAccountConfiguration = [c] { refreshAccountConfiguration(*c); };
  s.reevaluate = [c] {
    detach(c->read(bootSyncStateProvider.notifier()).reevaluate(), "auto-sync");
  };
  s.pendingPairing = [] { return StartupCache::pendingPairing(); };
  s.clearPendingPairing = [] { detach(StartupCache::setPendingPairing(false), "startup-cache"); };
  s.setHasSourcesHint = [] { detach(StartupCache::setHasSourcesHint(true), "startup-cache"); };
  s.checkForExternalSync = [c](const std::string& profileId, const std::vector<Source>& sources) {
    CatalogueFreshnessTarget target;
    target.mounted = [] { return true; };
    target.reevaluate = [c] {
      detach(c->read(bootSyncStateProvider.notifier()).reevaluate(), "auto-sync");
    };
    target.clearCache = [] { return CacheService::clear(); };
    target.invalidateCatalogue = [c] {
      c->invalidate(sourcesProvider);
      c->invalidateGroup(catalogueRefreshGroup);
    };
    detach(CatalogueFreshnessService::instance().checkForExternalSync(std::move(target), profileId,
                                                                      sources),
           "catalogue_freshness");
  };
  s.completionRefresh = [c] { c->invalidateGroup(catalogueRefreshGroup); };
  return s;
}

// Leaves `container_` null, which makes `rebuild` do nothing and gives the destructor no listener
// to remove.
GlobalSyncBannerHost::GlobalSyncBannerHost(GlobalSyncBannerServices services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      toast_(std::make_unique<AutomaticSyncProgressToastModel>(services_.clock ? *services_.clock
                                                                               : Clock::system())) {
}

GlobalSyncBannerHost::GlobalSyncBannerHost(state::ProviderContainer& container, Clock& clock,
                                           std::function<bool()> playerInFront, QObject* parent)
    : QObject(parent),
      services_(defaultGlobalSyncBannerServices(container, clock)),
      container_(&container),
      playerInFront_(std::move(playerInFront)),
      toast_(std::make_unique<AutomaticSyncProgressToastModel>(container, clock)) {
  auto onChange = [this](const auto&) { rebuild(); };
  subscriptions_.push_back(container.listen(sourcesStateProvider, onChange));
  subscriptions_.push_back(container.listen(currentProfileProvider, onChange));
  // Only whether a blocking gate or the recap shows matters here.
  subscriptions_.push_back(
      container.listen(bootSyncStateProvider.select([](const BootSyncState& s) {
        // The steps of a background run leave this bool unchanged, so they cause no rebuild.
        const auto* running = std::get_if<BootSyncRunning>(&s);
        return (running && !running->background) || isBootSyncRecap(s);
      }),
                       onChange));
  Router& router = container.read(routerProvider)->router();
  routePath_ = router.state().path;
  routerListener_ = router.addListener([this](StackChangeKind) {
    const std::string path = container_->read(routerProvider)->router().state().path;
    // Stack changes that keep the path are dropped here.
    if (path == routePath_) return;
    routePath_ = path;
    rebuild();
  });
  connect(&AppLifecycleTracker::instance(), &AppLifecycleTracker::playerActivityChanged, this,
          [this](bool) { rebuild(); });
  // The first build comes last because `readInputs` uses `routePath_`, which has to be set by
  // then.
  rebuild();
}

GlobalSyncBannerHost::~GlobalSyncBannerHost() {
  pollTimer_.reset();
  heartbeat_.reset();
  // The router holds a callback with `this`, so it has to be removed here. Doing so reads the
  // container, which must still be alive; 0 means that no listener was added.
  if (container_ && routerListener_) {
    container_->read(routerProvider)->router().removeListener(routerListener_);
  }
}

GlobalSyncBannerInputs GlobalSyncBannerHost::readInputs() const {
  GlobalSyncBannerInputs in;
  in.routePath = routePath_;
  in.playerInFront = playerInFront_ && playerInFront_();
  const auto sources = container_->read(sourcesStateProvider);
  // A list without a value leaves `in.sources` unset, which differs from an empty list: `build`
  // then skips the arrival test and keeps `previousIds_`.
  if (sources.hasValue()) {
    const auto& list = *sources.valueOrNull();
    in.sources = std::vector<Source>(list.begin(), list.end());
  }
  if (const auto profile = container_->read(currentProfileProvider).valueOrNull())
    in.profileId = profile->id;
  in.bootState = container_->read(bootSyncStateProvider);
  return in;
}

void GlobalSyncBannerHost::rebuild() {
  if (container_) build(readInputs());
}

void GlobalSyncBannerHost::afterFrame(std::function<void()> work) {
  // The zero timer runs the work on a later turn of the event loop, so a build called from a
  // cell's listener finishes before cells are invalidated. With `this` as context, Qt drops the
  // work if the host is destroyed first.
  QTimer::singleShot(0, this, std::move(work));
}

void GlobalSyncBannerHost::build(const GlobalSyncBannerInputs& in) {
  Clock& clock = services_.clock ? *services_.clock : Clock::system();
  const bool wasActive = active_;
  active_ = !in.playerInFront && syncBannerShowsForRoute(in.routePath);
  // Returns without touching `previousIds_` or `wasSyncing_`: a sync that was running when the
  // player opened and is over when it closes still counts as an end at the next active build.
  if (!active_) {
    pollTimer_.reset();
    heartbeat_.reset();
    toast_->setEnabled(false);
    if (wasActive) emit changed();
    return;
  }

  std::vector<const Source*> activeSources;
  if (in.sources) {
    for (const Source& s : *in.sources)
      if (s.isActive) activeSources.push_back(&s);
    // Holds active sources only, so one that switches from inactive to active during a pairing
    // counts as arriving too.
    std::set<std::string> ids;
    for (const Source* s : activeSources) ids.insert(s->id);
    const bool pending = services_.pendingPairing && services_.pendingPairing();
    const bool arrival = shouldHandleRemoteSourceArrival(ids, pending, previousIds_);
    // Recorded whether or not a pairing is pending, so that sources known before a pairing began
    // are not taken for arrivals once it does.
    previousIds_ = ids;
    if (arrival) {
      if (services_.clearPendingPairing) services_.clearPendingPairing();
      if (services_.setHasSourcesHint) services_.setHasSourcesHint();
      afterFrame([this] {
        if (services_.reevaluate) services_.reevaluate();
      });
    }
  }

  const DateTime now = clock.now();
  // A flag alone is not enough: a source whose flag stays set without fresh progress counts as
  // idle, which lets the polling end.
  const bool syncing =
      std::any_of(activeSources.begin(), activeSources.end(), [&](const Source* s) {
        return (s->contentSyncInProgress || s->liveSyncInProgress) && s->hasFreshSyncProgress(now);
      });
  if (syncing && !pollTimer_) {
    pollTimer_ = clock.schedule(
        kPollInterval,
        [this] {
          if (services_.pollSources) services_.pollSources();
        },
        true);
  } else if (!syncing) {
    pollTimer_.reset();
  }
  // Created once per active period and kept by later builds. Restarting it each time would
  // postpone it again and again, and with a build every 2 s it would not fire.
  if (!heartbeat_) {
    heartbeat_ = clock.schedule(
        kHeartbeat,
        [this] {
          if (services_.refreshAccountConfiguration) services_.refreshAccountConfiguration();
        },
        true);
  }

  if (in.profileId && in.sources) {
    // Captures copies because `in` may be gone when the work runs.
    afterFrame([this, profileId = *in.profileId, sources = *in.sources] {
      if (services_.checkForExternalSync) services_.checkForExternalSync(profileId, sources);
    });
  }
  // Detects the change from syncing to idle, so it has to read `wasSyncing_` before the next line
  // overwrites it.
  if (wasSyncing_ && !syncing) afterFrame([this] { onSyncCompleted(); });
  wasSyncing_ = syncing;

  const auto* running = std::get_if<BootSyncRunning>(&in.bootState);
  const bool blocking = (running && !running->background) || isBootSyncRecap(in.bootState);
  toast_->setEnabled(!blocking);
  if (!wasActive) emit changed();
}

void GlobalSyncBannerHost::onSyncCompleted() {
  Clock& clock = services_.clock ? *services_.clock : Clock::system();
  const auto now = clock.monotonic();
  // A skipped end does not move the guard: ends at 0 s, 3 s and 6 s refresh at 0 s and 6 s. The
  // monotonic clock keeps the gap right when the wall clock is changed.
  if (lastCompletion_ && now - *lastCompletion_ < kCompletionGuard) return;
  lastCompletion_ = now;
  if (services_.completionRefresh) services_.completionRefresh();
}

}  // namespace ombrix
