// The home rows in a real scene: Tab into a row, walk it to its end, move
// down to the next row, open and close the quick actions with the keyboard
// and the mouse; under the TV flag, walk the rows with the remote's keys to
// the see-all card and back into a remembered card.
#include <gtest/gtest.h>

#include <QQuickItem>

#include "app/home/content_row_model.h"
#include "app/kit/content_quick_actions_model.h"
#include "app/kit/continue_watching_row_model.h"
#include "base/async/clock.h"
#include "core/preferences/token_storage.h"
#include "providers/favorites_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_status_cells.h"
#include "runtime/focus/tv_row_focus_memory.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/card_cell_overrides.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"
#include "support/tv_mode_override.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

// The id is the only thing that varies, so calling this twice with one id gives equal items; the
// expected detail route of "c0" is computed that way further down.
Channel sceneItem(const std::string& id) {
  return Channel{.id = id,
                 .sourceId = "s1",
                 .name = "Title " + id,
                 .streamUrl = "",
                 .type = "movie",
                 .createdAt = DateTime::local(2025, 1, 1)};
}

// Ids are the prefix plus a zero-based index: sceneItems("a", 6) gives a0 to a5.
std::vector<Channel> sceneItems(const std::string& prefix, int n) {
  std::vector<Channel> out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out.push_back(sceneItem(prefix + std::to_string(i)));
  return out;
}

class HomeRowsScene : public ::testing::Test {
 protected:
  // Builds from the bottom up: storage, container, row models, menu host, then the scene. Each
  // step takes raw pointers to what came before, so the order can't be changed freely. Under tv
  // the same two rows are built with their TV option on.
  void open(bool tv) {
    // The item menu reads the profile's state; no backend answers here.
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
    // Fixed values stand in for the cells that the cards and the menu read, so nothing here
    // depends on a loaded profile, source list or favorites list.
    std::vector<state::ProviderOverride> o;
    o.push_back(currentProfileProvider.overrideWithData(Profile{.id = "p1", .name = "Main"}));
    test::appendQuietCardHistory(o);
    o.push_back(hasMultipleSourcesProvider.overrideWithValue(false));
    o.push_back(sourceNameMapProvider.overrideWithValue(std::map<std::string, std::string>{}));
    o.push_back(favoritesListOverride(FavoritesList{}));
    container = std::make_unique<state::ProviderContainer>(std::move(o), clock);
    // A null seeAllFor leaves onSeeAll unset, which is how the second row goes without one.
    // Otherwise the pointer is kept and read when the callback runs, so the string must outlive
    // the row; it is a fixture member for that reason.
    auto services = [this](std::string* seeAllFor) {
      ContentRowModel::Services s;
      s.container = container.get();
      s.clock = &clock;
      s.push = [this](const std::string& r) { pushed.push_back(r); };
      if (seeAllFor) s.onSeeAll = [this, seeAllFor] { seeAlls.push_back(*seeAllFor); };
      return s;
    };
    // Six items against a limit of four: the row ends at contentCard-3, and the key counts in both
    // tests rely on that.
    first = std::make_unique<ContentRowModel>(
        services(&firstName),
        ContentRowModel::Options{.title = "Popular",
                                 .rowId = std::string("home_popularMovies"),
                                 .maxItems = 4,
                                 .tv = tv},
        sceneItems("a", 6));
    // Three items and no limit, so the cards are contentCard-0 to contentCard-2. Those names also
    // occur in the first row.
    second = std::make_unique<ContentRowModel>(
        services(nullptr),
        ContentRowModel::Options{
            .title = "Recent", .rowId = std::string("home_recentMovies"), .tv = tv},
        sceneItems("b", 3));
    ContinueWatchingRowModel::Services h;
    h.container = container.get();
    h.push = [this](const std::string& r) { pushed.push_back(r); };
    // This row reports its menu request through a callback that only records the id. No sheet
    // opens for it, unlike the two rows above, which use the real menu host.
    h.quickActions = [this](const Channel& c) { menus.push_back(c.id); };
    // 600 of 6000 seconds puts the item a tenth of the way in, so it is started but far from
    // finished.
    WatchHistoryItem started{.channelId = "c0", .progressSeconds = 600, .durationSeconds = 6000};
    started.channel = std::make_shared<const Channel>(sceneItem("c0"));
    history = std::make_unique<ContinueWatchingRowModel>(std::move(h), "home_continueWatching",
                                                         false, std::vector{started});
    menusHost = std::make_unique<ContentQuickActionsHost>(
        QuickActionsServices{.container = container.get(), .clock = &clock});
    // The scene receives raw pointers to the models; the fixture keeps ownership.
    scene = std::make_unique<test::QuickScene>(
        qml,
        QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/home/HomeRowsScene.qml")),
        1280, 800,
        QVariantMap{{"first", QVariant::fromValue(first.get())},
                    {"second", QVariant::fromValue(second.get())},
                    {"history", QVariant::fromValue(history.get())},
                    {"menus", QVariant::fromValue(menusHost.get())}});
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    scene->settle();
  }
  // Takes things down in the reverse direction of open(): the scene goes first because it points
  // at the models, and the models go before the container they point at. The container's disposal
  // is awaited before it is freed, and the static token storage is reset last. The null check
  // covers a container that was never made.
  void TearDown() override {
    scene.reset();
    menusHost.reset();
    first.reset();
    second.reset();
    history.reset();
    if (container) test::await(container->dispose());
    container.reset();
    TokenStorage::resetForTesting();
  }

