#include "providers/title_detail_cells.h"

#include <gtest/gtest.h>

#include "backend/routes.h"
#include "backend/standin_titles.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/repositories/local_detail_cache_repository.h"
#include "fixtures/tmdb_stand_in.h"
#include "providers/local_database_cells.h"
#include "providers/personal_tmdb_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/stremio_stream_cells.h"
#include "providers/tmdb_cache_version_cells.h"
#include "runtime/http/http_exception.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/personal_tmdb_credential_override.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using nlohmann::json;
using test::await;
using test::TmdbStandIn;

// Both name arguments get the same text. The ref is derived from the id, so the row "undated" has
// the ref "ref-undated", which the resolve test expects in a request body.
LocalChannelsRowPatch titleRow(const std::string& id, const std::string& source,
                               const std::string& type, const std::string& name,
                               std::optional<int64_t> year, std::optional<int64_t> tmdbId = {}) {
  LocalChannelsRowPatch row =
      LocalChannelsRowPatch::insert(id, source, "ref-" + id, type, name, name, 0);
  // Year and id are assigned only when given, so a test can store a row that lacks them and force
  // the lookup on to its next step.
  if (year) row.year = *year;
  if (tmdbId) row.tmdbId = *tmdbId;
  row.streamUrl = "http://panel.test/" + id;
  return row;
}

// The detail cells of one container over the stand-in backend, a local
// catalogue and a fake clock, with profile Ana selected and the sources the
// test lists.
class TitleDetail : public test::BackendTest {
 protected:
  // The base fixture goes first because the profile is inserted into its backend, and the
  // container goes last because it takes the finished list of overrides.
  void SetUp() override {
    BackendTest::SetUp();
    const std::string owner = signUp("viewer@example.com");
    ana = standin::insertProfile(backend->db(), owner, {{"name", "Ana"}}, 1000);
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(standinClientOverride(&clock));
    overrides.push_back(test::appDatabaseIn(dir.path()));
    // `sources` is copied each time the provider is built. Changing the field later has no effect
    // until sourcesProvider is invalidated.
    overrides.push_back(
        sourcesProvider.overrideWith([this](state::Ref&) -> QCoro::Task<ProfileScopedList<Source>> {
          co_return ProfileScopedList<Source>(std::nullopt, sources);
        }));
    // The field is empty by default, so details come from the backend unless a test sets a key
    // before its first read.
    overrides.push_back(test::personalTmdbCredentialBuiltBy(
        [this](state::Ref&) -> QCoro::Task<std::optional<std::string>> {
          co_return std::optional<std::string>(credential);
        }));
    overrides.push_back(
        personalTmdbHostsProvider.overrideWith([origin = tmdb.origin()](state::Ref&) {
          PersonalTmdbHosts hosts;
          hosts.api = origin;
          return hosts;
        }));
    overrides.push_back(personalTmdbLanguageProvider.overrideWith(
        [](state::Ref&) { return std::string("en-US"); }));
    // The container runs on the fixture's clock, so clock.advance() fires the timers that
    // providers start.
    container = std::make_unique<state::ProviderContainer>(std::move(overrides), clock);
    container->read(selectedProfileIdProvider.notifier()).select(ana);
    await(container->read(currentProfileProvider.future()));
  }
  // Disposal is awaited while the clock, the directory and the backend still exist, and only then
  // is the base fixture torn down.
  void TearDown() override {
    await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }
  // Rows are applied for one source at a time, so a test with rows in two sources calls this
  // twice.
  void rows(std::vector<LocalChannelsRowPatch> patches, const std::string& source) {
    await(container->read(localChannelRepositoryProvider)->diffApply(std::move(patches), source));
  }
  // Usable only after SetUp has filled `ana`; before that the path would lack the profile id.
  std::string detailPath(int64_t id, const std::string& type = "movie") const {
    return "/profiles/" + ana + "/detail/" + type + "/" + std::to_string(id);
  }
  std::string resolvePath(const std::string& source) const {
    return "/profiles/" + ana + "/sources/" + source + "/tmdb-resolve";
  }
  // A cached record stored `age` ago.
  void cached(int64_t id, const json& record, std::chrono::hours age) {
    // The record gets its age from a second repository over the same database whose clock stands
    // `age` in the past. The fixture's clock starts slightly earlier than this moment, so ages are
    // not exact to the second and the test cases keep a day's distance from the limit.
    FakeClock past(DateTime::systemNow().subtract(std::chrono::duration_cast<Duration>(age)));
    LocalDetailCacheRepository repo(*container->read(appDatabaseProvider), past);
    await(repo.putJson(id, "movie", record));
  }
  std::optional<json> cachedNow(int64_t id) {
    return await(container->read(localDetailCacheRepositoryProvider)->getJson(id, "movie"));
  }
  // await passes on the provider's exception, which lets tests wrap this call in EXPECT_THROW or a
  // try block.
  json ombrixDetail(int64_t id) {
    return await(container->read(ombrixDetailProvider(DetailKey{id, "movie"}).future()));
  }

