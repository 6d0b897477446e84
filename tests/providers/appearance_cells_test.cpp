/*
 * Runs the theme, card scale and dock cells against the real preference store, with the clock and
 * the active profile set by the test. The fixture wraps the store's theme functions in gates, so a
 * test can stop a read or write midway, act, then let it continue. A typical test stores values,
 * builds a container with make(), listens, calls settle() and compares cell state with stored
 * text. Gates meant to hold the first load must be closed before the cells are listened to.
 */
#include "providers/appearance_cells.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "base/async/clock.h"
#include "base/errors/errors.h"
#include "core/preferences/token_storage_fixture.h"
#include "providers/seasonal_theme_cells.h"
#include "providers/stand_in_cells.h"
#include "runtime/platform/async_gate.h"

namespace ombrix {
namespace {

using Id = VisualThemeId;
using test::await;

// The appearance cells over the real preference store, with the active
// profile in the test's hands and reads and writes that can be held back.
class AppearanceCellsTest : public test::TokenStorageTest {
 protected:
  // The last known mode and theme are static and outlive a container, so without the resets one
  // test would start with the values of another.
  void SetUp() override {
    TokenStorageTest::SetUp();
    ThemeModeNotifier::resetForTesting();
    VisualThemeNotifier::resetForTesting();
  }

  // The container runs on the fixture's clock, which is why advancing that member later reaches
  // the cells. Another call replaces the clock, so the previous container should be gone by then;
  // the loops ensure this by scoping it to one row.
  std::unique_ptr<state::ProviderContainer> make(DateTime now) {
    clock = std::make_unique<FakeClock>(now);
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(
        currentProfileProvider.overrideWith([this](state::Ref&) -> QCoro::Task<Profile> {
          // The member is read when the cell runs, not when the container is made, so a changed
          // profile takes effect after an invalidation.
          if (!profile) throw StateError("No profile selected");
          co_return Profile{*profile};
        }));
    AppearanceStore held = AppearanceStore::preferences();
    // The copy keeps the original functions. The wrappers assigned below call through it; calling
    // through the altered store would lead back to themselves.
    const AppearanceStore base = held;
    // The gate is looked up at the time of the call, so a test can hold a profile's reads after
    // the container exists. Card scale and dock are not wrapped and never wait.
    held.getThemeMode = [this, base](AppearanceStore::Profile p) {
      return heldRead(gateFor(p), base.getThemeMode, p);
    };
    held.getVisualTheme = [this, base](AppearanceStore::Profile p) {
      return heldRead(gateFor(p), base.getVisualTheme, p);
    };
    held.saveVisualTheme = [this, base](std::string v, AppearanceStore::Profile p) {
      // Recorded before the gate, so the list counts writes asked for, whether or not they have
      // reached the store.
      themeWrites.push_back(v);
      // The write keeps the gate it started with; assigning a new writeGate affects later writes
      // alone.
      return heldWrite(writeGate, base.saveVisualTheme, v, p);
    };
    overrides.push_back(appearanceStoreProvider.overrideWithValue(held));
    return std::make_unique<state::ProviderContainer>(std::move(overrides), *clock);
  }

  // Coroutines that own what they use: the store's functions may be gone
  // before they resume.
  static QCoro::Task<std::optional<std::string>> heldRead(
      std::shared_ptr<AsyncGate> gate,
      std::function<QCoro::Task<std::optional<std::string>>(AppearanceStore::Profile)> read,
      AppearanceStore::Profile p) {
    co_await waitFor(gate);
    auto reading = read(p);
    co_return co_await reading;
  }
  static QCoro::Task<void> heldWrite(
      std::shared_ptr<AsyncGate> gate,
      std::function<QCoro::Task<void>(std::string, AppearanceStore::Profile)> write, std::string v,
      AppearanceStore::Profile p) {
    co_await waitFor(gate);
    auto writing = write(v, p);
    co_await writing;
  }

  // Profiles nobody has held get an open gate on first use, so their reads pass straight through.
  // The reference writes the new gate into the map, where a test can find it. No profile shares
  // the key "".
  std::shared_ptr<AsyncGate> gateFor(const AppearanceStore::Profile& p) {
    auto& gate = readGates[p.value_or("")];
    if (!gate) {
      gate = std::make_shared<AsyncGate>();
      gate->open();
    }
    return gate;
  }
  // A new gate starts closed. Reads already waiting keep their old gate through the shared
  // pointer, so this holds just the ones started afterwards.
  void holdReads(const std::string& p) { readGates[p] = std::make_shared<AsyncGate>(); }

