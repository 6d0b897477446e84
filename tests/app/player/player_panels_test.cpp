// The player panels' views load headless and show their notifiers' state.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/player/subtitle_customization_notifier.h"
#include "app/qml_modules.h"
#include "core/preferences/token_storage.h"
#include "providers/addon_subtitle_tracks_model.h"
#include "runtime/platform/file_secure_storage.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "support/qml_engine.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

// Loads single player views from the QML module into windows of their own and checks what they
// show against the objects behind them. The fixture supplies a key-value store that already holds
// a subtitle style and configures the token storage with it before each test. Tests find items by
// object name, read their QML properties, and drive a view through its notifier or through a model
// handed in at creation.
class PlayerPanels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The offscreen platform gets the software renderer, which needs no OpenGL. Qt wants this
    // choice made before the first window exists, hence the suite's set-up.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
      QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    ombrix::registerQmlModules();
  }
  void SetUp() override {
    // The token storage is shared by the whole process, so it is cleared before this test's stores
    // go in.
    TokenStorage::resetForTesting();
    TokenStorage::configure({prefs, std::make_shared<FileSecureStorage>(dir / "s.json"), nullptr});
  }
  void TearDown() override { TokenStorage::resetForTesting(); }

  // The view in a window of its own, with `properties` set on the view.
  std::unique_ptr<QQuickWindow> show(const char* file, const QVariantMap& properties = {}) {
    QQmlComponent component(
        &engine, moduleQmlUrl(QStringLiteral("Ombrix.Player"), QString::fromLatin1(file)));
    // Initial properties are set before creation completes, so the view has its model from the
    // start.
    QObject* created = component.createWithInitialProperties(properties);
    EXPECT_TRUE(created) << component.errorString().toStdString();
    auto window = std::make_unique<QQuickWindow>();
    window->resize(360, 640);
    window->setColor(QColor(0x12, 0x12, 0x18));  // the player panel under the view
    if (auto* item = qobject_cast<QQuickItem*>(created)) {
      item->setParentItem(window->contentItem());
      // The visual parent set above only places the item in the scene; this QObject parent makes
      // the window delete it, and lets findChild on the window reach objects inside the view.
      item->setParent(window.get());
      item->setWidth(360);
      // Taken after the width, since an implicit height can depend on it, as with wrapped text. It
      // is copied once and does not follow later changes.
      item->setHeight(item->implicitHeight());
    }
    window->show();
    EXPECT_TRUE(test::processEventsUntil([&] { return window->isExposed(); }));
    return window;
  }
  // Items by name through the visual tree (repeated rows have no QObject parent).
  static void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& out) {
    // A parent is added before its children, so find() returns the outermost match on the first
    // branch that has one.
    if (item->objectName() == name) out.push_back(item);
    for (auto* child : item->childItems()) collect(child, name, out);
  }
  static QList<QQuickItem*> findAll(QQuickWindow& window, const char* name) {
    QList<QQuickItem*> out;
    collect(window.contentItem(), QString::fromUtf8(name), out);
    return out;
  }
  static QQuickItem* find(QQuickWindow& window, const char* name) {
    auto all = findAll(window, name);
    return all.isEmpty() ? nullptr : all.front();
  }
  static void saveShot(QQuickWindow& window, const char* name) {
    const QString dir = QCoreApplication::applicationDirPath() + "/../screenshots";
    // Saving an image does not create missing folders, so the folder has to be made first.
    QDir().mkpath(dir);
    EXPECT_TRUE(window.grabWindow().save(dir + "/" + name + ".png"));
  }

  // Members are destroyed in reverse order, so the engine below goes first, while the store and
  // this folder still exist.
  test::TempDir dir;
  std::shared_ptr<KeyValueStore> prefs =
      std::make_shared<InMemoryKeyValueStore>(std::map<std::string, std::string>{
          {"subtitle_style_v1", R"({"scale":1.5,"textColor":"yellow","edgeType":"outline"})"}});
  test::QmlEngine engine;
};

