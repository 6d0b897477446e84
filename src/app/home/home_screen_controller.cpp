/*
 * Picks the home page's view from a fresh snapshot of its inputs and drives the automatic retry
 * after a failed source load. Each build() first drops state that belongs to another profile, then
 * records a delivered list, then chooses by error, list or loading. A failure schedules a one-shot
 * retry that reloads the sources and a ticker that asks for a redraw to update the countdown.
 * Navigation is put off through later(), so build() itself never leaves the page.
 */
#include "app/home/home_screen_controller.h"

#include <algorithm>

#include <QTimer>

#include "base/async/async.h"
#include "runtime/telemetry/telemetry.h"

namespace ombrix {

namespace {

std::string messageOf(const std::exception_ptr& error) {
  // A null pointer must be stopped here, as it cannot be rethrown. It and exceptions not derived
  // from std::exception give an empty text, which namesMissingProfile does not match.
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return {};
  }
}

// The match is on the message's wording, so a missing-profile error phrased differently takes the
// ordinary retry path.
bool namesMissingProfile(const std::string& text) {
  return text.find("No profile selected") != std::string::npos ||
         text.find("No profile available") != std::string::npos;
}

}  // namespace

bool ProfileScope::matches(const HomeInputs& in) const {
  if (in.selectionEpoch != epoch) return false;
  if (in.currentProfileId != profileId) return false;
  // While the current profile reloads, its id can still be the previous one. With scope "a",
  // current "a" unsettled and "b" selected, the list of "a" no longer applies.
  if (in.currentProfileUnsettled && in.selectedProfileId && *in.selectedProfileId != profileId) {
    return false;
  }
  return true;
}

HomeScreenController::HomeScreenController(HomeScreenServices services,
                                           std::function<HomeInputs()> inputs,
                                           std::function<void()> rebuild)
    : services_(std::move(services)), inputs_(std::move(inputs)), rebuild_(std::move(rebuild)) {
  if (!services_.clock) services_.clock = &Clock::system();
  if (!services_.telemetry) services_.telemetry = &Telemetry::instance();
}

HomeScreenController::~HomeScreenController() {
  retryTimer_.reset();
  ticker_.reset();
  // When the members go, alive_ expires, and that turns queued later() callbacks and a suspended
  // preload into no-ops.
  retired_.clear();
}

Millis HomeScreenController::retryDelay(int attempt) {
  // Attempts 0 to 3 give 2, 4, 8 and 16 s, and from 4 on it is 30. Testing the attempt first also
  // keeps the shift small for large numbers.
  const int64_t seconds = attempt >= 4 ? 30 : std::min<int64_t>(int64_t{2} << attempt, 30);
  return Millis(seconds * 1000);
}

void HomeScreenController::later(std::function<void()> fn) {
  std::weak_ptr<bool> alive = alive_;
  auto guarded = [alive, fn = std::move(fn)] {
    if (!alive.expired()) fn();
  };
  if (services_.afterFrame) {
    services_.afterFrame(std::move(guarded));
  } else {
    QTimer::singleShot(0, std::move(guarded));
  }
}

void HomeScreenController::start() { detach(preloadSources(), "home"); }

QCoro::Task<void> HomeScreenController::preloadSources() {
  std::weak_ptr<bool> alive = alive_;
  const HomeInputs in = inputs_();
  if (!in.currentProfileId || !services_.readSourcesCache) co_return;
  const ProfileScope scope{*in.currentProfileId, in.selectionEpoch};
  if (!scope.matches(in)) co_return;
  std::string profileId = *in.currentProfileId;
  auto reading = services_.readSourcesCache(profileId);
  const std::optional<std::vector<std::string>> cached = co_await reading;
  // The controller may have been destroyed during the wait, so this check comes before any member
  // is touched.
  if (alive.expired()) co_return;
  // The inputs are read again because the profile may have changed during the wait. An empty
  // cached list is ignored and the page goes on as if nothing were cached.
  if (!cached || cached->empty() || !scope.matches(inputs_())) co_return;
  lastKnown_ = *cached;
  scope_ = scope;
  if (rebuild_) rebuild_();
}

