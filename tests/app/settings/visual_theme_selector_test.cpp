/*
 * Checks the theme selector at three levels: its static rules for columns and descriptions, its
 * rows and selection over the real appearance cells, and its QML gallery driven by mouse, keyboard
 * and remote. A test calls make() with a start-up date, which builds the container and then the
 * model on it; a selection goes through the model to the theme cell and shows a message with an
 * undo. Time comes from a fake clock shared by the container and the message host, so a test moves
 * it by hand. The theme, the locale and the text scale are global to the process, so tests that
 * change the brightness or the scale set them back at the end.
 */
#include "app/qml_modules.h"
#include "app/settings/visual_theme_selector_model.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QQmlEngine>
#include <QQmlProperty>

#include "app/kit/snack_bar_host.h"
#include "base/async/clock.h"
#include "base/errors/errors.h"
#include "core/preferences/token_storage_fixture.h"
#include "providers/app_locale_cells.h"
#include "providers/appearance_cells.h"
#include "providers/profile_cells.h"
#include "providers/seasonal_theme_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/theme/theme.h"
#include "runtime/theme/theme_data.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/tv_mode_override.h"

namespace ombrix {
namespace {

using Id = VisualThemeId;
using test::await;

// The selector over the real appearance cells and preference store, in a
// development build (every theme offered) unless told otherwise.
class VisualThemeSelectorTest : public test::TokenStorageTest {
 protected:
  // The notifier keeps state outside the container, so it's reset before each test builds a new
  // one; otherwise a theme chosen in one test could show up in the next.
  void SetUp() override {
    TokenStorageTest::SetUp();
    VisualThemeNotifier::resetForTesting();
    AppLocalizations::instance().setLocale({"en", ""});
  }

  // Must run before anything that uses the container or the model. The date and the package name
  // together decide which themes are offered; the final settle lets the asynchronous profile and
  // package name arrive.
  void make(DateTime sessionDate, std::string packageName = std::string(kDevelopmentAppId)) {
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(themeSessionDateProvider.overrideWithValue(sessionDate));
    overrides.push_back(currentProfileProvider.overrideWith(
        [](state::Ref&) -> QCoro::Task<Profile> { co_return Profile{"p1"}; }));
    // The name is captured by value because the provider may run after this function has returned.
    overrides.push_back(appPackageNameProvider.overrideWith(
        [packageName](state::Ref&) -> QCoro::Task<std::string> { co_return packageName; }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides), clock);
    model = std::make_unique<VisualThemeSelectorModel>(*container, &messenger);
    settle();
  }
  // Runs the event loop ten times, since one result may post the next: a selection has to pass
  // through the cells and the store before it can be checked.
  static void settle() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  }
  Id current() { return container->read(visualThemeProvider); }
  // Finds the row by its theme, relying on themes() and the model's rows having the same order. A
  // theme that isn't offered gives an empty string, which fails the prefix checks.
  QString description(Id id) {
    for (int row = 0; row < model->count(); ++row) {
      const QModelIndex index = model->index(row);
      if (model->themes()[static_cast<size_t>(row)] == id)
        return index.data(VisualThemeSelectorModel::DescriptionRole).toString();
    }
    return {};
  }

