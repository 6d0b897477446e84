// The home tab's build as a table: the entries in the resolved order with
// the hero first, hidden and unknown ids, the banner's place, the add-on
// rows and their row ids, the three whole-tab states (with the 60-second
// rule of a fresh source), the add-on item ids and row limits, and the
// list's paddings.
#include "app/home/home_feed_plan.h"

#include <gtest/gtest.h>

#include "app/home/content_row_model.h"

namespace ombrix {
namespace {

using Ids = std::vector<std::string>;

// Entry order and repeated keys are kept, so a test can index into the result for a place and
// count a key to show that it appears once or not at all.
Ids keysOf(const HomeFeedPlan& plan) {
  Ids out;
  for (const HomeFeedEntry& e : plan.entries) out.push_back(e.key);
  return out;
}

// Turns a braced list of sections into the mask that stands for the sections with something to
// show. A section left out of it can still get an entry in the plan, but no row id.
uint32_t maskOf(std::initializer_list<HomeSection> sections) {
  return homeVisibleSectionMask(std::vector<HomeSection>(sections));
}

// Builds a rail whose row id is made from the installation, type and catalogue id: rail("top", 3)
// gives "home_inst1:movie:top". Rails made here differ by catalogue id alone, so a test that needs
// another type or add-on overwrites the field afterwards. Zero previews makes an empty rail, which
// gets no row.
StremioCatalogRail rail(const std::string& id, int previews, bool showInHome = true) {
  StremioCatalogRail r{.title = "Rail " + id,
                       .addonId = "org.addon",
                       .installationId = "inst1",
                       .type = "movie",
                       .catalogId = id};
  for (int i = 0; i < previews; ++i) {
    r.previews.push_back(StremioMetaPreview{.id = "tt00" + std::to_string(i), .name = "P"});
  }
  r.showInHome = showInHome;
  return r;
}

// A feed with every section shown and only the hero and popular films with
// content.
HomeFeedInputs shownFeed() {
  // Gives each test a feed that is fully loaded, so a test changes just the inputs it is about.
  // The sets and rail lists are present but empty; a test that wants a loading state resets them.
  HomeFeedInputs in;
  // An empty set means the hidden ids are known and nothing is hidden. With no set at all, the
  // plan takes the ids as still loading and holds the sections back.
  in.hidden = std::set<std::string>{};
  in.storedIds = {"popularMovies", "continueWatching"};
  in.visibleMask = maskOf({HomeSection::popularMovies});
  in.hasContent = true;
  in.heroHasTitles = true;
  // As with the hidden ids, an empty list is a loaded one without rails, while a missing list
  // counts as pending once an add-on is enabled.
  in.movieRails = std::vector<StremioCatalogRail>{};
  in.seriesRails = std::vector<StremioCatalogRail>{};
  return in;
}

// The stored order names neither the live channels nor most other sections, yet recentLiveChannels
// gets an entry. The resolved order therefore fills in sections the stored list lacks, and a
// hidden section still holds a place that others are put after.
TEST(HomeFeedPlan, FollowsTheResolvedOrderWithTheHeroFirstAndSkipsHiddenAndUnknownIds) {
  HomeFeedInputs in = shownFeed();
  in.storedIds = {"recentSeries", "nope", "popularMovies"};
  in.hidden = std::set<std::string>{"myLists", "recentSeries", "stremioCatalogs"};
  // recentSeries is in the mask and in the hidden set at once, and the hidden set wins: it gets
  // neither an entry nor a row id.
  in.visibleMask = maskOf({HomeSection::popularMovies, HomeSection::recentSeries});
  const HomeFeedPlan plan = buildHomeFeedPlan(in);
  EXPECT_EQ(plan.state, HomeTabState::list);
  const Ids keys = keysOf(plan);
  // Stops the test here if the plan is too short, since the checks below index the first four keys
  // directly.
  ASSERT_GE(keys.size(), 4u);
  EXPECT_EQ(keys[0], "featured");
  EXPECT_EQ(keys[1], "expirationBanner") << "continue watching shows nothing: after the hero";
  EXPECT_EQ(keys[2], "recentLiveChannels") << "after the hidden recentSeries' place";
  EXPECT_EQ(keys[3], "popularMovies");
  EXPECT_EQ(keys.back(), "reorderButton");
  for (const char* absent : {"nope", "myLists", "recentSeries", "stremioCatalogs"}) {
    EXPECT_EQ(std::count(keys.begin(), keys.end(), absent), 0) << absent;
  }
  // recentLiveChannels has an entry but is not in the mask, so the row ids hold just the hero,
  // which has titles, and popularMovies.
  EXPECT_EQ(plan.rowIds, (Ids{"home_featured", "home_popularMovies"}))
      << "a shown section outside the visible set adds no row id";
}

TEST(HomeFeedPlan, WhileTheHiddenIdsLoadOnlyTheHeroTheBannerAndTheButton) {
  HomeFeedInputs in = shownFeed();
  // The mask still names popularMovies, yet no section entry or row id comes out until it is known
  // what the user has hidden. The state stays on the list although there is no content, so the tab
  // doesn't show as empty while loading.
  in.hidden.reset();
  in.isLoading = true;
  in.hasContent = false;
  in.heroHasTitles = false;
  in.featuredLoading = true;
  const HomeFeedPlan plan = buildHomeFeedPlan(in);
  EXPECT_EQ(plan.state, HomeTabState::list);
  EXPECT_EQ(keysOf(plan), (Ids{"featured", "expirationBanner", "reorderButton"}));
  EXPECT_TRUE(plan.rowIds.empty());
}

TEST(HomeFeedPlan, TheBannerTakesItsPlaceByContinueWatchingAndTheHero) {
  struct Case {
    const char* name;
    bool continueShown;
    bool continueHidden;
    bool heroTitles;
    bool heroLoading;
    size_t bannerAt;
  };
  // In the first case the hero is at 0 and popularMovies at 1, so the banner lands at 2 and
  // continueWatching at 3. In the fourth, continueWatching is in the mask but hidden, so the
  // banner falls back to its place after the hero. With neither hero titles nor a loading hero
  // there is no hero entry, and the banner comes first at 0.
  const Case cases[] = {
      {"before continue watching when it shows", true, false, true, false, 2},
      {"after the hero with titles", false, false, true, false, 1},
      {"after the loading hero", false, false, false, true, 1},
      {"continue watching hidden, hero with titles", true, true, true, false, 1},
      {"first without a hero", false, false, false, false, 0},
  };
  for (const Case& c : cases) {
    HomeFeedInputs in = shownFeed();
    in.storedIds = {"popularMovies", "continueWatching"};
    in.heroHasTitles = c.heroTitles;
    in.featuredLoading = c.heroLoading;
    in.visibleMask = c.continueShown
                         ? maskOf({HomeSection::popularMovies, HomeSection::continueWatching})
                         : maskOf({HomeSection::popularMovies});
    if (c.continueHidden) in.hidden = std::set<std::string>{"continueWatching"};
    const Ids keys = keysOf(buildHomeFeedPlan(in));
    ASSERT_GT(keys.size(), c.bannerAt) << c.name;
    EXPECT_EQ(keys[c.bannerAt], "expirationBanner") << c.name;
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "expirationBanner"), 1) << c.name;
    // The banner has to touch continueWatching, not just come before it. The check makes sense
    // only when that section is both in the mask and not hidden.
    if (c.continueShown && !c.continueHidden) {
      EXPECT_EQ(keys[c.bannerAt + 1], "continueWatching") << c.name;
    }
  }
}