TEST_F(PlayerPanels, SubtitleEditorShowsTheStoredStyleAndFollowsChoices) {
  auto window = show("SubtitleCustomizationDialog.qml");
  auto* title = find(*window, "subtitleEditorTitle");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->property("text").toString(), "Customize subtitles");
  auto* notifier = window->findChild<SubtitleCustomizationNotifier*>();
  ASSERT_NE(notifier, nullptr);
  // The stored style may arrive after the view is up, so the scale is polled until it reads 1.5.
  ASSERT_TRUE(test::processEventsUntil([&] { return notifier->style().scale == 1.5; }));

  auto* text = find(*window, "subtitlePreviewText");
  // The stored scale of 1.5 shows as 27 pixels, which is 1.5 times 18.
  EXPECT_DOUBLE_EQ(text->property("font").value<QFont>().pixelSize(), 27);
  EXPECT_EQ(text->property("color").value<QColor>(), QColor(Qt::yellow));
  ASSERT_TRUE(test::processEventsUntil([&] {
    auto* chip = find(*window, "chip_size_150%");
    return chip && chip->property("selected").toBool();
  }));
  EXPECT_TRUE(find(*window, "chip_size_150%")->hasFocus()) << "the size takes the focus";
  EXPECT_FALSE(find(*window, "chip_color_yellow")->hasFocus());
  // The stored edge type is an outline, so the shadow stays hidden here; it appears below once
  // reset() brings back the defaults.
  EXPECT_FALSE(find(*window, "subtitlePreviewShadow")->isVisible());
  saveShot(*window, "subtitle_editor");

  // The checks that follow run no events in between, so the view must follow the notifier
  // synchronously.
  notifier->choose("background", "solid");
  EXPECT_TRUE(find(*window, "subtitlePreviewBox")->isVisible());
  EXPECT_TRUE(find(*window, "chip_background_solid")->property("selected").toBool());
  notifier->reset();
  EXPECT_FALSE(find(*window, "subtitlePreviewBox")->isVisible());
  EXPECT_TRUE(find(*window, "subtitlePreviewShadow")->isVisible());
  // A reset stores the encoded default style under the same key instead of removing the entry, and
  // the write is polled for.
  EXPECT_TRUE(test::processEventsUntil(
      [&] { return prefs->get("subtitle_style_v1") == SubtitleStyle{}.encode(); }));
}

TEST_F(PlayerPanels, AddonSubtitleRowsMarkTheActiveOne) {
  // Declared ahead of both windows, so it outlives the views that hold a pointer to it.
  AddonSubtitleTracksModel model;
  auto empty = show("AddonSubtitleTracks.qml", {{"tracksModel", QVariant::fromValue(&model)}});
  EXPECT_EQ(find(*empty, "addonSubtitleRow0"), nullptr);

  model.setSubtitles({{"https://s/1.srt", "eng", "1", "English", "Test Subtitles"},
                      {"https://s/2.srt", "fre", "2", std::nullopt, std::nullopt}});
  // The selection is made by address before the second view exists, so its rows must read it when
  // they are created.
  model.setSelectedUrl("https://s/2.srt");
  auto window = show("AddonSubtitleTracks.qml", {{"tracksModel", QVariant::fromValue(&model)}});
  ASSERT_TRUE(test::processEventsUntil([&] { return find(*window, "addonSubtitleRow1"); }));
  auto* second = find(*window, "addonSubtitleRow1");
  EXPECT_TRUE(second->property("selected").toBool());
  EXPECT_FALSE(find(*window, "addonSubtitleRow0")->property("selected").toBool());
  auto titles = findAll(*window, "addonSubtitleTitle");
  ASSERT_EQ(titles.size(), 2);
  // The second track leaves its last two fields empty, so its title falls back to "fre".
  EXPECT_EQ(titles[1]->property("text").toString(), "fre");
  saveShot(*window, "addon_subtitles");
}

}  // namespace
}  // namespace ombrix
