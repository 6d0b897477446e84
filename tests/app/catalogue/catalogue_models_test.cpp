// The poster grids and rows of the catalogue tabs without their views: the
// rules, the sort selector, the appending cards and the view models over a
// real database (and the stand-in backend for the browse grid).
#include <gtest/gtest.h>

#include <QQuickWindow>
#include <QSignalSpy>

#include "app/catalogue/browse_view_model.h"
#include "app/catalogue/card_focus_nodes.h"
#include "app/catalogue/catalogue_rules.h"
#include "app/catalogue/category_row_model.h"
#include "app/catalogue/live_category_list_model.h"
#include "app/catalogue/recently_added_page_model.h"
#include "backend/routes.h"
#include "core/api/api_config.h"
#include "providers/browse_cells.h"
#include "providers/favorites_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/live_catalogue_fixture.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/source_status_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/stremio_catalog_cells.h"
#include "providers/stremio_genre_filter_cells.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/card_cell_overrides.h"
#include "support/test_support.h"
#include "support/tv_mode_override.h"

namespace ombrix::test {
namespace {

// Everything except the id and the type is fixed, so a second call with the same arguments builds
// an equivalent title. The mixed-row test relies on this when it compares a pushed route with the
// detailRoute() of a fresh item.
Channel catalogueItem(const std::string& id, const std::string& type = "movie") {
  return Channel{.id = id,
                 .sourceId = "s1",
                 .name = "Title " + id,
                 .streamUrl = "",
                 .type = type,
                 .createdAt = DateTime::local(2025, 1, 1)};
}

std::vector<std::string> sortKeys(const std::vector<ContentSortEntry>& entries) {
  std::vector<std::string> out;
  out.reserve(entries.size());
  for (const auto& e : entries) out.push_back(e.key);
  return out;
}

TEST(CatalogueRules, SortMenuKeysLabelsAndOlderKeys) {
  // Each of the three flags adds one entry at the head of the ten plain ones, which makes 13 with
  // all set. The plain list then starts at index 3, where "popularity_desc" is found.
  const auto plain = contentSortEntries(false, false, false);
  ASSERT_EQ(plain.size(), 10u);
  EXPECT_EQ(plain.front().label, "Most popular");
  EXPECT_EQ(plain.back().label, "Z to A");
  const auto all = contentSortEntries(true, true, true);
  ASSERT_EQ(all.size(), 13u);
  EXPECT_EQ(all[0].label, "Favorites order");
  EXPECT_EQ(all[1].label, "Source order");
  EXPECT_EQ(all[2].label, "Date added");
  EXPECT_EQ(sortKeys(all).at(3), "popularity_desc");

  // Filters may still hold the short keys, so they are mapped onto the selector's own keys before
  // a label is looked up. A key without a mapping, such as "mystery", comes back unchanged.
  EXPECT_EQ(browseSelectorSort("year"), "release_date_desc");
  EXPECT_EQ(browseSelectorSort("recent"), "release_date_desc");
  EXPECT_EQ(browseSelectorSort("rating"), "rating_desc");
  EXPECT_EQ(browseSelectorSort("name"), "title_asc");
  EXPECT_EQ(browseSelectorSort("mystery"), "mystery");
  EXPECT_EQ(contentSortLabel(browseSelectorSort("year")), "Newest");

  // A key of no entry reads "Most popular" and selects nothing.
  ContentSortSelectorModel selector(false, false, false);
  selector.setValue("mystery");
  EXPECT_EQ(selector.label(), "Most popular");
  EXPECT_EQ(selector.currentIndex(), -1);
  QSignalSpy chosen(&selector, &ContentSortSelectorModel::chosen);
  // Index 9 is the last of the ten plain entries, so it reports "title_desc". Index 10 is one past
  // the end and must emit nothing, which is why the spy holds a single call.
  selector.choose(9);
  selector.choose(10);  // outside the list: a cleared choice
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen.at(0).at(0).toString(), "title_desc");
  EXPECT_DOUBLE_EQ(ContentSortSelectorModel::menuMaxHeight(1000), 700);
}

TEST(CatalogueRules, CountTitleAndGenreChips) {
  // A negative count gives no text at all, unlike 0, which is a real result and is spelled out.
  EXPECT_EQ(browseCountText(-1), "");
  EXPECT_EQ(browseCountText(0), "0 results");
  EXPECT_EQ(browseCountText(1), "1 result");
  EXPECT_EQ(browseCountText(2), "2 results");

  const std::vector<PlatformProvider> platforms{{.id = 8, .name = "Netflix"}};
  // The genre wins over the platform, and the platform over the type's own title. An id missing
  // from the list (9) and a null list both fall back to the type, and "live" has only the general
  // "Browse".
  EXPECT_EQ(browseTitle({.genre = "Drama", .providerID = 8}, &platforms, "movie"), "Drama");
  EXPECT_EQ(browseTitle({.providerID = 8}, &platforms, "movie"), "Netflix");
  EXPECT_EQ(browseTitle({.providerID = 9}, &platforms, "movie"), "Movies");
  EXPECT_EQ(browseTitle({.providerID = 8}, nullptr, "series"), "Series");
  EXPECT_EQ(browseTitle({}, nullptr, "live"), "Browse");
  // A country in the filter is taken as it is. Without one the language decides: "fr" gives "FR",
  // while "de" falls back to "US".
  EXPECT_EQ(browsePlatformCountry({}, "fr"), "FR");
  EXPECT_EQ(browsePlatformCountry({}, "de"), "US");
  EXPECT_EQ(browsePlatformCountry({.country = "GB"}, "fr"), "GB");

  const std::vector<std::string> catalogue{"Drama", "Action", "Western", "Cooking"};
  const std::vector<std::string> addons{"Action", "Comedy", "Action & Adventure"};
  // The two lists are joined, sorted and stripped of duplicates: "Action" is in both but appears
  // once. The type then decides what may stay: "Action & Adventure" is dropped for films, "Action"
  // for series, and "Cooking" for both.
  EXPECT_EQ(genreChipNames(catalogue, addons, "movie"),
            (std::vector<std::string>{"Action", "Comedy", "Drama", "Western"}));
  EXPECT_EQ(genreChipNames(catalogue, addons, "series"),
            (std::vector<std::string>{"Action & Adventure", "Comedy", "Drama", "Western"}));
  EXPECT_TRUE(genreChipNames(catalogue, addons, "live").empty());

  const std::vector<std::string> names{"Action", "Drama"};
  // Chip positions are one ahead of the names, because position 0 is "All". Position 2 therefore
  // means names[1], "Drama".
  EXPECT_EQ(genreChipChoice(names, 2, std::nullopt), "Drama");
  EXPECT_EQ(genreChipChoice(names, 2, std::string("Drama")), std::nullopt);  // toggles off
  EXPECT_EQ(genreChipChoice(names, 0, std::nullopt), std::nullopt);          // "All"
  EXPECT_EQ(genreChipChoice(names, 0, std::string("Action")), std::nullopt);
}

TEST(CatalogueRules, FocusAfterAListChangeAndPrunedFocusNodes) {
  const std::vector<std::string> before{"a", "b", "c", "d"};
  // One list change: the index focused in the list before, the ids listed after, and the index or
  // constant that should take the focus.
  struct Case {
    const char* name;
    int focused;
    std::vector<std::string> after;
    int target;
  };
  // The focused id is looked up in the new list first, so "b" moving from 1 to 0 leaves the focus
  // alone. Only when the id is gone does the old index count, limited to the last card: index 3 in
  // a list of two becomes 1.
  const Case cases[] = {
      {"an appended page keeps the card", 1, {"a", "b", "c", "d", "e"}, kFocusStays},
      {"the card moved but is still listed", 1, {"b", "a"}, kFocusStays},
      {"dropped: the card now at its index", 1, {"x", "y", "z"}, 1},
      {"dropped: clamped to the last", 3, {"x", "y"}, 1},
      {"an empty list: the header", 2, {}, kFocusHeader},
      {"nothing focused", -1, {}, kFocusStays},
  };
  for (const Case& c : cases) {
    // The loop shares one expectation, so the trace adds the case's name to a failure message.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gridFocusAfterChange(before, c.focused, c.after), c.target);
  }

  std::vector<CardFocusNode> nodes;
  for (size_t i = 0; i < kCardFocusNodeLimit; ++i) nodes.push_back({"n" + std::to_string(i)});
  // With exactly the limit nothing is dropped, although "x" is not among the nodes and none of
  // them is shown or focused.
  EXPECT_EQ(pruneCardFocusNodes(nodes, "x").size(), kCardFocusNodeLimit);  // not above the limit
  nodes.push_back({"n-shown", true, false});
  nodes.push_back({"n-focused", false, true});
  // Two more nodes bring the list to the limit plus two, so it is pruned. Three kinds survive, in
  // their former order: the id asked for, a node that is shown and a node that has the focus.
  const auto kept = pruneCardFocusNodes(nodes, "n5");
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].id, "n5");
  EXPECT_EQ(kept[1].id, "n-shown");
  EXPECT_EQ(kept[2].id, "n-focused");

  // What is left is the first number less the other two: 2500 - 1000 - 600 = 900. The threshold
  // for loading lies somewhere between the 900 and the 2400 of these two calls.
  EXPECT_TRUE(pagedListWantsMore(2500, 1000, 600));   // 900 left below the view
  EXPECT_FALSE(pagedListWantsMore(4000, 1000, 600));  // 2400 left
}

