// The title page's and person page's reads of the stand-in backend: videos,
// credits, person pages and coming soon.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backend/routes.h"
#include "data/local/repositories/local_channel_repository.h"
#include "fixtures/test_http_server.h"
#include "providers/actor_cells.h"
#include "providers/coming_soon_cells.h"
#include "providers/credits_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/personal_tmdb_cells.h"
#include "providers/stand_in_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/videos_cells.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using nlohmann::json;
using test::await;
using test::Reply;
using test::TestHttpServer;
using namespace std::chrono_literals;

// The manifest offers streams for films and for no other type. The person page test without
// sources depends on this: film 42 can be played through the add-on, series 82 can't.
StremioAddonEntry filmStreamingAddon() {
  StremioAddonEntry addon;
  addon.id = "a1";
  addon.manifest = StremioManifest::fromJson(
      {{"id", "org.x"}, {"name", "X"}, {"types", {"movie"}}, {"resources", {"catalog", "stream"}}});
  return addon;
}

// Tests work in a fixed order. backendTitle() seeds the backend's tables and `profile` is adjusted
// first, then open() builds the container around that profile. localRow() comes after open(),
// because it writes through the container's repository. Cells are read last, mostly through
// settled().
class TitleExtrasCells : public test::BackendTest {
 protected:
  // The base set-up runs first, since signUp() and `backend` come from it. The profile takes the
  // id the backend gave its own row, so requests made for this profile find an existing profile
  // there.
  void SetUp() override {
    test::BackendTest::SetUp();
    user = signUp("extras@example.com");
    profile.id = standin::insertProfile(backend->db(), user, {{"name", "Main"}}, 1000);
    profile.name = "Main";
  }
  // The container goes before the base tears the backend down, so no cell outlives the server side
  // it reads from.
  void TearDown() override {
    close();
    test::BackendTest::TearDown();
  }
  // An empty Options means one active source "s1", no add-on, no personal detail and nothing
  // hidden. `personal` is keyed by TMDB id and type, so film 20 and series 20 are separate
  // records.
  struct Options {
    std::vector<std::string> sources{"s1"};
    std::vector<StremioAddonEntry> addons;
    std::map<std::pair<int64_t, std::string>, json> personal;
    std::set<std::string> hidden;
  };
  // May be called more than once in a test: the earlier container is disposed first, and the new
  // one uses the same `dir`. Tests use a second call to look at the same titles through other
  // sources.
  void open(Options options) {
    close();
    std::vector<Source> list;
    for (const std::string& id : options.sources)
      list.push_back(Source{.id = id, .isActive = true});
    // The provider's closure runs after open() has returned, so it shares ownership of the table
    // instead of referring to `options`.
    auto personal =
        std::make_shared<std::map<std::pair<int64_t, std::string>, json>>(options.personal);
    std::vector<state::ProviderOverride> overrides{
        standinClientOverride(),
        currentProfileProvider.overrideWithData(profile),
        test::appDatabaseIn(dir.path()),
        sourcesProvider.overrideWithData(ProfileScopedList<Source>(std::nullopt, list)),
        stremioAddonsProvider.overrideWithData(std::move(options.addons)),
        hiddenChannelIdsProvider.overrideWithData(
            std::make_shared<const std::set<std::string>>(options.hidden)),
        personalTmdbDetailProvider.overrideWith(
            state::FutureProvider<std::optional<json>>::family<DetailKey>(
                [personal](state::Ref&, DetailKey key) -> QCoro::Task<std::optional<json>> {
                  auto it = personal->find({key.tmdbId, key.type});
                  // A key without a record means the profile has no personal detail for that
                  // title, which is a valid answer and not an error. The cells under test then
                  // turn to the backend.
                  if (it == personal->end()) co_return std::nullopt;
                  co_return std::optional<json>(it->second);
                })),
    };
    // The fake clock goes into the container, so a cell that waits moves on when the test calls
    // clock.advance(), not with real time.
    container = std::make_unique<state::ProviderContainer>(std::move(overrides), clock);
  }
  // Disposal is asynchronous and is awaited before the pointer is dropped. The null check lets
  // open() call this on a fresh fixture and TearDown() call it whether or not a test opened
  // anything.
  void close() {
    if (container) await(container->dispose());
    container.reset();
  }
  // A title of the backend's TMDB table, owned by the profile when `owned`.
  void backendTitle(const std::string& type, int64_t id, const std::string& title, int64_t year,
                    bool owned = false) {
    // `title` is bound twice, as name and as title, while the French title and the overview stay
    // empty. The bound values follow the order of the placeholders: type, name, year, TMDB id,
    // title.
    backend->db().run(
        "INSERT INTO tmdb_titles (type, name, year, tmdb_id, genres, title, title_fr, overview, "
        "rating_tenths, popularity_milli, poster_path, backdrop_path) VALUES (?, ?, ?, ?, '[18]', "
        "?, '', '', 70, 1000, '/p.jpg', '/b.jpg')",
        {type, title, year, id, title});
    if (owned) {
      // Ownership on the backend is a catalogue entry of the profile. It is independent of
      // localRow(), which fills the app's own database; a title can have either, both or neither.
      backend->db().run(
          "INSERT INTO user_catalog (profile_id, source_id, type, tmdb_id) VALUES (?, 'x', ?, ?)",
          {profile.id, type, id});
    }
  }
  // Needs an open container. `id` also serves as the row's names, so a test recognises a row by
  // its id alone.
  void localRow(const std::string& id, int64_t tmdbId, const std::string& type,
                const std::string& source = "s1") {
    LocalChannelsRowPatch row = LocalChannelsRowPatch::insert(id, source, id, type, id, id, 0);
    row.tmdbId = tmdbId;
    row.streamUrl = "http://panel.test/" + id;
    // One row is applied per call, and the rows stored earlier for the same source have to stay:
    // the person page test stores own-42 and own-82 in two calls and then reads both.
    await(container->read(localChannelRepositoryProvider)->diffApply({row}, source, true));
  }
  // The subscription is held until the future is done, so the cell has a listener for the whole
  // time it is working. A cell that fails rethrows here, which the EXPECT_THROW checks rely on.
  template <typename Cell>
  auto settled(const Cell& cell) {
    auto listening = container->listen(cell, [](const auto&) {});
    return await(container->read(cell.future()));
  }