TEST(HomeFeedPlan, AddOnRowsNeedAnAddOnTheSectionShownAndRailsWithPreviews) {
  struct Case {
    const char* name;
    bool addon;
    bool hidden;
    std::vector<StremioCatalogRail> rails;
    Ids railRowIds;
  };
  // The first two cases give a rail that would qualify by itself, so the missing add-on or the
  // hidden section must be what removes it. The third has an enabled add-on and shows the choice
  // among rails: "off" is not on home, "empty" has no previews, and "top" is left.
  const Case cases[] = {
      {"no enabled add-on", false, false, {rail("top", 3)}, {}},
      {"the section hidden", true, true, {rail("top", 3)}, {}},
      {"rails not on home or empty skipped",
       true,
       false,
       {rail("top", 3), rail("off", 3, false), rail("empty", 0)},
       {"home_inst1:movie:top"}},
  };
  for (const Case& c : cases) {
    HomeFeedInputs in = shownFeed();
    in.anyAddon = c.addon;
    in.movieRails = c.rails;
    if (c.hidden) in.hidden = std::set<std::string>{"stremioCatalogs"};
    const HomeFeedPlan plan = buildHomeFeedPlan(in);
    Ids rails;
    for (const std::string& id : plan.rowIds) {
      // A colon tells the add-on rows apart: "home_inst1:movie:top" has one, while "home_featured"
      // and "home_popularMovies" don't.
      if (id.find(':') != std::string::npos) rails.push_back(id);
    }
    EXPECT_EQ(rails, c.railRowIds) << c.name;
    const Ids keys = keysOf(plan);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "stremioCatalogs"), c.addon && !c.hidden ? 1 : 0)
        << c.name;
    // Being present needs at least one rail that gives a row, so a rail in the input is not enough
    // by itself.
    EXPECT_EQ(plan.stremioPresent, !c.railRowIds.empty()) << c.name;
  }
}