// The grid's map of card views keeps every entry up to the limit; past it a
// lookup keeps the one asked for and the views still in a window.
TEST(CatalogueCards, TheFocusNodeMapIsPrunedAboveItsLimit) {
  // The window is declared before the item so that it is destroyed after it. The item is a QObject
  // child of the content item, which would otherwise delete an object that lives on the stack.
  QQuickWindow window;
  QQuickItem shown(window.contentItem());
  std::vector<std::unique_ptr<QQuickItem>> loose;
  CardFocusNodes nodes;
  nodes.remember("shown", &shown);
  for (size_t i = 0; i < kCardFocusNodeLimit; ++i) {
    // These items get no parent, so they belong to no window and count as views that may be
    // dropped. The vector owns them, and the map is only handed their bare pointers.
    loose.push_back(std::make_unique<QQuickItem>());
    nodes.remember("n" + std::to_string(i), loose.back().get());
  }
  EXPECT_EQ(nodes.size(), kCardFocusNodeLimit + 1);  // pruned only before the next lookup
  loose[3].reset();                                  // a view gone
  // This lookup finds the map above its limit and prunes it first. Only "shown" remains, being
  // both the id asked for and in a window; the entry of the destroyed view must do no harm on the
  // way.
  EXPECT_EQ(nodes.node("shown"), &shown);
  EXPECT_EQ(nodes.size(), 1u);

  // The destroyed view is replaced so that each name can be registered again, which takes the map
  // back to one above its limit.
  loose[3] = std::make_unique<QQuickItem>();
  for (size_t i = 0; i < kCardFocusNodeLimit; ++i) {
    nodes.remember("n" + std::to_string(i), loose[i].get());
  }
  // The entry asked for survives the pruning, but its view has no window and so is not handed out.
  // That leaves two entries, "n7" and "shown".
  EXPECT_EQ(nodes.node("n7"), nullptr);  // kept, but out of a window
  EXPECT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes.node("shown"), &shown);
}

