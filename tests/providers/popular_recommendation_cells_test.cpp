// Popular titles and recommendations on the stand-in backend and a local
// catalogue in SQLite: which local copies keep a title, the hidden-copy
// rule, the kept copy and the local fallback, unowned titles for an add-on
// profile, and recommendations through their best copy.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backend/routes.h"
#include "core/sync/sync_orchestrator.h"
#include "providers/app_meta_swr.h"
#include "providers/catalogue_sync_cells.h"
#include "providers/first_setup_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/popular_cells.h"
#include "providers/profile_cells.h"
#include "providers/recommendation_cells.h"
#include "providers/source_cells.h"
#include "providers/stremio_addon_cells.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"

namespace ombrix {
namespace {

using test::await;
using Ids = std::vector<std::string>;

// A row without a tmdbId stands for a copy the backend has not matched, which can be found by name
// alone.
struct LocalTitle {
  std::string id;
  std::optional<int64_t> tmdbId;
  std::string type;
  std::string cleanedName;
  double rating = 5;
};

Ids titleIds(const ScopedTitles& titles) {
  Ids out;
  for (const Channel& c : titles.items) out.push_back(c.id);
  return out;
}

// The one type given here decides which titles the add-on can stand in for; the stream resource is
// what makes it playable.
StremioAddonEntry streamingAddon(const char* type) {
  StremioAddonEntry addon;
  addon.id = "a1";
  addon.manifest = StremioManifest::fromJson(
      {{"id", "org.x"}, {"name", "X"}, {"types", {type}}, {"resources", {"catalog", "stream"}}});
  return addon;
}

// A test lays out the backend's titles, opens a container, adds local rows and then reads a list.
// The container can be replaced during a test while the backend and the database directory stay,
// which imitates a restart.
class HomeTitleCells : public test::BackendTest {
 protected:
  void SetUp() override {
    test::BackendTest::SetUp();
    user = signUp("titles@example.com");
    profile.name = "Main";
    profile.id = standin::insertProfile(backend->db(), user, {{"name", "Main"}}, 1000);
  }
  void TearDown() override {
    // The container goes before the base class takes down the backend that its cells talk to.
    close();
    test::BackendTest::TearDown();
  }
  // The hidden set is not passed in: the override copies the fixture's member when it is read, so
  // a test may fill it after opening, provided the lists have not been read yet.
  void open(const std::vector<std::string>& sources = {"s1"},
            std::vector<StremioAddonEntry> addons = {},
            std::vector<state::ProviderOverride> extra = {}) {
    // Opening twice is allowed. The old container is disposed first, so two of them do not hold
    // the same database at once.
    close();
    std::vector<Source> list;
    list.reserve(sources.size());
    for (const std::string& id : sources) list.push_back(Source{.id = id, .isActive = true});
    std::vector<state::ProviderOverride> overrides{
        standinClientOverride(),
        currentProfileProvider.overrideWithData(profile),
        test::appDatabaseIn(dir.path()),
        sourcesProvider.overrideWithData(ProfileScopedList<Source>(std::nullopt, list)),
        stremioAddonsProvider.overrideWithData(std::move(addons)),
        hiddenChannelIdsProvider.overrideWith([this](state::Ref&) -> QCoro::Task<IdSetRef> {
          // The count lets a test prove that the local part of a list was not reached.
          ++hiddenReads;
          co_return std::make_shared<const std::set<std::string>>(hidden);
        })};
    for (state::ProviderOverride& o : extra) overrides.push_back(std::move(o));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
  }
  void close() {
    // Disposal is awaited before the pointer is dropped, so the cells' asynchronous clean-up can
    // finish.
    if (container) await(container->dispose());
    container.reset();
  }
  // A title of the backend's TMDB table, owned by the profile when `owned`.
  void backendTitle(const std::string& type, int64_t id, const std::string& title,
                    const std::string& titleFr, int64_t year, int64_t popularity,
                    bool owned = true) {
    // The rating is taken from the last two digits of the popularity, so 999 gives 99 tenths. The
    // tests rely on the popularity for the order.
    backend->db().run(
        "INSERT INTO tmdb_titles (type, name, year, tmdb_id, genres, title, title_fr, overview, "
        "rating_tenths, popularity_milli, poster_path, backdrop_path) VALUES (?, ?, ?, ?, '[18]', "
        "?, ?, '', ?, ?, '/p.jpg', '/b.jpg')",
        {type, title, year, id, title, titleFr, popularity % 100, popularity});
    // Ownership is a separate row in user_catalog. A title left unowned exists for the backend but
    // does not count as the profile's.
    if (owned)
      backend->db().run(
          "INSERT INTO user_catalog (profile_id, source_id, type, tmdb_id) VALUES (?, 'x', ?, ?)",
          {profile.id, type, id});
  }
  void localTitles(const std::vector<LocalTitle>& rows) {
    // This needs an open container, since the rows go through its database cell.
    auto db = container->read(appDatabaseProvider);
    await(db->batch([rows](db::Connection& c) {
      // The numbered parameters are reused: ?1 fills the id, the source's reference and the stream
      // address, and ?3 fills the raw, cleaned and lower-cased search names. The source is fixed
      // to s1, so a test needs that source open to see the rows.
      db::Statement ch = c.prepare(
          "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, "
          "cleaned_name, search_name, tmdb_id, source_rating, source_order, added_at, stream_url) "
          "VALUES (?1, 's1', ?1, ?2, ?3, ?3, lower(?3), ?4, ?5, 0, 0, 'http://x/' || ?1)");
      for (const LocalTitle& r : rows) {
        ch.bindText(1, r.id).bindText(2, r.type).bindText(3, r.cleanedName);
        if (r.tmdbId) {
          ch.bindInt(4, *r.tmdbId);
        } else {
          // SQLite keeps bindings between runs of a statement, so without an explicit null a row
          // would take over the previous row's number.
          ch.bindNull(4);
        }
        ch.bindDouble(5, r.rating);
        ch.run();
      }
      return 0;
    }));
  }
  ScopedTitles popularFilms() {
    // The listener holds the cell while its answer is awaited and is dropped on return.
    auto listening = container->listen(popularMoviesProvider, [](const auto&) {});
    return await(container->read(popularMoviesProvider.future()));
  }
  // Reads the stored film list for this profile straight from the database, so nullopt means that
  // nothing was kept.
  std::optional<std::string> kept() {
    return await(container->read(localAppMetaRepositoryProvider)
                     ->get("cache:popular:" + profile.id + ":movie"));
  }

