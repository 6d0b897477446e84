// The browse view, its genre chips and a category row in a real scene: the
// mouse and the keyboard pick a chip, open the sort menu and choose an
// order, walk through the resume rail and down the grid until its next page
// arrives and open "See All"; under the TV flag the remote's keys walk the
// chips, the rail, the grid and the row to its see-all card.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include <QQuickItem>

#include "app/catalogue/browse_view_model.h"
#include "app/catalogue/category_row_model.h"
#include "backend/routes.h"
#include "core/api/api_config.h"
#include "data/local/repositories/local_channel_repository.h"
#include "providers/browse_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/stremio_catalog_cells.h"
#include "providers/stremio_genre_filter_cells.h"
#include "providers/watch_history_cells.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"
#include "support/tv_mode_override.h"

namespace ombrix::test {
namespace {

// This one id goes both into the backend's profile row and into the current-profile override. The
// two must agree, or the scene would run under a profile the backend doesn't hold.
constexpr const char* kSceneProfile = "6b2d3c4e-5f60-4b7c-9d8e-0f1a2b3c4d5e";

// Each test calls open() itself, since the TV flag and the presence of sources are fixed there:
// open() builds the container, then the three models over it, then the QML scene over the models.
// Signals and pushed routes are only recorded in the last three members, so a test reads what a
// key or click caused without another page opening.
class CatalogueScene : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    ApiConfig::setBaseUrl(backend->baseUrl());
    owner = signUp("scene@example.com");
    standin::insertProfile(backend->db(), owner, {{"id", kSceneProfile}, {"name", "S"}}, 1000);
  }
  void TearDown() override {
    // The order is the reverse of open(). The scene goes first because its QML holds plain
    // pointers to the models, and the models go before the container because their services hold a
    // plain pointer to it.
    scene.reset();
    browse.reset();
    chips.reset();
    row.reset();
    // A test that ends before open() has made the container still comes through here, hence the
    // check. Disposal is awaited before the container is freed and before the backend goes down.
    if (container) await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }

