#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>

#include "base/async/clock.h"
#include "base/time/date_time.h"

namespace ombrix {

class Telemetry;

// The current profile's source list as the state container reports it.
struct HomeSourcesValue {
  bool loading = true;
  std::optional<std::vector<std::string>> sources;  // source ids; kept while a reload fails
  std::exception_ptr error;                         // the latest failure, if any
};

// Everything the home page reads when it is drawn.
struct HomeInputs {
  HomeSourcesValue sources;
  // The current profile's id (the previous one while it reloads); none
  // when there is no current profile.
  std::optional<std::string> currentProfileId;
  // The current profile is loading or failed.
  bool currentProfileUnsettled = false;
  int64_t selectionEpoch = 0;
  std::optional<std::string> selectedProfileId;
  // The installed add-ons of the profile.
  bool addonsLoading = false;
  bool anyAddonEnabled = false;
  // The start-up cache.
  std::optional<std::string> startupProfileId;
  bool pendingPairing = false;
  // The profile of the current first setup when its add-later flag is set.
  std::optional<std::string> addLaterProfileId;
};

// The profile and selection epoch a source list was taken under.
struct ProfileScope {
  std::string profileId;
  int64_t epoch = 0;
  bool matches(const HomeInputs& in) const;
};

// What the page shows; QML compares `HomeView.Kind` values.
namespace home_view {
Q_NAMESPACE
QML_NAMED_ELEMENT(HomeView)
enum class Kind {
  shell,           // the main shell (one instance for the page's life)
  skeleton,        // catalogue skeleton while it cannot tell yet
  profileLoading,  // loading view with a profile icon (leaving for profile selection)
  contentLoading,  // loading view with the films icon (keeps the splash up)
  error,           // error view with log-out and retry
  noSource,        // the ways to add content
};
Q_ENUM_NS(Kind)
}  // namespace home_view
using HomeViewKind = home_view::Kind;

struct HomeView {
  HomeViewKind kind = HomeViewKind::contentLoading;
  // error: the failure; null with `serverError` while an automatic retry reloads.
  std::exception_ptr error;
  bool serverError = false;
  // error: seconds until the automatic retry (a disabled button shows them).
  std::optional<int> countdownSeconds;
  // noSource:
  bool pairing = false;
  bool addLater = false;
};

// What the home page does outside itself.
struct HomeScreenServices {
  Clock* clock = nullptr;
  Telemetry* telemetry = nullptr;
  std::function<void()> reloadSources;         // invalidates the source list
  std::function<void()> clearSelectedProfile;  // also clears the start-up profile id
  std::function<void(const std::string&)> go;
  std::function<void(const std::string&)> push;
  std::function<void()> logout;
  // The source list the device cached for a profile (none: nothing cached).
  std::function<QCoro::Task<std::optional<std::vector<std::string>>>(std::string)> readSourcesCache;
  // Runs a callback after the current frame (default: after this event).
  std::function<void(std::function<void()>)> afterFrame;
};

// The rules of the "/home" page: which view it shows for the profile's
// source list, the preload of the cached list, and the automatic retry
// after a failure (2, 4, 8, 16 and 30 s, then one give-up report).
//
// `build` is the drawing: call it whenever an input changed and when
// `rebuild` asks for it (the countdown ticks once a second). It schedules
// retries as the page is drawn, like the page it serves.
//
// Thread affinity: the UI thread. Destroying it cancels both timers and
// drops a preload still running.
class HomeScreenController {
 public:
  static constexpr int kMaxRetries = 5;

  HomeScreenController(HomeScreenServices services, std::function<HomeInputs()> inputs,
                       std::function<void()> rebuild);
  ~HomeScreenController();
  HomeScreenController(const HomeScreenController&) = delete;
  HomeScreenController& operator=(const HomeScreenController&) = delete;

  // Starts the preload of the cached source list (not awaited).
  void start();
  HomeView build();

  // The error view's retry: back to attempt 0 and reload at once.
  void retry();
  void logout();
  // The no-source page's actions.
  void openPairing();
  void addSource(bool addLater);
  void openExtensions();

  int retryAttempt() const { return attempt_; }
  const std::optional<DateTime>& retryTime() const { return retryTime_; }
  bool exhaustionReported() const { return exhaustionReported_; }
  bool retryPending() const { return retryRunning_; }
  const std::optional<std::vector<std::string>>& lastKnownSources() const { return lastKnown_; }

  // The delay before automatic retry `attempt` (0-based): 2 << attempt s, at most 30 s.
  static Millis retryDelay(int attempt);

 private:
  QCoro::Task<void> preloadSources();
  HomeView errorBranch(const HomeInputs& in, const std::exception_ptr& error);
  HomeView loadingBranch(const HomeInputs& in);
  HomeView fromSources(const HomeInputs& in, const std::vector<std::string>& sources);
  void scheduleRetry();
  void cancelTimers();
  void cancelRetryTimer();
  void cancelTicker();
  void retire(std::unique_ptr<ClockTimer>& timer);
  std::optional<int> secondsUntilRetry() const;
  void later(std::function<void()> fn);

  HomeScreenServices services_;
  std::function<HomeInputs()> inputs_;
  std::function<void()> rebuild_;
  std::optional<std::vector<std::string>> lastKnown_;
  std::optional<ProfileScope> scope_;
  int attempt_ = 0;
  std::optional<DateTime> retryTime_;
  std::unique_ptr<ClockTimer> retryTimer_;
  std::unique_ptr<ClockTimer> ticker_;
  bool retryRunning_ = false;
  uint64_t retryGeneration_ = 0;
  uint64_t tickerGeneration_ = 0;
  int callbackDepth_ = 0;
  std::vector<std::unique_ptr<ClockTimer>> retired_;
  bool exhaustionReported_ = false;
  bool leavingForProfiles_ = false;
  bool leavingForOnboarding_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
