// The category picker's real QML scene on the sources page, by keys on the
// desktop and by remote in TV mode: to the hidden-categories row, a source,
// the films tab, two categories hidden, closed.
#include "app/qml_modules.h"
#include "category_picker_world.h"

#include <QQmlEngine>

#include "providers/catalogue_cells.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/tv_mode_override.h"

namespace ombrix::test {
namespace {

const QUrl kPickerScreen =
    ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Settings"), QStringLiteral("SettingsScreen.qml"));

class CategoryPickerSceneTest : public CategoryPickerWorld,
                                public ::testing::WithParamInterface<bool> {
 protected:
  // The film categories the films tab of the catalogue lists now.
  std::set<std::string> listedFilms() {
    std::set<std::string> out;
    container->invalidate(moviesCategoryDescriptorsProvider);
    for (const auto& d : await(container->read(moviesCategoryDescriptorsProvider.future()))) {
      out.insert(d.id);
    }
    return out;
  }
  // Presses `key` until `name` has the focus (at most `limit` times).
  bool pressUntilFocused(QuickScene& scene, int key, const QString& name, int limit = 40) {
    for (int i = 0; i < limit && scene.focusedName() != name; ++i) scene.tap(key);
    return scene.focusedName() == name;
  }
  QmlEngine engine;
};

TEST_P(CategoryPickerSceneTest,
       HidingTwoFilmCategoriesOfTheChosenSourceRemovesThemFromTheFilmsTab) {
  const bool tv = GetParam();
  TvModeOverride flag(tv);
  addPlaylist("m1", "Living room", "http://m.example/list.m3u");
  addPlaylist("m2", "Kitchen", "http://k.example/list.m3u");
  const auto films = numbered("m2", "movie", "Film", 3);
  std::vector<CategorySummary> all = numbered("m1", "live", "News", 2);
  const auto kitchenLive = numbered("m2", "live", "Sport", 2);
  all.insert(all.end(), kitchenLive.begin(), kitchenLive.end());
  all.insert(all.end(), films.begin(), films.end());
  seed(all);
  SourcesPageModel& model = openPage();
  ASSERT_EQ(listedFilms().size(), 3u);

  QuickScene scene(engine, kPickerScreen, 1280, 800,
                   {{"entry", QVariantMap{{"args", QVariantMap{{"category", "sources"}}}}},
                    {"sourcesModel", QVariant::fromValue(&model)}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  scene.frame();
  ASSERT_TRUE(processEventsUntil([&] {
    QQuickItem* row = scene.find("hiddenCategoriesRow");
    return row && row->property("subtitle").toString() == "No categories hidden";
  }));

  // The row, then the picker: the source choice takes the focus.
  ASSERT_TRUE(pressUntilFocused(scene, Qt::Key_Down, "hiddenCategoriesRow"));
  scene.tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return scene.focusedName() == "categoryPickerSource"; }));
  QQuickItem* sheetTitle = scene.find("categoryPickerTitle");
  ASSERT_TRUE(sheetTitle && sheetTitle->isVisible());

  // The second source from its list.
  scene.tap(Qt::Key_Space);
  scene.tap(Qt::Key_Down);
  scene.tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil(
      [&] { return scene.find("categoryPickerSource")->property("currentIndex").toInt() == 1; }));
  // Down to the live tab, Right to the films tab, select it.
  ASSERT_TRUE(pressUntilFocused(scene, Qt::Key_Down, "categoryPickerTab-0", 1));
  scene.tap(Qt::Key_Right);
  EXPECT_EQ(scene.focusedName(), "categoryPickerTab-1");
  scene.tap(Qt::Key_Return);
  EXPECT_EQ(scene.find("categoryPickerHeaderTitle")->property("text").toString(), "Movies");
  EXPECT_EQ(scene.find("categoryPickerHeaderCount")->property("text").toString(), "0/3 hidden");

  // In TV mode the header is a stop of its own on the way to the rows.
  if (tv) {
    ASSERT_TRUE(pressUntilFocused(scene, Qt::Key_Down, "categoryPickerHeader", 1));
  }
  const QString firstRow = QString::fromStdString("categoryPickerRow-" + films[0].id);
  const QString secondRow = QString::fromStdString("categoryPickerRow-" + films[1].id);
  ASSERT_TRUE(pressUntilFocused(scene, Qt::Key_Down, firstRow, 1));
  // A held select key toggles the row once.
  scene.press(tv ? Qt::Key_Select : Qt::Key_Return);
  scene.press(tv ? Qt::Key_Select : Qt::Key_Return, Qt::NoModifier, true);
  scene.press(tv ? Qt::Key_Select : Qt::Key_Return, Qt::NoModifier, true);
  scene.release(tv ? Qt::Key_Select : Qt::Key_Return);
  ASSERT_TRUE(pressUntilFocused(scene, Qt::Key_Down, secondRow, 1));
  scene.tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] {
    return scene.find("categoryPickerHeaderCount")->property("text").toString() == "2/3 hidden";
  }));
  EXPECT_EQ(callsTo("POST", "/hidden-categories/by-local"), 2);

  scene.tap(Qt::Key_Escape);
  ASSERT_TRUE(processEventsUntil([&] { return !sheetTitle->isVisible(); }));
  ASSERT_TRUE(processEventsUntil([&] {
    return scene.find("hiddenCategoriesRow")->property("subtitle").toString() ==
           "2 categories hidden";
  }));
  EXPECT_EQ(listedFilms(), (std::set<std::string>{films[2].id}));
  EXPECT_EQ(hiddenOnServer(), (std::set<std::string>{films[0].id, films[1].id}));
}

INSTANTIATE_TEST_SUITE_P(DesktopAndTv, CategoryPickerSceneTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Tv" : "Desktop"; });

}  // namespace
}  // namespace ombrix::test
