/*
 * Works out which visual themes can be picked, from the session date, a development-build check
 * and the themes already kept for the active profile. The check runs from the package name through
 * two asynchronous cells into a plain bool, so the list is available before the name is read and
 * recomputes if the answer turns true. Themes kept through retain are stored per profile id and
 * feed the same list. A separate date cell follows the clock and renews itself at local midnight.
 */
#include "providers/seasonal_theme_cells.h"

#include <memory>

#include "base/async/clock.h"
#include "providers/app_locale_cells.h"
#include "providers/profile_cells.h"
#include "providers/stand_in_cells.h"
#include "runtime/platform/app_info.h"

namespace ombrix {

const state::Provider<std::function<DateTime()>> seasonalThemeClockProvider =
    state::Provider<std::function<DateTime()>>(
        [](state::Ref& ref) -> std::function<DateTime()> {
          Clock* clock = &ref.clock();
          return [clock] { return clock->now(); };
        },
        state::ProviderOptions{}.named("seasonalThemeClockProvider"));

const state::NotifierProvider<SeasonalThemeSessionNotifier> seasonalThemeSessionProvider(
    state::ProviderOptions{}.named("seasonalThemeSessionProvider"));

std::optional<std::string> watchActiveProfileId(state::Ref& ref) {
  return ref.watch(currentProfileProvider.select(&profileIdOf));
}

std::optional<std::string> readActiveProfileId(state::Ref& ref) {
  return profileIdOf(ref.read(currentProfileProvider));
}

const state::Provider<DateTime> seasonalThemeDateProvider(
    [](state::Ref& ref) {
      const DateTime now = ref.watch(seasonalThemeClockProvider)();
      // Relies on DateTime::local carrying an overflowing day into the next month: 31 January asks
      // for day 32, meaning 1 February.
      const DateTime nextMidnight = DateTime::local(now.year(), now.month(), now.day() + 1);
      // Rounded up so that the wait is not shorter than the time left: 0.4 ms becomes 1 ms, while
      // rounding down would give 0 and recompute still on the old day.
      const auto wait = std::chrono::ceil<Millis>(nextMidnight.difference(now));
      // The timer belongs to this build: a recomputation or disposal ends it.
      // It recomputes through the event loop, so that the timer is never
      // destroyed from inside its own callback.
      auto live = std::make_shared<bool>(true);
      // A posted task can still be queued when this build is disposed, so it tests live before
      // touching ref, which may be gone by then.
      state::ProviderContainer* container = &ref.container();
      auto timer = std::shared_ptr<ClockTimer>(
          ref.clock().schedule(std::max(wait, Millis(0)), [container, live, &ref] {
            container->post([live, &ref] {
              if (*live) ref.invalidateSelf();
            });
          }));
      // This callback holds the handle that keeps the timer alive after the build returns.
      ref.onDispose([timer, live]() mutable {
        *live = false;
        timer.reset();
      });
      return now;
    },
    state::ProviderOptions{}.named("seasonalThemeDateProvider"));

void SeasonalThemeSessionNotifier::retain(const std::optional<std::string>& profileId,
                                          VisualThemeId id) {
  if (!isSeasonal(id)) return;
  const SeasonalThemeSession& current = state();
  if (auto it = current.find(profileId); it != current.end() && it->second.count(id)) return;
  // Edits a copy, since current refers to the state that setState replaces.
  SeasonalThemeSession next = current;
  next[profileId].insert(id);
  setState(std::move(next));
}

const state::FutureProvider<std::string> appPackageNameProvider(
    [](state::Ref&) -> QCoro::Task<std::string> { co_return AppInfo::packageName().toStdString(); },
    state::ProviderOptions{}.named("appPackageNameProvider"));

const state::FutureProvider<bool> devAppIdentityProvider(
    [](state::Ref& ref) -> QCoro::Task<bool> {
      auto reading = ref.watch(appPackageNameProvider.future());
      const std::string name = co_await reading;
      co_return name == kDevelopmentAppId;
    },
    state::ProviderOptions{}.named("devAppIdentityProvider"));

const state::Provider<bool> devSeasonalThemesProvider(
    [](state::Ref& ref) {
      const auto identity = ref.watch(devAppIdentityProvider);
      return identity.valueOrNull().value_or(false);
    },
    state::ProviderOptions{}.named("devSeasonalThemesProvider"));

const state::Provider<std::vector<VisualThemeId>> availableVisualThemesProvider(
    [](state::Ref& ref) {
      const DateTime sessionDate = ref.watch(themeSessionDateProvider);
      const bool development = ref.watch(devSeasonalThemesProvider);
      const std::optional<std::string> profileId = watchActiveProfileId(ref);
      const SeasonalThemeSession& session = ref.watch(seasonalThemeSessionProvider);
      const auto kept = session.find(profileId);
      std::vector<VisualThemeId> offered;
      for (int i = 0; i < kOmbrixVisualThemeCount; ++i) {
        const auto id = static_cast<VisualThemeId>(i);
        // Permanent themes have no branch of their own and retain refuses them, so outside a
        // development build they are offered only because isInSeason accepts them.
        if (development || isInSeason(id, sessionDate) ||
            (kept != session.end() && kept->second.count(id)))
          offered.push_back(id);
      }
      return offered;
    },
    state::ProviderOptions{}.named("availableVisualThemesProvider"));

}  // namespace ombrix