// The cell overrides a card list needs without sources of its own.
std::vector<state::ProviderOverride> cardCells() {
  std::vector<state::ProviderOverride> o;
  test::appendQuietCardHistory(o);
  o.push_back(hasMultipleSourcesProvider.overrideWithValue(false));
  o.push_back(sourceNameMapProvider.overrideWithValue(std::map<std::string, std::string>{}));
  o.push_back(favoritesListOverride(FavoritesList{}));
  return o;
}

TEST(CatalogueCards, APageIsAppendedWithoutAResetAndAnythingElseResets) {
  // The services hold a bare pointer to the container, so it is declared before the model and
  // outlives it.
  state::ProviderContainer container(cardCells());
  ChannelCardsModel::Services s;
  s.container = &container;
  s.activate = [](int, const Channel&) {};
  ChannelCardsModel cards(ChannelCardsModel::Style::Plain, s);
  QSignalSpy resets(&cards, &QAbstractItemModel::modelReset);
  QSignalSpy inserts(&cards, &QAbstractItemModel::rowsInserted);
  std::vector<Channel> page{catalogueItem("a"), catalogueItem("b")};
  cards.updateChannels(page);
  EXPECT_EQ(resets.count(), 1);  // the first page
  page.push_back(catalogueItem("c"));
  page.push_back(catalogueItem("d"));
  // The new list begins with the two ids already shown, so only the tail is inserted and the call
  // returns true. The signal's arguments are the parent, the first row and the last row, here 2
  // and 3 inclusive.
  EXPECT_TRUE(cards.updateChannels(page));
  EXPECT_EQ(resets.count(), 1);
  ASSERT_EQ(inserts.count(), 1);
  EXPECT_EQ(inserts.at(0).at(1).toInt(), 2);
  EXPECT_EQ(inserts.at(0).at(2).toInt(), 3);
  EXPECT_EQ(cards.count(), 4);
  // This list does not start with the rows on show, so it cannot be an append. The model resets
  // and returns false.
  EXPECT_FALSE(cards.updateChannels({catalogueItem("b"), catalogueItem("a")}));
  EXPECT_EQ(resets.count(), 2);
}

