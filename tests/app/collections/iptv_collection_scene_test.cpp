// Collections in real scenes over the local catalogue add-on and a seeded
// catalogue: Tab to a collection card of the home rows and Enter opens its
// screen; there the arrows reach "Movies", Enter starts again from one page
// and End scrolls until the next page arrives. Under the TV flag, Left on
// the first card goes to the menu and Right on the last keeps the focus.
#include <gtest/gtest.h>

#include <QQuickItem>

#include "app/collections/iptv_collection_screen_model.h"
#include "app/home/iptv_collections_section_model.h"
#include "core/preferences/token_storage.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/card_cell_overrides.h"
#include "support/iptv_collection_world.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"
#include "support/tv_mode_override.h"

namespace ombrix {
namespace {

using World = test::IptvCollectionWorld;

// Drives the real QML with key presses. The section stands for the home row and the screen for the
// route it pushes; routes and calls to the menu are recorded, and the test itself takes the step
// from one to the other.
class CollectionScene : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two collections belong to "moods" and one to "picks", so the section opened below must end
    // up with exactly two rows. The first one covers films and series, which gives its screen
    // something to filter.
    world.config.collections = {
        World::collection("mood-laugh", "moods", {"own/movie/comedy", "own/series/comedy"}),
        World::collection("mood-thrill", "moods", {"own/movie/comedy"}),
        World::collection("weekend", "picks", {"own/series/comedy"}, "Weekend picks")};
    // Preferences and secrets live in memory, so nothing is left on disk.
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
    world.open(test::quietCardOverrides());
    // 400 made-up items per page from the add-on; 300 films and 70 series
    // of them in the catalogue.
    world.addons.scriptCatalogue("catalogue", {{"count", 400}});
    std::vector<int64_t> ids;
    for (int64_t n = 0; n < 300; ++n) ids.push_back(500000 + n);
    world.seed(ids, "movie");
    // Keeps the first 70 numbers, so 500000 to 500069 exist both as a film and as a series. They
    // still count separately: 300 and 70 make the 370 results below.
    ids.resize(70);
    world.seed(ids, "series");
  }
  // Taken down from the outside in: the scene shows the models, and the models use the world's
  // container.
  void TearDown() override {
    scene.reset();
    section.reset();
    screen.reset();
    world.close();
    TokenStorage::resetForTesting();
  }

  // The flag reaches the model alone; the test on TV sets the global TV mode itself before it
  // calls this.
  void openHome(bool tv) {
    IptvCollectionRowModel::Services s;
    s.container = world.container.get();
    s.push = [this](const std::string& route) { pushed.push_back(route); };
    s.moveLeftToMenu = [this] { ++menu; };
    s.tv = tv;
    section = std::make_unique<IptvCollectionsSectionModel>(s, IptvCollectionGroup::moods,
                                                            "home_iptvMoods", std::nullopt);
    // The rows are loaded from the catalogue, so both must be there before the scene is built and
    // Tab looks for a card.
    ASSERT_TRUE(test::processEventsUntil([&] { return section->rowModels().size() == 2; }));
    // The scene gets a plain pointer, and the section stays owned by the fixture.
    scene = std::make_unique<test::QuickScene>(
        qml, QUrl::fromLocalFile(OMBRIX_SOURCE_DIR "/src/app/home/IptvCollectionsSection.qml"),
        1280, 800, QVariantMap{{"collections", QVariant::fromValue(section.get())}});
    // A QML file that fails to load leaves no root item; the message then tells why.
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    scene->settle();
  }

  World world;
  test::QmlEngine qml;
  std::unique_ptr<IptvCollectionsSectionModel> section;
  std::unique_ptr<IptvCollectionScreenModel> screen;
  std::unique_ptr<test::QuickScene> scene;
  std::vector<std::string> pushed;
  int menu = 0;
};