  // Declared ahead of the container and the models, which use its address, so it is destroyed
  // after them.
  FakeClock clock{DateTime::local(2026, 3, 2, 20, 30)};
  test::QmlEngine qml;
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<ContentRowModel> first, second;
  std::unique_ptr<ContinueWatchingRowModel> history;
  std::unique_ptr<ContentQuickActionsHost> menusHost;
  std::unique_ptr<test::QuickScene> scene;
  // The first row's see-all callback holds this string's address and records its value.
  std::string firstName = "first";
  std::vector<std::string> pushed, seeAlls, menus;
};

// One long walk in which each key acts on whatever the step before left focused, so steps can't be
// reordered or dropped on their own.
TEST_F(HomeRowsScene, KeysAndTheMouseWalkTheRowsAndOpenTheQuickActions) {
  open(false);
  scene->tap(Qt::Key_Tab);
  EXPECT_EQ(scene->focusedName(), "sectionHeaderSeeAll") << "the header's button comes first";
  scene->tap(Qt::Key_Tab);
  ASSERT_EQ(scene->focusedName(), "contentCard-0");
  // Three presses go from card 0 to card 3; the other two must change nothing.
  for (int i = 0; i < 5; ++i) scene->tap(Qt::Key_Right);
  EXPECT_EQ(scene->focusedName(), "contentCard-3") << "the last card keeps the focus";
  EXPECT_FALSE(scene->find("seeAllCard")->isVisible()) << "no see-all card off TV";
  EXPECT_TRUE(scene->find("sectionHeaderSeeAll")->isVisible());
  scene->tap(Qt::Key_Down);
  QQuickItem* focused = scene->focused();
  ASSERT_TRUE(focused);
  // Both rows use the contentCard-N names, so a name alone doesn't tell which row has the focus.
  // Looking the name up under secondRow and comparing item pointers does.
  EXPECT_TRUE(test::QuickScene::findUnder(scene->find("secondRow"), focused->objectName()) ==
              focused)
      << "down goes to the next row, now " << focused->objectName().toStdString();
  // The item menu: the context-menu key opens the real sheet, Escape closes
  // it, and a right click on the card opens it again.
  const QString card = focused->objectName();
  // A page that doesn't exist and a page that is hidden both count as closed, hence the null check
  // before isVisible().
  const auto menuShown = [&] {
    QQuickItem* page = scene->find("quickActionsMainPage");
    return page && page->isVisible();
  };
  scene->tap(Qt::Key_Menu);
  ASSERT_TRUE(test::processEventsUntil(menuShown)) << "the context-menu key opens the menu";
  scene->tap(Qt::Key_Escape);
  ASSERT_TRUE(test::processEventsUntil([&] { return !menuShown(); })) << "Escape closes it";
  EXPECT_TRUE(test::processEventsUntil([&] { return scene->focusedName() == card; }))
      << "the card has the focus again, now " << scene->focusedName().toStdString();
  scene->click(scene->focused(), Qt::RightButton);
  ASSERT_TRUE(test::processEventsUntil(menuShown)) << "a right click opens it again";
  scene->tap(Qt::Key_Escape);
  ASSERT_TRUE(test::processEventsUntil([&] { return !menuShown(); }));
  // Focus has to be back on the card before the next key, because Down starts from the focused
  // item.
  ASSERT_TRUE(test::processEventsUntil([&] { return scene->focusedName() == card; }));
  scene->tap(Qt::Key_Down);
  EXPECT_EQ(scene->focusedName(), "continueWatchingCard-0");
  scene->tap(Qt::Key_Menu);
  // The key and the right click must each add exactly one entry: one id here, two after the click.
  EXPECT_EQ(menus, (std::vector<std::string>{"c0"}));
  scene->click(scene->find("continueWatchingCard-0"), Qt::RightButton);
  EXPECT_EQ(menus.size(), 2u);
  // With no sheet opened for this row, Return still goes to the card and pushes its detail route.
  scene->tap(Qt::Key_Return);
  EXPECT_EQ(pushed, (std::vector<std::string>{sceneItem("c0").detailRoute()}));
  // The recorded name shows that the click reached the first row, the only one with a see-all
  // callback.
  scene->click(scene->find("sectionHeaderSeeAll"));
  EXPECT_EQ(seeAlls, (std::vector<std::string>{"first"}));
}