  // Lets the loads and writes started so far run (no timer is waited on).
  static void settle() {
    // One pass may queue follow-up work, such as a resumed load that starts a write, so several
    // passes are made.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  // The profile is set before the invalidation because the rerun reads it. To catch the new
  // profile's load midway, call holdReads first.
  void switchTo(state::ProviderContainer& c, const std::string& p) {
    profile = p;
    c.invalidate(currentProfileProvider);
    settle();
  }

  std::optional<std::string> profile = "p1";
  std::unique_ptr<FakeClock> clock;
  std::map<std::string, std::shared_ptr<AsyncGate>> readGates;
  std::shared_ptr<AsyncGate> writeGate = [] {
    auto g = std::make_shared<AsyncGate>();
    g->open();
    return g;
  }();
  std::vector<std::string> themeWrites;
};

TEST_F(AppearanceCellsTest, ThemeModeReadsTheProfilesStoredName) {
  struct Case {
    std::optional<std::string> stored;
    ThemeMode expected;
  };
  // Names must match exactly, including case: "LIGHT" and "sepia" both give dark. Having nothing
  // stored is different and keeps the last known mode.
  const Case cases[] = {{"light", ThemeMode::light},     {"system", ThemeMode::system},
                        {"dark", ThemeMode::dark},       {"LIGHT", ThemeMode::dark},
                        {"System", ThemeMode::dark},     {"sepia", ThemeMode::dark},
                        {std::nullopt, ThemeMode::light}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(nothing)"));
    configure({});
    // The last known mode is light: nothing stored keeps it.
    await(TokenStorage::saveThemeMode("light", std::string("p0")));
    if (c.stored) await(TokenStorage::saveThemeMode(*c.stored, std::string("p1")));
    // The statics are reset once per test, not per row, so loading p0 first brings the last known
    // mode back to light, whatever the row before left behind.
    profile = "p0";
    auto container = make(DateTime::local(2026, 3, 3, 12));
    auto sub = container->listen(themeModeProvider, [](ThemeMode) {});
    settle();
    ASSERT_EQ(container->read(themeModeProvider), ThemeMode::light);
    switchTo(*container, "p1");
    EXPECT_EQ(container->read(themeModeProvider), c.expected);
  }
}

TEST_F(AppearanceCellsTest, StoredSeasonalThemeFollowsTheSeasonAndPermanentOnesStay) {
  struct Case {
    const char* stored;
    DateTime date;
    Id expected;
    bool writtenBack;
  };
  // A seasonal theme out of its season is replaced and stored: halloween on 3 November becomes
  // autumn, christmas on 3 January becomes newYear. Winter on 20 February is still in season, and
  // graphite stays on any of its dates. An unknown spelling shows origin and is not written back.
  const Case cases[] = {
      {"halloween", DateTime::local(2026, 11, 3, 10), Id::autumn, true},
      {"christmas", DateTime::local(2027, 1, 3, 10), Id::newYear, true},
      {"winter", DateTime::local(2026, 2, 20, 10), Id::winter, false},
      {"graphite", DateTime::local(2026, 11, 3, 10), Id::graphite, false},
      {"graphite", DateTime::local(2026, 12, 31, 23, 59), Id::graphite, false},
      {"Graphite", DateTime::local(2026, 6, 1), Id::origin, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " " + c.date.toIso8601String());
    configure({});
    themeWrites.clear();
    // Saved past the wrapped store, so this write does not appear in themeWrites.
    await(TokenStorage::saveVisualTheme(c.stored, std::string("p1")));
    auto container = make(c.date);
    auto sub = container->listen(visualThemeProvider, [](Id) {});
    settle();
    EXPECT_EQ(container->read(visualThemeProvider), c.expected);
    EXPECT_EQ(VisualThemeNotifier::lastKnown(), c.expected);
    EXPECT_EQ(themeWrites.size(), c.writtenBack ? 1u : 0u);
    // For "Graphite" the stored text stays as it was, although origin is shown.
    EXPECT_EQ(await(TokenStorage::getVisualTheme(std::string("p1"))),
              c.writtenBack ? std::string(visualThemeIdName(c.expected)) : std::string(c.stored));
    // An applied seasonal theme stays on offer for the profile.
    const auto offered = container->read(availableVisualThemesProvider);
    if (isSeasonal(c.expected)) {
      EXPECT_NE(std::find(offered.begin(), offered.end(), c.expected), offered.end());
    }
  }
}

TEST_F(AppearanceCellsTest, MidnightMovesAnOutOfSeasonThemeOn) {
  await(TokenStorage::saveVisualTheme("halloween", std::string("p1")));
  auto container = make(DateTime::local(2026, 10, 31, 23, 59, 30));
  auto sub = container->listen(visualThemeProvider, [](Id) {});
  settle();
  ASSERT_EQ(container->read(visualThemeProvider), Id::halloween);
  // From 23:59:30, thirty seconds lead exactly to midnight on 1 November, when halloween ends
  // without a reload or a profile switch.
  clock->advance(std::chrono::seconds(30));
  settle();
  EXPECT_EQ(container->read(visualThemeProvider), Id::autumn);
  // The move is stored as well as shown.
  EXPECT_EQ(await(TokenStorage::getVisualTheme(std::string("p1"))), "autumn");
}

TEST_F(AppearanceCellsTest, ALoadOfAProfileLeftBehindIsDropped) {
  await(TokenStorage::saveVisualTheme("clay", std::string("a")));
  await(TokenStorage::saveThemeMode("light", std::string("a")));
  await(TokenStorage::saveCardScale(0.8, std::string("a")));
  await(TokenStorage::saveVisualTheme("iris", std::string("b")));
  await(TokenStorage::saveThemeMode("system", std::string("b")));
  await(TokenStorage::saveCardScale(1.2, std::string("b")));
  profile = "a";
  // Closed before the container exists, so the first theme and mode loads for "a" stop at the
  // gate.
  holdReads("a");
  auto container = make(DateTime::local(2026, 3, 3, 12));
  auto s1 = container->listen(visualThemeProvider, [](Id) {});
  auto s2 = container->listen(themeModeProvider, [](ThemeMode) {});
  auto s3 = container->listen(cardScaleProvider, [](double) {});
  settle();
  // No theme has been loaded yet and the statics were reset, so the default shows.
  EXPECT_EQ(container->read(visualThemeProvider), Id::origin);

  switchTo(*container, "b");
  EXPECT_EQ(container->read(visualThemeProvider), Id::iris);
  EXPECT_EQ(container->read(themeModeProvider), ThemeMode::system);
  // Now the late answers for "a" arrive, clay and light; they must not replace what "b" has
  // loaded.
  readGates["a"]->open();
  settle();
  EXPECT_EQ(container->read(visualThemeProvider), Id::iris);
  EXPECT_EQ(container->read(themeModeProvider), ThemeMode::system);

  // While the next profile's values load, the theme keeps the last known
  // ones; the card scale shows its default.
  holdReads("c");
  switchTo(*container, "c");
  EXPECT_EQ(container->read(visualThemeProvider), Id::iris);
  EXPECT_EQ(container->read(themeModeProvider), ThemeMode::system);
  EXPECT_DOUBLE_EQ(container->read(cardScaleProvider), 1.0);
  readGates["c"]->open();
  settle();
  // Nothing is stored for "c". Once that is known the theme falls back to origin, unlike the mode,
  // which keeps its last known value in that case.
  EXPECT_EQ(container->read(visualThemeProvider), Id::origin);
}

TEST_F(AppearanceCellsTest, SettersChangeTheStateAtOnceAndWriteWithoutWaiting) {
  auto container = make(DateTime::local(2026, 3, 3, 12));
  auto s1 = container->listen(visualThemeProvider, [](Id) {});
  settle();
  // A pick while the profile's load is still reading is not overwritten by it.
  holdReads("p1");
  // The rebuild starts a new load, which stops at the closed gate before the pick is made.
  container->invalidate(visualThemeProvider);
  settle();
  // A closed gate for writes, so that the state change can be seen while the write is still
  // pending.
  writeGate = std::make_shared<AsyncGate>();
  container->read(visualThemeProvider.notifier()).setVisualTheme(Id::halloween);
  EXPECT_EQ(container->read(visualThemeProvider), Id::halloween);
  EXPECT_EQ(themeWrites, std::vector<std::string>{"halloween"});
  // The released read finds nothing stored, which would give origin if it could override the pick.
  readGates["p1"]->open();
  settle();
  EXPECT_EQ(container->read(visualThemeProvider), Id::halloween);
  // Still empty in the store: the setter changed the state without waiting for the write.
  EXPECT_EQ(await(TokenStorage::getVisualTheme(std::string("p1"))), std::nullopt);
  writeGate->open();
  settle();
  EXPECT_EQ(await(TokenStorage::getVisualTheme(std::string("p1"))), "halloween");
  // Picked out of season, it stays on offer for this profile and run.
  const auto offered = container->read(availableVisualThemesProvider);
  EXPECT_NE(std::find(offered.begin(), offered.end(), Id::halloween), offered.end());
  // The value already shown is stored again.
  container->read(visualThemeProvider.notifier()).setVisualTheme(Id::halloween);
  // The second call with the same value is not skipped, so two writes were asked for.
  EXPECT_EQ(themeWrites.size(), 2u);

  container->read(themeModeProvider.notifier()).setThemeMode(ThemeMode::system);
  EXPECT_EQ(container->read(themeModeProvider), ThemeMode::system);
  EXPECT_EQ(ThemeModeNotifier::lastKnown(), ThemeMode::system);
  settle();
  EXPECT_EQ(stored("profile_pref.p1.theme_mode"), "system");

  struct Scale {
    double set, state;
    const char* stored;
  };
  // The scale is limited to 0.5 to 1.3 and stored with two decimals: 1.45 shows as 1.3 and is
  // written "1.30", 0.4 becomes 0.5 and "0.50".
  for (const Scale s :
       {Scale{1.45, 1.3, "1.30"}, Scale{0.4, 0.5, "0.50"}, Scale{0.75, 0.75, "0.75"}}) {
    container->read(cardScaleProvider.notifier()).setScale(s.set);
    // Checked before settle(), so the limited value is already in place when the setter returns.
    EXPECT_DOUBLE_EQ(container->read(cardScaleProvider), s.state);
    settle();
    EXPECT_EQ(stored("profile_pref.p1.card_scale"), s.stored);
  }
  container->read(floatingNavbarProvider.notifier()).setFloatingNavbar(false);
  EXPECT_FALSE(container->read(floatingNavbarProvider));
  settle();
  EXPECT_EQ(stored("profile_pref.p1.floating_navbar"), "false");
}

TEST_F(AppearanceCellsTest, CardScaleAndDockLoadWithTheirDefaults) {
  struct Case {
    std::optional<std::string> cardScale;
    double scale;
    std::optional<std::string> dock;
    bool floating;
  };
  // A scale outside the limits is pulled in, "2" to 1.3 and "0.1" to 0.5, while text that is no
  // number gives 1.0. For the dock an empty text counts as nothing stored and gives true, but
  // "TRUE" gives false because case matters.
  const Case cases[] = {{"0.8", 0.8, "false", false},
                        {"abc", 1.0, "TRUE", false},
                        {"2", 1.3, "", true},
                        {std::nullopt, 1.0, std::nullopt, true},
                        {"0.1", 0.5, "true", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cardScale.value_or("-") + " " + c.dock.value_or("-"));
    configure({});
    await(TokenStorage::saveCardScale(0.7, std::string("p1")));
    // The text goes straight under the key because saveCardScale takes a number and could not
    // store "abc". With no text, the 0.7 saved above is removed, leaving a profile without the
    // value.
    if (c.cardScale)
      await(store->set("profile_pref.p1.card_scale", *c.cardScale));
    else
      await(store->remove("profile_pref.p1.card_scale"));
    if (c.dock) await(store->set("profile_pref.p1.floating_navbar", *c.dock));
    auto container = make(DateTime::local(2026, 3, 3, 12));
    auto s1 = container->listen(cardScaleProvider, [](double) {});
    auto s2 = container->listen(floatingNavbarProvider, [](bool) {});
    // Before settle() the loads have not finished, so both cells show their defaults whatever is
    // stored.
    EXPECT_DOUBLE_EQ(container->read(cardScaleProvider), 1.0);
    EXPECT_TRUE(container->read(floatingNavbarProvider));
    settle();
    EXPECT_DOUBLE_EQ(container->read(cardScaleProvider), c.scale);
    EXPECT_EQ(container->read(floatingNavbarProvider), c.floating);
  }
}

}  // namespace
}  // namespace ombrix
