// The home feed's assembly over fixed content cells and a fake clock: what
// is visible and loading while the hidden ids load, the two phases, the
// recommendations' timing and the hero list's interleaving, skipping and
// limit.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/async/clock.h"
#include "providers/browse_cells.h"
#include "providers/catalogue_cells.h"
#include "providers/coming_soon_cells.h"
#include "providers/custom_list_cells.h"
#include "providers/favorites_cells.h"
#include "providers/first_setup_cells.h"
#include "providers/home_feed_cells.h"
#include "providers/home_layout_cells.h"
#include "providers/popular_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using FeedTitles = state::AsyncValue<ScopedTitles>;
using FeedIds = std::vector<std::string>;

// Builds a title whose id is also its name, so expected lists can be written as ids. Without
// artwork the backdrop stays unset, which makes the hero list skip the title.
Channel feedTitle(const std::string& id, const std::string& type, bool artwork = true) {
  Channel c{.id = id,
            .sourceId = "s1",
            .name = id,
            .streamUrl = "",
            .type = type,
            .createdAt = DateTime::local(2025, 1, 1)};
  if (artwork) c.tmdbBackdropUrl.base = "https://img/" + id + ".jpg";
  return c;
}

// Numbers start at 1: prefix "m" with n = 3 gives m1, m2 and m3, each with artwork.
std::vector<Channel> feedTitles(const std::string& prefix, const std::string& type, int n) {
  std::vector<Channel> out;
  for (int i = 1; i <= n; ++i) out.push_back(feedTitle(prefix + std::to_string(i), type));
  return out;
}

// Wraps the titles as an already loaded value, so a cell overridden with it has no loading state
// of its own.
FeedTitles titlesOf(std::vector<Channel> items) {
  return FeedTitles::data(ScopedTitles{std::nullopt, std::move(items)});
}

// Keeps order and repeats, so comparing ids also checks the sequence.
FeedIds idsOf(const std::vector<Channel>& items) {
  FeedIds out;
  for (const Channel& c : items) out.push_back(c.id);
  return out;
}
FeedIds idsOf(const std::vector<ChannelRef>& items) {
  FeedIds out;
  for (const ChannelRef& c : items) out.push_back(c->id);
  return out;
}

// A film watched for 600 of 6000 seconds, one tenth, so it is started but not finished. Its
// channel is attached, as the row needs a title to show.
WatchHistoryItem startedFilm() {
  WatchHistoryItem item{.channelId = "f1", .progressSeconds = 600, .durationSeconds = 6000};
  item.channel = std::make_shared<const Channel>(feedTitle("f1", "movie"));
  return item;
}

// The content cells the assembly reads, as fixed values.
struct FeedInputs {
  // Null stands for ids that are still loading, while an empty list means that nothing is hidden.
  // The default is the loaded, empty case.
  std::optional<std::vector<std::string>> hidden = std::vector<std::string>{};
  FeedTitles movies = titlesOf({});
  FeedTitles series = titlesOf({});
  state::AsyncValue<WatchHistoryList> history = state::AsyncValue<WatchHistoryList>::data({});
  std::vector<Channel> recommendations;
  // Null makes the current profile load for ever, see open().
  std::optional<Profile> profile = Profile{.id = "p1", .name = "Main"};
  std::optional<FirstSetup> setup;
  std::string signature = "s1:1";
  std::vector<Channel> preview;
};

