// The live tab's rules, its entries and feeds over replaced cells, and the
// favourites reorder against the stand-in backend.
#include <gtest/gtest.h>

#include <algorithm>

#include <QCoreApplication>
#include <QQmlEngine>

#include "app/kit/live_channel_quick_actions.h"
#include "app/kit/responsive.h"
#include "app/live/live_epg_grid_model.h"
#include "app/live/live_tab_feed_model.h"
#include "app/live/live_tab_model.h"
#include "backend/routes.h"
#include "core/preferences/token_storage.h"
#include "providers/category_page_cells.h"
#include "providers/epg_preview_cells.h"
#include "providers/favorites_cells.h"
#include "providers/live_browse_cells.h"
#include "providers/live_category_merge_cells.h"
#include "providers/live_player_category_cells.h"
#include "providers/live_settings_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/no_profile_override.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::processEventsUntil;

// Source, name and creation time are fixed, so channels differ in id and type alone. A test that
// needs a guide id or a tmdbId sets it on the result.
Channel tabChannel(std::string id, std::string type = "live") {
  return Channel{.id = std::move(id),
                 .sourceId = "s1",
                 .name = "Channel",
                 .streamUrl = "",
                 .type = std::move(type),
                 .createdAt = DateTime::utc(2026, 1, 1)};
}

// Without members the list stays nullopt, which is not the same input as a list of one;
// FeedSourceByCategoryKind covers both.
CategoryWithChannels tabCategory(std::string id, std::string name,
                                 std::optional<std::vector<std::string>> members = std::nullopt) {
  CategoryWithChannels c;
  c.id = std::move(id);
  c.name = std::move(name);
  c.type = "live";
  c.mergedCategoryIds = std::move(members);
  return c;
}

// ---- Rules ----

TEST(LiveTabRules, ModeButtonCyclesThreeModesWideAndTwoOnPhones) {
  using M = LiveDisplayMode;
  struct Case {
    M from;
    bool epgOffered;
    M to;
  };
  // With the guide not on offer, epg still has a way out: it goes to the list, so a guide mode
  // stored earlier cannot trap the button.
  for (const Case c : {Case{M::list, true, M::grid}, Case{M::grid, true, M::epg},
                       Case{M::epg, true, M::list}, Case{M::list, false, M::grid},
                       Case{M::grid, false, M::list}, Case{M::epg, false, M::list}}) {
    EXPECT_EQ(nextLiveDisplayMode(c.from, c.epgOffered), c.to)
        << liveDisplayModeName(c.from) << " offered " << c.epgOffered;
  }
}

TEST(LiveTabRules, SwipeReachesOnlyNeighboursWhenFastOutsideTheGuide) {
  // The order of the ids is the order of the swipes: a negative speed goes to the next entry, a
  // positive one to the previous. From "a" at index 2, -300 gives "b" and 300 gives the
  // favourites.
  const std::vector<std::string> ids = {kLiveTabHomeId, kLiveTabFavoritesId, "a", "b"};
  // A swipe to the right on the home, to the left on the last entry.
  EXPECT_EQ(liveTabSwipeTarget(ids, kLiveTabHomeId, 800, LiveDisplayMode::list), std::nullopt);
  EXPECT_EQ(liveTabSwipeTarget(ids, "b", -800, LiveDisplayMode::list), std::nullopt);
  // The threshold is inclusive: 299 does nothing, 300 moves. The guide on the next line takes no
  // swipe even at 800.
  EXPECT_EQ(liveTabSwipeTarget(ids, "a", -299, LiveDisplayMode::grid), std::nullopt);
  EXPECT_EQ(liveTabSwipeTarget(ids, "a", -800, LiveDisplayMode::epg), std::nullopt);
  EXPECT_EQ(liveTabSwipeTarget(ids, "a", -300, LiveDisplayMode::list), "b");
  EXPECT_EQ(liveTabSwipeTarget(ids, "a", 300, LiveDisplayMode::grid), kLiveTabFavoritesId);
  // An id that is not in the list has no neighbours, so there is no target, however fast the
  // swipe.
  EXPECT_EQ(liveTabSwipeTarget(ids, "gone", -800, LiveDisplayMode::list), std::nullopt);
}

TEST(LiveTabRules, PagerAnimatesToNeighboursJumpsFarAndSettlesOnWholePages) {
  // Nothing moves when the pager already stands on the target, nor while it has no position. One
  // page away animates unless the last argument is set; farther away jumps.
  EXPECT_EQ(livePagerMove(2.0, 2, false), LivePagerMove::none);
  EXPECT_EQ(livePagerMove(std::nullopt, 5, false), LivePagerMove::none);
  EXPECT_EQ(livePagerMove(1.0, 2, false), LivePagerMove::animate);
  EXPECT_EQ(livePagerMove(1.0, 2, true), LivePagerMove::jump);
  EXPECT_EQ(livePagerMove(0.0, 4, false), LivePagerMove::jump);
  // A hair off a whole page still counts as settled, so 2.0004 gives 2, while 2.4 is between
  // pages. With four pages the last index is 3, so 4.0 gives nothing although it is whole.
  EXPECT_EQ(livePagerSettledIndex(2.0004, 4), 2);
  EXPECT_EQ(livePagerSettledIndex(2.4, 4), std::nullopt);
  EXPECT_EQ(livePagerSettledIndex(4.0, 4), std::nullopt);
}

TEST(LiveTabRules, GridColumnsByWidthAndTheRowsLastTileHoldsNext) {
  // The flag costs a column at the same width: 700 gives three without it and two with it. Without
  // it, 479 still gives two and 840 already four.
  EXPECT_EQ(liveChannelGridColumns(700, false), 3);
  EXPECT_EQ(liveChannelGridColumns(700, true), 2);
  EXPECT_EQ(liveChannelGridColumns(479, false), 2);
  EXPECT_EQ(liveChannelGridColumns(840, false), 4);
  std::vector<int> ends;
  for (int row = 0; row < 9; ++row) {
    // Tiles count from zero, so with three columns the last tile of each row is 2, 5 and 8.
    if (liveGridTileEndsRow(row, 3)) ends.push_back(row);
  }
  EXPECT_EQ(ends, (std::vector<int>{2, 5, 8}));
}

