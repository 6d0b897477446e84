// Virtual favourites turned into items and the derived favourite views, over
// the stand-in backend and a local catalogue in SQLite.
#include <gtest/gtest.h>

#include "backend/routes.h"
#include "data/local/repositories/local_channel_repository.h"
#include "providers/favorite_views_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/home_layout_cells.h"
#include "providers/live_settings_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/virtual_favorite_synthesis_cells.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using nlohmann::json;

class FavoriteSynthesis : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    owner = signUp("synthesis@example.com");
    ana = standin::insertProfile(backend->db(), owner, {{"name", "Ana"}}, 1000);
  }
  // Listeners end first and disposal is awaited next, so no cell still has a request open when the
  // backend goes away.
  void TearDown() override {
    subscriptions.clear();
    if (container) test::await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }
  // Builds the container after the test has prepared its favourites, and returns once the chosen
  // profile has loaded. Overrides passed in extra are added after the common ones.
  void start(std::vector<state::ProviderOverride> extra = {}) {
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(standinClientOverride());
    overrides.push_back(test::appDatabaseIn(dir.path()));
    overrides.push_back(
        profileLiveSourceIdsProvider.overrideWithData(std::vector<std::string>{"s1"}));
    // Hides one channel id, which the live group test uses to show that hidden copies aren't
    // counted.
    overrides.push_back(hiddenChannelIdsProvider.overrideWithData(
        std::make_shared<const std::set<std::string>>(std::set<std::string>{"s1-hidden"})));
    for (auto& o : extra) overrides.push_back(std::move(o));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    container->read(selectedProfileIdProvider.notifier()).select(ana);
    test::await(container->read(currentProfileProvider.future()));
  }
  // Inserts favourites with consecutive ids in order: 9 from 9001 gives 9001 to 9009. That order
  // is what the position checks rely on.
  void favoriteTitles(const std::string& type, int count, int64_t firstId) {
    for (int i = 0; i < count; ++i) {
      standin::insertFavorite(backend->db(), owner, ana, "tmdb:" + std::to_string(firstId + i),
                              {{"tmdb_id", firstId + i}, {"content_type", type}});
    }
  }
  std::string detailPaths() const { return "/profiles/" + ana + "/detail/*"; }
  // Loads the favourites list before asking for the synthesis built from it. Both listeners are
  // kept until TearDown, so neither cell is dropped between reads. An empty scope stands for all
  // kinds.
  SynthesizedFavorites synthesis(const std::optional<std::string>& scope) {
    subscriptions.push_back(std::make_unique<state::ProviderSubscription>(
        container->listen(favoritesListProvider, [](const auto&) {})));
    test::await(container->read(favoritesListProvider.future()));
    subscriptions.push_back(std::make_unique<state::ProviderSubscription>(
        container->listen(synthesizedVirtualFavoritesAsyncProvider(scope), [](const auto&) {})));
    return test::await(container->read(synthesizedVirtualFavoritesAsyncProvider(scope).future()));
  }

  test::TempDir dir;
  std::unique_ptr<state::ProviderContainer> container;
  std::vector<std::unique_ptr<state::ProviderSubscription>> subscriptions;
  std::string owner;
  std::string ana;
};

TEST_F(FavoriteSynthesis, DetailsAreFetchedFourAtATimeInFavouriteOrder) {
  favoriteTitles("movie", 9, 9001);
  start();
  // The 80 ms delay makes requests overlap, without which the peak count would say nothing about
  // concurrency.
  backend->script("GET", detailPaths(),
                  standin::Fault{.status = 200,
                                 .body = {{"title", "Found"}, {"tmdb_vote_count", 12.0}},
                                 .delay = std::chrono::milliseconds(80)});
  const SynthesizedFavorites result = synthesis(std::nullopt);
  ASSERT_EQ(result.channels.size(), 9u);
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(result.channels[i].name, "Found");
    // Results must follow the favourites' order even when the detail requests finish in another.
    EXPECT_EQ(result.channels[i].tmdbId, 9001 + static_cast<int64_t>(i));
    EXPECT_EQ(result.channels[i].favoritePosition, static_cast<int64_t>(i));
  }
  // The upper bound is the limit itself; the lower bound of 2 proves that the requests don't run
  // one by one.
  EXPECT_LE(backend->peakDelayedRequests(), kFavoriteDetailConcurrency);
  EXPECT_GE(backend->peakDelayedRequests(), 2u);

  // Cached now: a second synthesis asks nothing.
  backend->clearCalls();
  container->invalidate(synthesizedVirtualFavoritesAsyncProvider(std::nullopt));
  EXPECT_EQ(synthesis(std::nullopt).channels.size(), 9u);
  // Invalidating the synthesis rebuilds the list but keeps the details already fetched, so the
  // first title isn't requested again.
  EXPECT_EQ(backend->count("GET", "/profiles/" + ana + "/detail/movie/9001"), 0u);
}

TEST_F(FavoriteSynthesis, ADetailThatTimesOutGivesANamedCard) {
  favoriteTitles("movie", 1, 603);
  // The limit of 200 ms is far below the backend's delay of 1500 ms, so the reply is sure to be
  // late.
  start({favoriteDetailReceiveTimeoutProvider.overrideWithValue(Millis(200))});
  backend->script(
      "GET", detailPaths(),
      standin::Fault{
          .status = 200, .body = {{"title", "Late"}}, .delay = std::chrono::milliseconds(1500)});
  const SynthesizedFavorites result = synthesis(std::nullopt);
  ASSERT_EQ(result.channels.size(), 1u);
  // The favourite isn't lost when its details are: the card takes its name from the id and keeps
  // its position.
  EXPECT_EQ(result.channels[0].name, "TMDB 603");
  EXPECT_EQ(result.channels[0].favoritePosition, 0);
}

