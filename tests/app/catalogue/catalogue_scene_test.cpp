// The browse view, its genre chips and a category row in a real scene: the
// mouse and the keyboard pick a chip, open the sort menu and choose an
// order, walk the grid down until its next page arrives and open "See All";
// under the TV flag the remote's keys walk the chips, the grid and the row
// to its see-all card.
#include <gtest/gtest.h>

#include <cmath>

#include <QQuickItem>

#include "app/catalogue/browse_view_model.h"
#include "app/catalogue/category_row_model.h"
#include "backend/routes.h"
#include "core/api/api_config.h"
#include "providers/browse_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/stremio_genre_filter_cells.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"
#include "support/tv_mode_override.h"

namespace ombrix::test {
namespace {

constexpr const char* kSceneProfile = "6b2d3c4e-5f60-4b7c-9d8e-0f1a2b3c4d5e";

class CatalogueScene : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    ApiConfig::setBaseUrl(backend->baseUrl());
    owner = signUp("scene@example.com");
    standin::insertProfile(backend->db(), owner, {{"id", kSceneProfile}, {"name", "S"}}, 1000);
  }
  void TearDown() override {
    scene.reset();
    browse.reset();
    chips.reset();
    row.reset();
    if (container) await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }

  void open(bool tv) {
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(appDatabaseIn(dir.path()));
    overrides.push_back(standinClientOverride());
    overrides.push_back(
        currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
          co_return Profile{kSceneProfile, "S"};
        }));
    overrides.push_back(sourcesProvider.overrideWithData(ProfileScopedList<Source>(
        std::nullopt, std::vector<Source>{Source{.id = "s1", .isActive = true}})));
    overrides.push_back(
        hiddenChannelIdsProvider.overrideWithData(std::make_shared<const std::set<std::string>>()));
    overrides.push_back(stremioAddonsProvider.overrideWithData(std::vector<StremioAddonEntry>{}));
    overrides.push_back(stremioGenreFilterProvider.overrideWithValue(
        [](state::Ref&,
           StremioGenreFilterRequest request) -> QCoro::Task<StremioGenreFilterResult> {
          StremioGenreFilterResult none;
          none.channels = request.channels;
          co_return none;
        }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    std::vector<LocalChannelsRowPatch> rows;
    for (int i = 0; i < 130; ++i) {
      const std::string id = "m" + std::to_string(i);
      auto r = LocalChannelsRowPatch::insert(id, "s1", id, "movie", id, "Film " + id, i);
      r.tmdbId = 700 + i;
      rows.push_back(std::move(r));
    }
    await(container->read(appDatabaseProvider)->localChannels().insertAll(std::move(rows)));

    CatalogueServices s;
    s.container = container.get();
    s.languageCode = "en";
    s.tv = tv;
    s.push = [this](const std::string& r, const RouteExtraMap&) { pushed.push_back(r); };
    browse = std::make_unique<BrowseViewModel>(s, "movie");
    GenreChipsModel::Inputs inputs;
    inputs.addonGenres = [](const std::string&) {
      return std::vector<std::string>{"Drama", "Comedy"};
    };
    chips = std::make_unique<GenreChipsModel>(s, "movie", inputs);
    QObject::connect(chips.get(), &GenreChipsModel::genreSelected,
                     [this](const QString& g) { genresChosen.push_back(g.toStdString()); });
    CategoryWithChannels category{.id = "c1", .name = "Picks", .type = "movie"};
    for (int i = 0; i < 3; ++i) {
      category.channels.push_back(
          std::make_shared<const Channel>(Channel{.id = "p" + std::to_string(i),
                                                  .sourceId = "s1",
                                                  .name = "Pick " + std::to_string(i),
                                                  .streamUrl = "",
                                                  .type = "movie",
                                                  .createdAt = DateTime::local(2025, 1, 1)}));
    }
    row = std::make_unique<CategoryRowModel>(s, category, "movie");
    browse->start();
    chips->start();
    ASSERT_TRUE(processEventsUntil([&] { return browse->kind() == BrowseViewModel::Kind::grid; }));
    ASSERT_TRUE(processEventsUntil([&] { return chips->labels().size() >= 3; }));
    QmlWarnings warnings(qml);
    scene = std::make_unique<QuickScene>(
        qml,
        QUrl::fromLocalFile(
            QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/catalogue/CatalogueScene.qml")),
        1280, 800,
        QVariantMap{{"browse", QVariant::fromValue(browse.get())},
                    {"chips", QVariant::fromValue(chips.get())},
                    {"row", QVariant::fromValue(row.get())}});
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    scene->settle();
    EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.text();
  }
  QQuickItem* item(const char* name) {
    QQuickItem* found = scene->find(name);
    EXPECT_TRUE(found) << name;
    return found;
  }
  std::string sort() { return container->read(browseFilterCacheProvider("movie"))->sort; }
  // Down through the grid until a second page arrives; the focused card stays.
  void walkDownToTheNextPage() {
    ASSERT_EQ(browse->cards()->count(), 60);
    const int columns = browse->cards()->columns();
    ASSERT_GT(columns, 1);
    for (int i = 0; i < 60 / columns && browse->cards()->count() == 60; ++i) {
      scene->tap(Qt::Key_Down);
      (void)processEventsUntil([] { return false; }, std::chrono::milliseconds(20));
    }
    QQuickItem* view = item("browseView");
    // (A third page may follow at once when the second leaves the focused
    // card near the end.)
    ASSERT_TRUE(processEventsUntil([&] { return browse->cards()->count() >= 120; }))
        << scene->focusedName().toStdString() << " y " << view->property("contentY").toDouble()
        << " h " << view->property("contentHeight").toDouble() << " more " << browse->hasMore();
    scene->settle();
    const QString focused = scene->focusedName();
    EXPECT_TRUE(focused.startsWith("gridCard-")) << focused.toStdString();
    EXPECT_EQ(browse->focusedCard(), focused.mid(9).toInt()) << "the card kept its focus";
  }

  TempDir dir;
  std::string owner;
  QmlEngine qml;
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<BrowseViewModel> browse;
  std::unique_ptr<GenreChipsModel> chips;
  std::unique_ptr<CategoryRowModel> row;
  std::unique_ptr<QuickScene> scene;
  std::vector<std::string> pushed;
  std::vector<std::string> genresChosen;
};

TEST_F(CatalogueScene, MouseAndKeysPickAChipSortPageTheGridAndSeeAll) {
  open(false);
  ASSERT_TRUE(item("genreChip-1"));
  scene->click(item("genreChip-1"));
  ASSERT_EQ(genresChosen.size(), 1u);
  EXPECT_FALSE(genresChosen[0].empty());

  // The sort menu by mouse, then by keyboard.
  ASSERT_TRUE(item("browseSort"));
  scene->click(item("browseSort"));
  QQuickItem* entry = item("sortEntry-title_asc");
  ASSERT_TRUE(entry);
  scene->click(entry);
  EXPECT_EQ(sort(), "title_asc");
  ASSERT_TRUE(processEventsUntil([&] { return browse->kind() == BrowseViewModel::Kind::grid; }));
  scene->settle();
  ASSERT_TRUE(item("browseSort"));
  item("browseSort")->forceActiveFocus();
  scene->tap(Qt::Key_Return);
  ASSERT_TRUE(
      processEventsUntil([&] { return item("browseSort")->property("menuOpen").toBool(); }));
  scene->settle();
  scene->tap(Qt::Key_Down);
  scene->tap(Qt::Key_Return);
  EXPECT_EQ(sort(), "popularity_asc");
  ASSERT_TRUE(processEventsUntil([&] { return browse->kind() == BrowseViewModel::Kind::grid; }));
  scene->settle();

  // Down from the selector into the grid, up from a first-row card back.
  ASSERT_TRUE(item("browseSort"));
  item("browseSort")->forceActiveFocus();
  scene->tap(Qt::Key_Down);
  ASSERT_EQ(scene->focusedName(), "gridCard-0");
  scene->tap(Qt::Key_Up);
  EXPECT_EQ(scene->focusedName(), "browseSort");
  scene->tap(Qt::Key_Down);
  walkDownToTheNextPage();

  ASSERT_TRUE(item("categorySeeAll"));
  scene->click(item("categorySeeAll"));
  EXPECT_EQ(pushed, (std::vector<std::string>{"/category/c1"}));
  ASSERT_TRUE(item("categorySeeAllCard"));
  EXPECT_FALSE(item("categorySeeAllCard")->isVisible()) << "no see-all card off TV";
}

TEST_F(CatalogueScene, TheRemoteWalksTheChipsTheGridAndTheRowToItsSeeAllCard) {
  TvModeOverride tv;
  open(true);
  ASSERT_TRUE(item("genreChip-0"));
  item("genreChip-0")->forceActiveFocus();
  scene->tap(Qt::Key_Right);
  EXPECT_EQ(scene->focusedName(), "genreChip-1");
  scene->tap(Qt::Key_Select);
  ASSERT_EQ(genresChosen.size(), 1u);

  ASSERT_TRUE(item("browseSort"));
  item("browseSort")->forceActiveFocus();
  scene->tap(Qt::Key_Down);
  ASSERT_EQ(scene->focusedName(), "gridCard-0");
  walkDownToTheNextPage();

  // Focus back on the sort selector scrolls the grid to line it up with the top.
  QQuickItem* view = item("browseView");
  QQuickItem* selector = item("browseSort");
  const auto selectorTop = [&] { return selector->mapToItem(view, QPointF(0, 0)).y(); };
  ASSERT_LT(selectorTop(), -100);
  selector->forceActiveFocus();
  EXPECT_TRUE(processEventsUntil([&] { return std::abs(selectorTop()) < 1; })) << selectorTop();

  ASSERT_TRUE(item("rowCard-2"));
  item("rowCard-2")->forceActiveFocus();
  scene->tap(Qt::Key_Right);
  EXPECT_EQ(scene->focusedName(), "categorySeeAllCard");
  scene->tap(Qt::Key_Select);
  EXPECT_EQ(pushed, (std::vector<std::string>{"/category/c1"}));
}

}  // namespace
}  // namespace ombrix::test