// Runs the real assembly cells on top of overridden content cells. A test fills a FeedInputs,
// calls open(), moves the fake clock and reads the results; a test that opens twice calls
// TearDown() in between.
class HomeFeed : public ::testing::Test {
 protected:
  // Expects no container from an earlier call: the subscriptions are appended to keep, and those
  // of an old container must be gone before it is replaced.
  void open(const FeedInputs& in) {
    std::vector<state::ProviderOverride> o;
    std::optional<HomeSectionIdSet> hidden;
    if (in.hidden) hidden = HomeSectionIdSet(std::nullopt, *in.hidden);
    o.push_back(homeHiddenSectionsProvider.overrideWithValue(hidden));
    o.push_back(popularMoviesProvider.overrideWithValue(in.movies));
    o.push_back(popularSeriesProvider.overrideWithValue(in.series));
    o.push_back(continueWatchingStateProvider.overrideWithValue(in.history));
    // Counts how often the cell is really computed, which is how the tests see when
    // recommendations are asked. The items are copied into the callback, so changing the inputs
    // later has no effect on it.
    o.push_back(recommendationsProvider.overrideWith(
        [this, items = in.recommendations](state::Ref&) -> QCoro::Task<RecommendedTitles> {
          ++recommendationAsks;
          co_return RecommendedTitles{std::nullopt, items};
        }));
    o.push_back(recentlyWatchedProvider.overrideWithValue({}));
    // The collection rows read the catalogue configuration from the backend.
    o.push_back(homeIptvCollectionsProvider.overrideWithValue({}));
    o.push_back(customListsProvider.overrideWithData(
        std::make_shared<const ProfileScopedList<CustomList>>()));
    o.push_back(favoritesListOverride(FavoritesList{}));
    o.push_back(newContentProvider.overrideWithData({}));
    o.push_back(comingSoonProvider.overrideWithData({}));
    // The whole family is replaced, so any key gives an empty rail.
    o.push_back(recentlyAddedRailProvider.overrideWith(
        state::FutureProvider<std::vector<ChannelRef>>::family<std::string>(
            [](state::Ref&, std::string) -> QCoro::Task<std::vector<ChannelRef>> {
              co_return {};
            })));
    o.push_back(recentlyAddedLiveChannelsProvider.overrideWithValue(
        state::AsyncValue<std::vector<ChannelRef>>::data({})));
    // Without a profile the cell is given a loading value rather than an error.
    o.push_back(in.profile ? currentProfileProvider.overrideWithData(*in.profile)
                           : currentProfileProvider.overrideWithValue(
                                 state::AsyncValue<Profile>::loading()));
    o.push_back(currentFirstSetupProvider.overrideWithValue(in.setup));
    o.push_back(sourceSignatureProvider.overrideWithValue(in.signature));
    o.push_back(onboardingPopularPreviewProvider.overrideWith(
        state::FutureProvider<PopularPreview>::family<std::string>(
            [items = in.preview](state::Ref&, std::string) -> QCoro::Task<PopularPreview> {
              co_return PopularPreview{items};
            })));
    container = std::make_unique<state::ProviderContainer>(std::move(o), clock);
    // The Home tab keeps the cells alive while it shows.
    keep.push_back(container->listen(homeVisibleSectionsProvider, [](const auto&) {}));
    keep.push_back(container->listen(homeIsLoadingProvider, [](const auto&) {}));
    keep.push_back(container->listen(homeFeaturedChannelsProvider("en"), [](const auto&) {}));
    keep.push_back(container->listen(homeRecommendationsProvider, [](const auto&) {}));
    // Lets work already queued on the event loop finish. The fake clock does not move here, so
    // anything that waits for a frame is still pending when open() returns.
    QCoreApplication::processEvents();
  }
  // Subscriptions go before the container they listen to. Tests also call this by hand between two
  // open() calls, and running it again at the end is harmless because both members are then empty.
  void TearDown() override {
    keep.clear();
    container.reset();
  }
  std::vector<HomeSection> visible() { return container->read(homeVisibleSectionsProvider); }
  bool shows(HomeSection s) {
    const auto v = visible();
    return std::find(v.begin(), v.end(), s) != v.end();
  }
  // A cell that is still loading has no value and counts as not ready.
  bool secondaryReady() {
    return container->read(homeSecondaryContentReadyProvider).valueOrNull().value_or(false);
  }

  // Declared before the container, so it is destroyed after the container that was built with it.
  FakeClock clock;
  std::unique_ptr<state::ProviderContainer> container;
  std::vector<state::ProviderSubscription> keep;
  // Not cleared by TearDown(), so a test that opens twice resets it itself.
  int recommendationAsks = 0;
};

TEST_F(HomeFeed, WhileTheHiddenIdsLoadNothingShowsAndTheFeedLoads) {
  FeedInputs in;
  // The films below are loaded on purpose: nothing may show although there is content, because it
  // is not yet known which sections are hidden.
  in.hidden.reset();
  in.movies = titlesOf(feedTitles("m", "movie", 3));
  in.recommendations = feedTitles("r", "movie", 2);
  open(in);
  EXPECT_TRUE(visible().empty());
  EXPECT_TRUE(container->read(homeIsLoadingProvider));
  EXPECT_TRUE(container->read(homePrimaryContentLoadingProvider));
  // Time alone must not start the second phase while the primary one is loading.
  clock.advance(100ms);
  EXPECT_FALSE(secondaryReady());
  EXPECT_EQ(recommendationAsks, 0);
}

TEST_F(HomeFeed, HiddenPopularSectionsStillFeedTheHeroAndTheLoadingState) {
  FeedInputs in;
  // Hiding both sections removes their rows but not their titles: the films still hold up loading,
  // and the two series still reach the hero.
  in.hidden = FeedIds{"popularMovies", "popularSeries"};
  in.movies = FeedTitles::loading();
  in.series = titlesOf(feedTitles("s", "series", 2));
  open(in);
  EXPECT_TRUE(container->read(homeIsLoadingProvider)) << "the hidden films still count";
  EXPECT_FALSE(shows(HomeSection::popularSeries));
  EXPECT_TRUE(container->read(homeHasHeroProvider));
  EXPECT_TRUE(container->read(homeHasContentProvider));
  // The films have no value yet, so the hero list consists of the series.
  EXPECT_EQ(idsOf(container->read(homeFeaturedChannelsProvider("en"))), (FeedIds{"s1", "s2"}));
}