TEST_F(FavoriteSynthesis, TwoVariantsOfOneLiveGroupShowOnceWithTheirVisibleCount) {
  start();
  auto channels = container->read(localChannelRepositoryProvider);
  // Makes copies of one channel that differ in id and local ref but share the group key, which is
  // what joins them.
  const auto copy = [](std::string id, std::string ref) {
    LocalChannelsRowPatch row = LocalChannelsRowPatch::insert(std::move(id), "s1", std::move(ref),
                                                              "live", "Arena", "Arena", 0);
    row.liveGroupKey = "arena";
    return row;
  };
  test::await(
      channels->diffApply({copy("s1-hd", "1"), copy("s1-sd", "2"), copy("s1-hidden", "9")}, "s1"));
  // These favourites name a channel by source and local ref. Ref "1" leads to "s1-hd", although
  // the favourite itself is stored as "s1-1".
  for (const char* ref : {"1", "2"}) {
    standin::insertFavorite(backend->db(), owner, ana, std::string("s1-") + ref,
                            {{"source_id", "s1"}, {"source_local_ref", ref}});
  }
  // The favourites were added after start(), so any list read before then is discarded.
  container->invalidate(favoritesListProvider);
  SynthesizedFavorites result = synthesis(std::nullopt);
  ASSERT_EQ(result.channels.size(), 1u);
  // Three copies are in the group, but "s1-hidden" is left out, which makes 2.
  EXPECT_EQ(result.channels[0].qualityVariantCount, 2);
  EXPECT_TRUE(result.channels[0].virtualFavoriteId.has_value());

  test::await(container->read(separateLiveChannelsProvider.notifier()).set(true));
  result = synthesis(std::nullopt);
  // With live channels kept separate, the two favourites no longer merge and each gets its own
  // card.
  EXPECT_EQ(result.channels.size(), 2u);
}

// Adds the home rows on top of the synthesis, with a choice of hidden sections.
class FavoriteViews : public FavoriteSynthesis {
 protected:
  void startWithHidden(std::vector<std::string> hidden) {
    start({homeHiddenSectionsProvider.overrideWithValue(
        std::optional<HomeSectionIdSet>(HomeSectionIdSet(std::nullopt, std::move(hidden))))});
    // The listener keeps the home rows building while tests poll them through rows().
    subscriptions.push_back(std::make_unique<state::ProviderSubscription>(
        container->listen(homeFavoritesByTypeProvider, [](const auto&) {})));
  }
  HomeFavoritesByType rows() { return container->read(homeFavoritesByTypeProvider); }
};

TEST_F(FavoriteViews, AHomeRowShowsTwelveAndFlagsMore) {
  favoriteTitles("movie", 15, 100);
  favoriteTitles("series", 2, 500);
  backend->script("GET", detailPaths(), standin::Fault{.status = 200, .body = {{"title", "T"}}});
  startWithHidden({});
  // rows() returns at once with whatever is ready, so the test polls until the details have
  // arrived.
  ASSERT_TRUE(test::processEventsUntil([&] { return rows().movies.size() == 12; }));
  const HomeFavoritesByType home = rows();
  // Just the movies exceed twelve: 15 against 2 series, so one kind is flagged.
  EXPECT_EQ(home.kindsWithMore, std::vector<std::string>{"movie"});
  EXPECT_EQ(home.series.size(), 2u);
  EXPECT_EQ(home.movies.front().tmdbId, 100);
  // The first twelve ids are kept, from 100 to 111; 112 to 114 are cut.
  EXPECT_EQ(home.movies.back().tmdbId, 111);
}

TEST_F(FavoriteViews, AHiddenSeriesRowSynthesisesOnlyTheOtherKinds) {
  favoriteTitles("movie", 2, 100);
  favoriteTitles("series", 2, 500);
  backend->script("GET", detailPaths(), standin::Fault{.status = 200, .body = {{"title", "T"}}});
  startWithHidden({"favoriteSeries"});
  ASSERT_TRUE(test::processEventsUntil([&] { return rows().movies.size() == 2; }));
  EXPECT_TRUE(rows().series.empty());
  // The hidden row is left out before any details are fetched, so it costs no request.
  EXPECT_EQ(backend->count("GET", "/profiles/" + ana + "/detail/series/500"), 0u);
  // The kinds are the comma-separated part after the colon, in the order written.
  EXPECT_EQ(favoriteScopeKinds("home:movie,live"), (std::vector<std::string>{"movie", "live"}));
}

TEST(FavoriteOrder, ComingSoonTitlesGoLastAndPositionsFirst) {
  Channel soon{.id = "coming_soon_1"};
  // A position of -5 would sort ahead of 3, so this shows that the coming-soon rule outranks
  // positions.
  soon.favoritePosition = -5;
  Channel placed{.id = "a"};
  placed.favoritePosition = 3;
  Channel unplaced{.id = "b"};
  EXPECT_TRUE(favoriteOrderLess(placed, soon));
  EXPECT_FALSE(favoriteOrderLess(soon, placed));
  EXPECT_TRUE(favoriteOrderLess(placed, unplaced));
  EXPECT_FALSE(favoriteOrderLess(unplaced, placed));
  // Two channels without a position count as equal, whatever their ids, so a stable sort leaves
  // them in their given order.
  EXPECT_FALSE(favoriteOrderLess(unplaced, Channel{.id = "c"}));
}

}  // namespace
}  // namespace ombrix