  // The order matters: the message host and the container use the clock, and the model uses both
  // of them. Members are destroyed from the last to the first, so the model goes before what it
  // points to.
  FakeClock clock{DateTime::local(2026, 1, 2, 10, 0)};
  SnackBarHost messenger{clock};
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<VisualThemeSelectorModel> model;
};

TEST_F(VisualThemeSelectorTest, ColumnsFollowTheWidth) {
  struct Case {
    qreal width;
    int columns;
  };
  // The third column starts at exactly 720. The 719.9 case makes sure that the width isn't rounded
  // up first.
  for (const Case& c : {Case{320, 2}, Case{719, 2}, Case{719.9, 2}, Case{720, 3}, Case{1280, 3}})
    EXPECT_EQ(VisualThemeSelectorModel::columnsFor(c.width), c.columns) << c.width;
}

TEST_F(VisualThemeSelectorTest, SeasonalDescriptionsTellTheSeasonOfTheStartUpDate) {
  const AppLocalizations& l10n = AppLocalizations::instance();
  struct Case {
    Id id;
    DateTime date;
    QString description;
  };
  // Covers the three forms: a seasonal theme within its season, one outside it, and a permanent
  // theme, which has no prefix whatever the date.
  const std::vector<Case> cases = {
      {Id::christmas, DateTime::local(2026, 1, 2), "Seasonal \u00B7 Fir green, warm ivory."},
      {Id::winter, DateTime::local(2026, 2, 20), "Out of season \u00B7 Frost blue, pearl."},
      {Id::clay, DateTime::local(2026, 2, 20), "Warm earth."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VisualThemeSelectorModel::themeDescription(l10n, c.id, c.date), c.description);

  // Rows carry it, by the session date.
  make(DateTime::local(2026, 1, 2));
  // A development build offers all 21 themes, seasonal or not, so winter has a row here although
  // it's out of season.
  EXPECT_EQ(model->count(), 21);
  EXPECT_TRUE(description(Id::christmas).startsWith("Seasonal \u00B7 "));
  EXPECT_TRUE(description(Id::winter).startsWith("Out of season \u00B7 "));
}

TEST_F(VisualThemeSelectorTest, RowsOfferTheThemesWithTheirDarkMiniature) {
  make(DateTime::local(2026, 2, 20), "com.ombrix.ombrix");
  // Out of a development build in late February: the permanent themes only.
  ASSERT_EQ(model->count(), 11);
  EXPECT_EQ(model->selectedId(), "origin");
  // Clay is the fifth row, index 4, with both the short and the full list; the gallery test counts
  // on the same place.
  const QModelIndex clay = model->index(4);
  EXPECT_EQ(clay.data(VisualThemeSelectorModel::ThemeIdRole).toString(), "clay");
  EXPECT_FALSE(clay.data(VisualThemeSelectorModel::SelectedRole).toBool());
  EXPECT_TRUE(model->index(0).data(VisualThemeSelectorModel::SelectedRole).toBool());
  // The app is switched to light first, so a preview that is still dark can't simply be following
  // the current mode.
  Theme::instance().apply(Id::origin, Brightness::light);
  auto* preview = clay.data(VisualThemeSelectorModel::PreviewThemeRole).value<ThemeProperties*>();
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->dark());
  EXPECT_EQ(preview->primary(), QColor::fromRgba(ThemeBuilder::dark(Id::clay).scheme.primary));
  Theme::instance().apply(Id::origin, Brightness::dark);
  // The glow of the three themes that cast one.
  EXPECT_GT(model->index(9).data(VisualThemeSelectorModel::GlowColorRole).value<QColor>().alpha(),
            0);
  // A theme without a glow gives a fully transparent colour, so the alpha tells the two kinds
  // apart.
  EXPECT_EQ(clay.data(VisualThemeSelectorModel::GlowColorRole).value<QColor>().alpha(), 0);
}

TEST_F(VisualThemeSelectorTest, TappingTheCurrentThemeDoesNothing) {
  make(DateTime::local(2026, 1, 2));
  // The whole store is compared, so a write under any key would show, not just one to the theme's
  // own.
  const auto before = store->snapshot();
  model->select("origin");
  settle();
  EXPECT_FALSE(messenger.shown());
  EXPECT_EQ(store->snapshot(), before);
  EXPECT_EQ(current(), Id::origin);
}

TEST_F(VisualThemeSelectorTest, TappingAnotherAppliesItWithAnUndoForThreeSeconds) {
  make(DateTime::local(2026, 1, 2));
  model->select("clay");
  settle();
  EXPECT_EQ(current(), Id::clay);
  EXPECT_EQ(model->selectedId(), "clay");
  ASSERT_TRUE(messenger.shown());
  EXPECT_EQ(messenger.message(), "Theme applied");
  EXPECT_EQ(messenger.actionLabel(), "Undo");
  // One millisecond before the limit the message is still up, and its action can still bring the
  // old theme back.
  clock.advance(std::chrono::milliseconds(2999));
  EXPECT_TRUE(messenger.shown());
  messenger.pressAction();
  settle();
  EXPECT_EQ(current(), Id::origin);

  // Left alone, the message goes after 3 s.
  model->select("graphite");
  // At exactly 3000 ms the message is gone, and the theme chosen with it stays.
  clock.advance(std::chrono::milliseconds(3000));
  EXPECT_FALSE(messenger.shown());
  EXPECT_EQ(current(), Id::graphite);

  // An id that is not offered is ignored.
  model->select("nonsense");
  EXPECT_EQ(current(), Id::graphite);
}

// The gallery in a real scene: cards are buttons named by their title and
// described by their description; the mouse and the keyboard both apply.
TEST_F(VisualThemeSelectorTest, GalleryWorksWithMouseAndKeyboard) {
  make(DateTime::local(2026, 1, 2));
  test::QmlEngine engine;
  test::QuickScene scene(engine,
                         ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Settings"),
                                              QStringLiteral("VisualThemeSelector.qml")),
                         800, 1600, {{"model", QVariant::fromValue(model.get())}});
  ASSERT_NE(scene.root(), nullptr) << scene.error().toStdString();
  auto* grid = scene.find("visualThemeGrid");
  ASSERT_NE(grid, nullptr);
  // Three columns share the full width. Both sides are rounded because a third of the width need
  // not come out exact.
  EXPECT_EQ(qRound(grid->property("cellWidth").toReal() * 3), qRound(grid->width()));

  QQuickItem* clay = scene.find("visual-theme-clay");
  ASSERT_NE(clay, nullptr);
  // Accessible is an attached type, so its name can only be resolved with the imports of the
  // card's own QML context, which is passed along.
  EXPECT_EQ(QQmlProperty(clay, "Accessible.role", qmlContext(clay)).read().toInt(),
            QAccessible::Button);
  EXPECT_EQ(QQmlProperty(clay, "Accessible.name", qmlContext(clay)).read().toString(),
            "Terracotta");
  EXPECT_EQ(QQmlProperty(clay, "Accessible.description", qmlContext(clay)).read().toString(),
            "Warm earth.");