TEST(LiveTabRules, FeedSourceByCategoryKind) {
  // The members are sorted and joined with a comma, so {"b", "a"} gives "a,b": the same members in
  // another order read the same page and share one key.
  const LiveCategoryFeedSource merged = liveCategoryFeedSource(
      tabCategory("merged:news", "News", std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(merged, (LiveCategoryFeedSource{LiveCategoryFeedSource::Kind::merged, "a,b", "a,b"}));
  // A list of one member is no merge: the feed reads that member's own page under its plain id, as
  // a category without a list does.
  const LiveCategoryFeedSource one =
      liveCategoryFeedSource(tabCategory("c7", "Sport", std::vector<std::string>{"c7"}));
  EXPECT_EQ(one, (LiveCategoryFeedSource{LiveCategoryFeedSource::Kind::single, "c7", "c7"}));
  EXPECT_EQ(liveCategoryFeedSource(tabCategory("c8", "Kids")).kind,
            LiveCategoryFeedSource::Kind::single);
  // The id's prefix is what makes this an add-on feed: in type and missing members it equals "c8"
  // above. It has no list category to pass on.
  const LiveCategoryFeedSource addon = liveCategoryFeedSource(tabCategory("stremio-live:x", "TV"));
  EXPECT_EQ(addon.kind, LiveCategoryFeedSource::Kind::addon);
  EXPECT_EQ(addon.listCategoryId, std::nullopt);
}

TEST(LiveTabRules, WaitingCardFollowsWhatSyncs) {
  const DateTime now = Clock::system().now();
  Source live{.id = "s1", .isActive = true};
  live.liveSyncInProgress = true;
  live.syncUpdatedAt = now;
  Source stale = live;
  stale.id = "s2";
  // Still flagged as syncing, but its last sign of life is two hours old.
  stale.syncUpdatedAt = now.add(-std::chrono::hours(2));
  Source off = live;
  off.isActive = false;
  // Neither source counts, one for its age and one for being inactive, though both carry the flag.
  // A sync that stopped without clearing its flag therefore does not keep the waiting card up.
  EXPECT_EQ(liveSyncWaitingOf({stale, off}, now), LiveSyncWaiting{});
  const LiveSyncWaiting waiting = liveSyncWaitingOf({live}, now);
  EXPECT_TRUE(waiting.live);
  const LiveSyncWaitingTexts texts = liveSyncWaitingTexts(waiting);
  EXPECT_EQ(texts.title, "Les chaînes live arrivent");
  EXPECT_EQ(texts.pills, (std::vector<std::string>{"Chaînes live en synchronisation"}));
  // The title follows the kind of sync: live channels on their way are announced as such, content
  // alone gets the general text.
  EXPECT_EQ(liveSyncWaitingTexts({.content = true}).title, "Le direct se prépare");
}

// ---- The order a reorder sends ----

VirtualFavorite virtualFavorite(std::string id, std::string sourceId, std::string ref) {
  VirtualFavorite f;
  f.id = std::move(id);
  f.sourceId = std::move(sourceId);
  f.sourceLocalRef = std::move(ref);
  return f;
}

TEST(LiveFavoritesOrder, MovedLiveFavoritesLeadFilmsAndPlaceholdersGoLast) {
  FavoritesList list;
  // The first letter decides the type: F1 and F2 are films, the others live. The films stand
  // between and behind the live channels so that the result shows them being moved.
  for (const char* id : {"A", "coming_soon_X", "B", "F1", "C", "F2"}) {
    const std::string text = id;
    list.channels.push_back(tabChannel(text, text[0] == 'F' ? "movie" : "live"));
    list.favoriteIdByChannel[text] = "fav-" + text;
  }
  // The placeholder is given the type of a film, so its last place can come only from its id: as a
  // plain film it would lead F1, which it precedes in the list.
  list.channels[1].type = "movie";
  const std::vector<Channel> moved = {tabChannel("C"), tabChannel("A"), tabChannel("B")};
  const LiveFavoritesOrder order = liveFavoritesOrder(moved, &list);
  // The moved channels lead in their new order, C, A, B. The films follow in the list's own order,
  // and the placeholder closes.
  EXPECT_EQ(order.channelIds,
            (std::vector<std::string>{"C", "A", "B", "F1", "F2", "coming_soon_X"}));
  ASSERT_TRUE(order.byFavoriteId());
  // The two lists run in parallel: the id at each position belongs to the channel at the same
  // position.
  EXPECT_EQ(order.favoriteIds, (std::vector<std::string>{"fav-C", "fav-A", "fav-B", "fav-F1",
                                                         "fav-F2", "fav-coming_soon_X"}));

  // One channel without a findable id: the whole order as channel ids.
  list.favoriteIdByChannel.erase("B");
  // B has lost its id and no virtual favourite can supply one. One gap is enough to give up the
  // favourite ids for the whole order, while the channel ids stay complete at six.
  const LiveFavoritesOrder partial = liveFavoritesOrder(moved, &list);
  EXPECT_FALSE(partial.byFavoriteId());
  EXPECT_EQ(partial.channelIds.size(), 6u);
}

TEST(LiveFavoritesOrder, IdsComeFromVirtualFavoritesByTitleOrSourceReference) {
  FavoritesList list;
  VirtualFavorite film;
  film.id = "v-film";
  film.tmdbId = 42;
  film.type = "movie";
  // "v-old" and "v-guide" share source and reference. The later one wins, so L1 resolves to
  // "v-guide" below.
  list.virtualFavorites = {virtualFavorite("v-old", "s1", "guide.one"), film,
                           virtualFavorite("v-guide", "s1", "guide.one"),
                           virtualFavorite("v-other", "s2", "guide.two")};
  Channel byGuide = tabChannel("L1");
  byGuide.tvgId = "guide.one";
  Channel byOwnId = tabChannel("L2");
  // An id on the channel itself needs no lookup, which is why this channel resolves even with a
  // null list at the end of the test.
  byOwnId.virtualFavoriteId = "v-own";
  Channel filmRow = tabChannel("F", "movie");
  filmRow.tmdbId = 42;
  // Only the film is in the list: the live channels come from the first argument, and the film is
  // added behind them with the id found through tmdbId 42.
  list.channels.push_back(filmRow);
  Channel otherSource = tabChannel("L3");
  otherSource.tvgId = "guide.two";  // the favourite of that reference is of s2

  const LiveFavoritesOrder order = liveFavoritesOrder({byGuide, byOwnId}, &list);
  EXPECT_EQ(order.favoriteIds, (std::vector<std::string>{"v-guide", "v-own", "v-film"}));
  EXPECT_FALSE(liveFavoritesOrder({byGuide, otherSource}, &list).byFavoriteId());
  // Without a list read, the live order alone.
  EXPECT_EQ(liveFavoritesOrder({byOwnId}, nullptr).favoriteIds,
            (std::vector<std::string>{"v-own"}));
}

// ---- The tab and its feeds over replaced cells ----

// Page cells answering with the channels a test sets, remembering the keys
// they were read for.
struct TabPages {
  // Merged pages are looked up by their joined key, such as "a,b", single ones by category id. A
  // key no test has set gives an empty page, since operator[] creates an empty entry.
  std::map<std::string, std::vector<Channel>> channels;
  // Each build appends its key, so the length of a log is the number of reads and a refresh shows
  // as one more entry.
  std::vector<std::string> merged;
  std::vector<std::string> single;
  bool more = false;
};

CategoryPage tabPageOf(const std::vector<Channel>& channels, bool more) {
  CategoryPage page;
  // Each channel is copied into a pointer of its own, so a later change to the test's map leaves
  // pages already read as they were.
  for (const Channel& c : channels) page.channels.push_back(std::make_shared<const Channel>(c));
  // The total is the size of this page even when `more` is set; only hasMore says that there is
  // something further to load.
  page.totalCount = static_cast<int64_t>(channels.size());
  page.hasMore = more;
  return page;
}

class TabMergedPages : public MergedLiveCategoryPageNotifier {
 public:
  // The base is initialised before the members, so it is given the key while it is still whole;
  // the move into key_ comes after.
  TabMergedPages(std::string key, TabPages* pages)
      : MergedLiveCategoryPageNotifier(key), key_(std::move(key)), pages_(pages) {}
  QCoro::Task<CategoryPage> build(state::Ref&) override {
    pages_->merged.push_back(key_);
    co_return tabPageOf(pages_->channels[key_], pages_->more);
  }

 private:
  std::string key_;
  TabPages* pages_;
};

class TabSinglePages : public CategoryPageNotifier {
 public:
  // The page key goes to the base whole, but build() notes and looks up its category id alone:
  // other parts of the key make no difference to the answer.
  TabSinglePages(CategoryPageKey key, TabPages* pages)
      : CategoryPageNotifier(key), key_(std::move(key)), pages_(pages) {}
  QCoro::Task<CategoryPage> build(state::Ref&) override {
    pages_->single.push_back(key_.categoryId);
    co_return tabPageOf(pages_->channels[key_.categoryId], pages_->more);
  }

 private:
  CategoryPageKey key_;
  TabPages* pages_;
};

// What a feed asked to open, reduced to the values the tests compare: the channel's id, the length
// of the list handed over with it and the category passed along.
struct OpenedChannel {
  std::string id;
  size_t listSize = 0;
  std::optional<std::string> categoryId;
};

// The Live tab's view over a model of the test's.
const char* kLiveTabViewScene = R"(
import QtQuick
import Ombrix.Live
LiveTabView {
    id: view
    required property LiveTabModel tab
    model: view.tab
    reducedMotion: true
}
)";

// The replaced providers read this fixture's own members when they build. A test can therefore
// change categories, sources or pages before openTab(); a change made later is seen only once the
// provider is built again.
class LiveTabViews : public ::testing::Test {
 protected:
  void SetUp() override {
    // Storage in memory keeps each test's writes to itself. It is process-wide, so TearDown resets
    // it, after the container has been disposed of.
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
    // The members of the first category are out of order on purpose of the sorted key "a,b". "c7"
    // is a merge of one, and "c9" has no list of members and gets no channels, so its feed is
    // empty.
    categories = {tabCategory("merged:news", "News", std::vector<std::string>{"b", "a"}),
                  tabCategory("c7", "Sport", std::vector<std::string>{"c7"}),
                  tabCategory("c9", "Empty")};
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(liveDirectCategoriesProvider.overrideWith(
        [this](state::Ref&) -> QCoro::Task<std::vector<CategoryWithChannels>> {
          co_return categories;
        }));
    overrides.push_back(
        sourcesProvider.overrideWith([this](state::Ref&) -> QCoro::Task<ProfileScopedList<Source>> {
          co_return ProfileScopedList<Source>(std::nullopt, sources);
        }));
    using MergedFamily =
        state::Family<state::AsyncNotifierProvider<MergedLiveCategoryPageNotifier>, std::string>;
    // The family is replaced as a whole: its builder runs with a key and makes a notifier that
    // remembers it, which is how the log can name the page that was read.
    overrides.push_back(mergedLiveCategoryPageProvider.overrideWith(
        MergedFamily([this](state::ProviderId id, const std::string& key) {
          return state::AsyncNotifierProvider<MergedLiveCategoryPageNotifier>(
              std::move(id), state::autoDispose(),
              [this, key] { return std::make_shared<TabMergedPages>(key, &pages); });
        })));
    using SingleFamily =
        state::Family<state::AsyncNotifierProvider<CategoryPageNotifier>, CategoryPageKey>;
    // Both families share one TabPages but write to separate logs, so a test can tell a merged
    // read from a single one.
    overrides.push_back(categoryPageProvider.overrideWith(
        SingleFamily([this](state::ProviderId id, const CategoryPageKey& key) {
          return state::AsyncNotifierProvider<CategoryPageNotifier>(
              std::move(id), state::autoDispose(),
              [this, key] { return std::make_shared<TabSinglePages>(key, &pages); });
        })));
    // The guide mode's grid reads its programmes from an empty database.
    overrides.push_back(test::appDatabaseIn(dir.path()));
    // No backend here: the live home finds no profile at once.
    overrides.push_back(test::noProfileOverride());
    // The overrides are moved in here, so each replacement has to be in the vector by now.
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
  }
  void TearDown() override {
    // The feeds go first, then the tab that made them, then the container they read from; the
    // storage is reset last, when nothing of the test can use it.
    feeds.clear();
    tab.reset();
    test::await(container->dispose());
    TokenStorage::resetForTesting();
  }

  // Opens a tab in place of any earlier one and waits until it has left loading. The reference
  // lasts until the next openTab() or TearDown, which destroy the model behind it.
  LiveTabModel& openTab(double width = 1280) {
    LiveTabModel::Services services;
    services.container = container.get();
    services.feedServices = [this] {
      LiveTabFeedServices s;
      s.openChannel = [this](QObject*, const Channel& channel, const std::vector<Channel>& list,
                             const std::string&, const std::optional<std::string>& categoryId) {
        opened.push_back({channel.id, list.size(), categoryId});
      };
      s.showError = [this](const QString& message) { errors << message; };
      return s;
    };
    tab = std::make_unique<LiveTabModel>(std::move(services));
    tab->setWidth(width);
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function that
    // returns a reference cannot do. The same holds for feed().
    EXPECT_TRUE(processEventsUntil([&] { return tab->status() != LiveTabModel::Status::loading; }));
    return *tab;
  }
  // Needs an open tab. Each feed gets an owner object of its own and waits until it has left
  // loading, so a test can read its status at once.
  LiveTabFeedModel& feed(const std::string& id) {
    feeds.push_back(std::make_unique<QObject>());
    LiveTabFeedModel* made = tab->createFeed(QString::fromStdString(id), feeds.back().get());
    // The owner is the parent and deletes the feed with itself, so clearing `feeds` is all the
    // cleanup there is.
    made->setParent(feeds.back().get());
    EXPECT_TRUE(
        processEventsUntil([&] { return made->status() != LiveTabFeedModel::Status::loading; }));
    return *made;
  }
  // Writes through the provider and not through the model, so a tab that is already open has to
  // follow the change. Running the events lets it do so before the test reads on.
  void storedMode(LiveDisplayMode mode) {
    test::await(container->read(liveDisplayModeProvider.notifier()).set(mode));
    QCoreApplication::processEvents();
  }

  // Declared before the container, so the directory with the database outlives it. The members the
  // overrides read stand before it for the same reason.
  test::TempDir dir;
  std::vector<CategoryWithChannels> categories;
  std::vector<Source> sources;
  TabPages pages;
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<LiveTabModel> tab;
  std::vector<std::unique_ptr<QObject>> feeds;
  std::vector<OpenedChannel> opened;
  QStringList errors;
};

TEST_F(LiveTabViews, WithoutSelectionTheHomeChipShowsWithoutHeader) {
  LiveTabModel& model = openTab();
  ASSERT_EQ(model.status(), LiveTabModel::Status::content);
  EXPECT_EQ(model.entries()->ids(), (std::vector<std::string>{kLiveTabHomeId, kLiveTabFavoritesId,
                                                              "merged:news", "c7", "c9"}));
  EXPECT_EQ(model.selectedEntry(), kLiveTabHomeId);
  EXPECT_FALSE(model.headerShown());
  const QModelIndex home = model.entries()->index(0);
  EXPECT_TRUE(model.entries()->data(home, LiveTabEntriesModel::SelectedRole).toBool());

  // Home and favourites come first and take indexes 0 and 1, so the categories start at 2 and 3 is
  // "c7".
  model.select(3);
  EXPECT_EQ(model.selectedEntry(), "c7");
  EXPECT_TRUE(model.headerShown());
  EXPECT_EQ(model.heading(), "Sport");
  // A stored id that no longer names a category shows the home, uncleared.
  model.selectId("gone");
  EXPECT_EQ(model.selectedEntry(), kLiveTabHomeId);
  // The entry shown and the stored selection may differ: selectedEntry() falls back to the home
  // while the provider keeps the id as it was given.
  EXPECT_EQ(container->read(liveBrowseProvider).selectedCategoryId, "gone");
}

// The heading cleans the category's name, but never to nothing.
TEST_F(LiveTabViews, AHeadingThatCleansToNothingShowsTheRawName) {
  // Cleaning leaves nothing of "TV" or of "|FR| TV", so both show in full, prefix included. "|FR|
  // Cinema" keeps a word and so loses just its prefix. All are added before openTab(), which reads
  // the categories.
  categories.push_back(tabCategory("c11", "TV"));
  categories.push_back(tabCategory("c12", "|FR| TV"));
  categories.push_back(tabCategory("c13", "|FR| Cinema"));
  LiveTabModel& model = openTab();
  ASSERT_EQ(model.status(), LiveTabModel::Status::content);
  for (const auto& [id, heading] : std::vector<std::pair<std::string, QString>>{
           {"c11", "TV"}, {"c12", "|FR| TV"}, {"c13", "Cinema"}}) {
    model.selectId(QString::fromStdString(id));
    ASSERT_EQ(model.selectedEntry(), id);
    EXPECT_EQ(model.heading(), heading) << id;
  }
}

TEST_F(LiveTabViews, ModeButtonCyclesByLayoutAndSwipesOnlyWideOutsideTheGuide) {
  LiveTabModel& model = openTab(1280);
  EXPECT_EQ(model.displayMode(), LiveTabModel::Mode::list);
  std::vector<LiveTabModel::Mode> seen;
  for (int i = 0; i < 3; ++i) {
    model.cycleDisplayMode();
    // The new mode reaches the model through the event loop, so it is read only after the events
    // have run.
    QCoreApplication::processEvents();
    seen.push_back(model.displayMode());
  }
  EXPECT_EQ(seen,
            (std::vector<LiveTabModel::Mode>{LiveTabModel::Mode::grid, LiveTabModel::Mode::epg,
                                             LiveTabModel::Mode::list}));
  // Index 2 is "merged:news", so the swipe to the left lands on "c7". The next one, at 120, stays
  // below the speed of 300 and changes nothing.
  model.select(2);
  model.swipeEnded(-900);
  EXPECT_EQ(model.selectedEntry(), "c7");
  model.swipeEnded(-120);
  EXPECT_EQ(model.selectedEntry(), "c7");
  // In the list a swipe at 900 would go back to "merged:news"; in the guide the selection has to
  // stay.
  storedMode(LiveDisplayMode::epg);
  model.swipeEnded(900);
  EXPECT_EQ(model.selectedEntry(), "c7");

  // Phones: list and grid only; the guide button leaves the pager.
  storedMode(LiveDisplayMode::list);
  // At 500 wide the cycle has two steps: the second press comes back to the list without passing
  // through the guide.
  model.setWidth(500);
  EXPECT_TRUE(model.phoneLayout());
  model.cycleDisplayMode();
  QCoreApplication::processEvents();
  EXPECT_EQ(model.displayMode(), LiveTabModel::Mode::grid);
  model.cycleDisplayMode();
  QCoreApplication::processEvents();
  EXPECT_EQ(model.displayMode(), LiveTabModel::Mode::list);
  // The width is still 500 here, yet phoneLayout() turns false: it depends on the mode as well as
  // on the width.
  model.showGuide();
  QCoreApplication::processEvents();
  EXPECT_EQ(model.displayMode(), LiveTabModel::Mode::epg);
  EXPECT_FALSE(model.phoneLayout());
}

TEST_F(LiveTabViews, TheReplaySwitchShowsFromSixHundredWideAndStartsLive) {
  LiveTabModel& model = openTab(1280);
  EXPECT_TRUE(model.switchShown());
  EXPECT_EQ(model.liveMode(), LiveTabModel::LiveMode::live);
  EXPECT_FALSE(model.replayShown());
  model.setLiveMode(LiveTabModel::LiveMode::replay);
  EXPECT_TRUE(model.replayShown());
  model.setWidth(599);  // a phone: the channels, whatever was chosen
  EXPECT_FALSE(model.switchShown());
  EXPECT_FALSE(model.replayShown());
  // 600 is inside the range and 599 is not. Replay is back without being chosen again, so a narrow
  // width hides the choice but must not reset it.
  model.setWidth(600);
  EXPECT_TRUE(model.replayShown());
  // This replaces the tab, so `model` refers to a destroyed object from here on.
  EXPECT_EQ(openTab(1280).liveMode(), LiveTabModel::LiveMode::live);  // made afresh
}

TEST_F(LiveTabViews, PagerSettlesOnEntriesAndChipScrollsOncePerChange) {
  LiveTabModel& model = openTab(500);
  std::vector<std::pair<int, int>> scrolls;
  QObject::connect(&model, &LiveTabModel::chipScrollRequested,
                   [&](int index, int duration) { scrolls.emplace_back(index, duration); });
  // 2.0 is a whole page and selects index 2, "merged:news". 2.5 is between two pages and leaves
  // the selection alone.
  model.pagerSettled(2.0);
  EXPECT_EQ(model.selectedEntry(), "merged:news");
  model.pagerSettled(2.5);
  EXPECT_EQ(model.selectedEntry(), "merged:news");
  // The selection is at 2, so a pager on 1.0 is one page away and animates. After select(4) a
  // pager on 2.0 is two pages away and jumps.
  EXPECT_EQ(model.pagerMove(1.0), LiveTabModel::PagerMove::animate);
  model.select(4);
  EXPECT_EQ(model.pagerMove(2.0), LiveTabModel::PagerMove::jump);
  // Choosing the entry that is already selected asks for no scroll, which is why {4, 120} appears
  // once in the expected list.
  model.select(4);
  model.setReducedMotion(true);
  model.select(3);
  // From page 4 to entry 3 is a neighbour's distance, which would animate. Reduced motion makes it
  // a jump and brings the chip's scroll from 120 down to 0.
  EXPECT_EQ(model.pagerMove(4.0), LiveTabModel::PagerMove::jump);
  EXPECT_EQ(scrolls, (std::vector<std::pair<int, int>>{{2, 120}, {4, 120}, {3, 0}}));
}

TEST_F(LiveTabViews, MergedFeedReadsTheSortedKeyAndPlaysWithIt) {
  // Stored under the sorted key although the category lists b before a: a feed that joined its
  // members unsorted would find an empty page.
  pages.channels["a,b"] = {tabChannel("n1"), tabChannel("n2")};
  pages.more = true;
  openTab();
  LiveTabFeedModel& news = feed("merged:news");
  ASSERT_EQ(news.status(), LiveTabFeedModel::Status::ready);
  EXPECT_EQ(pages.merged, (std::vector<std::string>{"a,b"}));
  EXPECT_TRUE(pages.single.empty());
  EXPECT_TRUE(news.hasMore());
  news.tiles()->tapped(1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].id, "n2");
  EXPECT_EQ(opened[0].listSize, 2u);
  // The key the page was read with is also the category the opening carries, together with the
  // whole list of two channels and not just the one tapped.
  EXPECT_EQ(opened[0].categoryId, "a,b");
}