TEST(CatalogueCards, CategoryRowSeeAllAndLiveCardsOfAMixedRow) {
  state::ProviderContainer container(cardCells());
  // The callbacks write into these two logs by reference, so the logs are declared before the row
  // that keeps the callbacks.
  std::vector<std::pair<std::string, RouteExtraMap>> pushed;
  std::vector<std::string> zapped;
  CatalogueServices s;
  s.container = &container;
  s.languageCode = "en";
  s.push = [&](const std::string& r, RouteExtraMap p) { pushed.emplace_back(r, std::move(p)); };
  s.openLive = [&](const Channel& c, const std::vector<Channel>& list, const std::string&,
                   const std::optional<std::string>& category) {
    // The log takes the opened channel with its category first, then the ids of the zap list, so
    // one comparison checks both.
    zapped.push_back(c.id + "@" + category.value_or(""));
    for (const Channel& l : list) zapped.push_back(l.id);
  };
  CategoryWithChannels category{.id = "cat-7", .name = "Ночное кино", .type = "movie"};
  // A film sits between two live channels, so the index in the row and the index among the live
  // channels differ: "l2" is card 2 but second in the zap list.
  for (const auto& [id, type] : std::vector<std::pair<std::string, std::string>>{
           {"l1", "live"}, {"m1", "movie"}, {"l2", "live"}}) {
    category.channels.push_back(std::make_shared<const Channel>(catalogueItem(id, type)));
  }
  CategoryRowModel row(s, category, "movie");
  row.seeAll();
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0].first, "/category/cat-7");
  // any_cast throws unless the stored value is exactly a std::string, so this also fixes the type
  // in which the route's extras are passed.
  EXPECT_EQ(std::any_cast<std::string>(pushed[0].second.at("name")), "Ночное кино");
  EXPECT_EQ(std::any_cast<std::string>(pushed[0].second.at("type")), "movie");
  EXPECT_EQ(row.seeAllLabel(), "See all Ночное кино");

  row.cards()->tapped(2);
  // Tapping a live card passes on only the live channels of the row, so "m1" is absent from the
  // zap list. The category id goes along with it.
  EXPECT_EQ(zapped, (std::vector<std::string>{"l2@cat-7", "l1", "l2"}));
  // A film in the same row takes the other way: it pushes its detail route and leaves the zap log
  // alone.
  row.cards()->tapped(1);
  ASSERT_EQ(pushed.size(), 2u);
  EXPECT_EQ(pushed[1].first, catalogueItem("m1").detailRoute());

  // Off TV the last card keeps the next arrow; a card in the middle does not.
  EXPECT_TRUE(row.cards()->keyPressed(2, Qt::Key_Right, 0, false));
  EXPECT_FALSE(row.cards()->keyPressed(1, Qt::Key_Right, 0, false));
}

// ---- the recently-added page and the live list over a real database

class CatalogueLocalPages : public LiveCatalogueFixture {
 protected:
  // The callbacks capture the fixture and record into its members, so a model built from these
  // services must not outlive the test. Route extras are dropped here; only the path is kept.
  CatalogueServices services() {
    CatalogueServices s;
    s.container = container.get();
    s.languageCode = "en";
    s.push = [this](const std::string& r, const RouteExtraMap&) { pushed.push_back(r); };
    s.openLive = [this](const Channel& c, const std::vector<Channel>& list, const std::string&,
                        const std::optional<std::string>& category) {
      opened = c.id;
      openedIn = category.value_or("");
      // Each opening replaces the list of the one before, so zapList describes the last tap alone.
      zapList.clear();
      for (const Channel& l : list) zapList.push_back(l.id);
    };
    return s;
  }
  template <typename F>
  void waitFor(F done) {
    // A fatal assertion leaves only the function it stands in. After a timeout the test is marked
    // as failed but carries on with the lines that follow the wait.
    ASSERT_TRUE(processEventsUntil(done));
  }
  // The catalogue as given, the cards' history empty (no account here).
  static LiveCatalogueSettings quiet(LiveCatalogueSettings settings = {}) {
    test::appendQuietCardHistory(settings.overrides);
    return settings;
  }
  std::vector<std::string> pushed;
  std::string opened;
  std::string openedIn;
  std::vector<std::string> zapList;
};