  // The count covers requests for films and for series alike, as the address is the same for both.
  size_t popularAsks() { return backend->count("GET", "/profiles/" + profile.id + "/popular_v3"); }

  std::string user;
  Profile profile;
  std::set<std::string> hidden;
  int hiddenReads = 0;
  test::TempDir dir;
  std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(HomeTitleCells, PopularTitlesNeedAVisibleLocalCopy) {
  backendTitle("movie", 101, "Alpha", "Alpha", 1999, 900);
  backendTitle("movie", 102, "Bravo", "Bravo Fr", 2001, 800);
  backendTitle("movie", 103, "Charlie", "Charlie", 2002, 700);
  backendTitle("movie", 104, "Delta", "Delta", 2003, 600);
  backendTitle("movie", 105, "Echo", "Echo", 2004, 500, /*owned=*/false);
  open();
  // The set is filled after opening but before the first read of the list.
  hidden = {"c103b"};
  // 101 matches by number and Bravo by its French title and year. 103 drops out although one of
  // its copies is visible, because the other is hidden. 104 has no local copy, and 105 has one but
  // is not owned.
  localTitles({{"a", 101, "movie", "Alpha (1999)"},
               {"b", std::nullopt, "movie", "Bravo Fr (2001)"},  // by French title and year
               {"c103a", 103, "movie", "Charlie"},
               {"c103b", 103, "movie", "Charlie"},  // in a hidden category
               {"e", 105, "movie", "Echo"}});
  // The local fallback shows first; the stored answer then rebuilds the list.
  Ids latest;
  auto listening = container->listen(popularMoviesProvider, [&](const auto& value) {
    if (value.valueOrNull()) latest = titleIds(*value.valueOrNull());
  });
  // The first value may still be the fallback, which knows nothing of ownership, so the test waits
  // for the exact list instead of taking the first one.
  ASSERT_TRUE(test::processEventsUntil([&] { return latest == Ids{"tmdb:101", "tmdb:102"}; }));
  const ScopedTitles shown = popularFilms();
  EXPECT_EQ(shown.scope()->profileId, profile.id);
  EXPECT_TRUE(shown.items[0].isFromServerJson);
  // The kept copy is dereferenced further down, so it has to be there.
  ASSERT_TRUE(kept());
  // The subscription is released before the next open disposes the container it belongs to.
  listening = {};

  // An empty answer leaves the kept copy as it is.
  const std::string before = *kept();
  backend->script("GET", "/profiles/*",
                  {.status = 200, .body = {{"items", nlohmann::json::array()}}});
  open();
  // The backend now answers with no items, so these titles can come only from the copy kept in the
  // database.
  EXPECT_EQ(titleIds(popularFilms()), (Ids{"tmdb:101", "tmdb:102"}));
  // The second answer has to arrive before the comparison; otherwise an overwrite that comes later
  // would go unnoticed.
  ASSERT_TRUE(test::processEventsUntil([&] { return answers->count("popular_v3") >= 2; }));
  EXPECT_EQ(kept(), before);
}

TEST_F(HomeTitleCells, WithoutACopyAndABackendTheBestRatedLocalTitlesStandIn) {
  open();
  std::vector<LocalTitle> rows;
  rows.reserve(25);
  // The ratings climb from 0 to 8 in thirds. The best is i = 24 with number 224, and of the 25
  // rows the list keeps 20.
  for (int i = 0; i < 25; ++i)
    rows.push_back(
        {"m" + std::to_string(i), 200 + i, "movie", "Film " + std::to_string(i), i / 3.0});
  localTitles(rows);
  // The connection is dropped without an answer, which differs from the empty answer used in the
  // test above.
  backend->script("GET", "/profiles/*", {.drop = true});
  const ScopedTitles shown = popularFilms();
  ASSERT_EQ(shown.items.size(), 20U);
  EXPECT_EQ(shown.items.front().id, "tmdb:224");
  // Neighbours are compared pair by pair, so the whole list has to fall in rating, not just start
  // with the best.
  for (size_t i = 1; i < shown.items.size(); ++i)
    EXPECT_GE(*shown.items[i - 1].tmdbRating, *shown.items[i].tmdbRating);
  EXPECT_EQ(kept(), std::nullopt);
}

TEST_F(HomeTitleCells, AnAddOnProfileWithoutSourcesSeesEveryTitle) {
  backendTitle("movie", 301, "Owned", "Owned", 2000, 900);
  backendTitle("movie", 302, "Unowned", "Unowned", 2000, 800, /*owned=*/false);
  struct Case {
    const char* name;
    std::vector<StremioAddonEntry> addons;
    Ids expected;
  };
  // With no source there are no local copies to ask for. An add-on that streams the list's type
  // lets owned and unowned titles through in order of popularity; one for another type counts as
  // none.
  const Case cases[] = {
      {"an add-on streams films", {streamingAddon("movie")}, {"tmdb:301", "tmdb:302"}},
      {"an add-on streams series only", {streamingAddon("series")}, {}},
      {"no add-on", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets a fresh container, because the add-ons are fixed when it is opened.
    open({}, c.addons);
    EXPECT_EQ(titleIds(popularFilms()), c.expected);
  }
}

// During a new profile's first setup the list waits for the import: no
// local fallback, and a rebuild whenever the backend reports one of the
// profile's sources indexed for the list's type.
TEST_F(HomeTitleCells, DuringTheFirstSetupAnIndexedSourceRebuildsTheList) {
  // The pushes below name these sources, so the backend has to know them.
  for (const char* id : {"s1", "s2"}) {
    standin::insertSource(backend->db(), user,
                          {{"id", id}, {"source_type", "m3u"}, {"url", "http://l.example/"}});
  }
  // Neither title is owned yet, so the first answer is empty until a push links one to the
  // profile.
  backendTitle("movie", 401, "Harbour", "Le Port", 2001, 900, /*owned=*/false);
  backendTitle("series", 402, "Tides", "Marées", 2002, 800, /*owned=*/false);
  open({"s1"}, {},
       {currentFirstSetupProvider.overrideWithValue(
           std::optional<FirstSetup>(FirstSetup{.ownerId = user, .profileId = profile.id}))});
  // Both rows would qualify for the local fallback, so the empty list that follows shows the
  // fallback is held back.
  localTitles({{"m1", 401, "movie", "Harbour", 9}, {"m2", std::nullopt, "movie", "Quay", 8}});
  // The listener stays for the whole test, because the list has to be in use to rebuild itself
  // when an event arrives.
  auto listening = container->listen(popularMoviesProvider, [](const auto&) {});
  EXPECT_TRUE(titleIds(await(container->read(popularMoviesProvider.future()))).empty());
  // The request count serves as the sign of a rebuild, and the first build's requests must not be
  // taken for one.
  const size_t asked = popularAsks();
  ASSERT_GE(asked, 1u);

  UserCataloguePush& push = container->read(syncOrchestratorProvider)->cataloguePush();
  // Posts one match as the sync would, then allows up to 300 milliseconds for a new request. The
  // outcome of the wait is ignored because for the first two pushes no request is the right
  // result; the callers check the count.
  const auto indexed = [&](const char* source, const char* type, int64_t tmdbId) {
    await(push.postMatchedCatalogue(
        profile.id, source, nlohmann::json::array({{{"tmdb_id", tmdbId}, {"type", type}}})));
    // The rebuild, if any, has asked the backend again.
    (void)test::processEventsUntil([&] { return popularAsks() > asked; },
                                   std::chrono::milliseconds(300));
  };
  // Another source, or another type, leaves the list as it is.
  indexed("s2", "movie", 401);
  // The source is the profile's own this time, but the type belongs to the series list.
  indexed("s1", "series", 402);
  EXPECT_EQ(popularAsks(), asked);

  indexed("s1", "movie", 401);
  // Asking again is not enough: the film pushed for s1 also has to reach the list. Quay, which has
  // no number, stays out.
  ASSERT_TRUE(test::processEventsUntil([&] {
    const auto& films = container->read(popularMoviesProvider);
    const auto& value = films.valueOrNull();
    return value && titleIds(*value) == Ids{"tmdb:401"};
  }));
  EXPECT_GT(popularAsks(), asked);
}

// Outside a first setup too, a list that has found nothing yet waits for
// the profile's sources to be indexed (a source the backend had not
// matched before this device imported it); once it shows titles it stops.
TEST_F(HomeTitleCells, AnEmptyListRebuildsWhenTheProfilesSourceIsIndexed) {
  standin::insertSource(backend->db(), user,
                        {{"id", "s1"}, {"source_type", "m3u"}, {"url", "http://l.example/"}});
  backendTitle("movie", 701, "Lantern", "Lantern", 2003, 900, /*owned=*/false);
  backendTitle("movie", 702, "Meadow", "Meadow", 2004, 800, /*owned=*/false);
  open({"s1"});
  auto listening = container->listen(popularMoviesProvider, [](const auto&) {});
  // No local rows exist yet and nothing is owned, so the list is empty with no fallback to show.
  EXPECT_TRUE(titleIds(await(container->read(popularMoviesProvider.future()))).empty());

  // The backend's matching names the local copy, and the push indexes it.
  localTitles({{"m1", 701, "movie", "Lantern"}, {"m2", 702, "movie", "Meadow"}});
  UserCataloguePush& push = container->read(syncOrchestratorProvider)->cataloguePush();
  await(push.postMatchedCatalogue(profile.id, "s1",
                                  nlohmann::json::array({{{"tmdb_id", 701}, {"type", "movie"}}})));
  // A list still loading counts as empty, so this can be polled from the start.
  const auto films = [&] {
    const auto shown = container->read(popularMoviesProvider);
    return shown.valueOrNull() ? titleIds(*shown.valueOrNull()) : Ids{};
  };
  // (The backend's answer replaces the local stand-ins, and its last check
  // behind the list ends.)
  ASSERT_TRUE(test::processEventsUntil([&] {
    return films() == Ids{"tmdb:701"} && container->read(popularRefreshingProvider).empty();
  })) << films().size();

  // Showing titles, it no longer follows the pushes: the next one, once
  // delivered (to a listener that came after the list's), rebuilds nothing.
  const size_t asked = popularAsks();
  int delivered = 0;
  // This listener joins after the list's own, so by the time it counts the event the list has had
  // its chance to react.
  const state::StreamSubscription watching = push.catalogueIndexed().listen(
      {.onValue = [&](const CatalogueIndexedEvent&) { ++delivered; }});
  await(push.postMatchedCatalogue(profile.id, "s1",
                                  nlohmann::json::array({{{"tmdb_id", 702}, {"type", "movie"}}})));
  // Delivery alone would not exclude a rebuild that has just begun, so the list must also not be
  // loading.
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return delivered == 1 && !container->read(popularMoviesProvider).isLoading(); }));
  EXPECT_EQ(popularAsks(), asked);
  // 702 is now indexed and has a local copy, yet it stays out because the list was not rebuilt.
  EXPECT_EQ(films(), Ids{"tmdb:701"});
}

TEST_F(HomeTitleCells, TheOnboardingPreviewInterleavesFourFilmsAndFourSeries) {
  backendTitle("movie", 501, "Film 1", "Film 1", 2000, 900, /*owned=*/false);
  backendTitle("movie", 502, "Film 2", "Film 2", 2000, 800, /*owned=*/false);
  // The popularity falls from 999 to 995, so the series are ranked 601 to 605 and the fifth is the
  // one to be cut.
  for (int i = 1; i <= 5; ++i) {
    const std::string name = "Series " + std::to_string(i);
    backendTitle("series", 600 + i, name, name, 2000, 1000 - i, /*owned=*/false);
  }
  open();
  const PopularPreview preview =
      await(container->read(onboardingPopularPreviewProvider(profile.id).future()));
  Ids ids;
  for (const Channel& c : preview.items) ids.push_back(c.id);
  // Films and series alternate until the two films run out, and then the series continue alone.
  // They stop at four, so 605 is missing and the unused film places are not filled.
  EXPECT_EQ(ids, (Ids{"tmdb:501", "tmdb:601", "tmdb:502", "tmdb:602", "tmdb:603", "tmdb:604"}));
  // One request is made for each type.
  EXPECT_EQ(popularAsks(), 2u);

  // A failing backend gives an empty preview.
  backend->script("GET", "/profiles/*", standin::Fault{.status = 500, .times = 2});
  open();
  EXPECT_TRUE(
      await(container->read(onboardingPopularPreviewProvider(profile.id).future())).items.empty());
}

TEST_F(HomeTitleCells, RecommendationsShowTheBestCopyOnceElseAnAddOnItem) {
  open({"s1"}, {streamingAddon("movie")});
  hidden = {"hiddenCopy"};
  localTitles({{"best", 401, "movie", "Local Title"},
               {"hiddenCopy", 403, "movie", "Hidden"},
               {"series1", 404, "series", "A Series"}});
  // The answer is scripted because the entries are chosen for their edge cases: a repeated number,
  // a missing title, and a type given under media_type instead of type.
  backend->script(
      "GET", "/profiles/*",
      {.status = 200,
       .body = {{"channels",
                 {{{"tmdb_id", 401}, {"type", "movie"}, {"title", "First"}},
                  {{"tmdb_id", 401}, {"type", "movie"}, {"title", "Again"}},
                  {{"tmdb_id", 402}, {"type", "movie"}, {"title", "Not Local"}},
                  {{"tmdb_id", 403}, {"type", "movie"}},
                  {{"tmdb_id", 404}, {"media_type", "series"}},
                  {{"tmdb_id", 405}, {"type", "series"}, {"title", "No Add-on For Series"}}}}}});
  auto listening = container->listen(recommendationsProvider, [](const auto&) {});
  const ScopedTitles shown = await(container->read(recommendationsProvider.future()));
  // 401 shows once through its local copy. 402 has no copy but is a film, which the add-on
  // streams. 403 is left out because its copy is hidden, even though the add-on could play it. 404
  // is found as a series, and 405 has neither a copy nor a fitting add-on.
  EXPECT_EQ(titleIds(shown), (Ids{"best", "tmdb:402", "series1"}));
  // The id is the local copy's, but the name is the backend's "First" rather than "Local Title".
  EXPECT_EQ(shown.items[0].name, "First");
  EXPECT_FALSE(shown.items[0].isFromServerJson);
  EXPECT_TRUE(shown.items[1].isFromServerJson);
}

TEST_F(HomeTitleCells, AnEmptyRecommendationAnswerReadsNothingLocal) {
  open();
  // The answer succeeds and holds no entries, so this is not the failure path.
  backend->script("GET", "/profiles/*",
                  {.status = 200, .body = {{"channels", nlohmann::json::array()}}});
  auto listening = container->listen(recommendationsForTypeProvider("movie"), [](const auto&) {});
  EXPECT_TRUE(
      await(container->read(recommendationsForTypeProvider("movie").future())).items.empty());
  // The hidden set is needed only to judge local copies, so a count of zero shows that step was
  // skipped.
  EXPECT_EQ(hiddenReads, 0);
}

TEST_F(HomeTitleCells, ThePlayableFilterFindsATitleByItsFrenchNameAndYear) {
  open();
  localTitles({{"fr", std::nullopt, "movie", "Le Titre (2004)"}, {"h", 601, "movie", "Hidden"}});
  hidden = {"h"};
  // The candidates share the English title and the year 2004 and differ in number and French
  // title, so those two decide the outcome.
  auto item = [](int64_t id, std::optional<std::string> fr) {
    Channel c{.id = "tmdb:" + std::to_string(id),
              .sourceId = "",
              .name = "The Title",
              .streamUrl = "",
              .type = "movie",
              .tmdbId = id,
              .createdAt = DateTime::fromMillisecondsSinceEpoch(0)};
    c.tmdbTitle = {std::string("The Title"), std::move(fr)};
    c.tmdbYear = 2004;
    return c;
  };
  // The filter needs a Ref, which exists only while a provider is being built, so a throwaway
  // provider is made to call it.
  const state::FutureProvider<Ids> probe([&](state::Ref& ref) -> QCoro::Task<Ids> {
    auto filtering = filterPlayableDiscoveryChannels(
        ref,
        {item(600, "Le Titre"), item(601, std::nullopt), item(602, std::nullopt), item(0, {})});
    Ids out;
    for (const Channel& c : co_await std::move(filtering)) out.push_back(c.id);
    co_return out;
  });
  auto listening = container->listen(probe, [](const auto&) {});
  // 600 matches "Le Titre (2004)" by French title and year, though the local row has no number.
  // 601 matches by number but that copy is hidden. 602 and 0 have no French title, and no local
  // row fits their number or English name.
  EXPECT_EQ(await(container->read(probe.future())), Ids{"tmdb:600"});
}

}  // namespace
}  // namespace ombrix