TEST_F(LiveTabViews, OneMemberFeedUsesItsSinglePageAndGridRowsHoldNext) {
  pages.channels["c7"] = {tabChannel("s1"), tabChannel("s2"), tabChannel("s3")};
  // Stored before the tab opens, so the feed starts out as a grid.
  storedMode(LiveDisplayMode::grid);
  openTab(700);
  LiveTabFeedModel& sport = feed("c7");
  // The feed has a width of its own besides the tab's, and the columns follow from it: 700 gives
  // three, as in the column rule.
  sport.setWidth(700);
  EXPECT_EQ(pages.single, (std::vector<std::string>{"c7"}));
  EXPECT_TRUE(sport.grid());
  EXPECT_EQ(sport.columns(), 3);
  EXPECT_FALSE(sport.hasMore());
  sport.tiles()->tapped(0);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].categoryId, "c7");
}

// A programme on air with a picture (the guide's preview counts) widens
// the tiles and their grid cells; the phone grid shows programme cards of
// their extent, and the phone list never shows the artwork.
TEST_F(LiveTabViews, ProgrammeArtworkWidensTheTilesButNeverThePhoneList) {
  // The guide id ties a channel to its programmes; without one the programme published below would
  // find no tile.
  Channel one = tabChannel("one");
  one.tvgId = "guide.one";
  Channel two = tabChannel("two");
  two.tvgId = "guide.two";
  pages.channels["c7"] = {one, two};
  storedMode(LiveDisplayMode::grid);
  LiveTabModel& model = openTab(1280);
  LiveTabFeedModel& sport = feed("c7");
  ASSERT_EQ(sport.status(), LiveTabFeedModel::Status::ready);
  ASSERT_TRUE(sport.grid());
  EXPECT_FALSE(sport.largeMedia());
  // 144 is the height of a cell without artwork, the starting point for the comparison with 190
  // below.
  EXPECT_EQ(sport.cellHeight(), 144);

  const DateTime now = container->clock().now();
  // On air now: it began 600 seconds ago and has 3000 to go. Source "s1" and "guide.two" make it
  // the second channel's programme.
  LocalEpgProgramsRowPatch match = LocalEpgProgramsRowPatch::insert(
      "p1", "s1", "guide.two", "Match", now.add(std::chrono::seconds(-600)),
      now.add(std::chrono::seconds(3000)));
  match.iconUrl = std::string("http://img.test/match.jpg");
  // Published as a preview, without a write to the database. The feed hears of it asynchronously,
  // hence the wait.
  container->read(epgPreviewProvider.notifier()).publish("s1", {match});
  ASSERT_TRUE(processEventsUntil([&] { return sport.largeMedia(); }));
  // One picture on one tile raises the cell height of the feed from 144 to 190, although the first
  // channel has no programme.
  EXPECT_EQ(sport.cellHeight(), 190);
  EXPECT_EQ(sport.tiles()
                ->data(sport.tiles()->index(1), LiveChannelTilesModel::ProgrammeImageUrlRole)
                .toString(),
            "http://img.test/match.jpg");

  model.setWidth(500);
  QCoreApplication::processEvents();
  ASSERT_TRUE(model.phoneLayout());
  EXPECT_EQ(sport.tiles()->layout(), LiveChannelTilesModel::Layout::ProgrammeCompact);
  EXPECT_TRUE(sport.largeMedia());
  // The first argument stands for the artwork. Without it the parts on the next line add up to 52
  // + 46 + 16.8 + 39 + 14 = 167.8.
  EXPECT_DOUBLE_EQ(sport.cellHeight(), LiveChannelTilesModel::compactProgrammeExtent(true, 1));
  EXPECT_DOUBLE_EQ(LiveChannelTilesModel::compactProgrammeExtent(false, 1),
                   52 + 46 + 12 * 1.4 + 15 * 2.6 + 10 * 1.4);

  // The picture is still published and the width still 500; only the mode changes. That alone has
  // to drop the large media.
  storedMode(LiveDisplayMode::list);
  ASSERT_EQ(sport.tiles()->layout(), LiveChannelTilesModel::Layout::Programme);
  EXPECT_FALSE(sport.largeMedia());
}

