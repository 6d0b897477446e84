/*
 * Decides when the guide is refreshed, and binds that decision to the application's providers and
 * router. Tab selection, a repeating timer and revision notices all lead to check, which applies
 * the shared conditions. The state they share is the last revision seen and the time of the last
 * refresh.
 */
#include "app/live/live_guide_refresher.h"

#include <QTimer>

#include "base/async/async.h"
#include "providers/catchup_mode_detection_cells.h"
#include "providers/epg_refresh_cells.h"
#include "runtime/router/router.h"

namespace ombrix {

LiveGuideRefresher::LiveGuideRefresher(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  // Starting from the present revision keeps it from counting as a change at the first check.
  if (services_.sourceEditRevision) seenRevision_ = services_.sourceEditRevision();
  if (services_.watchRevision) {
    revisionWatch_ = services_.watchRevision([this] { onRevision(); });
  }
}

LiveGuideRefresher::~LiveGuideRefresher() {
  // The watch and the timer end first, so neither can start new work after the pending work is
  // cancelled.
  revisionWatch_ = {};
  timer_.reset();
  if (active_ && services_.cancelPending) services_.cancelPending();
}

void LiveGuideRefresher::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  if (active_) {
    startTimer();
    // The tab can be left before the deferred call runs, so active_ is read again then.
    afterFrame([this] {
      if (active_) check();
    });
  } else {
    timer_.reset();
    // With no last refresh on record, selecting the tab again refreshes at once, even within the
    // guard time.
    lastRefresh_.reset();
    if (services_.cancelPending) services_.cancelPending();
  }
  emit activeChanged();
}

void LiveGuideRefresher::startTimer() {
  if (timer_ || !services_.clock) return;
  timer_ = services_.clock->schedule(
      kPeriod, [this] { check(); }, true);
}

void LiveGuideRefresher::afterFrame(std::function<void()> run) {
  const std::weak_ptr<bool> alive = alive_;
  QTimer::singleShot(0, this, [alive, run = std::move(run)] {
    if (!alive.expired()) run();
  });
}

void LiveGuideRefresher::onRevision() {
  // A notice dropped here leaves seenRevision_ as it was, so the next check that passes still
  // finds the change.
  if (!active_ || (services_.routeCurrent && !services_.routeCurrent())) return;
  if (!services_.sourceEditRevision || services_.sourceEditRevision() == seenRevision_) return;
  afterFrame([this] {
    // After several quick changes the first deferred check takes in the newest revision, and the
    // later ones find nothing new.
    if (services_.sourceEditRevision() != seenRevision_) check();
  });
}

void LiveGuideRefresher::check() {
  if (!active_ || (services_.routeCurrent && !services_.routeCurrent())) return;
  const int64_t previous = seenRevision_;
  if (services_.sourceEditRevision) seenRevision_ = services_.sourceEditRevision();
  if (services_.detectCatchup) services_.detectCatchup();
  const auto now = services_.clock->monotonic();
  // After a refresh at 0 s, a check at 30 s stops here if the revision is the same but refreshes
  // if it moved; at 45 s it refreshes either way.
  if (seenRevision_ == previous && lastRefresh_ && now - *lastRefresh_ < kGuard) return;
  lastRefresh_ = now;
  if (services_.refreshGuide) services_.refreshGuide();
}

LiveGuideRefresher::Services appLiveGuideRefresherServices(state::ProviderContainer& container,
                                                           Router& router) {
  state::ProviderContainer* c = &container;
  LiveGuideRefresher::Services s;
  s.clock = &container.clock();
  s.sourceEditRevision = [c] { return c->read(epgRefreshProvider).sourceEditRevision; };
  // The listener passes notices on without looking at the state; onRevision drops those that leave
  // the revision unchanged.
  s.watchRevision = [c](std::function<void()> changed) {
    return c->listen(
        epgRefreshProvider, [changed = std::move(changed)](const EpgRefreshState&) { changed(); },
        false);
  };
  s.routeCurrent = [&router] { return router.state().name == "home"; };
  s.detectCatchup = [c] {
    detach(c->read(catchupModeDetectionProvider)->detectActiveSources(), "live catch-up detection");
  };
  s.refreshGuide = [c] {
    c->read(liveEpgRefreshProvider.notifier()).refresh();
    detach(c->read(epgRefreshProvider.notifier()).refreshActiveSources(), "live guide refresh");
  };
  s.cancelPending = [c] {
    c->read(catchupModeDetectionProvider)->cancelPending();
    c->read(epgRefreshProvider.notifier()).cancelPending();
  };
  return s;
}

}  // namespace ombrix