TEST_F(CollectionScene, TabEnterOpensTheScreenWhereMoviesRestartsAndEndLoadsMore) {
  openHome(false);
  scene->tap(Qt::Key_Tab);
  ASSERT_EQ(scene->focusedName(), "iptvCollectionCard-moods:mood-laugh");
  scene->tap(Qt::Key_Return);
  // The card's id contains a colon, which must be escaped to stay one part of the route.
  ASSERT_EQ(pushed, std::vector<std::string>{"/iptv-collection/moods%3Amood-laugh"});
  // The home scene is closed before the screen's scene takes its place; its section stays until
  // the end of the test.
  scene.reset();

  // The route's id, decoded by the router.
  ListScreenServices services;
  services.catalogue.container = world.container.get();
  screen = std::make_unique<IptvCollectionScreenModel>(services, "moods:mood-laugh");
  screen->start();
  scene = std::make_unique<test::QuickScene>(
      qml, QUrl::fromLocalFile(OMBRIX_SOURCE_DIR "/src/app/collections/IptvCollectionScreen.qml"),
      1280, 800, QVariantMap{{"model", QVariant::fromValue(screen.get())}});
  ASSERT_TRUE(scene->root()) << scene->error().toStdString();
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return screen->kind() == IptvCollectionScreenModel::Kind::grid; }));
  // The add-on offers 400 items for a page, but those missing from the catalogue are not counted.
  EXPECT_EQ(screen->resultsText().toStdString(), "370 results");
  // No key was pressed: the screen itself puts the focus on its first filter.
  ASSERT_TRUE(
      test::processEventsUntil([&] { return scene->focusedName() == "iptvCollectionFilter-0"; }));
  // Right moves the focus only; the filter changes with Enter.
  scene->tap(Qt::Key_Right);
  EXPECT_EQ(scene->focusedName(), "iptvCollectionFilter-1");
  scene->tap(Qt::Key_Return);
  // The chosen filter alone could still stand over the old titles, so the wait also needs a loaded
  // grid with more to come.
  ASSERT_TRUE(test::processEventsUntil([&] {
    return screen->filter() == IptvCollectionScreenModel::Filter::movies &&
           screen->kind() == IptvCollectionScreenModel::Kind::grid && screen->canLoadMore();
  }));
  EXPECT_EQ(screen->resultsText().toStdString(), "300 results");
  for (const Channel& c : screen->items()) ASSERT_EQ(c.type, "movie");
  scene->settle();
  // Taken after the scene has settled, so that a page the layout itself asked for is part of the
  // starting point.
  const int pages = screen->pageCount();
  const size_t shown = screen->items().size();
  EXPECT_LT(shown, 300u) << "started again from one page, not all of them";
  // Down leaves the filters for the grid, where End can scroll.
  scene->tap(Qt::Key_Down);
  scene->tap(Qt::Key_End);
  // Asks for growth and not for an exact number, since more than one page may arrive.
  EXPECT_TRUE(test::processEventsUntil([&] { return screen->items().size() > shown; }))
      << "the next page arrives once the end is near";
  EXPECT_GT(screen->pageCount(), pages);
}

TEST_F(CollectionScene, OnTvTheRowEndsKeepTheFocusOrGoToTheMenu) {
  // Set before the scene is built, and gone again when the test body ends.
  test::TvModeOverride tv;
  openHome(true);
  scene->tap(Qt::Key_Tab);
  ASSERT_EQ(scene->focusedName(), "iptvCollectionCard-moods:mood-laugh");
  scene->tap(Qt::Key_Left);
  // The scene has no menu of its own, so the callback's counter stands in for it.
  EXPECT_EQ(menu, 1) << "left on the first card reaches the menu";
  scene->tap(Qt::Key_Right);
  ASSERT_EQ(scene->focusedName(), "iptvCollectionCard-moods:mood-thrill");
  scene->tap(Qt::Key_Right);
  EXPECT_EQ(scene->focusedName(), "iptvCollectionCard-moods:mood-thrill")
      << "right on the last card keeps the focus";
  scene->tap(Qt::Key_Left);
  EXPECT_EQ(scene->focusedName(), "iptvCollectionCard-moods:mood-laugh");
  // From the second card Left is an ordinary step back, so the menu is not called again.
  EXPECT_EQ(menu, 1);
}

}  // namespace
}  // namespace ombrix
