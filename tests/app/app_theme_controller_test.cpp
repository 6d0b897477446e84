/*
 * Checks how the shared Theme follows the chosen theme, the mode, the desktop's brightness and the
 * interface scale. Choices go in through the container's notifiers, the controller animates the
 * Theme towards them on the fake clock, and the tests read the result back. Comparing addresses
 * tells a finished, cached theme from an in-between one. The scale test works without the
 * controller, through a scope object.
 */
#include "app/app_theme_controller.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include "app/interface_scale_scope.h"
#include "base/errors/errors.h"
#include "core/preferences/token_storage_fixture.h"
#include "providers/stand_in_cells.h"
#include "runtime/theme/theme.h"

namespace ombrix {
namespace {

using test::await;

using Id = VisualThemeId;
using namespace std::chrono_literals;

class AppThemeControllerTest : public test::TokenStorageTest {
 protected:
  void SetUp() override {
    TokenStorageTest::SetUp();
    ThemeModeNotifier::resetForTesting();
    VisualThemeNotifier::resetForTesting();
    container = std::make_unique<state::ProviderContainer>(
        std::vector<state::ProviderOverride>{currentProfileProvider.overrideWith(
            [](state::Ref&) -> QCoro::Task<Profile> { co_return Profile{"p1"}; })},
        clock);
  }
  void TearDown() override {
    // The controller was built on the container, so it has to go first.
    controller.reset();
    container.reset();
    // Theme is one instance for the whole process; without this the next test would inherit the
    // theme shown last.
    Theme::instance().apply(Id::origin, Brightness::dark);
    TokenStorageTest::TearDown();
  }

