#include <gtest/gtest.h>

#include "backend/routes.h"
#include "backend/standin_titles.h"
#include "core/api/api_config.h"
#include "providers/browse_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/platform_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/stremio_addon_cells.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"

namespace ombrix::test {
namespace {

// The same id names the backend's profile row, the container's current profile, the counted
// request paths and the cache keys; they have to agree.
constexpr const char* kBrowseProfile = "3f0c2a1b-4d5e-4f60-8a7b-9c0d1e2f3a4b";

// What the add-on genre search was asked, and what it answers.
struct GenreSearchFake {
  std::vector<StremioGenreFilterRequest> asked;
  // Ids of the new items in the next answer, read when the search is called, so a test may change
  // them between two pages.
  std::vector<std::string> answerIds;
  bool hasMore = false;
};

// A profile on a stand-in whose title table holds 3000 films no source
// carries; the local catalogue is filled per test, the sources, hidden
// channels and add-ons are given per test.
class BrowseCells : public BackendTest {
 protected:
  // Replaces the backend of the base fixture with one that has its own title options. The base URL
  // moves to the new server before the sign-up, whose owner id the profile row needs.
  void SetUp() override {
    BackendTest::SetUp();
    backend->stop();
    standin::BackendOptions options = standinTestOptions();
    options.titles.unsourcedMovies = 3000;
    backend = startStandinBackend(options);
    ApiConfig::setBaseUrl(backend->baseUrl());
    owner = signUp("browse@example.com");
    standin::insertProfile(backend->db(), owner, {{"id", kBrowseProfile}, {"name", "B"}}, 1000);
  }
  // The listener goes before its container, and the container before the base fixture's teardown.
  // The null check covers a test that has already disposed of its container, as the case loop
  // below does.
  void TearDown() override {
    subscription = {};
    listening = false;
    if (container) await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }

  // Builds the container and must run before any helper that uses it. The defaults are one active
  // source "s1", nothing hidden, no add-ons and real time; a fake clock gives the test control
  // over delays.
  void open(const std::vector<std::string>& sources = {"s1"}, std::set<std::string> hidden = {},
            std::vector<StremioAddonEntry> addons = {}, Clock& clock = Clock::system()) {
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(appDatabaseIn(dir.path()));
    overrides.push_back(standinClientOverride());
    overrides.push_back(
        currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
          co_return Profile{kBrowseProfile, "B"};
        }));
    std::vector<Source> list;
    list.reserve(sources.size());
    for (const auto& id : sources) list.push_back(Source{.id = id, .isActive = true});
    overrides.push_back(
        sourcesProvider.overrideWithData(ProfileScopedList<Source>(std::nullopt, list)));
    overrides.push_back(hiddenChannelIdsProvider.overrideWithData(
        std::make_shared<const std::set<std::string>>(std::move(hidden))));
    overrides.push_back(stremioAddonsProvider.overrideWithData(std::move(addons)));
    overrides.push_back(stremioGenreFilterProvider.overrideWithValue(
        [fake = genres](state::Ref&, StremioGenreFilterRequest request)
            -> QCoro::Task<StremioGenreFilterResult> {
          fake->asked.push_back(request);
          StremioGenreFilterResult result;
          // The answer is the whole list so far: the channels of the request, then the new ones.
          // With two carried in and one new id it holds three, while `addedCount` is 1.
          result.channels = request.channels;
          for (const auto& id : fake->answerIds) {
            result.channels.push_back(Channel{.id = id,
                                              .sourceId = "",
                                              .name = id,
                                              .streamUrl = "",
                                              .type = request.type,
                                              .createdAt = DateTime::fromSecondsSinceEpoch(0)});
            result.releaseInfoById[id] = "2020";
          }
          result.addedCount = int64_t(fake->answerIds.size());
          result.hasMore = fake->hasMore;
          co_return result;
        }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides), clock);
  }

