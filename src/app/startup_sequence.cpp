/*
 * Supplies the two asynchronous parts of start-up: the splash colour, read from the stored
 * settings of the default profile, and the preparation steps that run behind the splash. The
 * colour lookup turns read errors into the default colour, while `initializeApp` passes a step's
 * error to its caller once the started steps have finished.
 */
#include "app/startup_sequence.h"

#include "base/logging/log_categories.h"
#include "core/startup/startup_cache.h"

#include <exception>
#include <vector>

#include <QDebug>

#include "core/preferences/token_storage.h"
#include "models/profile_id.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/theme/visual_theme.h"
#include "runtime/theme/visual_themes.h"

namespace ombrix {

QCoro::Task<QColor> loadStartupSplashBackground(bool platformDark, DateTime startDate) {
  try {
    const std::optional<std::string> profileId = co_await TokenStorage::getDefaultProfile();
    if (!profileId || !isValidProfileId(*profileId))
      co_return QColor::fromRgba(kDefaultSplashBackground);
    const std::optional<std::string> visualTheme = co_await TokenStorage::getVisualTheme(profileId);
    const std::optional<std::string> themeMode = co_await TokenStorage::getThemeMode(profileId);
    // Dark is the starting value, so a missing or unknown mode stays dark.
    bool dark = true;
    if (themeMode == "light")
      dark = false;
    else if (themeMode == "system")
      dark = platformDark;
    std::optional<std::string_view> stored;
    if (visualTheme) stored = *visualTheme;
    const VisualThemeId id = resolveSeasonalTheme(visualThemeIdFromStorage(stored), startDate);
    const VisualThemeSpec& spec = VisualThemes::specFor(id);
    co_return QColor::fromRgba(dark ? spec.dark.surface : spec.light.surface);
  } catch (const std::exception& e) {
    qCWarning(lcStartup).noquote() << "[startup] splash background unavailable:" << e.what();
    co_return QColor::fromRgba(kDefaultSplashBackground);
  }
}

StartupPreparations desktopStartupPreparations() {
  StartupPreparations p;
  p.probeTv = []() -> QCoro::Task<void> { co_await PlatformUtils::isTV(); };
  // The hints the first route is chosen from.
  p.loadStartupCache = [] { return StartupCache::load(); };
  return p;
}

namespace {
struct StepOutcome {
  // Null when the step succeeded or was empty.
  std::exception_ptr error;
};
}  // namespace

QCoro::Task<void> initializeApp(StartupPreparations preparations) {
  // Awaited alone before the others; if it throws, none of them starts.
  if (preparations.enterEdgeToEdge) {
    auto entering = preparations.enterEdgeToEdge();
    co_await entering;
  }
  // Turns a step's exception into a value, so one failure can't cut short the waiting for the
  // rest. `step` is taken by value, which keeps the function and its captures in the coroutine
  // frame while it runs.
  auto runStep = [](std::function<QCoro::Task<void>()> step) -> QCoro::Task<StepOutcome> {
    StepOutcome outcome;
    if (!step) co_return outcome;
    try {
      auto running = step();
      co_await running;
    } catch (...) {
      outcome.error = std::current_exception();
    }
    co_return outcome;
  };
  auto notifications = [](std::function<QCoro::Task<void>()> step) -> QCoro::Task<void> {
    if (!step) co_return;
    try {
      auto running = step();
      co_await running;
    } catch (const std::exception& e) {
      qCWarning(lcSeriesFreshness).noquote()
          << "[series-notification] initialization failed:" << e.what();
    }
  };
  // Eager tasks: all five run at once from here.
  std::vector<QCoro::Task<StepOutcome>> steps;
  steps.push_back(runStep(preparations.probeTv));
  steps.push_back(runStep(preparations.loadStartupCache));
  steps.push_back(runStep(preparations.initHttpCache));
  steps.push_back(runStep(preparations.initSourceDns));
  auto notifying = notifications(preparations.initNotifications);
  std::exception_ptr failure;
  for (auto& step : steps) {
    const StepOutcome outcome = co_await step;
    // The first failure goes by list order, not by time: if the cache fails early and the TV probe
    // later, the probe's error is the one raised.
    if (outcome.error && !failure) failure = outcome.error;
  }
  // Awaited before the rethrow, so no step is still running when the caller learns of the failure.
  co_await notifying;
  if (failure) std::rethrow_exception(failure);
  if (preparations.addMemoryPressureObserver) preparations.addMemoryPressureObserver();
}

}  // namespace ombrix