TEST(HomeFeedPlan, PendingAddOnRailsKeepTheList) {
  // Content, hero titles and visible sections are all taken away, which leaves the pending rails
  // as the one reason to keep the list. A single missing rail list is enough: the films are loaded
  // and empty, the series are not there yet.
  HomeFeedInputs in = shownFeed();
  in.hasContent = false;
  in.heroHasTitles = false;
  in.visibleMask = 0;
  in.anyAddon = true;
  in.seriesRails.reset();
  const HomeFeedPlan plan = buildHomeFeedPlan(in);
  EXPECT_TRUE(plan.stremioPending);
  EXPECT_EQ(plan.state, HomeTabState::list);
}

// Leaves lastSyncedAt unset, which is what marks the source as not yet synced. The active flag and
// creation time are the other two things the waiting rule looks at.
Source freshSource(DateTime created) {
  Source s;
  s.id = "s1";
  s.isActive = true;
  s.createdAt = created;
  return s;
}

TEST(HomeFeedPlan, AFreshSourceWaitsForItsFirstSyncForAMinuteThenTheEmptyStateShows) {
  const DateTime created = DateTime::utc(2026, 3, 1, 12, 0, 0);
  struct Case {
    int secondsAfter;
    bool active;
    HomeTabState state;
  };
  const Case cases[] = {
      {30, true, HomeTabState::waiting},
      {61, true, HomeTabState::empty},
      {-5, true, HomeTabState::waiting},  // a creation time in the future counts
      {30, false, HomeTabState::empty},   // only active sources count
  };
  for (const Case& c : cases) {
    Source s = freshSource(created);
    s.isActive = c.active;
    // Offsets are in seconds and the clock value in microseconds, so 30 becomes 30,000,000. The
    // negative case puts "now" five seconds before the creation time.
    const DateTime now = DateTime::fromMicrosecondsSinceEpoch(
        created.microsecondsSinceEpoch() + int64_t{c.secondsAfter} * 1'000'000, true);
    HomeFeedInputs in = shownFeed();
    in.hasContent = false;
    in.heroHasTitles = false;
    in.visibleMask = 0;
    in.sync = homeSyncSummary({s}, now);
    const HomeFeedPlan plan = buildHomeFeedPlan(in);
    EXPECT_EQ(plan.state, c.state) << c.secondsAfter << "s active " << c.active;
    if (c.state == HomeTabState::empty) {
      // The empty state keeps the banner alone: the hero, the sections and the reorder button are
      // all gone.
      EXPECT_EQ(keysOf(plan), (Ids{"expirationBanner"}));
    }
  }
  // Asked at the very moment of creation, when an unsynced source would still wait, so the sync
  // time alone decides the answer.
  Source synced = freshSource(created);
  synced.lastSyncedAt = created;
  EXPECT_FALSE(hasRecentUnsyncedSource({synced}, created)) << "a synced source never waits";
}

TEST(HomeFeedPlan, AddOnItemsTakeTheTmdbThenImdbThenAddOnId) {
  // One preview is stripped step by step: with a TMDB id it becomes "tmdb:278", without it the
  // "tt" id is used, and an id of another kind is put behind the add-on's own id.
  StremioMetaPreview p{.id = "tt0111161",
                       .name = "Prison",
                       .releaseInfo = "1994",
                       .imdbRating = "9.3",
                       .tmdbId = 278};
  EXPECT_EQ(stremioPreviewToChannel(p, "org.addon", "movie").id, "tmdb:278");
  // Zero counts as having no TMDB id, so the next choice applies.
  p.tmdbId = 0;
  const Channel imdb = stremioPreviewToChannel(p, "org.addon", "movie");
  EXPECT_EQ(imdb.id, "imdb:tt0111161");
  EXPECT_EQ(imdb.tmdbRating, 9.3);
  EXPECT_EQ(imdb.tmdbYear, 1994);
  EXPECT_EQ(imdb.type, "movie");
  EXPECT_TRUE(imdb.sourceId.empty());
  p.id = "kitsu:42";
  // Text that isn't a number leaves the rating unset rather than 0, so such a title doesn't look
  // like one rated zero.
  p.imdbRating = "n/a";
  const Channel own = stremioPreviewToChannel(p, "org.addon", "series");
  EXPECT_EQ(own.id, "stremio:org.addon:kitsu:42");
  EXPECT_FALSE(own.tmdbRating.has_value());
}