// The phase waits for the history unless that section is hidden, then for the films, and for the
// series only when the films came back empty.
TEST_F(HomeFeed, ThePrimaryPhaseWaitsForWhatItNeeds) {
  struct Case {
    const char* name;
    std::vector<std::string> hidden;
    bool historyLoading;
    FeedTitles movies;
    FeedTitles series;
    bool waits;
  };
  // The two cases with loading series show the difference: with no films the phase waits, with one
  // film it is already over.
  const std::vector<Case> cases = {
      {"history loading", {}, true, titlesOf(feedTitles("m", "movie", 1)), titlesOf({}), true},
      {"history hidden",
       {"continueWatching"},
       true,
       titlesOf(feedTitles("m", "movie", 1)),
       titlesOf({}),
       false},
      {"films loading", {}, false, FeedTitles::loading(), titlesOf({}), true},
      {"no films, series loading", {}, false, titlesOf({}), FeedTitles::loading(), true},
      {"films, series loading",
       {},
       false,
       titlesOf(feedTitles("m", "movie", 1)),
       FeedTitles::loading(),
       false},
      {"all settled", {}, false, titlesOf({}), titlesOf({}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FeedInputs in;
    in.hidden = c.hidden;
    if (c.historyLoading) in.history = state::AsyncValue<WatchHistoryList>::loading();
    in.movies = c.movies;
    in.series = c.series;
    open(in);
    EXPECT_EQ(container->read(homePrimaryContentLoadingProvider), c.waits);
    // One frame after opening, the second phase is ready exactly in the cases where the primary
    // phase did not wait.
    clock.advance(kHomeFrameInterval);
    EXPECT_EQ(secondaryReady(), !c.waits);
    // Releases this case's subscriptions and container before the next open().
    TearDown();
  }
}

TEST_F(HomeFeed, RecommendationsAreAskedOneFrameAfterThePrimaryPhaseAndNeverWhileHidden) {
  FeedInputs in;
  in.movies = titlesOf(feedTitles("m", "movie", 1));
  in.recommendations = feedTitles("r", "movie", 2);
  open(in);
  EXPECT_FALSE(container->read(homePrimaryContentLoadingProvider));
  // The primary phase is already over, but the clock has not moved, so the ask is still one frame
  // away.
  EXPECT_EQ(recommendationAsks, 0) << "not before the frame ends";
  EXPECT_FALSE(shows(HomeSection::recommendations));
  clock.advance(kHomeFrameInterval);
  // The clock step starts the ask; the event loop then has to run for its answer to reach the
  // section list.
  QCoreApplication::processEvents();
  EXPECT_EQ(recommendationAsks, 1);
  EXPECT_TRUE(shows(HomeSection::recommendations));
  TearDown();

  in.hidden = FeedIds{"recommendations"};
  // The count from the first half would otherwise hide whether the hidden section asks.
  recommendationAsks = 0;
  open(in);
  // Four frames instead of one, so that an ask that is merely late would be caught too.
  clock.advance(kHomeFrameInterval * 4);
  QCoreApplication::processEvents();
  EXPECT_TRUE(secondaryReady());
  EXPECT_EQ(recommendationAsks, 0);
  // A hidden section still settles with an empty list instead of staying in loading, so the value
  // can be dereferenced.
  EXPECT_TRUE(container->read(homeRecommendationsProvider).valueOrNull()->items.empty());
}

TEST_F(HomeFeed, NothingToShowWithoutPopularTitlesOrSections) {
  FeedInputs in;
  // The other inputs keep their empty defaults, so no section has anything to show, and the feed
  // must still finish loading.
  in.hidden = FeedIds{"continueWatching"};
  open(in);
  clock.advance(kHomeFrameInterval);
  EXPECT_FALSE(container->read(homeHasContentProvider));
  EXPECT_FALSE(container->read(homeIsLoadingProvider));
  TearDown();
  in.hidden = FeedIds{};
  // A single started film is enough for content, although there are no popular titles for a hero.
  in.history =
      state::AsyncValue<WatchHistoryList>::data(WatchHistoryList(std::nullopt, {startedFilm()}));
  open(in);
  EXPECT_TRUE(shows(HomeSection::continueWatching));
  EXPECT_TRUE(container->read(homeHasContentProvider));
}

TEST(HomeFeaturedChannels, InterleavingSkippingAndTheLimit) {
  Channel noArt = feedTitle("r-bare", "movie", false);
  Channel kidsOk = feedTitle("m-kids", "movie");
  // With a kids age of 7, a certification of 6 passes and one of 16 is dropped.
  kidsOk.tmdbCertificationAge = 6;
  Channel adult = feedTitle("m-adult", "movie");
  adult.tmdbCertificationAge = 16;
  struct Case {
    const char* name;
    HomeFeaturedInputs in;
    FeedIds expected;
  };
  const Profile adultProfile{.id = "p1", .name = "New"};
  Profile kidsProfile{.id = "p2", .name = "Kid"};
  kidsProfile.isKids = true;
  kidsProfile.kidsAge = 7;
  std::vector<Channel> preview = feedTitles("pv", "movie", 4);
  // Puts a title without artwork second in the preview; the expected result goes from pv1 straight
  // to pv2.
  preview.insert(preview.begin() + 1, feedTitle("pv-bare", "series", false));
  // In the first case films and series alternate while both last: m1, s1, m2, s2, then m3 to m6.
  // That makes 8, so r1 and r2 fill the list to its limit of 10 and r3 to r10 are cut. The setup
  // cases show that the preview steps in only for an adult profile whose own titles give nothing
  // to show.
  const std::vector<Case> cases = {
      {"6 films, 2 series, 10 recommendations",
       {feedTitles("m", "movie", 6), feedTitles("s", "series", 2), feedTitles("r", "movie", 10)},
       {"m1", "s1", "m2", "s2", "m3", "m4", "m5", "m6", "r1", "r2"}},
      {"a repeated id and a title without artwork",
       {feedTitles("m", "movie", 2),
        {},
        {feedTitle("m1", "movie"), noArt, feedTitle("r1", "movie")}},
       {"m1", "m2", "r1"}},
      {"kids age 7", {{kidsOk, adult}, {}, {}, 7}, {"m-kids"}},
      {"first setup of an adult profile without artwork",
       {{feedTitle("m1", "movie", false)}, {}, {}, std::nullopt, adultProfile, preview},
       {"pv1", "pv2", "pv3", "pv4"}},
      {"first setup of a kids profile", {{}, {}, {}, std::nullopt, kidsProfile, preview}, {}},
      {"first setup once titles have artwork",
       {feedTitles("m", "movie", 1), {}, {}, std::nullopt, adultProfile, preview},
       {"m1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Calls the builder directly, without cells or a clock, so these cases depend on their inputs
    // alone.
    EXPECT_EQ(idsOf(buildHomeFeaturedChannels(c.in, "en")), c.expected);
  }
}

TEST_F(HomeFeed, TheHeroFollowsThePopularTitlesAndTheKidsAge) {
  FeedInputs in;
  Channel adult = feedTitle("m-adult", "movie");
  adult.tmdbCertificationAge = 16;
  Channel film = feedTitle("m1", "movie");
  film.tmdbCertificationAge = 6;
  Channel series = feedTitle("s1", "series");
  // This series has no certification age; the kids-safe flag is what lets it through.
  series.tmdbIsKidsSafe = true;
  in.movies = titlesOf({film, adult});
  in.series = titlesOf({series});
  in.profile = Profile{.id = "p1", .name = "Kid"};
  in.profile->isKids = true;
  in.profile->kidsAge = 7;
  open(in);
  // The film rated 16 is dropped for age 7, and the remaining film and series alternate.
  EXPECT_EQ(idsOf(container->read(homeFeaturedChannelsProvider("en"))), (FeedIds{"m1", "s1"}));
  EXPECT_FALSE(container->read(homeFeaturedLoadingProvider));
  TearDown();
  in = FeedInputs{};
  // No title is available and the films are still on their way, so the empty hero list has to be
  // reported as loading.
  in.movies = FeedTitles::loading();
  open(in);
  EXPECT_TRUE(container->read(homeFeaturedLoadingProvider));
  EXPECT_TRUE(container->read(homeFeaturedChannelsProvider("en")).empty());
}

TEST_F(HomeFeed, TheFirstSetupProfileNeedsTheCurrentProfileAndASource) {
  FeedInputs in;
  // The setup names p1, which is also the default current profile, and the default signature is
  // not empty, so both conditions hold.
  in.setup = FirstSetup{.ownerId = "u", .profileId = "p1"};
  open(in);
  ASSERT_TRUE(container->read(firstSetupFeaturedProfileProvider));
  EXPECT_EQ(container->read(firstSetupFeaturedProfileProvider)->id, "p1");
  TearDown();
  // An empty signature stands for having no source; the matching profile alone is not enough.
  in.signature = "";
  open(in);
  EXPECT_FALSE(container->read(firstSetupFeaturedProfileProvider));
  TearDown();
  // The signature is restored first, so the other profile id is the only reason for the empty
  // result.
  in.signature = "s1:1";
  in.setup->profileId = "other";
  open(in);
  EXPECT_FALSE(container->read(firstSetupFeaturedProfileProvider));
}

}  // namespace
}  // namespace ombrix