TEST_F(CatalogueLocalPages, RecentlyAddedCountsThePageOneTotalAndSortsFromTheTop) {
  open(quiet());
  items("f", "movie", 75, 1000);
  RecentlyAddedPageModel page(services(), "live");  // any other type: films
  EXPECT_EQ(page.title(), "Recently Added Movies");
  page.start();
  waitFor([&] { return page.kind() == RecentlyAddedPageModel::Kind::content; });
  // A page holds 60 titles, while the text already counts all 75. The second page brings the
  // remaining 15 and ends the list.
  EXPECT_EQ(page.cards()->count(), 60);
  EXPECT_EQ(page.countText(), "75 items");
  EXPECT_TRUE(page.hasMore());
  EXPECT_EQ(page.sort()->currentIndex(), 0);  // "Date added"
  page.loadMore();
  waitFor([&] { return page.cards()->count() == 75; });
  EXPECT_EQ(page.countText(), "75 items");
  EXPECT_FALSE(page.hasMore());

  QSignalSpy top(&page, &RecentlyAddedPageModel::scrollToTop);
  page.sort()->choose(0);  // the current sort: nothing
  EXPECT_EQ(top.count(), 0);
  page.sort()->choose(8);  // "Oldest", after "Date added" and the seven before it
  EXPECT_EQ(top.count(), 1);
  // The kind alone would also match the old list of 75 cards. The count of 60 shows that the first
  // page of the new order has arrived.
  waitFor([&] {
    return page.kind() == RecentlyAddedPageModel::Kind::content && page.cards()->count() == 60;
  });
  EXPECT_EQ(page.sort()->label(), "Oldest");
  page.cards()->tapped(0);
  ASSERT_EQ(pushed.size(), 1u);
}

TEST_F(CatalogueLocalPages, RecentlyAddedWithoutSourcesShowsTheEmptyState) {
  LiveCatalogueSettings settings;
  // With no source at all the page must settle on the empty state, and its words follow the type
  // the page was opened with.
  settings.sources = {};
  open(quiet(settings));
  RecentlyAddedPageModel page(services(), "series");
  page.start();
  waitFor([&] { return page.kind() == RecentlyAddedPageModel::Kind::empty; });
  EXPECT_EQ(page.emptyTitle(), "No series");
  EXPECT_EQ(page.emptyMessage(), "Add a source with series content to get started");
}

TEST_F(CatalogueLocalPages, LiveListCountsTheCategoryAndZapsThroughEveryLoadedChannel) {
  open(quiet());
  category("news", "s1", "News", 0);
  channels("news", "s1", 130, "g");
  LiveCategoryListModel list(services(), "news");
  list.start();
  waitFor([&] { return list.kind() == LiveCategoryListModel::Kind::content; });
  EXPECT_EQ(list.countText(), "130 channels");
  EXPECT_EQ(list.tiles()->count(), 60);
  // The spy starts after the first page, whose own reset must not be counted.
  QSignalSpy resets(list.tiles(), &QAbstractItemModel::modelReset);
  list.loadMore();
  waitFor([&] { return list.tiles()->count() == 120; });
  EXPECT_EQ(resets.count(), 0);  // appended
  EXPECT_EQ(list.countText(), "130 channels");

  // Card 69 lies on the second page, so this shows that appended channels can be opened too. The
  // zap list holds the 120 loaded channels in the order of the tiles, not the 130 of the category.
  list.tiles()->tapped(69);
  EXPECT_EQ(opened, "news-69");
  EXPECT_EQ(openedIn, "news");
  ASSERT_EQ(zapList.size(), 120u);
  for (size_t i = 0; i < zapList.size(); ++i) EXPECT_EQ(zapList[i], "news-" + std::to_string(i));
}