  // Local films of source s1 standing for these TMDB ids, also owned on the stand-in.
  void ownFilms(const std::vector<int64_t>& tmdbIds) {
    // Tmdb id 42 becomes local film "f42" plus a `user_catalog` row. The backend row gets the film
    // listed, the local row lets the client show it; a film needs both to appear.
    std::vector<LocalChannelsRowPatch> rows;
    for (size_t i = 0; i < tmdbIds.size(); ++i) {
      const std::string id = "f" + std::to_string(tmdbIds[i]);
      auto row = LocalChannelsRowPatch::insert(id, "s1", id, "movie", id, id, int64_t(i));
      row.tmdbId = tmdbIds[i];
      rows.push_back(std::move(row));
      backend->db().run(
          "INSERT INTO user_catalog (profile_id, source_id, type, tmdb_id) VALUES (?, 's1', "
          "'movie', ?)",
          {kBrowseProfile, tmdbIds[i]});
    }
    await(container->read(appDatabaseProvider)->localChannels().insertAll(std::move(rows)));
  }

  // Films the profile's catalogue push reported that no local row stands
  // for (the backend lists them; the client has nothing to show).
  void pushedOnly(const std::vector<int64_t>& tmdbIds) {
    for (const int64_t id : tmdbIds) {
      backend->db().run(
          "INSERT INTO user_catalog (profile_id, source_id, type, tmdb_id) VALUES (?, 's1', "
          "'movie', ?)",
          {kBrowseProfile, id});
    }
  }

  // The Action films of the table in the stand-in's "rating_desc" order.
  std::vector<int64_t> actionFilms() {
    // Tests rely on the order as well as the set: with pages of 60, index 70 falls on page two and
    // index 130 on page three.
    standin::TitleQuery q;
    q.genreId = 28;
    q.sort = "rating_desc";
    q.limit = 10000;
    std::vector<int64_t> ids;
    for (const auto& t : standin::queryTitles(backend->db(), q)) ids.push_back(t.tmdbId);
    return ids;
  }

  void filter(const BrowseFilter& f, const std::string& type = "movie") {
    container->read(browseFilterCacheProvider(type).notifier()).set(f);
  }
  // Subscribes on the first call and keeps that subscription, as an open view would. `listening`
  // has to be cleared along with the container, or the next container's cell gets no listener.
  BrowseResult grid(const std::string& type = "movie") {
    if (!listening) {
      subscription = container->listen(browseProvider(type), [](const auto&) {});
      listening = true;
    }
    return await(container->read(browseProvider(type).future()));
  }
  // Needs a finished `grid()` to page on from. Returns the whole list so far, not the new page
  // alone.
  BrowseResult more(const std::string& type = "movie") {
    await(container->read(browseProvider(type).notifier()).loadMore());
    return container->read(browseProvider(type)).requireValue();
  }
  size_t browseCalls() {
    return backend->count("GET",
                          std::string("/profiles/") + kBrowseProfile + "/catalogue/browse_v3");
  }
  static std::vector<std::string> ids(const BrowseResult& r) {
    std::vector<std::string> out;
    for (const auto& c : r.channels) out.push_back(c.id);
    return out;
  }

  TempDir dir;
  std::string owner;
  std::unique_ptr<state::ProviderContainer> container;
  state::ProviderSubscription subscription;
  bool listening = false;
  std::shared_ptr<GenreSearchFake> genres = std::make_shared<GenreSearchFake>();
};

StremioAddonEntry streamingAddon() {
  StremioAddonEntry addon;
  addon.id = "inst-1";
  addon.addonId = "org.example.streams";
  addon.manifest = StremioManifest::fromJson(
      {{"id", "org.example.streams"}, {"resources", {"stream"}}, {"types", {"movie"}}});
  return addon;
}

// Without a filter, pages of 60 local rows are read and hidden ones dropped afterwards. `hasMore`
// follows the rows read, not the items left, and the total of 130 includes the hidden rows.
TEST_F(BrowseCells, LocalPagesAreSixtyRowsAndAFullPageHasMoreWithHiddenRows) {
  open({"s1"}, {"m1", "m5", "m59"});
  std::vector<LocalChannelsRowPatch> rows;
  for (int i = 0; i < 130; ++i) {
    const std::string id = "m" + std::to_string(i);
    auto row = LocalChannelsRowPatch::insert(id, "s1", id, "movie", id, "Film " + id, i);
    row.tmdbId = 500 + i;
    rows.push_back(std::move(row));
  }
  await(container->read(appDatabaseProvider)->localChannels().insertAll(std::move(rows)));

  BrowseResult r = grid();
  EXPECT_EQ(r.channels.size(), 57u);
  EXPECT_TRUE(r.hasMore);  // 60 rows came back, 3 of them hidden
  EXPECT_EQ(r.total, 130);
  EXPECT_EQ(r.page, 1);
  r = more();
  // 57 + 60: the hidden m1, m5 and m59 all lie in rows 0 to 59, so page two loses nothing.
  EXPECT_EQ(r.channels.size(), 117u);
  EXPECT_TRUE(r.hasMore);
  r = more();
  // The third page reads the 10 rows left, 130 - 120; fewer than 60 means the end.
  EXPECT_EQ(r.channels.size(), 127u);
  EXPECT_FALSE(r.hasMore);
  EXPECT_EQ(r.page, 3);
  EXPECT_EQ(browseCalls(), 0u);
}