void HomeScreenController::cancelTimers() {
  cancelRetryTimer();
  cancelTicker();
  if (callbackDepth_ == 0) retired_.clear();
}

std::optional<int> HomeScreenController::secondsUntilRetry() const {
  if (!retryTime_) return std::nullopt;
  // Whole seconds, rounded down: 3.9 s left shows 3. A time already past gives 0, and 999 is the
  // upper limit.
  const int64_t micros = retryTime_->difference(services_.clock->now()).count();
  return static_cast<int>(std::clamp<int64_t>(micros / 1'000'000, 0, 999));
}

HomeView HomeScreenController::build() {
  if (callbackDepth_ == 0) retired_.clear();
  const HomeInputs in = inputs_();
  // Another profile or epoch must not inherit the old list, countdown or attempt number, so all of
  // them go before the inputs are used.
  if (scope_ && !scope_->matches(in)) {
    lastKnown_.reset();
    scope_.reset();
    cancelTimers();
    retryTime_.reset();
    attempt_ = 0;
  }
  if (in.sources.sources && in.currentProfileId) {
    lastKnown_ = *in.sources.sources;
    scope_ = ProfileScope{*in.currentProfileId, in.selectionEpoch};
    attempt_ = 0;
    cancelRetryTimer();
  }
  // The error is checked before the list, since a list can be kept from before the failure.
  if (in.sources.error) return errorBranch(in, in.sources.error);
  if (in.sources.sources) return fromSources(in, *in.sources.sources);
  return loadingBranch(in);
}

HomeView HomeScreenController::errorBranch(const HomeInputs& in, const std::exception_ptr& error) {
  if (namesMissingProfile(messageOf(error))) {
    // build() can run again before the posted callback does; the flag keeps it from queueing the
    // navigation twice.
    if (!leavingForProfiles_) {
      leavingForProfiles_ = true;
      later([this] {
        leavingForProfiles_ = false;
        if (services_.clearSelectedProfile) services_.clearSelectedProfile();
        if (services_.go) services_.go("/profiles?manual=1");
      });
    }
    return HomeView{.kind = HomeViewKind::profileLoading};
  }
  // The ticker redraws every second while a retry is pending. Without this check such a redraw
  // would start the delay over.
  if (!retryRunning_) scheduleRetry();
  if (lastKnown_ && !lastKnown_->empty()) return fromSources(in, *lastKnown_);
  std::optional<int> countdown = secondsUntilRetry();
  // A countdown of 0 is dropped rather than shown. That is also the state after the last retry,
  // when retryTime_ stays in the past.
  if (countdown && *countdown < 1) countdown.reset();
  return HomeView{.kind = HomeViewKind::error, .error = error, .countdownSeconds = countdown};
}

HomeView HomeScreenController::loadingBranch(const HomeInputs& in) {
  // An automatic retry has fired and its reload is running, so the error view stays up instead of
  // giving way to loading. retry() clears both values, so a manual reload does not end up here.
  if (attempt_ > 0 && retryTime_) {
    return HomeView{
        .kind = HomeViewKind::error, .serverError = true, .countdownSeconds = secondsUntilRetry()};
  }
  if (lastKnown_ && !lastKnown_->empty()) return fromSources(in, *lastKnown_);
  return HomeView{.kind = HomeViewKind::contentLoading};
}

HomeView HomeScreenController::fromSources(const HomeInputs& in,
                                           const std::vector<std::string>& sources) {
  // The order matters: any source or enabled add-on is enough for the shell, and the page counts
  // as empty only once the add-ons have loaded. Without a start-up profile it then leads to
  // onboarding, otherwise to the ways to add content.
  if (!sources.empty() || in.anyAddonEnabled) return HomeView{.kind = HomeViewKind::shell};
  if (in.addonsLoading) return HomeView{.kind = HomeViewKind::skeleton};
  if (!in.startupProfileId) {
    if (!leavingForOnboarding_) {
      leavingForOnboarding_ = true;
      later([this] {
        leavingForOnboarding_ = false;
        if (services_.go) services_.go("/onboarding");
      });
    }
    return HomeView{.kind = HomeViewKind::skeleton};
  }
  return HomeView{.kind = HomeViewKind::noSource,
                  .pairing = in.pendingPairing,
                  .addLater = in.addLaterProfileId && in.addLaterProfileId == in.startupProfileId};
}