TEST_F(LiveTabViews, AnEmptyCategoryWaitsWhileLiveChannelsSync) {
  Source syncing{.id = "s1", .isActive = true};
  syncing.liveSyncInProgress = true;
  // The time must be recent: a sync whose last update is hours old does not count as running.
  syncing.syncUpdatedAt = Clock::system().now();
  sources = {syncing};
  openTab();
  LiveTabFeedModel& waiting = feed("c9");
  EXPECT_EQ(waiting.status(), LiveTabFeedModel::Status::waiting);
  EXPECT_EQ(waiting.waitingTitle(), "Les chaînes live arrivent");
  EXPECT_EQ(waiting.waitingPills(), QStringList{"Chaînes live en synchronisation"});

  sources.clear();
  // The provider reads `sources` only when it builds, so clearing the vector changes nothing by
  // itself. The invalidation makes it build again, and the open feed has to turn from waiting to
  // empty.
  container->invalidate(sourcesProvider);
  ASSERT_TRUE(
      processEventsUntil([&] { return waiting.status() == LiveTabFeedModel::Status::empty; }));
}

TEST_F(LiveTabViews, AnEmptyCatalogueWaitsOrShowsTheEmptyState) {
  categories.clear();
  Source syncing{.id = "s1", .isActive = true};
  syncing.contentSyncInProgress = true;
  syncing.syncUpdatedAt = Clock::system().now();
  sources = {syncing};
  // With no category at all the tab itself waits, before any feed is made. A content sync is
  // enough for that; no live sync is running here.
  EXPECT_EQ(openTab().status(), LiveTabModel::Status::waiting);
  EXPECT_TRUE(tab->waitingContent());
  EXPECT_FALSE(tab->headerShown());
}