TEST_F(CatalogueLocalPages, AnEmptyLiveCategoryShowsTheEmptyState) {
  open(quiet());
  // The category exists but gets no channels, so the list has something to look up and still ends
  // empty.
  category("empty", "s1", "Empty", 0);
  LiveCategoryListModel list(services(), "empty");
  list.start();
  waitFor([&] { return list.kind() == LiveCategoryListModel::Kind::empty; });
}

// ---- the browse grid and the chips on the stand-in

constexpr const char* kCatalogueProfile = "5a1c2b3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";

class CatalogueBrowse : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    // A title table for the genre lists.
    backend->stop();
    // The base class has already started a backend, which is replaced by one with a title table.
    // The order matters: the base URL must point to the new backend before the sign-up, so that
    // the account and its profile end up in the same database.
    standin::BackendOptions options = standinTestOptions();
    options.titles.unsourcedMovies = 300;
    backend = startStandinBackend(options);
    ApiConfig::setBaseUrl(backend->baseUrl());
    owner = signUp("catalogue@example.com");
    standin::insertProfile(backend->db(), owner, {{"id", kCatalogueProfile}, {"name", "C"}}, 1000);
  }
  void TearDown() override {
    // The models go first because they use the container through a bare pointer. The container's
    // disposal is awaited before it is freed, and the backend stops last. A test that never called
    // open() has no container to dispose of.
    browse.reset();
    chips.reset();
    if (container) await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }
  void open(const std::vector<std::string>& sources, std::optional<BrowseFilter> filter,
            bool tv = false) {
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(appDatabaseIn(dir.path()));
    overrides.push_back(standinClientOverride());
    overrides.push_back(
        currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
          co_return Profile{kCatalogueProfile, "C"};
        }));
    std::vector<Source> list;
    list.reserve(sources.size());
    for (const auto& id : sources) list.push_back(Source{.id = id, .isActive = true});
    // The list comes from the test, and an empty one stands for a user without sources. Every
    // source given is active.
    overrides.push_back(
        sourcesProvider.overrideWithData(ProfileScopedList<Source>(std::nullopt, list)));
    overrides.push_back(
        hiddenChannelIdsProvider.overrideWithData(std::make_shared<const std::set<std::string>>()));
    overrides.push_back(stremioAddonsProvider.overrideWithData(std::vector<StremioAddonEntry>{}));
    // The genre filter hands the request's channels back unchanged, so the add-ons never narrow
    // the grid in these tests.
    overrides.push_back(stremioGenreFilterProvider.overrideWithValue(
        [](state::Ref&,
           StremioGenreFilterRequest request) -> QCoro::Task<StremioGenreFilterResult> {
          StremioGenreFilterResult none;
          none.channels = request.channels;
          co_return none;
        }));
    // Films get an unsorted list with one genre that has no chip, "Cooking". Any other type
    // throws, which the provider holds as an error, so one override serves both the good and the
    // failing case.
    overrides.push_back(stremioGenresProvider.overrideWith(
        state::FutureProvider<std::vector<std::string>>::family<std::string>(
            [](state::Ref&, std::string type) -> QCoro::Task<std::vector<std::string>> {
              if (type != "movie") throw std::runtime_error("no add-on answered");
              co_return std::vector<std::string>{"Drama", "Cooking", "Action"};
            })));
    // The history is copied at this point, so items added to the member after open() do not reach
    // the rail.
    overrides.push_back(continueWatchingStateProvider.overrideWithValue(
        state::AsyncValue<WatchHistoryList>::data(WatchHistoryList(std::nullopt, history))));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    // The filter is stored before the view model exists, so the grid starts with it, as it would
    // on returning to a tab that kept its filter.
    if (filter) container->read(browseFilterCacheProvider("movie").notifier()).set(*filter);
    std::vector<LocalChannelsRowPatch> rows;
    for (int i = 0; i < films; ++i) {
      const std::string id = "f" + std::to_string(i);
      rows.push_back(LocalChannelsRowPatch::insert(id, "s1", id, "movie", id, "Film " + id, i));
      rows.back().tmdbId = 500 + i;
    }
    // The insert is awaited before the model starts, so its first load already finds the films.
    await(container->read(appDatabaseProvider)->localChannels().insertAll(std::move(rows)));
    browse = std::make_unique<BrowseViewModel>(services(tv), "movie");
    browse->start();
  }
  CatalogueServices services(bool tv = false) {
    CatalogueServices s;
    s.container = container.get();
    s.languageCode = "en";
    s.tv = tv;
    return s;
  }
  // Ten minutes of a hundred are watched, so the title is begun but far from finished. The
  // attached channel carries the type by which the rail picks its titles.
  static WatchHistoryItem started(const std::string& id, const std::string& type) {
    WatchHistoryItem h{.channelId = id, .progressSeconds = 600, .durationSeconds = 6000};
    h.channel = std::make_shared<const Channel>(catalogueItem(id, type));
    return h;
  }
  template <typename F>
  void waitFor(F done) {
    ASSERT_TRUE(processEventsUntil(done));
  }

  TempDir dir;
  std::string owner;
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<BrowseViewModel> browse;
  std::unique_ptr<GenreChipsModel> chips;
  std::vector<WatchHistoryItem> history;
  int films = 0;  // local films of source "s1"
};