TEST_F(HomeRowsScene, TheRemoteReachesTheSeeAllCardAndComesBackToTheRememberedCard) {
  test::TvModeOverride tv;
  // The focus memory is static and outlives a test, so an index left by an earlier one could
  // change where the focus lands. It is cleared before the rows are built.
  TvRowFocusMemory::clear();
  open(true);
  scene->tap(Qt::Key_Down);
  ASSERT_EQ(scene->focusedName(), "contentCard-0") << "the first card in reading order";
  EXPECT_FALSE(scene->find("sectionHeaderSeeAll")->isVisible()) << "no header button on TV";
  scene->tap(Qt::Key_Right);
  scene->tap(Qt::Key_Right);
  // The memory is keyed by the rowId given in open(); two steps right of card 0 is index 2.
  EXPECT_EQ(TvRowFocusMemory::indexOf("home_popularMovies"), 2);
  // From card 2, the first press reaches card 3 and the second the see-all card behind it.
  scene->tap(Qt::Key_Right);
  scene->tap(Qt::Key_Right);
  EXPECT_EQ(scene->focusedName(), "seeAllCard");
  scene->tap(Qt::Key_Right);
  EXPECT_EQ(scene->focusedName(), "seeAllCard") << "the see-all card ends the row";
  scene->tap(Qt::Key_Select);
  EXPECT_EQ(seeAlls, (std::vector<std::string>{"first"}));
  scene->tap(Qt::Key_Left);
  EXPECT_EQ(scene->focusedName(), "contentCard-3");
  scene->tap(Qt::Key_Left);
  EXPECT_EQ(scene->focusedName(), "contentCard-2");
  // The first row is left from card 2, which is the card it has to remember for the way back up.
  scene->tap(Qt::Key_Down);
  ASSERT_EQ(scene->focusedName(), "contentCard-2") << "the card below, in the next row";
  ASSERT_TRUE(test::QuickScene::findUnder(scene->find("secondRow"), "contentCard-2"));
  // Moving to card 0 first makes the two outcomes differ: going straight up would land on card 0,
  // while the remembered card is 2.
  scene->tap(Qt::Key_Left);
  scene->tap(Qt::Key_Left);
  scene->tap(Qt::Key_Up);
  EXPECT_EQ(scene->focusedName(), "contentCard-2")
      << "the row's remembered card, not the one above the second row's first";
  EXPECT_TRUE(test::QuickScene::findUnder(scene->find("firstRow"), "contentCard-2"));
}

}  // namespace
}  // namespace ombrix
