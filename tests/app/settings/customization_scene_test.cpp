// The customization page driven by keys alone: the platforms row opens the
// platform sheet over the film and series platforms; a platform is hidden
// and another moved down; the sheet closes and the films tab's strip shows
// the new arrangement. The same by remote in TV mode, where the first
// card's Up and the last card's Down are closed.
#include <gtest/gtest.h>

#include <QQmlEngine>

#include "app/catalogue/platform_cards_slider_model.h"
#include "app/catalogue/platform_manage_sheet_model.h"
#include "app/kit/kit_style.h"
#include "app/kit/settings_target.h"
#include "app/settings/appearance_settings_model.h"
#include "base/async/clock.h"
#include "core/preferences/token_storage_fixture.h"
#include "core/startup/startup_cache.h"
#include "providers/platform_cells.h"
#include "providers/platform_preferences_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "support/menu_profiles.h"
#include "support/no_profile_override.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/tv_mode_override.h"

namespace ombrix {
namespace {

using test::await;
using test::processEventsUntil;
using test::QuickScene;
using test::TvModeOverride;
using CustomizationIds = std::vector<int64_t>;

std::vector<PlatformProvider> customizationPlatforms(const CustomizationIds& ids) {
  std::vector<PlatformProvider> out;
  for (int64_t id : ids) out.push_back(PlatformProvider{id, "P" + std::to_string(id), "", {}, 3});
  return out;
}

class CustomizationScene : public test::TokenStorageTest {
 protected:
  void SetUp() override {
    TokenStorageTest::SetUp();
    AppLocalizations::instance().setLocale({"en", ""});
    KitStyle::instance().setReducedMotion(true);
    StartupCache::setProfileId(test::kMenuP1);
    TokenStorage::selectPreferenceProfile(test::kMenuP1);
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(platformProvidersProvider(PlatformListKey{"movie", "US"})
                            .overrideWithData(customizationPlatforms({8, 119, 337})));
    overrides.push_back(platformProvidersProvider(PlatformListKey{"series", "US"})
                            .overrideWithData(customizationPlatforms({337, 1899})));
    // No backend here: the appearance page finds no profile at once.
    overrides.push_back(test::noProfileOverride());
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    await(container->read(platformPreferencesProvider.future()));
    launcher =
        std::make_unique<PlatformSheetLauncher>(*container, "US", QStringList{"movie", "series"});
    CatalogueServices services;
    services.container = container.get();
    services.languageCode = "en";
    strip = std::make_unique<PlatformCardsSliderModel>(services, "movie");
  }
  void TearDown() override {
    scene.reset();
    strip.reset();
    launcher.reset();
    await(container->dispose());
    container.reset();
    StartupCache::setProfileId(std::nullopt);
    TokenStorageTest::TearDown();
  }
  void show(int width, int height) {
    const QByteArray qml =
        "import QtQuick\nimport Ombrix.Runtime\nimport Ombrix.Catalogue\nimport Ombrix.Settings\n"
        "Item {\n"
        "  property alias page: p\n"
        "  property PlatformSheetLauncher given\n"
        "  DirectionalFocusTraversal {}\n"
        "  CustomizationSettingsScreen { id: p; anchors.fill: parent; given: parent.given }\n"
        "}\n";
    scene = std::make_unique<QuickScene>(
        engine, qml,
        QUrl::fromLocalFile(
            QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/settings/CustomizationScene.qml")),
        width, height, QVariantMap{{"given", QVariant::fromValue(launcher.get())}});
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    scene->frame();
    scene->settle();
  }
  QObject* page() const { return scene->root()->property("page").value<QObject*>(); }
  QObject* sheet() const { return page()->property("platformSheet").value<QObject*>(); }
  // Walks from the page's first row to the platforms row with `step` (Tab
  // on the desktop, the remote's Down in TV mode) and opens the sheet.
  void openPlatformSheet(int step = Qt::Key_Tab) {
    for (int i = 0; i < 10 && scene->focusedName() != "managePlatformsRow"; ++i) scene->tap(step);
    ASSERT_EQ(scene->focusedName(), "managePlatformsRow");
    scene->tap(Qt::Key_Return);
    ASSERT_TRUE(
        processEventsUntil([&] { return sheet() && sheet()->property("opened").toBool(); }));
    scene->settle();
  }
  PlatformPreferences preferences() const {
    return *container->read(platformPreferencesProvider).valueOrNull();
  }
  CustomizationIds stripIds() const {
    CustomizationIds out;
    for (const PlatformProvider& p : strip->shown()) out.push_back(p.id);
    return out;
  }

  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<PlatformSheetLauncher> launcher;
  std::unique_ptr<PlatformCardsSliderModel> strip;
  test::QmlEngine engine;
  std::unique_ptr<QuickScene> scene;
};

TEST_F(CustomizationScene, KeysHideAndMovePlatformsAndTheFilmStripFollows) {
  show(1280, 800);
  openPlatformSheet();
  // One row per platform: 337 is offered for films and series.
  EXPECT_EQ(sheet()->property("model").value<PlatformManageSheetModel*>()->ids(),
            (CustomizationIds{8, 119, 337, 1899}));
  EXPECT_NEAR(sheet()->property("height").toReal(), 800 * 0.7, 2);
  ASSERT_TRUE(processEventsUntil([&] {
    QQuickItem* f = scene->focused();
    return f && scene->find("platformManageRow-8")->isAncestorOf(f);
  })) << scene->focusedName().toStdString();
  scene->tap(Qt::Key_Return);  // hides 8
  ASSERT_TRUE(processEventsUntil([&] { return preferences().isHidden(8); }));
  ASSERT_TRUE(processEventsUntil([&] {
    QQuickItem* f = scene->focused();
    return f && scene->find("platformManageRow-8")->isAncestorOf(f);
  })) << scene->focusedName().toStdString();
  scene->tap(Qt::Key_Down);
  ASSERT_TRUE(scene->find("platformManageRow-119")->isAncestorOf(scene->focused()))
      << scene->focusedName().toStdString();
  scene->tap(Qt::Key_Down, Qt::AltModifier);  // 119 one place down
  ASSERT_TRUE(processEventsUntil([&] { return !preferences().order.empty(); }));
  EXPECT_EQ(preferences().order, (CustomizationIds{8, 337, 119, 1899}));
  scene->tap(Qt::Key_Escape);
  ASSERT_TRUE(processEventsUntil([&] { return sheet() == nullptr; }));
  EXPECT_EQ(stripIds(), (CustomizationIds{337, 119}));
  EXPECT_EQ(stored("profile_pref." + test::kMenuP1 + ".platform_slider_hidden"), "8");
}

// The film strip draws each card, its manage card's glyph included,
// without a binding error.
TEST_F(CustomizationScene, TheFilmStripDrawsItsCardsWithoutAWarning) {
  test::QmlWarnings warnings(engine);
  scene = std::make_unique<QuickScene>(
      engine,
      QByteArray("import QtQuick\nimport Ombrix.Catalogue\n"
                 "PlatformCardsSlider { width: 1280 }\n"),
      QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/settings/StripScene.qml")),
      1280, 200, QVariantMap{{"slider", QVariant::fromValue(strip.get())}});
  ASSERT_TRUE(scene->root()) << scene->error().toStdString();
  scene->frame();
  scene->settle();
  ASSERT_TRUE(scene->root()->isVisible());
  EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.lines().join('\n').toStdString();
}

TEST_F(CustomizationScene, TheRemoteMovesAndHidesCardsWithTheEndsClosed) {
  TvModeOverride tv;
  show(1920, 1080);
  openPlatformSheet(Qt::Key_Down);
  auto button = [&](int64_t id, const char* name) {
    QQuickItem* card = scene->find(QStringLiteral("platformManageCard-%1").arg(id));
    return card ? QuickScene::findUnder(card, name) : nullptr;
  };
  ASSERT_TRUE(button(8, "tvReorderUp") && button(1899, "tvReorderDown"));
  EXPECT_FALSE(button(8, "tvReorderUp")->isEnabled());
  EXPECT_TRUE(button(8, "tvReorderDown")->isEnabled());
  EXPECT_TRUE(button(1899, "tvReorderUp")->isEnabled());
  EXPECT_FALSE(button(1899, "tvReorderDown")->isEnabled());
  EXPECT_TRUE(button(1899, "platformManageEye")->isEnabled());
  // The sheet opens on the first card's Down: 8 one place down, the button
  // following it.
  ASSERT_TRUE(processEventsUntil([&] { return scene->focused() == button(8, "tvReorderDown"); }))
      << scene->focusedName().toStdString();
  scene->tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return !preferences().order.empty(); }));
  EXPECT_EQ(preferences().order, (CustomizationIds{119, 8, 337, 1899}));
  ASSERT_TRUE(processEventsUntil([&] { return scene->focused() == button(8, "tvReorderDown"); }))
      << scene->focusedName().toStdString();
  // Now first, 119 has its Up closed and its Down open.
  EXPECT_FALSE(button(119, "tvReorderUp")->isEnabled());
  EXPECT_TRUE(button(8, "tvReorderUp")->isEnabled());
  // Up to the card above, Right to its eye: 119 hidden.
  scene->tap(Qt::Key_Up);
  QQuickItem* above = scene->find("platformManageCard-119");
  ASSERT_TRUE(processEventsUntil([&] { return above->isAncestorOf(scene->focused()); }))
      << scene->focusedName().toStdString();
  for (int i = 0; i < 3 && scene->focused() != button(119, "platformManageEye"); ++i)
    scene->tap(Qt::Key_Right);
  ASSERT_EQ(scene->focused(), button(119, "platformManageEye"))
      << scene->focusedName().toStdString();
  scene->tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return preferences().isHidden(119); }));
  scene->tap(Qt::Key_Escape);
  ASSERT_TRUE(processEventsUntil([&] { return sheet() == nullptr; }));
  EXPECT_EQ(stripIds(), (CustomizationIds{8, 337}));
}