TEST_F(CatalogueBrowse, AGenreMatchingNothingShowsItsTitleNoResultsAndNoRail) {
  history = {started("h1", "movie")};
  open({"s1"}, BrowseFilter{.genre = "Western", .sort = "year"});
  waitFor([&] { return browse->kind() != BrowseViewModel::Kind::loading; });
  EXPECT_EQ(browse->kind(), BrowseViewModel::Kind::empty);
  EXPECT_EQ(browse->title(), "Western");
  EXPECT_EQ(browse->countText(), "0 results");
  EXPECT_FALSE(browse->hasMore());
  // The history holds a film, so the rail is missing because of the genre and not for lack of
  // titles.
  EXPECT_FALSE(browse->resumeRail());
  EXPECT_FALSE(browse->hasResume());
  EXPECT_TRUE(browse->hasSort());
  EXPECT_EQ(browse->sort()->label(), "Newest");  // the stored "year"

  // A sort choice is remembered in the tab's filter; the way back clears it.
  browse->sort()->choose(8);
  // This selector has none of the extra entries at its head, so index 8 is "A to Z". On the
  // recently-added page, where "Date added" comes first, the same index is "Oldest".
  EXPECT_EQ(container->read(browseFilterCacheProvider("movie"))->sort, "title_asc");
  EXPECT_EQ(browse->sort()->label(), "A to Z");
  QSignalSpy back(browse.get(), &BrowseViewModel::backRequested);
  // Going back drops the whole filter, not just the genre, so the title returns to that of the
  // type and the rail is allowed again.
  browse->back();
  EXPECT_EQ(back.count(), 1);
  EXPECT_FALSE(container->read(browseFilterCacheProvider("movie")).has_value());
  EXPECT_TRUE(browse->resumeRail());
  EXPECT_EQ(browse->title(), "Movies");
}

TEST_F(CatalogueBrowse, WithoutSourcesThereIsNoSortSelectorAndTheChipsAreTheAddons) {
  open({}, std::nullopt);
  waitFor([&] { return browse->kind() != BrowseViewModel::Kind::loading; });
  EXPECT_FALSE(browse->hasSort());
  chips = std::make_unique<GenreChipsModel>(services(), "movie");
  chips->start();
  waitFor([&] { return !chips->labels().isEmpty(); });
  // The add-ons offered "Drama", "Cooking" and "Action". "Cooking" is dropped, the rest is sorted,
  // and "All" is put in front.
  EXPECT_EQ(chips->labels(), (QStringList{"All", "Action", "Drama"}));

  // The add-ons' genres of series fail: with no catalogue genres either,
  // there is no row.
  GenreChipsModel series(services(), "series");
  series.start();
  // Labels are empty before any answer too. Waiting for the provider's error makes sure the check
  // is made after the failure.
  waitFor([&] { return container->read(stremioGenresProvider("series")).hasError(); });
  EXPECT_TRUE(series.labels().isEmpty());
}