  std::string user;
  Profile profile;
  test::TempDir dir;
  FakeClock clock{DateTime::local(2026, 3, 2, 20, 30)};
  std::unique_ptr<state::ProviderContainer> container;
};

// Gives each credit as its id and role, such as "513 director", so one comparison checks order,
// role and repeats together.
std::vector<std::string> creditNames(const std::vector<CastMember>& credits) {
  std::vector<std::string> out;
  out.reserve(credits.size());
  for (const CastMember& c : credits) {
    out.push_back(std::to_string(c.id) + (c.isDirector ? " director" : " cast"));
  }
  return out;
}

// For film 30 the backend also lists the director, 513, among the actors. The expected list has
// 513 once, as director, followed by the two remaining actors. Film 31 is the plain case without
// that overlap.
TEST_F(TitleExtrasCells, CreditsListDirectorsFirstAndEachPersonOnce) {
  backendTitle("movie", 30, "Thirty", 2001);  // 30 % 3 == 0: the director also acts
  backendTitle("movie", 31, "Thirty-one", 2002);
  open({});
  EXPECT_EQ(creditNames(settled(detailCreditsProvider(DetailKey{30, "movie"}))),
            (std::vector<std::string>{"513 director", "31 cast", "130 cast"}));
  EXPECT_EQ(creditNames(settled(detailCreditsProvider(DetailKey{31, "movie"}))),
            (std::vector<std::string>{"514 director", "32 cast", "100 cast"}));
  EXPECT_TRUE(settled(detailCreditsProvider(DetailKey{99, "movie"})).empty()) << "404: none";

  // A row without a TMDB id has no credits and asks nothing.
  localRow("film-30", 30, "movie");
  // The row only supplies the key: film-30 carries TMDB id 30 and type movie, so it leads to the
  // same three credits as DetailKey{30, "movie"} above.
  EXPECT_EQ(settled(creditsProvider("film-30")).size(), 3u);
  EXPECT_TRUE(settled(creditsProvider("missing")).empty());
}