  // Starts at the system time because cached() also counts back from the system time; with another
  // start the ages of the records would be wrong.
  FakeClock clock{DateTime::systemNow()};
  test::TempDir dir;
  TmdbStandIn tmdb;
  std::string ana;
  // Only s1 is active. Rows of the inactive s2 can still supply a TMDB id, as the Lighthouse row
  // shows.
  std::vector<Source> sources{Source{.id = "s1", .name = "Home", .isActive = true},
                              Source{.id = "s2", .name = "Off", .isActive = false}};
  std::optional<std::string> credential;
  // Declared last, so it would be destroyed before the members its overrides refer to, even if
  // TearDown had not reset it.
  std::unique_ptr<state::ProviderContainer> container;
};

// A 200 answer is stored as it came. After a 503 the stored copy is served at 29 days but not at
// 31, where the backend's error comes through instead, so the age limit lies between the two.
TEST_F(TitleDetail, TheBackendsRecordIsCachedAndACachedCopyStandsInWhileItIsUnreachable) {
  backend->script("GET", detailPath(10), standin::Fault{.status = 200, .body = {{"title", "Ten"}}});
  EXPECT_EQ(ombrixDetail(10)["title"], "Ten");
  EXPECT_EQ(cachedNow(10), (json{{"title", "Ten"}}));

  struct Case {
    const char* name;
    std::chrono::hours age;
    bool served;
  };
  const std::vector<Case> cases = {{"29 days", std::chrono::hours(24 * 29), true},
                                   {"31 days", std::chrono::hours(24 * 31), false}};
  // Each case takes a new id, so a provider result left from the previous case cannot answer for
  // it.
  int64_t id = 20;
  for (const Case& c : cases) {
    cached(id, {{"title", "Old"}}, c.age);
    backend->script("GET", detailPath(id), standin::Fault{.status = 503});
    if (c.served) {
      EXPECT_EQ(ombrixDetail(id)["title"], "Old") << c.name;
    } else {
      EXPECT_THROW(ombrixDetail(id), http::HttpException) << c.name;
    }
    ++id;
  }
}

TEST_F(TitleDetail, ANotFoundDeletesTheCachedCopyAndFails) {
  cached(30, {{"title", "Gone"}}, std::chrono::hours(1));
  backend->script("GET", detailPath(30), standin::Fault{.status = 404, .body = {{"detail", "x"}}});
  // A 404 is a definite answer, unlike the 503 above: even a copy only one hour old is not served.
  // A try block is used because the status is checked as well as the exception type.
  try {
    ombrixDetail(30);
    ADD_FAILURE() << "no failure";
  } catch (const http::HttpException& e) {
    EXPECT_EQ(e.status(), 404);
  }
  EXPECT_EQ(cachedNow(30), std::nullopt);
  // An answer that is no record fails without touching the cache.
  cached(31, {{"title", "Kept"}}, std::chrono::hours(1));
  // An array is valid JSON but not an object, so the read ends in a FormatException although the
  // status is 200.
  backend->script("GET", detailPath(31), standin::Fault{.status = 200, .body = json::array()});
  EXPECT_THROW(ombrixDetail(31), FormatException);
  EXPECT_EQ(cachedNow(31), (json{{"title", "Kept"}}));
}