// A backend page with nothing to show must not end the load, or the grid would look empty although
// owned films follow. The load goes on until a page yields an item or the pages run out.
TEST_F(BrowseCells, ABackendPageWithoutOwnedTitlesIsSkippedInTheSameLoad) {
  open();
  const auto action = actionFilms();
  ASSERT_GT(action.size(), 200u);
  // The backend lists the 201 films of the push; only two have a local row.
  ownFilms({action[70], action[130]});
  std::vector<int64_t> gone;
  // `ownFilms` has already entered films 70 and 130 in `user_catalog`, so 199 of the 201 are added
  // here.
  for (size_t i = 0; i <= 200; ++i) {
    if (i != 70 && i != 130) gone.push_back(action[i]);
  }
  pushedOnly(gone);
  filter(BrowseFilter{.genre = "Action", .sort = "rating"});

  BrowseResult r = grid();
  // Page one covers indexes 0 to 59 and page two 60 to 119, so the load stops at page two with
  // film 70.
  EXPECT_EQ(ids(r), (std::vector<std::string>{"f" + std::to_string(action[70])}));
  EXPECT_EQ(browseCalls(), 2u);  // the first page had no local row
  EXPECT_TRUE(r.hasMore);
  EXPECT_EQ(r.total, 201);
  EXPECT_EQ(r.channels[0].tmdbId, action[70]);
  EXPECT_FALSE(r.channels[0].isFromServerJson);
  ASSERT_TRUE(r.channels[0].tmdbPosterUrl.base);
  EXPECT_NE(r.channels[0].tmdbPosterUrl.base->find("/images/poster/"), std::string::npos);

  r = more();
  EXPECT_EQ(r.channels.size(), 2u);
  EXPECT_EQ(browseCalls(), 3u);
  // The rest owns nothing: the load runs to the last page, then the add-on
  // genre search has nothing either.
  r = more();
  // Page four covers indexes 180 to 200, none of them local. The genre search then adds nothing
  // and reports no more, which ends paging.
  EXPECT_EQ(r.channels.size(), 2u);
  EXPECT_FALSE(r.hasMore);
  EXPECT_EQ(genres->asked.size(), 1u);
}

// No pushed film has a local row, so the load keeps skipping pages and depends on the cursor to
// move on. With a cursor that repeats, skipping would never end; the second request reveals the
// repeat.
TEST_F(BrowseCells, ARepeatedCursorEndsPaging) {
  open();
  standin::TitleQuery onNetflix;
  onNetflix.platformId = 8;
  onNetflix.region = "US";
  onNetflix.limit = 10000;
  std::vector<int64_t> pushed;
  for (const auto& t : standin::queryTitles(backend->db(), onNetflix)) pushed.push_back(t.tmdbId);
  ASSERT_GT(pushed.size(), 60u);
  pushedOnly(pushed);
  standin::setBrowseQuirks(backend->db(), {.repeatCursor = true});
  filter(BrowseFilter{.providerID = 8, .country = "US", .sort = "year"});
  const BrowseResult r = grid();
  EXPECT_TRUE(r.channels.empty());
  EXPECT_FALSE(r.hasMore);
  EXPECT_EQ(browseCalls(), 2u);
}