// The tab's view over the same cells: a chip click, a tile click, and
// swipes with the mouse (fast enough, too slow).
TEST_F(LiveTabViews, SceneChipsTilesAndSwipes) {
  pages.channels["c7"] = {tabChannel("s1"), tabChannel("s2")};
  LiveTabModel& model = openTab(1280);
  QQmlEngine engine;
  test::QmlWarnings warnings(engine);
  test::QuickScene scene(engine, QByteArray(kLiveTabViewScene), QUrl("qrc:/live_tab_scene.qml"),
                         1280, 800, {{"tab", QVariant::fromValue(&model)}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  ASSERT_NE(scene.find("liveChip-c7"), nullptr);
  EXPECT_FALSE(scene.find("liveTabHeading")->isVisible());
  scene.click(scene.find("liveChip-c7"));
  EXPECT_EQ(model.selectedEntry(), "c7");
  // The feed loads after the click, so the list is looked up afresh on each pass and must be
  // visible and filled before a tile is asked for.
  ASSERT_TRUE(processEventsUntil([&] {
    QQuickItem* list = scene.find("liveTabList");
    return list && list->isVisible() && list->property("count").toInt() == 2;
  }));
  EXPECT_TRUE(scene.find("liveTabHeading")->isVisible());
  QQuickItem* list = scene.find("liveTabList");
  QQuickItem* tile = nullptr;
  // The view creates delegates as it needs them and returns null for a row without one, so the
  // tile is checked before the click. Index 1 is "s2".
  QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, tile), Q_ARG(int, 1));
  ASSERT_NE(tile, nullptr);
  scene.click(tile);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].id, "s2");
  EXPECT_EQ(opened[0].categoryId, "c7");

  // Too slow a drag changes nothing; a fast one to the left moves on.
  scene.drag({700, 500}, {600, 500}, 60);
  EXPECT_EQ(model.selectedEntry(), "c7");
  scene.drag({900, 500}, {400, 500}, 8);
  // To the left means the next entry, and "c9" follows "c7" in the strip.
  EXPECT_EQ(model.selectedEntry(), "c9");
  for (const QString& line : warnings.lines()) {
    // The live home's view and the offset store land beside this view; no
    // application content runs here.
    EXPECT_TRUE(line.contains("LiveHomeView") || line.contains("LiveScrollOffsets") ||
                line.contains("StartupGate"))
        << line.toStdString();
  }
}