  // Without sources the grid shows a genre of a stream add-on.
  void open(bool tv, bool withSources = true) {
    // The overrides have to be complete before the container is built, because they are moved into
    // it; a value pushed later would reach nobody.
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(appDatabaseIn(dir.path()));
    overrides.push_back(standinClientOverride());
    overrides.push_back(
        currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
          co_return Profile{kSceneProfile, "S"};
        }));
    std::vector<Source> sources;
    // The id matches the source id of films() and of the started film, so the rows in the database
    // belong to an active source.
    if (withSources) sources.push_back(Source{.id = "s1", .isActive = true});
    overrides.push_back(
        sourcesProvider.overrideWithData(ProfileScopedList<Source>(std::nullopt, sources)));
    overrides.push_back(
        hiddenChannelIdsProvider.overrideWithData(std::make_shared<const std::set<std::string>>()));
    std::vector<StremioAddonEntry> addons;
    if (!withSources) {
      // The manifest offers streams for films and names no catalogue.
      addons.push_back(StremioAddonEntry{
          .id = "a1",
          .addonId = "streams",
          .manifest =
              StremioManifest{.id = "streams", .types = {"movie"}, .resources = {"stream"}}});
    }
    overrides.push_back(stremioAddonsProvider.overrideWithData(addons));
    overrides.push_back(stremioGenresProvider.overrideWith(
        state::FutureProvider<std::vector<std::string>>::family<std::string>(
            [](state::Ref&, std::string) -> QCoro::Task<std::vector<std::string>> {
              co_return std::vector<std::string>{"Drama", "Comedy"};
            })));
    // 600 of 6000 seconds is a tenth of the film, so it counts as started and not as finished. The
    // id is also one of the films() rows.
    WatchHistoryItem started{.channelId = "m3", .progressSeconds = 600, .durationSeconds = 6000};
    started.channel =
        std::make_shared<const Channel>(Channel{.id = "m3",
                                                .sourceId = "s1",
                                                .name = "Film m3",
                                                .streamUrl = "",
                                                .type = "movie",
                                                .createdAt = DateTime::local(2025, 1, 1)});
    overrides.push_back(continueWatchingStateProvider.overrideWithValue(
        state::AsyncValue<WatchHistoryList>::data(WatchHistoryList(std::nullopt, {started}))));
    overrides.push_back(stremioGenreFilterProvider.overrideWithValue(
        [](state::Ref&,
           StremioGenreFilterRequest request) -> QCoro::Task<StremioGenreFilterResult> {
          // The first page: five titles of the genre.
          StremioGenreFilterResult found;
          // A request that already carries channels gets them back unchanged. The loop tests the
          // request's list and not the growing result: testing the result would stop after the
          // first title instead of after g0 to g4.
          found.channels = request.channels;
          for (int i = 0; request.channels.empty() && i < 5; ++i) {
            found.channels.push_back(Channel{.id = "g" + std::to_string(i),
                                             .name = "Genre film " + std::to_string(i),
                                             .streamUrl = "",
                                             .type = "movie",
                                             .createdAt = DateTime::local(2025, 1, 1)});
          }
          co_return found;
        }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    // The filter has to be in its cell before the view model starts, so that the first thing it
    // loads is the Drama genre and not an unfiltered list.
    if (!withSources) {
      container->read(browseFilterCacheProvider("movie").notifier())
          .set(BrowseFilter{.genre = "Drama", .sort = "rating"});
    }
    // The films are stored before the models start, so the first read already finds a full page.
    // This also happens without sources: the database then holds films that no listed source owns.
    await(container->read(appDatabaseProvider)->localChannels().insertAll(films()));

    CatalogueServices s;
    // The services keep a plain pointer, and each model gets its own copy of them. The container
    // must therefore outlive all three models.
    s.container = container.get();
    s.languageCode = "en";
    s.tv = tv;
    s.push = [this](const std::string& r, const RouteExtraMap&) { pushed.push_back(r); };
    browse = std::make_unique<BrowseViewModel>(s, "movie");
    QObject::connect(browse.get(), &BrowseViewModel::leftEdge, [this] { ++leftEdges; });
    chips = std::make_unique<GenreChipsModel>(s, "movie");
    QObject::connect(chips.get(), &GenreChipsModel::genreSelected,
                     [this](const QString& g) { genresChosen.push_back(g.toStdString()); });
    // Three channels make rowCard-2 the last card before the see-all card, and the id c1 is what
    // the expected route "/category/c1" is made of.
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
    // The scene is built only after the models have loaded, so the first frame already has cards
    // and chips to find by name.
    ASSERT_TRUE(processEventsUntil([&] { return browse->kind() == BrowseViewModel::Kind::grid; }));
    // The history override holds the started film in both set-ups. Without sources the rail must
    // be absent all the same, so its absence can't come from an empty history.
    ASSERT_EQ(browse->hasResume(), withSources);
    ASSERT_TRUE(processEventsUntil([&] { return chips->labels().size() >= 3; }));
    // The collector is made before the scene so that warnings raised while the QML loads are
    // caught too, not just those of later frames.
    QmlWarnings warnings(qml);
    scene = std::make_unique<QuickScene>(
        qml,
        QUrl::fromLocalFile(
            QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/catalogue/CatalogueScene.qml")),
        1280, 800,
        QVariantMap{{"browse", QVariant::fromValue(browse.get())},
                    {"chips", QVariant::fromValue(chips.get())},
                    {"row", QVariant::fromValue(row.get())}});
    // The root is null when the QML file fails to load, and the scene's error then says why.
    // Nothing below works without it.
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    scene->settle();
    EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.text();
  }
  // The source's 130 films, but `without`.
  static std::vector<LocalChannelsRowPatch> films(const std::set<std::string>& without = {}) {
    std::vector<LocalChannelsRowPatch> rows;
    for (int i = 0; i < 130; ++i) {
      const std::string id = "m" + std::to_string(i);
      // A left-out film leaves a gap and the others keep their numbers: without m5, m6 still has
      // order 6 and tmdbId 706. A refresh therefore sees a removal and no change in the remaining
      // rows.
      if (without.count(id)) continue;
      auto r = LocalChannelsRowPatch::insert(id, "s1", id, "movie", id, "Film " + id, i);
      r.tmdbId = 700 + i;
      rows.push_back(std::move(r));
    }
    return rows;
  }
  // A missing item is recorded as a failure but null is still returned, so the tests assert on the
  // result before they use it.
  QQuickItem* item(const char* name) {
    QQuickItem* found = scene->find(name);
    EXPECT_TRUE(found) << name;
    return found;
  }
  // The cell holds an optional filter and this reads through it unchecked, so call it only once a
  // filter is set, as after choosing a sort entry.
  std::string sort() { return container->read(browseFilterCacheProvider("movie"))->sort; }
  // Down through the grid until a second page arrives; the focused card stays.
  void walkDownToTheNextPage() {
    // The 130 films come in pages of 60, 60 and 10. The walk has to start with just the first page
    // loaded, or the loop below would not run at all.
    ASSERT_EQ(browse->cards()->count(), 60);
    const int columns = browse->cards()->columns();
    ASSERT_GT(columns, 1);
    // One press moves down one row, so 60 / columns presses cover the first page: with 6 columns,
    // at most 10. The loop stops earlier once the count leaves 60, which keeps the focus from
    // running on into the new rows.
    for (int i = 0; i < 60 / columns && browse->cards()->count() == 60; ++i) {
      // The wait after each press has a condition that never holds, so it is a plain 20 ms pause
      // in which focus, scrolling and the page request can proceed. Its timeout is expected and
      // the result is dropped.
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
    // "gridCard-" is nine characters long, so "gridCard-42" yields 42. Comparing it with the
    // model's own index shows that the view and the model still agree after the rows were added.
    EXPECT_EQ(browse->focusedCard(), focused.mid(9).toInt()) << "the card kept its focus";
  }

  // Being declared first, the folder is destroyed last, after the container that has its database
  // open in it.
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
  int leftEdges = 0;
};

TEST_F(CatalogueScene, MouseAndKeysPickAChipSortPageTheGridAndSeeAll) {
  open(false);
  ASSERT_TRUE(item("genreChip-1"));
  // The chip's signal is only recorded by the fixture.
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
  // A new sort reads the list again, so the grid has to be back before the selector is looked up
  // and focused.
  ASSERT_TRUE(processEventsUntil([&] { return browse->kind() == BrowseViewModel::Kind::grid; }));
  scene->settle();
  ASSERT_TRUE(item("browseSort"));
  item("browseSort")->forceActiveFocus();
  scene->tap(Qt::Key_Return);
  // The menu must be open before the next key. On a closed selector, Down would leave for the
  // resume rail instead of moving among the entries.
  ASSERT_TRUE(
      processEventsUntil([&] { return item("browseSort")->property("menuOpen").toBool(); }));
  scene->settle();
  // One Down from the entry where the open menu puts its focus must land on popularity_asc.
  // Reordering the entries, or opening the menu on another one, changes the value expected here.
  scene->tap(Qt::Key_Down);
  scene->tap(Qt::Key_Return);
  EXPECT_EQ(sort(), "popularity_asc");
  ASSERT_TRUE(processEventsUntil([&] { return browse->kind() == BrowseViewModel::Kind::grid; }));
  scene->settle();

  // Down from the selector (the focus came back to it) through the resume
  // rail into the grid; up from a first-row card goes back to the selector.
  // The menu's fading out, however late it ends, leaves the walk's focus be.
  ASSERT_TRUE(processEventsUntil([&] { return scene->focusedName() == "browseSort"; }))
      << scene->focusedName().toStdString();
  scene->tap(Qt::Key_Down);
  ASSERT_EQ(scene->focusedName(), "continueWatchingCard-0");
  scene->tap(Qt::Key_Down);
  ASSERT_EQ(scene->focusedName(), "gridCard-0");
  // Off TV, Up skips the resume rail on the way back, although Down stopped at it. The two presses
  // after this retrace the way to gridCard-0, where the walk begins.
  scene->tap(Qt::Key_Up);
  EXPECT_EQ(scene->focusedName(), "browseSort");
  scene->tap(Qt::Key_Down);
  scene->tap(Qt::Key_Down);
  walkDownToTheNextPage();

  ASSERT_TRUE(item("categorySeeAll"));
  scene->click(item("categorySeeAll"));
  // Comparing the whole list also shows that no earlier click or key in this test pushed a route.
  EXPECT_EQ(pushed, (std::vector<std::string>{"/category/c1"}));
  ASSERT_TRUE(item("categorySeeAllCard"));
  EXPECT_FALSE(item("categorySeeAllCard")->isVisible()) << "no see-all card off TV";
}

TEST_F(CatalogueScene, TheRemoteWalksTheChipsTheGridAndTheRowToItsSeeAllCard) {
  // The override is in place before open(), so the QML is created under the flag. The models get
  // the flag separately, through their services.
  TvModeOverride tv;
  open(true);
  ASSERT_TRUE(item("genreChip-0"));
  item("genreChip-0")->forceActiveFocus();
  scene->tap(Qt::Key_Right);
  EXPECT_EQ(scene->focusedName(), "genreChip-1");
  scene->tap(Qt::Key_Select);
  ASSERT_EQ(genresChosen.size(), 1u);

  // Down through the rail into the grid; up goes back to the rail's card,
  // and the previous arrow there, as on a first-column card, to the menu.
  ASSERT_TRUE(item("browseSort"));
  item("browseSort")->forceActiveFocus();
  scene->tap(Qt::Key_Down);
  ASSERT_EQ(scene->focusedName(), "continueWatchingCard-0");
  scene->tap(Qt::Key_Down);
  ASSERT_EQ(scene->focusedName(), "gridCard-0");
  // At the first column, Left has no card to go to, so the model reports the edge. The focus stays
  // on the card, which is why the Up that follows starts from it.
  scene->tap(Qt::Key_Left);
  EXPECT_EQ(leftEdges, 1);
  scene->tap(Qt::Key_Up);
  EXPECT_EQ(scene->focusedName(), "continueWatchingCard-0");
  scene->tap(Qt::Key_Left);
  EXPECT_EQ(leftEdges, 2);
  scene->tap(Qt::Key_Down);
  ASSERT_EQ(scene->focusedName(), "gridCard-0");
  walkDownToTheNextPage();

  // Focus back on the sort selector scrolls the grid to line it up with the top.
  QQuickItem* view = item("browseView");
  QQuickItem* selector = item("browseSort");
  // The selector's top edge in the view's coordinates: 0 means lined up with the view's top, and
  // -500 means it lies 500 pixels above it.
  const auto selectorTop = [&] { return selector->mapToItem(view, QPointF(0, 0)).y(); };
  // The selector must be well out of sight first, or the check after refocusing it would pass
  // without any scrolling.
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

// A refresh that drops the focused card focuses the card now at its index
// after the frame, unless the person has put the focus elsewhere by then.
TEST_F(CatalogueScene, ARefreshThatDropsTheFocusedCardLeavesAFocusMovedMeanwhile) {
  TvModeOverride tv;
  open(true);
  // The set grows over the rounds, so a film dropped in the first doesn't return in the second:
  // the source has 129 films after one round and 128 after two.
  std::set<std::string> gone;
  const struct {
    bool movedMeanwhile;
    const char* focusedAfter;
  } cases[] = {{false, "gridCard-5"}, {true, "browseSort"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.focusedAfter);
    ASSERT_TRUE(item("gridCard-5"));
    item("gridCard-5")->forceActiveFocus();
    scene->settle();
    ASSERT_EQ(browse->focusedCard(), 5);
    // The id is read from the grid and not assumed, because the sort decides which film stands at
    // index 5, and in the second round it is a different one.
    const std::string dropped = browse->cards()->channels()[5].id;
    gone.insert(dropped);
    LocalChannelRepository channels(*container->read(appDatabaseProvider));
    await(channels.diffApply(films(gone), "s1"));
    // Moving the focus inside the signal puts the move between the model's request to focus a card
    // and the frame in which that request is carried out.
    const QMetaObject::Connection moved =
        QObject::connect(browse.get(), &BrowseViewModel::focusCard, [&] {
          if (c.movedMeanwhile) item("browseSort")->forceActiveFocus();
        });
    browse->retry();
    // Another id at index 5 shows that the refreshed list has reached the grid. Checking the focus
    // sooner would look at the old card.
    ASSERT_TRUE(processEventsUntil([&] { return browse->cards()->channels()[5].id != dropped; }));
    scene->settle();
    // The handler captures this round's case by reference, so it must not outlive the round or
    // answer the next one's signal.
    QObject::disconnect(moved);
    EXPECT_EQ(scene->focusedName().toStdString(), c.focusedAfter);
  }
}

// Without sources there is no sort selector: up from a first-row card goes
// to "All Categories".
TEST_F(CatalogueScene, WithoutSourcesUpFromTheFirstRowGoesToAllCategories) {
  open(false, false);
  // The test rests on this: with a selector present, Up would go there, as in the first test.
  ASSERT_FALSE(browse->hasSort());
  ASSERT_TRUE(item("gridCard-0"));
  item("gridCard-0")->forceActiveFocus();
  scene->tap(Qt::Key_Up);
  EXPECT_EQ(scene->focusedName(), "browseBack");
}

}  // namespace
}  // namespace ombrix::test