  void start() {
    // The platform callbacks read the fixture's flags at each call, so a test can flip them while
    // the controller runs.
    controller = std::make_unique<AppThemeController>(
        *container, Theme::instance(), clock,
        AppThemeController::Platform{[this] { return desktopDark; }, [this] { return reduced; }});
    settle();
  }
  static void settle() {
    // Several rounds, because handling one event can post another.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  const ThemeData& shown() const { return Theme::instance().data(); }

  FakeClock clock{DateTime::local(2026, 3, 3, 12)};
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<AppThemeController> controller;
  bool desktopDark = true;
  bool reduced = false;
};

TEST_F(AppThemeControllerTest, ChoosingAThemeOrModeReThemesOver200Milliseconds) {
  start();
  ASSERT_EQ(&shown(), &ThemeBuilder::dark(Id::origin));
  const ThemeData& origin = ThemeBuilder::dark(Id::origin);
  const ThemeData& clay = ThemeBuilder::dark(Id::clay);

  container->read(visualThemeProvider.notifier()).setVisualTheme(Id::clay);
  EXPECT_TRUE(controller->animating());
  clock.advance(96ms);
  // Linear: 96 ms of 200 is 48 % of the way.
  EXPECT_EQ(shown().scheme.surface, lerpArgb(origin.scheme.surface, clay.scheme.surface, 0.48));
  EXPECT_EQ(shown().extras.card, lerpArgb(origin.extras.card, clay.extras.card, 0.48));
  EXPECT_DOUBLE_EQ(shown().shape.radiusMedium, 12 + (14 - 12) * 0.48);
  // 96 + 112 = 208 ms, past the end of the 200 ms animation. What is shown must then be the cached
  // theme itself, not an equal copy.
  clock.advance(112ms);
  EXPECT_EQ(&shown(), &clay);
  EXPECT_FALSE(controller->animating());

  container->read(themeModeProvider.notifier()).setThemeMode(ThemeMode::light);
  clock.advance(208ms);
  EXPECT_EQ(&shown(), &ThemeBuilder::light(Id::clay));

  // System mode follows the desktop, also when its palette changes.
  container->read(themeModeProvider.notifier()).setThemeMode(ThemeMode::system);
  clock.advance(208ms);
  EXPECT_EQ(&shown(), &ThemeBuilder::dark(Id::clay));
  desktopDark = false;
  // Flipping the flag alone notifies nobody; this call makes the controller ask for the brightness
  // again.
  controller->platformBrightnessChanged();
  clock.advance(208ms);
  EXPECT_EQ(&shown(), &ThemeBuilder::light(Id::clay));

  // Under reduced motion the change is immediate.
  reduced = true;
  container->read(visualThemeProvider.notifier()).setVisualTheme(Id::origin);
  // There is no clock step before this check. The mode is still system and the desktop light,
  // hence the light variant.
  EXPECT_EQ(&shown(), &ThemeBuilder::light(Id::origin));
}

TEST_F(AppThemeControllerTest, EachThemeDataIsBuiltOncePerBrightnessAndId) {
  start();
  // Built themes outlast a single test, so only the difference from here on counts.
  const int before = ThemeBuilder::buildCount();
  // Ids no other test has built.
  for (int round = 0; round < 3; ++round) {
    for (Id id : {Id::lin, Id::mercury}) {
      container->read(visualThemeProvider.notifier()).setVisualTheme(id);
      for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        container->read(themeModeProvider.notifier()).setThemeMode(mode);
        // Half of the 200 ms animation, so the next choice arrives midway; in-between themes must
        // not count as builds.
        clock.advance(100ms);
      }
    }
  }
  // The loops set a mode twelve times, but 2 ids × 2 brightnesses need only 4 builds.
  EXPECT_EQ(ThemeBuilder::buildCount() - before, 4);
  EXPECT_EQ(&ThemeBuilder::dark(Id::lin), &ThemeBuilder::dark(Id::lin));
  EXPECT_EQ(ThemeBuilder::buildCount() - before, 4);
}

TEST_F(AppThemeControllerTest, TextAndIconsFollowTheInterfaceScaleOutsideThePlayerOnly) {
  // A stored 0.8, the preference store loaded: the first frame has it.
  configure({{"interface_scale", "0.8"}});
  // 1.25 × 0.8 is 1, so the theme's sizes below equal their unscaled values, while the player's
  // show the factor 1.25 alone.
  Theme::setPlatformTextScale(1.25);
  {
    InterfaceScaleScope scope(*container, Theme::instance());
    const Theme& theme = Theme::instance();
    EXPECT_DOUBLE_EQ(theme.textScale(), 1.25 * 0.8);
    EXPECT_EQ(theme.bodyMedium().pixelSize, 16);  // 16 × 1.25 × 0.8
    EXPECT_EQ(theme.labelMedium().pixelSize, 13);
    EXPECT_DOUBLE_EQ(theme.iconSize(24), 24);
    EXPECT_DOUBLE_EQ(theme.iconFont(24).pointSizeF(), pointSizeForPixels(24));
    const PlaybackInterfaceScope& player = PlaybackInterfaceScope::instance();
    EXPECT_EQ(player.bodyMedium().pixelSize, 20);  // 16 × 1.25
    // Sizes keep their fraction, in the style and in its font.
    EXPECT_DOUBLE_EQ(player.bodySmall().pixelSize, 16.25);    // 13 × 1.25
    EXPECT_DOUBLE_EQ(player.displaySmall().pixelSize, 37.5);  // 30 × 1.25
    EXPECT_DOUBLE_EQ(theme.labelSmall().pixelSize, 11);       // 11 × 1.25 × 0.8
    const QFont font = player.bodySmall().qfont();
    // Points × dpi / 72 gives pixels: at 96 dpi, 12.1875 points are 16.25 pixels.
    EXPECT_NEAR(font.pointSizeF() * QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 72,
                16.25, 1e-6);
    EXPECT_DOUBLE_EQ(player.iconSize(24), 30);
    EXPECT_EQ(player.surface(), theme.surface());
  }
  Theme::setPlatformTextScale(1.0);
  // With the scope gone the stored 0.8 no longer applies: 16 × 1.0 is 16, where 12.8 would mean it
  // had been left behind.
  EXPECT_EQ(Theme::instance().bodyMedium().pixelSize, 16);
}

}  // namespace
}  // namespace ombrix