// In Arabic the Live / Replay switch and the chips start at the right
// edge, the side inset from it (the Live segment and the Home chip first).
TEST_F(LiveTabViews, ArabicStartsTheModeSwitchAndTheChipsAtTheRightEdge) {
  // Set before the tab and the scene are made, so that both start out in a right-to-left language.
  AppLocalizations::instance().setLocale({"ar", ""});
  LiveTabModel& model = openTab(1280);
  ASSERT_TRUE(model.switchShown());
  QQmlEngine engine;
  test::QuickScene scene(engine, QByteArray(kLiveTabViewScene), QUrl("qrc:/live_tab_scene.qml"),
                         1280, 800, {{"tab", QVariant::fromValue(&model)}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  scene.frame();
  const double end = 1280 - Responsive::horizontalPadding(1280.0);
  const auto rect = [](QQuickItem* item) {
    // The rectangles are compared in the scene's coordinates: the items have different parents, so
    // their own positions would not be comparable.
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  };
  QQuickItem* live = scene.find("liveModeLive");
  QQuickItem* replay = scene.find("liveModeReplay");
  ASSERT_TRUE(live && replay);
  EXPECT_DOUBLE_EQ(rect(live).right(), end);
  // Only the order is checked: the Replay segment lies to the left of Live without overlapping it,
  // whatever the gap between them.
  EXPECT_LE(rect(replay).right(), rect(live).left());
  QQuickItem* chips = scene.find("liveTabChips");
  ASSERT_TRUE(chips);
  QQuickItem* first = nullptr;
  QMetaObject::invokeMethod(chips, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, first), Q_ARG(int, 0));
  ASSERT_TRUE(first);
  EXPECT_DOUBLE_EQ(rect(first).right(), end);
  // The locale belongs to the whole process: left in Arabic, it would carry over into later tests
  // that set none.
  AppLocalizations::instance().setLocale({"en", ""});
}

// A long press on a channel of the guide mode opens the channel's quick
// actions; their "Replay" opens the catch-up programmes of that channel.
TEST_F(LiveTabViews, GuideLongPressOpensQuickActionsAndReplayTheCatchUp) {
  pages.channels["c7"] = {tabChannel("s1"), tabChannel("s2")};
  // The guide model is there because the stored mode is the guide's when the feed is made.
  storedMode(LiveDisplayMode::epg);
  openTab(1280);
  LiveTabFeedModel& sport = feed("c7");
  ASSERT_NE(sport.guide(), nullptr);
  std::vector<std::string> sheets;
  std::vector<std::string> catchups;
  LiveChannelQuickActionsServices actions;
  actions.showSheet = [&](Channel channel,
                          std::function<void()>) -> QCoro::Task<std::optional<Channel>> {
    sheets.push_back(channel.id);
    // Returning the channel stands for the choice of "Replay"; the host passes it on to
    // showCatchupPrograms.
    co_return channel;  // "Replay"
  };
  actions.showCatchupPrograms = [&](Channel channel) -> QCoro::Task<void> {
    catchups.push_back(channel.id);
    co_return;
  };
  // The host has to exist before the long press. It is declared after the two vectors its
  // callbacks write to, so it is also gone before them.
  const LiveChannelQuickActionsHost host(actions);
  sport.guide()->longPressChannel(1);
  // The catch-up is the last step, so once it has been recorded the sheet's entry is there as
  // well. Row 1 of the guide is "s2" in both.
  ASSERT_TRUE(processEventsUntil([&] { return !catchups.empty(); }));
  EXPECT_EQ(sheets, std::vector<std::string>{"s2"});
  EXPECT_EQ(catchups, std::vector<std::string>{"s2"});
}

// A drag past the top of the tiles, and F5 on a tile, read the feed's page
// again; a drag inside the list does not.
TEST_F(LiveTabViews, SceneRefreshesTheFeedByAPullOrF5) {
  pages.channels["c7"] = {tabChannel("s1"), tabChannel("s2")};
  LiveTabModel& model = openTab(1280);
  QQmlEngine engine;
  test::QuickScene scene(engine, QByteArray(kLiveTabViewScene),
                         QUrl("qrc:/live_tab_pull_scene.qml"), 1280, 800,
                         {{"tab", QVariant::fromValue(&model)}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  model.selectId("c7");
  QQuickItem* list = nullptr;
  ASSERT_TRUE(processEventsUntil([&] {
    list = scene.find("liveTabList");
    return list && list->isVisible() && list->property("count").toInt() == 2;
  }));
  scene.frame();
  // Opening the feed has already read the page, so the refreshes are counted from here and not
  // from zero.
  const size_t reads = pages.single.size();
  // A point 20 pixels below the list's top edge, in scene coordinates, as the drag needs them.
  const QPointF top = list->mapToScene(QPointF(list->width() / 2, 20));
  scene.drag(top, top + QPointF(0, 40), 10);
  // 40 pixels from the top is too short a pull to refresh; the 300 of the next drag are enough,
  // and they must cause exactly one read.
  EXPECT_EQ(pages.single.size(), reads) << "a short drag refreshed";
  scene.drag(top, top + QPointF(0, 300), 30);
  ASSERT_TRUE(processEventsUntil([&] { return pages.single.size() == reads + 1; }))
      << pages.single.size() - reads;
  // The list has to be filled again before a tile is taken from it.
  ASSERT_TRUE(processEventsUntil([&] { return list->property("count").toInt() == 2; }));
  QQuickItem* tile = nullptr;
  QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, tile), Q_ARG(int, 0));
  ASSERT_NE(tile, nullptr);
  // A key press goes to the item with focus, so the tile must have it before F5 is sent.
  tile->forceActiveFocus();
  scene.tap(Qt::Key_F5);
  EXPECT_TRUE(processEventsUntil([&] { return pages.single.size() == reads + 2; }));
}

// ---- The favourites reorder against the stand-in ----

class LiveFavoritesReorder : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    const std::string owner = signUp("reorder@example.com");
    profile = standin::insertProfile(backend->db(), owner, {{"name", "Ana"}}, 1000);
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(standinClientOverride());
    overrides.push_back(test::appDatabaseIn(dir.path()));
    // The favourites' source: a rebuild of the list from its device copy
    // keeps only the favourites of the sources at hand.
    overrides.push_back(sourcesProvider.overrideWithData(
        ProfileScopedList<Source>(std::nullopt, {Source{.id = "s1", .isActive = true}})));
    overrides.push_back(liveDirectCategoriesProvider.overrideWith(
        [](state::Ref&) -> QCoro::Task<std::vector<CategoryWithChannels>> {
          co_return std::vector<CategoryWithChannels>{tabCategory("c1", "News")};
        }));
    overrides.push_back(directLiveFavoritesProvider.overrideWith(
        [this](state::Ref& ref) -> QCoro::Task<ChannelListRef> {
          // Watching the favourites list makes this provider build again whenever that list
          // changes. The channels still come from `live`, so they stay in the order A, B, C even
          // after a saved reorder.
          auto reading = ref.watch(favoritesListProvider.future());
          co_await std::move(reading);
          co_return std::make_shared<const std::vector<Channel>>(live);
        }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    // The profile is selected and loaded before the first toggle, so the favourites are added with
    // it in place.
    container->read(selectedProfileIdProvider.notifier()).select(profile);
    test::await(container->read(currentProfileProvider.future()));
    for (const char* id : {"A", "B", "C"}) {
      Channel c = tabChannel(id);
      c.tvgId = std::string("guide.") + id;
      c.sourceLocalRef = c.tvgId;  // the favourite's reference; the guide id finds it
      live.push_back(c);
      // Awaited one at a time, so the favourites are added in the order A, B, C.
      test::await(favoriteIdsNotifier(*container)->toggleChannel(c));
    }
    // The list the feed reads has the server's favourite ids once the
    // toggles' refresh is in (until then it holds the optimistic ones).
    EXPECT_TRUE(processEventsUntil([&] {
      // The order is sent by favourite ids, so a test that began with optimistic ids would send
      // ones the backend does not know.
      const auto list = container->read(favoritesListProvider).valueOrNull();
      return list && list->virtualFavorites.size() == 3 &&
             std::none_of(list->virtualFavorites.begin(), list->virtualFavorites.end(),
                          [](const VirtualFavorite& f) { return f.id.starts_with("optimistic:"); });
    }));
  }
  void TearDown() override {
    // The favourites' reload after a saved order ends here: against the
    // stopped stand-in it would fail, and its retry would land in the next
    // test, where it marks that test's backend unreachable.
    (void)processEventsUntil([&] { return !container->read(favoritesListProvider).isLoading(); });
    // The feed goes before its tab and the tab before the container. The backend is taken down
    // last, once nothing here reads from it.
    feedOwner.reset();
    tab.reset();
    test::await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }
  // Makes the tab and its favourites feed and waits for all three channels, not just for a ready
  // status, since the tests move row 2.
  LiveTabFeedModel& favourites() {
    tab = std::make_unique<LiveTabModel>(LiveTabModel::Services{
        .container = container.get(), .feedServices = [this] {
          LiveTabFeedServices s;
          s.showError = [this](const QString& message) { errors << message; };
          return s;
        }});
    tab->setWidth(1280);
    feedOwner = std::make_unique<QObject>();
    LiveTabFeedModel* made = tab->createFeed(kLiveTabFavoritesId, feedOwner.get());
    made->setParent(feedOwner.get());
    EXPECT_TRUE(processEventsUntil([&] {
      return made->status() == LiveTabFeedModel::Status::ready && made->channels().size() == 3;
    }));
    return *made;
  }
  // The toggles of SetUp are recorded too, so the calls are narrowed to the PUTs on the reorder
  // path. Empty means that no order has been sent.
  std::vector<std::string> reorderBodies() {
    std::vector<std::string> bodies;
    for (const standin::RecordedCall& call : backend->calls()) {
      if (call.method == "PUT" && call.path.find("/favorites/reorder") != std::string::npos) {
        bodies.push_back(call.body);
      }
    }
    return bodies;
  }

  test::TempDir dir;
  std::string profile;
  std::vector<Channel> live;
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<LiveTabModel> tab;
  std::unique_ptr<QObject> feedOwner;
  QStringList errors;
};

TEST_F(LiveFavoritesReorder, LeavingReorderSendsTheNewOrderByFavoriteIds) {
  LiveTabFeedModel& feed = favourites();
  // Index 1 is the favourites entry; it must be selected before reordering is switched on.
  tab->select(1);
  tab->setReordering(true);
  ASSERT_TRUE(feed.reordering());
  // Row 2 moves to place 0, so A, B, C becomes C, A, B.
  feed.moveReorderRow(2, 0);
  EXPECT_EQ(feed.reorderRows().front().toMap().value("channelId").toString(), "C");
  tab->setReordering(false);
  ASSERT_TRUE(processEventsUntil([&] { return !reorderBodies().empty(); }))
      << errors.join(", ").toStdString();
  const auto body = nlohmann::json::parse(reorderBodies().front());
  // The field is there only if each channel found its favourite id; with one missing the order
  // would go out as channel ids.
  ASSERT_TRUE(body.contains("favorite_ids")) << body.dump();
  // The stand-in keeps the new order: C, A, B by their references.
  const auto storedRefs = [&] {
    // The rows are read by position and named by their reference, which is known beforehand,
    // unlike the ids the backend gave them.
    std::vector<std::string> refs;
    for (const auto& row : backend->db().query(
             "SELECT body FROM favorites WHERE profile_id = ? ORDER BY position", {profile})) {
      refs.push_back(nlohmann::json::parse(row[0].text).value("source_local_ref", ""));
    }
    return refs;
  };
  const std::vector<std::string> moved = {"guide.C", "guide.A", "guide.B"};
  // The call is recorded on arrival and the rows may change a moment later, so the stored order is
  // waited for and not read once.
  EXPECT_TRUE(processEventsUntil([&] { return storedRefs() == moved; }));
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(LiveFavoritesReorder, AFailedSaveSaysSoAndAnotherEntryDropsTheOrder) {
  LiveTabFeedModel& feed = favourites();
  tab->select(1);
  tab->setReordering(true);
  // Another entry while reordering: the single feed goes, its order unsent.
  tab->select(2);
  EXPECT_FALSE(tab->reordering());
  EXPECT_FALSE(feed.reordering());
  // Runs what the change of entry may have queued, so that a request sent by mistake would show in
  // the check below.
  QCoreApplication::processEvents();
  EXPECT_TRUE(reorderBodies().empty());

  tab->select(1);
  tab->setReordering(true);
  // Stopped before reordering ends, so the save cannot succeed. No row was moved this time:
  // leaving the mode tries to save all the same, and the test relies on that.
  backend->stop();
  tab->setReordering(false);
  ASSERT_TRUE(processEventsUntil([&] { return !errors.isEmpty(); }));
  // Exactly one message: a single failed save must not be reported twice.
  EXPECT_EQ(errors, QStringList{"Failed to reorder favorites"});
}

}  // namespace
}  // namespace ombrix