TEST_F(TitleDetail, WithAPersonalCredentialTheDetailNeverAsksTheBackend) {
  // Set before anything reads the detail, since the credential override takes the field's value
  // when it is built.
  credential = TmdbStandIn::kApiKey;
  const json record =
      await(container->read(detailProvider(DetailKey{TmdbStandIn::kFilm, "movie"}).future()));
  EXPECT_EQ(record["title"], "The Matrix");
  EXPECT_EQ(record["tmdb_id"], TmdbStandIn::kFilm);
  // The title alone would not rule out an additional backend request; the count of zero does.
  EXPECT_EQ(backend->count("GET", detailPath(TmdbStandIn::kFilm)), 0u);
  // A failing personal request falls back to the backend.
  backend->script("GET", detailPath(9), standin::Fault{.status = 200, .body = {{"title", "Nine"}}});
  EXPECT_EQ(await(container->read(detailProvider(DetailKey{9, "movie"}).future()))["title"],
            "Nine");
  EXPECT_EQ(backend->count("GET", detailPath(9)), 1u);
}

// "own" carries id 11 itself, and "bare" takes 12 from the row with the same name and year in s2.
// "undated" and "new" find no such row and get 14 from the backend. "live" is neither a movie nor
// a series and stays without an id.
TEST_F(TitleDetail, TmdbIdsComeFromTheRowThenALikeRowThenTheBackendForTitlesOnly) {
  rows({titleRow("own", "s1", "movie", "Harbour", 2001, 11),
        titleRow("bare", "s1", "movie", "Lighthouse", 1999),
        titleRow("undated", "s1", "movie", "Pier", std::nullopt),
        titleRow("new", "s1", "series", "Dunes", 2020),
        titleRow("live", "s1", "live", "News 24", std::nullopt)},
       "s1");
  // A copy of the same title in another source knows Lighthouse; a dated
  // Pier is no match for an undated one.
  rows({titleRow("other", "s2", "movie", "Lighthouse", 1999, 12),
        titleRow("dated-pier", "s2", "movie", "Pier", 2010, 13)},
       "s2");
  // Every resolve request gets the same id, so a 14 in a result means that the backend was asked.
  backend->script(
      "POST", "/profiles/*",
      standin::Fault{.status = 200, .body = {{"resolved", json::array({{{"tmdb_id", 14}}})}}});
  // A title whose id is known goes on to fetch its record, and this script answers those requests.
  backend->script("GET", "/profiles/*", standin::Fault{.status = 200, .body = {{"title", "x"}}});
  auto tmdbOf = [&](const std::string& id) {
    return await(container->read(channelDetailProvider(id).future()))->channel.tmdbId;
  };
  EXPECT_EQ(tmdbOf("own"), 11);
  EXPECT_EQ(tmdbOf("bare"), 12);
  // Counts add up over the test, so the order of the reads matters: zero here shows that the first
  // two lookups were settled locally.
  EXPECT_EQ(backend->count("POST", resolvePath("s1")), 0u);
  EXPECT_EQ(tmdbOf("undated"), 14);
  EXPECT_EQ(tmdbOf("new"), 14);
  EXPECT_EQ(backend->count("POST", resolvePath("s1")), 2u);
  const std::vector<standin::RecordedCall> calls = backend->calls();
  // Finds the first resolve call, which belongs to "undated" because it was read before "new". The
  // body is compared as a whole, so a row without a year must leave the field out.
  const auto resolveCall = std::find_if(calls.begin(), calls.end(),
                                        [&](const auto& c) { return c.path == resolvePath("s1"); });
  EXPECT_EQ(json::parse(resolveCall->body),
            (json{{"items", json::array({{{"source_local_ref", "ref-undated"},
                                          {"name", "Pier"},
                                          {"type", "movie"},
                                          {"live", true}}})}}));
  // A live channel asks nothing and fetches no record.
  const size_t gets = backend->calls().size();
  EXPECT_EQ(tmdbOf("live"), std::nullopt);
  EXPECT_EQ(backend->calls().size(), gets);
}