// The rail holds the continue-watching titles of the grid's type; on TV
// arrow up from a first-row card goes to it, the previous arrow on a
// first-column card or on the rail's first card to the side menu.
TEST_F(CatalogueBrowse, TheResumeRailHoldsTheTitlesOfTheTypeAndTakesTheWayUpOnTv) {
  TvModeOverride tvMode;
  // The series in the middle must be left out, so the rail counts two titles.
  history = {started("h1", "movie"), started("h2", "series"), started("h3", "movie")};
  films = 12;
  open({"s1"}, BrowseFilter{.sort = "title_asc"}, true);
  waitFor([&] { return browse->kind() == BrowseViewModel::Kind::grid; });
  ASSERT_TRUE(browse->hasResume());
  ASSERT_TRUE(browse->resume());
  EXPECT_EQ(browse->resume()->rowId(), "browse:continueWatching:movie");
  EXPECT_EQ(browse->resume()->count(), 2);

  QSignalSpy toRail(browse.get(), &BrowseViewModel::focusResume);
  QSignalSpy toHeader(browse.get(), &BrowseViewModel::headerUp);
  QSignalSpy toMenu(browse.get(), &BrowseViewModel::leftEdge);
  ChannelCardsModel* cards = browse->cards();
  // With five columns the twelve films fill rows 0 to 4, 5 to 9 and 10 to 11. Card 2 is thus in
  // the first row, card 7 in the second, and card 5 is the first of the second row.
  cards->setColumns(5);
  EXPECT_TRUE(cards->keyPressed(2, Qt::Key_Up, 0, false));
  EXPECT_FALSE(cards->keyPressed(7, Qt::Key_Up, 0, false));  // not the first row
  EXPECT_TRUE(cards->keyPressed(5, Qt::Key_Left, 0, false));
  EXPECT_TRUE(browse->resume()->keyPressed(0, Qt::Key_Left, false, false));
  EXPECT_EQ(toRail.count(), 1);
  EXPECT_EQ(toHeader.count(), 0);
  // One request comes from card 5 of the grid and one from the first card of the rail; both end in
  // the same signal.
  EXPECT_EQ(toMenu.count(), 2);

  // A genre narrows the grid: no rail, arrow up goes to the header.
  container->read(browseFilterCacheProvider("movie").notifier())
      .set(BrowseFilter{.genre = "Drama", .sort = "title_asc"});
  // The model follows the stored filter by itself, so the test only waits for the rail to go.
  waitFor([&] { return !browse->resumeRail(); });
  EXPECT_FALSE(browse->hasResume());
  EXPECT_TRUE(browse->cards()->keyPressed(0, Qt::Key_Up, 0, false));
  EXPECT_EQ(toHeader.count(), 1);
}

TEST_F(CatalogueBrowse, GenreChipsJoinCatalogueAndAddonGenresOfTheType) {
  open({"s1"}, std::nullopt);
  chips = std::make_unique<GenreChipsModel>(services(), "movie");
  chips->start();
  // "All" and the add-ons' "Action" and "Drama" make three labels. A fourth shows that the
  // catalogue's genres have arrived as well.
  waitFor([&] { return chips->labels().size() > 3; });
  ASSERT_GT(chips->labels().size(), 3) << chips->labels().join(",").toStdString();
  const QStringList labels = chips->labels();
  EXPECT_EQ(labels.front(), "All");
  // The add-ons already supply "Drama", so a catalogue that lists it too must not add a second
  // chip.
  EXPECT_EQ(labels.count("Drama"), 1);
  EXPECT_FALSE(labels.contains("Cooking"));
  QStringList rest = labels.mid(1);
  QStringList sorted = rest;
  // The names are compared as UTF-8 bytes, as std::string does, and not by the rules of a locale.
  std::sort(sorted.begin(), sorted.end(),
            [](const QString& a, const QString& b) { return a.toStdString() < b.toStdString(); });
  EXPECT_EQ(rest, sorted);
  EXPECT_EQ(chips->selectedIndex(), 0);

  QSignalSpy selected(chips.get(), &GenreChipsModel::genreSelected);
  // The position is taken from the labels, with "All" at 0, so it can be passed to activate()
  // without a shift.
  const int drama = static_cast<int>(labels.indexOf("Drama"));
  chips->activate(drama);
  // The test hands the reported genre back to the model, as the owner of the chips would. The
  // second activation of the same chip then counts as a press on the selected one.
  chips->setSelectedGenre("Drama");
  EXPECT_EQ(chips->selectedIndex(), drama);
  chips->activate(drama);  // the selected chip clears the genre
  ASSERT_EQ(selected.count(), 2);
  EXPECT_EQ(selected.at(0).at(0).toString(), "Drama");
  EXPECT_EQ(selected.at(1).at(0).toString(), "");

  GenreChipsModel live(services(), "live");
  live.start();
  EXPECT_TRUE(live.labels().isEmpty());
}

}  // namespace
}  // namespace ombrix::test