// Nothing was pushed for this profile, so the backend has no Western to list and the same load
// turns to the add-on search.
TEST_F(BrowseCells, AGenreThatRunsDryGoesOnWithTheAddonGenreSearch) {
  open();
  genres->answerIds = {"tmdb:1", "imdb:tt2"};
  genres->hasMore = true;
  filter(BrowseFilter{.genre = "Western", .sort = "rating"});
  BrowseResult r = grid();
  EXPECT_EQ(ids(r), (std::vector<std::string>{"tmdb:1", "imdb:tt2"}));
  EXPECT_EQ(r.total, 2);
  EXPECT_TRUE(r.hasMore);
  ASSERT_EQ(genres->asked.size(), 1u);
  EXPECT_TRUE(genres->asked[0].useBackendRelevance);
  EXPECT_EQ(genres->asked[0].skip, 0);
  // The next page hands back the channels and release infos, at the new offset.
  genres->answerIds = {"tmdb:3"};
  r = more();
  ASSERT_EQ(genres->asked.size(), 2u);
  // The offset equals the two items the first answer added.
  EXPECT_EQ(genres->asked[1].skip, 2);
  EXPECT_EQ(genres->asked[1].channels.size(), 2u);
  EXPECT_EQ(genres->asked[1].releaseInfoById.size(), 2u);
  EXPECT_EQ(r.channels.size(), 3u);
}