TEST_F(TitleDetail, AResolvedIdIsStoredOnceAndRaisesTheCacheVersionOnce15SecondsLater) {
  rows({titleRow("film", "s1", "movie", "Harbour", 2001)}, "s1");
  backend->script(
      "POST", "/profiles/*",
      standin::Fault{.status = 200, .body = {{"resolved", json::array({{{"tmdb_id", 21}}})}}});
  backend->script("GET", "/profiles/*", standin::Fault{.status = 200, .body = {{"title", "x"}}});
  // Both resolvers get this same copy without an id, so the second one still sees an unresolved
  // row after the first has stored 21.
  LocalChannel row = *await(container->read(localChannelRepositoryProvider)->findById("film"));
  row.tmdbId.reset();
  // Two resolutions of the same row at about the same time: one store.
  state::ProviderContainer& c = *container;
  // The int key only makes two separate providers over one row; with a single key the second read
  // could reuse the first result.
  const auto resolver = state::FutureProvider<std::optional<int64_t>>::family<int>(
      [row](state::Ref& ref, int) { return resolveRowTmdbId(ref, row); });
  EXPECT_EQ(await(c.read(resolver(1).future())), 21);
  EXPECT_EQ(await(c.read(resolver(2).future())), 21);
  EXPECT_EQ(await(c.read(localChannelRepositoryProvider)->findById("film"))->tmdbId, 21);
  // Storing the id does not raise the version by itself. It is still 0 after 14 s, 1 after 15 s
  // and still 1 after 45 s; a second raise from the other resolution would have made it 2.
  EXPECT_EQ(c.read(tmdbCacheVersionProvider), 0);
  clock.advance(std::chrono::seconds(14));
  EXPECT_EQ(c.read(tmdbCacheVersionProvider), 0);
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(c.read(tmdbCacheVersionProvider), 1);
  clock.advance(std::chrono::seconds(30));
  EXPECT_EQ(c.read(tmdbCacheVersionProvider), 1);
}

TEST_F(TitleDetail, OnlyAPositiveIntegerFirstEntryResolves) {
  rows({titleRow("film", "s1", "movie", "Harbour", 2001)}, "s1");
  // In turn: a zero before a valid entry, a string, a fraction, an entry that is no object, an
  // empty list, and a body that is no object. The first shows that later entries are not tried: 0
  // is refused and the 5 behind it is not used.
  const std::vector<json> answers = {
      {{"resolved", json::array({{{"tmdb_id", 0}}, {{"tmdb_id", 5}}})}},
      {{"resolved", json::array({{{"tmdb_id", "5"}}})}},
      {{"resolved", json::array({{{"tmdb_id", 5.5}}})}},
      {{"resolved", json::array({"5"})}},
      {{"resolved", json::array()}},
      json::array()};
  for (const json& answer : answers) {
    // The old script must go so that it cannot answer again, and the provider must be invalidated
    // so that the lookup runs anew.
    backend->clearScripts();
    backend->script("POST", "/profiles/*", standin::Fault{.status = 200, .body = answer});
    container->invalidate(channelDetailProvider("film"));
    EXPECT_EQ(await(container->read(channelDetailProvider("film").future()))->channel.tmdbId,
              std::nullopt)
        << answer.dump();
  }
  backend->clearScripts();
  // A server error counts like an unusable answer: the detail still loads, only without an id.
  backend->script("POST", "/profiles/*", standin::Fault{.status = 500});
  container->invalidate(channelDetailProvider("film"));
  EXPECT_EQ(await(container->read(channelDetailProvider("film").future()))->channel.tmdbId,
            std::nullopt);
}