// The appearance page opened for the interface size: 840 wide and centred
// at 1240, the size control scrolled into view and highlighted for 2 s.
TEST_F(CustomizationScene, TheAppearancePageRevealsTheInterfaceSize) {
  AppearanceSettingsModel settings(*container);
  scene = std::make_unique<QuickScene>(
      engine, QUrl(QStringLiteral("qrc:/qt/qml/Ombrix/Settings/AppearanceScreen.qml")), 1240, 700,
      QVariantMap{{"settings", QVariant::fromValue(&settings)}});
  ASSERT_TRUE(scene->root()) << scene->error().toStdString();
  auto* page = qobject_cast<SettingsTargetPage*>(scene->root());
  ASSERT_TRUE(page);
  FakeClock clock;
  page->setClock(&clock);
  // The router's entry for "/settings/appearance?setting=interface-scale".
  page->setProperty(
      "entry", QVariantMap{{"args", QVariantMap{{"setting", QStringLiteral("interface-scale")}}}});
  scene->frame();
  QQuickItem* content = scene->find("appearanceContent");
  ASSERT_TRUE(content);
  EXPECT_EQ(content->width(), 840);
  EXPECT_EQ(content->x(), 200);
  EXPECT_FALSE(scene->find("floatingNavbarSwitch")->isVisible()) << "a wide window has no switch";
  QQuickItem* target = scene->find("interfaceScaleTarget");
  ASSERT_TRUE(processEventsUntil([&] { return target->property("highlighted").toBool(); }));
  QQuickItem* scroller = scene->find("appearanceScroller");
  EXPECT_GT(scroller->property("contentY").toReal(), 0);
  const double top = target->mapToItem(scroller, QPointF(0, 0)).y();
  EXPECT_GE(top, 0);
  EXPECT_LE(top + target->height(), scroller->height() + 1) << "the control stands in view";
  EXPECT_EQ(scene->find("interfaceScaleValue")->property("text").toString(), "100%");
  EXPECT_FALSE(scene->find("interfaceScaleReset")->isEnabled());
  clock.advance(std::chrono::milliseconds(1999));
  EXPECT_TRUE(target->property("highlighted").toBool());
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(target->property("highlighted").toBool());
}

}  // namespace
}  // namespace ombrix