// No backend title 40 is stored, so the credits can come from nowhere but the personal record.
// Person 7 is dropped from the cast as already listed, and the text "odd" is skipped because it is
// no object, which leaves 7 as director and 8 as cast.
TEST_F(TitleExtrasCells, PersonalCreditsSkipOddEntriesAndReadOnlyCreditsWithACastList) {
  const json personal = {
      {"directors", {{{"id", 7}, {"name", "Dir"}}}},
      {"cast", {{{"id", 7}, {"name", "Dir"}}, "odd", {{"id", 8}, {"name", "Ann"}}}}};
  open({.personal = {{{40, "movie"}, personal}}});
  EXPECT_EQ(creditNames(settled(detailCreditsProvider(DetailKey{40, "movie"}))),
            (std::vector<std::string>{"7 director", "8 cast"}));
  const std::vector<std::pair<json, size_t>> cases = {
      {json{{"directors", {{{"id", 1}, {"name", "A"}}}}}, 0},  // no "cast"
      {json{{"cast", {{{"id", "x"}, {"name", "A"}}}}}, 0},     // a bad id
      {json{{"cast", {{{"id", 2}, {"name", "B"}, {"order", 1.5}}}}}, 0},
  };
  // A malformed record is refused as a whole, unlike the stray text above. A missing "cast" throws
  // even though the director is valid, and so do a text id and a fractional order of 1.5.
  for (const auto& [record, size] : cases) {
    EXPECT_THROW(creditsOf(record, false, true), std::exception) << record.dump();
  }
}

TEST_F(TitleExtrasCells, VideosComeFromThePersonalDetailElseFromTheBackend) {
  backendTitle("movie", 20, "Twenty", 2001);      // a trailer and a teaser without a type
  backendTitle("movie", 21, "Twenty-one", 2001);  // 21 % 7 == 0: no video
  const json goodVideo = {{"id", "v"}, {"name", "Trailer"}, {"url", "https://v.test/1"}};
  // Three kinds of personal detail: film 22 has a usable video next to a stray text, series 20 has
  // a video without its url, and film 23 has no "videos" at all.
  open(
      {.personal = {{{22, "movie"}, json{{"videos", json::array({goodVideo, "skipped"})}}},
                    {{20, "series"}, json{{"videos", json::array({{{"id", "v"}, {"name", "N"}}})}}},
                    {{23, "movie"}, json{{"title", "No videos"}}}}});
  auto videos = [&](int64_t id, const char* type) {
    return settled(detailVideosProvider(DetailVideosParams{DetailKey{id, type}, "fr"}));
  };
  // Film 20 has no personal record, since the one for id 20 is a series, so the backend answers.
  // The "(fr)" in the name shows that the requested language reached it.
  const std::vector<TmdbVideo> backendList = videos(20, "movie");
  ASSERT_EQ(backendList.size(), 2u);
  EXPECT_EQ(backendList[0].type, "Trailer");
  EXPECT_EQ(backendList[0].name, "Twenty – Trailer (fr)");
  EXPECT_EQ(backendList[1].type, "") << "a null type";
  EXPECT_TRUE(videos(21, "movie").empty());
  // The stray text next to the good video is dropped without failing the record, so the personal
  // detail still answers with one video.
  EXPECT_EQ(videos(22, "movie"), (std::vector<TmdbVideo>{TmdbVideo::fromJson(goodVideo)}));
  EXPECT_TRUE(videos(23, "movie").empty()) << "a personal detail without videos answers alone";
  // Compare with film 23: a detail without videos is a complete answer, while one that can't be
  // parsed sends the cell on. The backend holds 20 as a film, not as a series, so the fallback
  // ends empty too.
  EXPECT_TRUE(videos(20, "series").empty())
      << "a personal video without url sends the cell to the backend, which has no such series";
}

// Film 21 is the control: its list holds the same named video alone and gives one entry. Film 20
// adds a second video without a name, and the good one is lost with it, because the list is parsed
// as a whole.
TEST_F(TitleExtrasCells, OneBackendVideoWithoutANameEmptiesTheList) {
  TestHttpServer server;
  const json named = {{"id", "a"}, {"name", "A"}, {"url", "https://v.test/a"}};
  server.on("GET", "/api/profiles/" + profile.id + "/tmdb/movie/20/videos",
            Reply::json({{"videos", {named, {{"id", "b"}, {"url", "https://v.test/b"}}}}}));
  server.on("GET", "/api/profiles/" + profile.id + "/tmdb/movie/21/videos",
            Reply::json({{"videos", {named}}}));
  open({});
  // This container replaces the one from open(), because here the client has to point at the
  // scripted server. It overrides just the profile, the personal detail and the client, and
  // detailVideosProvider is the one cell read from it.
  container = std::make_unique<state::ProviderContainer>(
      std::vector<state::ProviderOverride>{
          currentProfileProvider.overrideWithData(profile),
          personalTmdbDetailProvider.overrideWith(
              state::FutureProvider<std::optional<json>>::family<DetailKey>(
                  [](state::Ref&, DetailKey) -> QCoro::Task<std::optional<json>> {
                    // With no personal detail for any key, the videos must come from the scripted
                    // server.
                    co_return std::nullopt;
                  })),
          backendClientProvider.overrideWith([base = server.url("/api")](state::Ref&) {
            // The base address already ends in "/api" and the client appends the rest, so a
            // request arrives as "/api/profiles/<id>/tmdb/movie/20/videos", the path scripted
            // above.
            BackendClientOptions options;
            options.baseUrl = base;
            return std::make_shared<BackendClient>(std::move(options));
          })},
      clock);
  EXPECT_TRUE(
      settled(detailVideosProvider(DetailVideosParams{DetailKey{20, "movie"}, "en"})).empty());
  EXPECT_EQ(settled(detailVideosProvider(DetailVideosParams{DetailKey{21, "movie"}, "en"})).size(),
            1u);
}