TEST_F(TitleDetail, ATmdbTitleWithoutLocalCopyIsBuiltFromItsRecord) {
  // The record has no title, so the name is made from the key's id: 40 gives "TMDB 40".
  backend->script(
      "GET", detailPath(40, "series"),
      standin::Fault{.status = 200, .body = {{"poster_url", "http://p/1.jpg"}, {"year", 2019}}});
  const ChannelDetailRef detail =
      await(container->read(tmdbDetailProvider(DetailKey{40, "series"}).future()));
  EXPECT_EQ(detail->channel.id, "tmdb:40");
  EXPECT_EQ(detail->channel.name, "TMDB 40");
  EXPECT_EQ(detail->channel.tmdbPosterUrl.base, "http://p/1.jpg");
  EXPECT_EQ(detail->channel.tmdbYear, 2019);
  EXPECT_FALSE(detail->episodesBySeason);
  // A local copy found by name carries the key's id, not its row's.
  rows({titleRow("copy", "s1", "movie", "Harbour (2001)", std::nullopt, 99)}, "s1");
  backend->script("GET", detailPath(41),
                  standin::Fault{.status = 200, .body = {{"title", "Harbour"}, {"year", 2001}}});
  const ChannelDetailRef copy =
      await(container->read(tmdbDetailProvider(DetailKey{41, "movie"}).future()));
  EXPECT_EQ(copy->channel.id, "copy");
  EXPECT_EQ(copy->channel.tmdbId, 41);
}

TEST_F(TitleDetail, TheImdbIdIsTheBackendsOrEmpty) {
  // Limited to one use so that it cannot also answer the request for 604.
  backend->script("POST", "/addons/resolve",
                  standin::Fault{.status = 200, .body = {{"imdb_id", "tt0133093"}}, .times = 1});
  EXPECT_EQ(await(container->read(imdbIdProvider(ImdbIdRequest{603, "movie"}).future())),
            "tt0133093");
  const auto calls = backend->calls();
  EXPECT_EQ(json::parse(calls.back().body), (json{{"tmdb_id", 603}, {"type", "movie"}}));
  // A number where text is expected gives an empty string rather than an exception, and so does
  // the 500 for 605. Each request has its own id, so no earlier result is reused.
  backend->script("POST", "/addons/resolve",
                  standin::Fault{.status = 200, .body = {{"imdb_id", 7}}});
  EXPECT_EQ(await(container->read(imdbIdProvider(ImdbIdRequest{604, "movie"}).future())), "");
  backend->script("POST", "/addons/resolve", standin::Fault{.status = 500});
  EXPECT_EQ(await(container->read(imdbIdProvider(ImdbIdRequest{605, "movie"}).future())), "");
}

TEST_F(TitleDetail, TheStandInAnswersFromItsTitleTableAndAsksForUnownedTitlesWithoutSources) {
  standin::fillTitleTable(backend->db(), {.panels = {{3, 0, 5, 2, 1}}});
  const standin::StandinTitle title = standin::queryTitles(backend->db(), {.limit = 1}).at(0);
  // With an active source, a title the profile does not own is unknown.
  EXPECT_THROW(ombrixDetail(title.tmdbId), http::HttpException);
  // Ownership is written straight into the backend's database, behind the container's back, which
  // is why the provider has to be invalidated before it is read again.
  backend->db().run(
      "INSERT INTO user_catalog (profile_id, source_id, type, tmdb_id) VALUES (?, 's1', 'movie', "
      "?)",
      {ana, title.tmdbId});
  container->invalidate(ombrixDetailProvider(DetailKey{title.tmdbId, "movie"}));
  const json owned = ombrixDetail(title.tmdbId);
  EXPECT_EQ(owned["title"], title.title);
  EXPECT_EQ(owned["tmdb_id"], title.tmdbId);
  // Without an active source every title is asked for.
  const standin::StandinTitle other =
      standin::queryTitles(backend->db(), {.offset = 1, .limit = 1}).at(0);
  // Clearing the field changes nothing until the provider is rebuilt. Awaiting the new list makes
  // sure that the next detail is read with no sources.
  sources.clear();
  container->invalidate(sourcesProvider);
  await(container->read(sourcesProvider.future()));
  EXPECT_EQ(ombrixDetail(other.tmdbId)["title"], other.title);
  EXPECT_EQ(await(container->read(imdbIdProvider(ImdbIdRequest{other.tmdbId, "movie"}).future())),
            other.imdbId);
}

}  // namespace
}  // namespace ombrix
