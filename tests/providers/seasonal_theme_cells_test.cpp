/*
 * Checks which visual themes are offered and applied as the date, the build and the profile vary.
 * A test starts a container through make(), which sets the session date and the clock to the same
 * instant, subscribes to the cells it examines, lets queued work finish with settle() and then
 * reads the results. The session date stays put while the clock moves, so the midnight tests can
 * tell the two apart. Offers are compared as ordered lists, so a wrong order fails just as a wrong
 * theme does.
 */
#include "providers/seasonal_theme_cells.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "base/async/clock.h"
#include "base/errors/errors.h"
#include "core/preferences/token_storage_fixture.h"
#include "providers/app_locale_cells.h"
#include "providers/appearance_cells.h"
#include "providers/stand_in_cells.h"

namespace ombrix {
namespace {

using test::await;

using Id = VisualThemeId;

// The enum values 0 to 10 are taken as the permanent themes, so inserting or moving an enumerator
// among them changes what every caller expects. The seasonal ids follow in the order given, which
// has to match the order of the offer.
std::vector<Id> permanentAnd(std::initializer_list<Id> seasonal) {
  std::vector<Id> ids;
  for (int i = 0; i < 11; ++i) ids.push_back(static_cast<Id>(i));
  ids.insert(ids.end(), seasonal);
  return ids;
}

class SeasonalThemeCellsTest : public test::TokenStorageTest {
 protected:
  void SetUp() override {
    TokenStorageTest::SetUp();
    VisualThemeNotifier::resetForTesting();
  }

  // A run started at `start`, whose package name is `packageName` (a failure
  // when none).
  std::unique_ptr<state::ProviderContainer> make(
      DateTime start, std::optional<std::string> packageName = std::string("com.ombrix.ombrix")) {
    // The container runs on this clock object, so the fixture keeps it and a test can move time
    // after construction. Another make() destroys the previous clock; the looping tests let their
    // container go out of scope before that.
    clock = std::make_unique<FakeClock>(start);
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(themeSessionDateProvider.overrideWithValue(start));
    overrides.push_back(
        currentProfileProvider.overrideWith([this](state::Ref&) -> QCoro::Task<Profile> {
          // The member is read when the provider computes, not when make() runs, so a test that
          // changes it must also invalidate currentProfileProvider.
          if (!profile) throw StateError("No profile selected");
          co_return Profile{*profile};
        }));
    overrides.push_back(
        appPackageNameProvider.overrideWith([packageName](state::Ref&) -> QCoro::Task<std::string> {
          // Thrown inside a coroutine, the error arrives through the returned task, as a failed
          // asynchronous lookup would.
          if (!packageName) throw StateError("No application information");
          co_return *packageName;
        }));
    return std::make_unique<state::ProviderContainer>(std::move(overrides), *clock);
  }