// The caller's pointer is null afterwards on either path, so a new timer can be stored in it at
// once.
void HomeScreenController::retire(std::unique_ptr<ClockTimer>& timer) {
  if (!timer) return;
  // A timer is never destroyed from inside a callback of this controller
  // (it may be the one running): it waits in `retired_` until a safe point.
  if (callbackDepth_ > 0) {
    retired_.push_back(std::move(timer));
  } else {
    timer.reset();
  }
}

void HomeScreenController::cancelRetryTimer() {
  // A retired timer still exists and might fire. Its callback holds the older generation number
  // and returns without acting.
  ++retryGeneration_;
  retryRunning_ = false;
  retire(retryTimer_);
}

void HomeScreenController::cancelTicker() {
  ++tickerGeneration_;
  retire(ticker_);
}

void HomeScreenController::scheduleRetry() {
  // Cancelling raises both generations, so it has to come before they are captured for the new
  // timers below.
  cancelTimers();
  // Attempts 0 to 4 each get a retry, with delays of 60 s in total. After that the failure is
  // reported once, until retry() clears the flag.
  if (attempt_ >= kMaxRetries) {
    if (!exhaustionReported_) {
      exhaustionReported_ = true;
      services_.telemetry->breadcrumb("ux", "home_stuck_max_retries");
      services_.telemetry->captureException("home: exhausted max retries", "",
                                            std::string("sources_provider unreachable after 5 "
                                                        "retries"));
    }
    return;
  }
  const Millis delay = retryDelay(attempt_);
  retryTime_ = services_.clock->now().add(std::chrono::duration_cast<Duration>(delay));
  const uint64_t retryGeneration = retryGeneration_;
  retryRunning_ = true;
  retryTimer_ = services_.clock->schedule(delay, [this, retryGeneration] {
    if (retryGeneration != retryGeneration_) return;
    // The reload may call back into this controller at once. The raised depth makes timers
    // cancelled meanwhile wait in retired_, this one included.
    ++callbackDepth_;
    // Cleared before the reload, so that a failure arriving during it can schedule the next
    // attempt, already with the raised number.
    retryRunning_ = false;
    ++attempt_;
    cancelTicker();
    if (services_.reloadSources) services_.reloadSources();
    --callbackDepth_;
  });
  const uint64_t tickerGeneration = tickerGeneration_;
  ticker_ = services_.clock->schedule(
      Millis(1000),
      [this, tickerGeneration] {
        if (tickerGeneration != tickerGeneration_) return;
        ++callbackDepth_;
        if (retryTime_ && !services_.clock->now().isAfter(*retryTime_)) {
          if (rebuild_) rebuild_();
        } else {
          // Once the retry time has passed the ticker stops itself; its object is kept until the
          // callback has returned.
          cancelTicker();
        }
        --callbackDepth_;
      },
      true);
}

void HomeScreenController::retry() {
  attempt_ = 0;
  exhaustionReported_ = false;
  cancelTimers();
  retryTime_.reset();
  if (services_.reloadSources) services_.reloadSources();
}

void HomeScreenController::logout() {
  if (services_.logout) services_.logout();
}

void HomeScreenController::openPairing() {
  if (services_.go) services_.go("/pairing");
}

// An add-later request without a push service does nothing; it does not fall back to the settings
// page.
void HomeScreenController::addSource(bool addLater) {
  if (addLater) {
    if (services_.push) services_.push("/settings/add-source");
  } else if (services_.go) {
    services_.go("/settings");
  }
}

void HomeScreenController::openExtensions() {
  if (services_.go) services_.go("/settings/stremio-addons");
}

}  // namespace ombrix