  scene.click(clay);
  settle();
  EXPECT_EQ(current(), Id::clay);
  EXPECT_EQ(messenger.message(), "Theme applied");

  // Keyboard: into the grid, one card to the right of clay, Enter.
  grid->forceActiveFocus(Qt::TabFocusReason);
  scene.settle();
  // The grid takes the focus on the card of the current theme, clay at 4, and not on the first
  // one; the steps below count from there.
  ASSERT_EQ(grid->property("currentIndex").toInt(), 4);
  scene.tap(Qt::Key_Right);
  EXPECT_EQ(grid->property("currentIndex").toInt(), 5);
  scene.tap(Qt::Key_Return);
  settle();
  EXPECT_EQ(current(), Id::iris);
  // Down moves a row (3 columns at 800 wide).
  scene.tap(Qt::Key_Down);
  // Three columns make one row down a step of 3: from iris at 5 to 8.
  EXPECT_EQ(grid->property("currentIndex").toInt(), 8);
}

// TV mode: tiles 90 at the text scale plus 70 high, growing with a large
// text scale; each card takes the remote's focus itself, and Enter on it
// applies its theme; titles are larger and wrap to four lines.
TEST_F(VisualThemeSelectorTest, TvCardsGrowWithTheTextAndTakeTheRemotesFocus) {
  test::TvModeOverride tv;
  make(DateTime::local(2026, 1, 2));
  // The expected heights are 90 * 1.0 + 70 = 160 and 90 * 1.5 + 70 = 205: the text part grows with
  // the scale, the other 70 stays.
  for (const auto& [scale, tile] : {std::pair{1.0, 160.0}, std::pair{1.5, 205.0}}) {
    // The scale is set before the engine and the scene are made, so the cards are laid out with it
    // from the start.
    Theme::setPlatformTextScale(scale);
    test::QmlEngine engine;
    test::QuickScene scene(
        engine,
        moduleQmlUrl(QStringLiteral("Ombrix.Settings"), QStringLiteral("VisualThemeSelector.qml")),
        1920, 2400, {{"model", QVariant::fromValue(model.get())}});
    ASSERT_NE(scene.root(), nullptr) << scene.error().toStdString();
    QQuickItem* clay = scene.find("visual-theme-clay");
    ASSERT_NE(clay, nullptr);
    EXPECT_DOUBLE_EQ(clay->height(), tile) << scale;
    // The grid is no Tab stop in TV mode, so it doesn't compete with the cards for the focus.
    EXPECT_FALSE(scene.find("visualThemeGrid")->property("activeFocusOnTab").toBool());
    // The larger scale is there for the height alone; focus and Enter are tried once, at the
    // normal scale.
    if (scale != 1.0) continue;
    QQuickItem* focus = scene.find("visualThemeTvFocus-clay");
    ASSERT_NE(focus, nullptr);
    focus->forceActiveFocus(Qt::TabFocusReason);
    scene.settle();
    EXPECT_TRUE(focus->property("ringShown").toBool());
    scene.tap(Qt::Key_Return);
    settle();
    EXPECT_EQ(current(), Id::clay);
    EXPECT_EQ(messenger.message(), "Theme applied");
  }
  // The scale is global and would otherwise enlarge the text in the tests that follow.
  Theme::setPlatformTextScale(1.0);
}

TEST_F(VisualThemeSelectorTest, MiniaturesLookTheSameInLightAndDarkMode) {
  make(DateTime::local(2026, 1, 2));
  test::QmlEngine engine;
  // Each call builds a new scene under the given brightness and returns its picture, taken while
  // the window still exists.
  auto render = [&](Brightness brightness) {
    Theme::instance().apply(Id::origin, brightness);
    // The inline QML addresses the model by numbers: row 12 and Qt.UserRole + 5 must keep matching
    // the christmas row and the preview role if rows or roles are moved.
    test::QuickScene scene(
        engine,
        QByteArray(
            "import QtQuick\nimport Ombrix.Runtime\nimport Ombrix.Kit\nimport Ombrix.Settings\n"
            "ThemePreview { required property VisualThemeSelectorModel m\n"
            "  themeId: \"christmas\"; ornamentSize: 130\n"
            "  previewTheme: m.data(m.index(12, 0), Qt.UserRole + 5) }\n"),
        QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/Preview.qml")), 200, 164,
        {{"m", QVariant::fromValue(model.get())}});
    // An EXPECT, because a fatal assertion returns without a value and can't be used in a lambda
    // that returns an image.
    EXPECT_NE(scene.root(), nullptr) << scene.error().toStdString();
    return scene.window().grabWindow();
  };
  const QImage dark = render(Brightness::dark);
  const QImage light = render(Brightness::light);
  Theme::instance().apply(Id::origin, Brightness::dark);
  // Two null images would compare equal, so a failed grab has to be ruled out before the
  // comparison means anything.
  ASSERT_FALSE(dark.isNull());
  EXPECT_EQ(dark, light);
}

}  // namespace
}  // namespace ombrix