TEST(HomeFeedPlan, AddOnRowsShowTwentyCardsAndSeeAllByTheirCatalogue) {
  struct Case {
    int previews;
    bool pages;
    size_t cards;
    bool seeAll;
  };
  // With 20 previews and no further pages everything is on screen, so there is no "see all". One
  // preview more, or a catalogue that has pages, brings it in, while the cards stay at 20.
  const Case cases[] = {
      {21, false, 20, true}, {20, false, 20, false}, {20, true, 20, true}, {30, false, 20, true}};
  for (const Case& c : cases) {
    StremioCatalogRail r = rail("top", c.previews);
    r.pages = c.pages;
    const std::vector<HomeStremioRow> rows = homeStremioRows({r}, {}, {});
    ASSERT_EQ(rows.size(), 1u);
    // A row keeps at most one item over the 20 shown. That extra item is how contentRowShape can
    // tell there is more, so cutting the row at exactly 20 would lose "see all" for the 21 and 30
    // cases.
    EXPECT_LE(rows[0].items.size(), 21u);
    const ContentRowShape shape = contentRowShape(rows[0].items.size(), kHomeStremioRowLimit,
                                                  rows[0].pages, true, false, false);
    EXPECT_EQ(shape.shownItems, c.cards) << c.previews << " pages " << c.pages;
    EXPECT_EQ(shape.seeAll, c.seeAll) << c.previews << " pages " << c.pages;
  }
}

TEST(HomeFeedPlan, EachAddOnRowTakesTheStyleOfItsKey) {
  StremioCatalogRail a = rail("top/rated", 2);
  a.addonId = "org.my addon";
  StremioCatalogRail b = rail("new", 2);
  b.type = "series";
  // Each part is percent-encoded, so the slash in "top/rated" can't be read as a separator in the
  // key, nor as a path step in the route checked below.
  const std::string key = stremioHomeCardStyleKey("org.my addon", "movie", "top/rated");
  EXPECT_EQ(key, "stremio:org.my%20addon:movie:top%2Frated");
  // Film rails come before series rails. Just the first has a stored style; the second has no
  // entry in the map and falls back to the poster.
  const auto rows = homeStremioRows({a}, {b}, {{key, HomeCardStyle::wide}});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].style, HomeCardStyle::wide);
  EXPECT_EQ(rows[1].style, HomeCardStyle::poster);
  EXPECT_EQ(rows[1].rowId, "home_inst1:series:new");
  EXPECT_EQ(rows[0].seeAllRoute,
            "/stremio-catalog/org.my%20addon/movie/top%2Frated?installation=inst1");
}

TEST(HomeFeedPlan, TheListStartsAtTheTopEdgeUnderAPhoneHero) {
  const HomeFeedLayout hero = homeFeedLayout(false, 400, 800, 56, 90, 280, true, false);
  EXPECT_EQ(hero.topPadding, 0);
  EXPECT_FALSE(hero.wide);
  const HomeFeedLayout plain = homeFeedLayout(false, 400, 800, 56, 90, 280, false, false);
  EXPECT_EQ(plain.topPadding, 56);
  EXPECT_EQ(plain.bottomPadding, 170);
  // On TV a row of 372, which is 72 more than the 300 passed in, is centred in the window: (1080 -
  // 372) / 2 = 354 above it. The cache extent is two such rows, 744, and the last flag brings it
  // down to one, 372.
  const HomeFeedLayout tv = homeFeedLayout(true, 1920, 1080, 0, 0, 300, false, false);
  EXPECT_EQ(tv.topPadding, (1080 - 372) / 2.0);
  EXPECT_EQ(tv.cacheExtent, 744);
  EXPECT_EQ(tv.startPadding, 88);
  EXPECT_EQ(homeFeedLayout(true, 1920, 1080, 0, 0, 300, false, true).cacheExtent, 372);
}

}  // namespace
}  // namespace ombrix