// A video needs its name: leaving it out throws. The type may be missing and becomes an empty
// text. "official" may be missing too, but a text in its place throws instead of being read as a
// flag.
TEST_F(TitleExtrasCells, VideoRecordsNeedTheirTextsAndARowLeadsToItsTitlesVideos) {
  backendTitle("movie", 20, "Twenty", 2001);
  open({});
  EXPECT_EQ(TmdbVideo::fromJson({{"id", "a"}, {"name", "A"}, {"url", "u"}}).type, "");
  EXPECT_THROW(TmdbVideo::fromJson({{"id", "a"}, {"url", "u"}}), std::exception);
  EXPECT_THROW(TmdbVideo::fromJson({{"id", "a"}, {"name", "A"}, {"url", "u"}, {"official", "y"}}),
               std::exception);
  localRow("film-20", 20, "movie");
  localRow("no-tmdb", 0, "movie");
  // The cell goes from the row's id to its TMDB id and type, then reads that title's videos: the
  // two the backend has for film 20.
  EXPECT_EQ(settled(videosProvider(VideosParams{"film-20", "en"})).size(), 2u);
}

// Of films 61, 62 and 63, only 62 is held as a film. Its row belongs to "other-source", which
// isn't among the open container's sources, and still counts as held. The series row with id 61
// does not hide film 61, so 61 and 63 remain.
TEST_F(TitleExtrasCells, ComingSoonDropsWhatTheCatalogueHoldsAndWaitsForTheHomeRowsFirst) {
  backendTitle("movie", 61, "Soon A", 2031);
  backendTitle("movie", 62, "Soon B", 2030);
  backendTitle("movie", 63, "Soon C", 2029);
  open({});
  localRow("held-62", 62, "movie", "other-source");
  localRow("series-61", 61, "series");  // the same id as a series holds nothing
  auto listening = container->listen(comingSoonProvider, [](const auto&) {});
  EXPECT_TRUE(container->read(comingSoonProvider).isLoading());
  (void)test::processEventsUntil([] { return false; }, 50ms);
  // The predicate above never turns true, so the loop runs for its full 50 ms of real time. The
  // fake clock stands still meanwhile, which keeps the start delay from ending.
  EXPECT_EQ(answers->count("/coming-soon"), 0u) << "the read waits 3 s";
  // The clock moves on until the list settles (each build waits first).
  ASSERT_TRUE(test::processEventsUntil([&] {
    // The advance sits inside the predicate because it has to be repeated: one step ends just the
    // wait that is running, and a rebuild begins another.
    clock.advance(kComingSoonStartDelay);
    return !container->read(comingSoonProvider).isLoading();
  }));
  const ScopedTitles soon = await(container->read(comingSoonProvider.future()));
  std::vector<std::string> ids;
  for (const Channel& c : soon.items) ids.push_back(c.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"coming_soon_61", "coming_soon_63"}));
}

// The empty list settles without any advance of the clock, so a kids profile doesn't sit through
// the start delay. The advance and the 50 ms afterwards would bring out a request that was merely
// postponed.
TEST_F(TitleExtrasCells, AKidsProfileAsksNothingForComingSoon) {
  profile.isKids = true;
  open({});
  auto listening = container->listen(comingSoonProvider, [](const auto&) {});
  EXPECT_TRUE(await(container->read(comingSoonProvider.future())).items.empty());
  clock.advance(kComingSoonStartDelay);
  (void)test::processEventsUntil([] { return false; }, 50ms);
  EXPECT_EQ(answers->count("/coming-soon"), 0u);
}