  static void settle() {
    // Several passes, because work finished in one may queue a continuation that the next has to
    // run.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  std::optional<std::string> profile = "a";
  std::unique_ptr<FakeClock> clock;
};

TEST_F(SeasonalThemeCellsTest, OfferFollowsTheSessionDateAndTheBuild) {
  struct Case {
    DateTime start;
    std::optional<std::string> packageName;
    std::vector<Id> offered;
  };
  std::vector<Id> all;
  for (int i = 0; i < kOmbrixVisualThemeCount; ++i) all.push_back(static_cast<Id>(i));
  // The first three rows vary the date: 10 October gives autumn, 20 October halloween alone, and
  // 30 December two seasons at once. The other four share 20 February, when nothing is in season,
  // so only the package name differs: kDevelopmentAppId unlocks every theme, while the ".debugger"
  // name and a failed lookup give the permanent ones.
  const Case cases[] = {
      {DateTime::local(2026, 10, 20, 9), "com.ombrix.ombrix", permanentAnd({Id::halloween})},
      {DateTime::local(2026, 10, 10, 9), "com.ombrix.ombrix", permanentAnd({Id::autumn})},
      {DateTime::local(2026, 12, 30, 9), "com.ombrix.ombrix",
       permanentAnd({Id::christmas, Id::newYear})},
      {DateTime::local(2026, 2, 20, 9), "com.ombrix.ombrix", permanentAnd({})},
      {DateTime::local(2026, 2, 20, 9), std::string(kDevelopmentAppId), all},
      {DateTime::local(2026, 2, 20, 9), "com.ombrix.ombrix.debugger", permanentAnd({})},
      {DateTime::local(2026, 2, 20, 9), std::nullopt, permanentAnd({})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start.toIso8601String() + " " + c.packageName.value_or("(no service)"));
    auto container = make(c.start, c.packageName);
    auto sub = container->listen(availableVisualThemesProvider, [](const std::vector<Id>&) {});
    settle();
    EXPECT_EQ(container->read(availableVisualThemesProvider), c.offered);
  }
}

TEST_F(SeasonalThemeCellsTest, AppliedAndPickedSeasonalThemesStayOfferedForTheirProfile) {
  // 20 February: no season, but the profile's stored winter is applied and kept.
  await(TokenStorage::saveVisualTheme("winter", std::string("a")));
  auto container = make(DateTime::local(2026, 2, 20, 9));
  auto s1 = container->listen(visualThemeProvider, [](Id) {});
  auto s2 = container->listen(availableVisualThemesProvider, [](const std::vector<Id>&) {});
  settle();
  EXPECT_EQ(container->read(visualThemeProvider), Id::winter);
  EXPECT_EQ(container->read(availableVisualThemesProvider), permanentAnd({Id::winter}));

  container->read(visualThemeProvider.notifier()).setVisualTheme(Id::easter);
  // Picking easter does not drop winter, and easter comes first although it was picked later, so
  // the list does not follow the order of picking. There is no settle() in between: the offer has
  // to be current at the very next read.
  EXPECT_EQ(container->read(availableVisualThemesProvider), permanentAnd({Id::easter, Id::winter}));
  // The member changes before the invalidation, since the reload takes its value from there.
  // Neither winter nor easter carries over, because kept themes belong to the profile that used
  // them.
  profile = "b";
  container->invalidate(currentProfileProvider);
  settle();
  EXPECT_EQ(container->read(availableVisualThemesProvider), permanentAnd({}));
}

TEST_F(SeasonalThemeCellsTest, AfterMidnightTheSessionDateStillDecidesTheOffer) {
  await(TokenStorage::saveVisualTheme("halloween", std::string("a")));
  auto container = make(DateTime::local(2026, 10, 31, 22));
  auto s1 = container->listen(visualThemeProvider, [](Id) {});
  auto s2 = container->listen(availableVisualThemesProvider, [](const std::vector<Id>&) {});
  settle();
  // 22:00 plus two hours is 00:00 on 1 November. The applied theme moves on to autumn, while
  // halloween stays on offer because the session date is still 31 October.
  clock->advance(std::chrono::hours(2));
  settle();
  EXPECT_EQ(container->read(visualThemeProvider), Id::autumn);
  EXPECT_EQ(container->read(availableVisualThemesProvider),
            permanentAnd({Id::halloween, Id::autumn}));
}

TEST_F(SeasonalThemeCellsTest, SeasonalDateIsRecomputedAtLocalMidnight) {
  struct Case {
    DateTime now;
    std::chrono::seconds untilMidnight;
    DateTime next;
  };
  const Case cases[] = {
      {DateTime::local(2026, 5, 4, 23, 59, 30), std::chrono::seconds(30),
       DateTime::local(2026, 5, 5)},
      {DateTime::local(2026, 12, 31, 12), std::chrono::hours(12), DateTime::local(2027, 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now.toIso8601String());
    auto container = make(c.now);
    auto sub = container->listen(seasonalThemeDateProvider, [](const DateTime&) {});
    EXPECT_EQ(container->read(seasonalThemeDateProvider), c.now);
    // Stops one millisecond short: 30 seconds become 29,999 ms, which leaves the clock at
    // 23:59:59.999 with the old date still in force. The last millisecond below must then change
    // it.
    clock->advance(std::chrono::duration_cast<Millis>(c.untilMidnight) - Millis(1));
    settle();
    EXPECT_EQ(container->read(seasonalThemeDateProvider), c.now);
    clock->advance(Millis(1));
    settle();
    EXPECT_EQ(container->read(seasonalThemeDateProvider), c.next);
    // The timer that fired has been replaced by exactly one for the next change; more would mean
    // that timers pile up from day to day.
    EXPECT_EQ(clock->pendingTimers(), 1u);
  }
}

TEST_F(SeasonalThemeCellsTest, RetainingNothingNewLeavesTheSessionUntouched) {
  auto container = make(DateTime::local(2026, 6, 1, 9));
  int changes = 0;
  auto sub = container->listen(seasonalThemeSessionProvider,
                               [&changes](const SeasonalThemeSession&) { ++changes; });
  auto& session = container->read(seasonalThemeSessionProvider.notifier());
  session.retain(std::string("a"), Id::graphite);
  EXPECT_EQ(changes, 0);
  session.retain(std::string("a"), Id::pride);
  session.retain(std::string("a"), Id::pride);
  session.retain(std::nullopt, Id::pride);
  // Two of the four calls count: the first pride for "a", and pride without a profile, which has
  // an entry of its own. Graphite and the repeated pride must not notify listeners.
  EXPECT_EQ(changes, 2);
  const SeasonalThemeSession expected{{std::string("a"), {Id::pride}}, {std::nullopt, {Id::pride}}};
  EXPECT_EQ(container->read(seasonalThemeSessionProvider), expected);
}

}  // namespace
}  // namespace ombrix