// With no sources there are no local rows to match, so backend titles are shown as they come,
// provided an add-on can stream them. A platform filter uses the browse route, a genre filter goes
// straight to the add-on search.
TEST_F(BrowseCells, WithoutSourcesOnlyAStreamAddonBrowsesTmdbItems) {
  struct Case {
    const char* name;
    std::vector<StremioAddonEntry> addons;
    BrowseFilter filter;
    size_t browseCalls;
    size_t genreSearches;
    size_t items;
  };
  const Case cases[] = {
      {"no add-on", {}, BrowseFilter{.providerID = 8, .country = "US"}, 0, 0, 0},
      {"stream add-on, platform",
       {streamingAddon()},
       BrowseFilter{.providerID = 8, .country = "US"},
       1,
       0,
       60},
      {"stream add-on, genre", {streamingAddon()}, BrowseFilter{.genre = "Drama"}, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The backend and the fake outlive the single case, so their records are emptied to count from
    // zero.
    backend->clearCalls();
    genres->asked.clear();
    genres->answerIds = {"tmdb:9"};
    open({}, {}, c.addons);
    filter(c.filter);
    const BrowseResult r = grid();
    EXPECT_EQ(browseCalls(), c.browseCalls);
    EXPECT_EQ(genres->asked.size(), c.genreSearches);
    ASSERT_EQ(r.channels.size(), c.items);
    if (c.genreSearches) {
      EXPECT_FALSE(genres->asked[0].useBackendRelevance);
    }
    if (c.items == 0) {
      EXPECT_EQ(r.total, 0);
      EXPECT_FALSE(r.hasMore);
    }
    if (c.browseCalls) {
      // "include_unowned" 1: the stand-in counts every title on the platform.
      standin::TitleQuery netflix;
      netflix.platformId = 8;
      EXPECT_EQ(r.total, standin::countTitles(backend->db(), netflix));
      // A title without a local row takes its id from its TMDB id: 42 gives "tmdb:42".
      EXPECT_EQ(r.channels[0].id, "tmdb:" + std::to_string(*r.channels[0].tmdbId));
      EXPECT_TRUE(r.channels[0].isFromServerJson);
      EXPECT_TRUE(r.hasMore);
    }
    subscription = {};
    listening = false;
    await(container->dispose());
    container.reset();
  }
}

// After a failed request a platform filter ends with an empty, finished grid, while a genre filter
// can still ask the add-ons.
TEST_F(BrowseCells, AFailedBrowseRequestKeepsTheGridOrAsksTheAddons) {
  open();
  const auto action = actionFilms();
  // Owned on both sides, so an answered Action request would have listed this film. Its absence
  // below shows the items came from the search alone.
  ownFilms({action[0]});
  backend->script("GET", std::string("/profiles/") + kBrowseProfile + "/catalogue/browse_v3",
                  {.status = 503});
  filter(BrowseFilter{.providerID = 8, .country = "US"});
  BrowseResult r = grid();
  EXPECT_TRUE(r.channels.empty());
  EXPECT_FALSE(r.hasMore);
  EXPECT_TRUE(genres->asked.empty());

  genres->answerIds = {"tmdb:4"};
  filter(BrowseFilter{.genre = "Action"});
  r = grid();
  EXPECT_EQ(ids(r), (std::vector<std::string>{"tmdb:4"}));
  ASSERT_EQ(genres->asked.size(), 1u);
  EXPECT_TRUE(genres->asked[0].useBackendRelevance);
}

// Live has no backend genres and sends no request. The film list is stored under a key made of
// profile, type and language, and a failure gives an empty list, not an error.
TEST_F(BrowseCells, GenreListsComeFromTheBackendAndNeverFail) {
  open();
  const auto live = await(container->read(genresProvider({"live", "en"}).future()));
  EXPECT_TRUE(live.empty());
  EXPECT_EQ(backend->count("GET", std::string("/profiles/") + kBrowseProfile + "/genres_v3"), 0u);

  const auto fr = await(container->read(genresProvider({"movie", "fr"}).future()));
  EXPECT_NE(std::find(fr.begin(), fr.end(), "Comédie"), fr.end());
  const auto stored = await(container->read(localAppMetaRepositoryProvider)
                                ->get(genreListCacheKey(kBrowseProfile, {"movie", "fr"})));
  ASSERT_TRUE(stored);
  EXPECT_EQ(nlohmann::json::parse(*stored)["genres"], nlohmann::json(fr));

  // The English series list was not read before, so no stored copy can hide the failure.
  backend->script("GET", "*", {.status = 500});
  EXPECT_TRUE(await(container->read(genresProvider({"series", "en"}).future())).empty());
}

// The delay runs on the container's clock, so the test decides when it ends. Name variants are
// folded on reading, not on storing.
TEST_F(BrowseCells, PlatformListsLeaveTwoSecondsLateAndFoldVariants) {
  FakeClock clock;
  open({"s1"}, {}, {}, clock);
  const std::string path = std::string("/profiles/") + kBrowseProfile + "/providers";
  const PlatformListKey us{"movie", "US"};
  auto usListener = container->listen(platformProvidersProvider(us), [](const auto&) {});
  // The fetch waits on the clock before it sends anything.
  ASSERT_TRUE(processEventsUntil([&] { return clock.pendingTimers() > 0; }));
  EXPECT_EQ(backend->count("GET", path), 0u);
  clock.advance(std::chrono::milliseconds(1999));
  // An absence cannot be awaited, so an early request gets 100 ms of real time to show up.
  EXPECT_FALSE(processEventsUntil([&] { return backend->count("GET", path) > 0; },
                                  std::chrono::milliseconds(100)));
  clock.advance(std::chrono::milliseconds(1));
  const auto platforms = await(container->read(platformProvidersProvider(us).future()));
  EXPECT_EQ(backend->count("GET", path), 1u);
  ASSERT_FALSE(platforms.empty());
  std::set<std::string> names;
  // `insert` reports false for a name already seen, so variants of one platform must not leave two
  // equal entries.
  for (const auto& p : platforms) EXPECT_TRUE(names.insert(p.name).second) << p.name;
  EXPECT_TRUE(names.count("Netflix"));
  EXPECT_TRUE(names.count("Starz"));
  EXPECT_FALSE(names.count("Netflix Standard with Ads"));
  // The copy keeps the backend's raw names; every reading folds them again.
  const auto stored = await(container->read(localAppMetaRepositoryProvider)
                                ->get(platformListCacheKey(kBrowseProfile, us)));
  ASSERT_TRUE(stored);
  EXPECT_NE(stored->find("Netflix Standard with Ads"), std::string::npos);

  // An answer without "providers" stores nothing: the list is empty.
  backend->script("GET", path, {.status = 200, .body = nlohmann::json::object()});
  const PlatformListKey fr{"movie", "FR"};
  auto frListener = container->listen(platformProvidersProvider(fr), [](const auto&) {});
  // Not awaited yet: the two seconds pass only through the `advance` below, so waiting here would
  // block.
  auto reading = container->read(platformProvidersProvider(fr).future());
  ASSERT_TRUE(processEventsUntil([&] { return clock.pendingTimers() > 0; }));
  clock.advance(std::chrono::seconds(2));
  EXPECT_TRUE(await(std::move(reading)).empty());
  EXPECT_FALSE(await(container->read(localAppMetaRepositoryProvider)
                         ->get(platformListCacheKey(kBrowseProfile, fr))));
}

}  // namespace
}  // namespace ombrix::test