// The route is part of the text because it tells a local copy, "/channel/own-42", from a title
// opened by its TMDB id, "/detail/movie/42".
std::vector<std::string> filmographyIds(const ActorProfile& profile) {
  std::vector<std::string> out;
  for (const Channel& c : profile.filmography) out.push_back(c.id + " " + c.detailRoute());
  return out;
}

// 42, 82 and 122 all leave 2 when divided by 40, so person 3 leads the three of them. Film 122 has
// neither a catalogue entry nor a local row, and must not appear in either half of the test.
TEST_F(TitleExtrasCells, APersonPageOpensOwnedCopiesOnceElseTheBackendsFilmography) {
  // Person 3 leads every title whose id % 40 == 2.
  backendTitle("movie", 42, "Forty-two", 2001, true);
  backendTitle("series", 82, "Eighty-two", 2002, true);
  backendTitle("movie", 122, "Unowned", 2003);
  open({});
  localRow("own-42", 42, "movie");
  localRow("own-82", 82, "series");
  const ActorProfile page = settled(actorProfileProvider(ActorProfileParams{3, "en"}));
  EXPECT_EQ(page.id, 3);
  EXPECT_FALSE(page.name.empty());
  EXPECT_EQ(filmographyIds(page),
            (std::vector<std::string>{"own-42 /channel/own-42", "own-82 /channel/own-82"}))
      << "the repeated first title and the odd entries are left out";

  // Sources that hold none of the titles: the answer's owned list instead.
  open({.sources = {"s2"}});
  // own-42 and own-82 were stored under s1, which this container doesn't list, so they no longer
  // stand for the titles. The entries fall back to ids such as "tmdb:42", and 122 stays out
  // because the profile doesn't own it.
  EXPECT_EQ(filmographyIds(settled(actorProfileProvider(ActorProfileParams{3, "en"}))),
            (std::vector<std::string>{"tmdb:42 /detail/movie/42", "tmdb:82 /detail/series/82"}));
}

// Neither title is owned, yet film 42 appears because the add-on can stream it; series 82 is
// dropped, as the add-on declares films alone. The ids on this path carry the type,
// "tmdb:movie:42" instead of "tmdb:42".
TEST_F(TitleExtrasCells, WithoutSourcesAFilmAddonAsksForUnownedTitlesAndKeepsFilmsOnly) {
  backendTitle("movie", 42, "Forty-two", 2001);
  backendTitle("series", 82, "Eighty-two", 2002);
  open({.sources = {}, .addons = {filmStreamingAddon()}});
  const ActorProfile page = settled(actorProfileProvider(ActorProfileParams{3, "en"}));
  // The stand-in answers unowned titles only when asked for them.
  EXPECT_EQ(filmographyIds(page), (std::vector<std::string>{"tmdb:movie:42 /detail/movie/42",
                                                            "tmdb:movie:42 /detail/movie/42"}))
      << "repeats stay on this path";
}

// Each title meets a different rule. 44 is rated 6, within the age of 8, and stays. 84 is rated 16
// and falls to the age limit. 124 would pass at 6 but its copy is in the hidden set.
TEST_F(TitleExtrasCells, AKidsProfileAndHiddenCopiesNarrowThePersonPage) {
  // Person 5 leads all three; 84 (a multiple of 3) is rated 16, the others 6.
  backendTitle("movie", 44, "Family", 2001, true);
  backendTitle("movie", 84, "Adult", 2002, true);
  backendTitle("movie", 124, "Hidden", 2003, true);
  // Set before open(), which hands the profile to the container.
  profile.isKids = true;
  profile.kidsAge = 8;
  open({.hidden = {"own-124"}});
  localRow("own-44", 44, "movie");
  localRow("own-84", 84, "movie");
  localRow("own-124", 124, "movie");
  EXPECT_EQ(filmographyIds(settled(actorProfileProvider(ActorProfileParams{5, "en"}))),
            (std::vector<std::string>{"own-44 /channel/own-44"}));
}

// The error reaches the reader of the page; it isn't turned into a page with an empty filmography.
TEST_F(TitleExtrasCells, AnUnknownPersonFailsThePage) {
  open({});
  EXPECT_THROW(settled(actorProfileProvider(ActorProfileParams{77, "en"})), std::exception);
}

}  // namespace
}  // namespace ombrix
