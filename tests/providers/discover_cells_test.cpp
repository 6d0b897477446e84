// The discover wizard's suggestions over the stand-in backend and a real
// catalogue in SQLite: the request each profile and query sends, the filter
// to what the profile can play, the add-on path of a profile without
// sources, and the failure rule (an empty list, not kept).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/routes.h"
#include "base/text/search_fold.h"
#include "providers/discover_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/stremio_addon_cells.h"
#include "runtime/logging/app_logger.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"

namespace ombrix {
namespace {

using test::await;

// Exercises the discover suggestions from the query parameters to the filtered list. Plain tests
// cover the building of a request and the reading of a reply item. The fixture covers the whole
// path: title() fills the backend's titles, open() builds a container from the profile, sources
// and add-ons, local() fills the catalogue the container opened, and ask() reads one page. What a
// test concludes rests on the ids returned and on the discover requests the backend recorded. A
// DiscoverRow is one catalogue row, given with or without a tmdb id.
struct DiscoverRow {
  std::string id;
  std::string source;
  std::string type;
  std::string cleanedName;
  std::optional<int64_t> tmdbId = std::nullopt;
};

class DiscoverCells : public test::BackendTest {
 protected:
  void SetUp() override {
    test::BackendTest::SetUp();
    user = signUp("discover@example.com");
    profile.name = "Main";
    profile.id = standin::insertProfile(backend->db(), user, {{"name", "Main"}}, 1000);
    // One source is active and one is not, so a title held by s2 alone can be told apart from a
    // playable one.
    sources = {Source{.id = "s1", .isActive = true}, Source{.id = "s2", .isActive = false}};
  }
  void TearDown() override {
    close();
    test::BackendTest::TearDown();
  }

  // May be called again within a test: the earlier container is disposed first, and the new one
  // starts with the sources and add-ons of this call. The backend and its record of calls carry on
  // across both.
  void open(std::vector<StremioAddonEntry> addons = {}) {
    close();
    std::vector<state::ProviderOverride> overrides{
        standinClientOverride(),
        currentProfileProvider.overrideWith(
            [this](state::Ref&) -> QCoro::Task<Profile> { co_return Profile(profile); }),
        test::appDatabaseIn(dir.path()),
        sourcesProvider.overrideWithData(ProfileScopedList<Source>(std::nullopt, sources)),
        stremioAddonsProvider.overrideWithData(std::move(addons))};
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
  }
  // Does nothing when no container is open, which is the case on the first open().
  void close() {
    if (container) await(container->dispose());
    container.reset();
  }

  // Asks the cell while something watches it, then lets go of it.
  std::vector<DiscoverItem> ask(const DiscoverQuery& query) {
    auto watching = container->listen(discoverProvider(query), [](const auto&) {});
    auto items = await(container->read(discoverProvider(query).future()));
    watching.close();
    // A few rounds of the event loop let the release of the listener take effect before the next
    // ask(). A later request count then shows whether the result was kept without a listener or
    // had to be fetched anew.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    return items;
  }

  void local(const std::vector<DiscoverRow>& rows) {
    std::vector<LocalChannelsRowPatch> patches;
    for (const DiscoverRow& r : rows) {
      // The number of patches so far serves as the last argument, giving the rows 0, 1, 2 and so
      // on in the order listed.
      auto p = LocalChannelsRowPatch::insert(r.id, r.source, "ref-" + r.id, r.type, r.cleanedName,
                                             r.cleanedName, static_cast<int64_t>(patches.size()));
      p.searchName = searchFold(r.cleanedName);
      // Left unset for a row without an id, which can then be matched by its name only.
      if (r.tmdbId) p.tmdbId = *r.tmdbId;
      p.streamUrl = "http://panel.example/" + r.id;
      patches.push_back(std::move(p));
    }
    // Needs a container, so open() has to come before local().
    await(container->read(appDatabaseProvider)->localChannels().insertAll(std::move(patches)));
  }
  // Writes to the backend's database, not to the profile's catalogue. A title added here can be
  // suggested by the server but is not playable until local() adds a row that matches it.
  void title(const std::string& type, int64_t id, const std::string& name,
             const std::string& nameFr, int64_t year, int64_t popularity) {
    backend->db().run(
        "INSERT INTO tmdb_titles (type, name, year, tmdb_id, genres, title, title_fr, overview, "
        "rating_tenths, popularity_milli, poster_path, backdrop_path) VALUES (?, ?, ?, ?, "
        "'[35]', ?, ?, '', 70, ?, '/p.jpg', '/b.jpg')",
        {type, name, year, id, name, nameFr, popularity});
  }
  std::vector<standin::RecordedCall> discoverCalls() {
    std::vector<standin::RecordedCall> out;
    // Keeps only the calls to this profile's discover path, in the order they were recorded, so
    // other requests of the container do not disturb the counts.
    for (const standin::RecordedCall& c : backend->calls())
      if (c.path == "/profiles/" + profile.id + "/discover") out.push_back(c);
    return out;
  }
  static std::vector<int64_t> idsOf(const std::vector<DiscoverItem>& items) {
    std::vector<int64_t> out;
    out.reserve(items.size());
    for (const DiscoverItem& i : items) out.push_back(i.tmdbId);
    return out;
  }
  static StremioAddonEntry streaming(const std::vector<std::string>& types) {
    StremioAddonEntry entry;
    entry.id = "install-1";
    entry.isEnabled = true;
    // The manifest offers the "stream" resource for just the given types; these types decide what
    // a profile without sources may be shown.
    entry.manifest = StremioManifest::fromJson({{"id", "org.streams"},
                                                {"name", "Streams"},
                                                {"version", "1.0.0"},
                                                {"resources", {"stream"}},
                                                {"types", types}});
    entry.addonId = entry.manifest.id;
    return entry;
  }

  std::string user;
  Profile profile;
  std::vector<Source> sources;
  test::TempDir dir;
  std::unique_ptr<state::ProviderContainer> container;
};

TEST(DiscoverRequest, ParametersFollowTheQueryInTheirOrder) {
  using Params = http::QueryParams;
  DiscoverQuery films{.type = "movie",
                      .genres = {18, 35},
                      .excludeGenres = {16},
                      .runtime = "short",
                      .goodOnly = true,
                      .page = 2};
  // Type, limit and page are present in each request. Lists are joined with commas, and options
  // left at their defaults, such as the year here, send nothing.
  EXPECT_EQ(discoverQueryParams(films, std::nullopt, false), (Params{{"type", "movie"},
                                                                     {"limit", "20"},
                                                                     {"page", "2"},
                                                                     {"genres", "18,35"},
                                                                     {"exclude_genres", "16"},
                                                                     {"runtime", "short"},
                                                                     {"good_only", "1"}}));
  DiscoverQuery all{
      .year = "recent", .langOrigin = "ja", .excludeWatched = true, .recoBoost = true};
  // An unset type is sent as "any" and the page starts at 1. The kids age comes from the second
  // argument and include_unowned from the third, neither being part of the query itself.
  EXPECT_EQ(discoverQueryParams(all, 10, true), (Params{{"type", "any"},
                                                        {"limit", "20"},
                                                        {"page", "1"},
                                                        {"kids", "10"},
                                                        {"year", "recent"},
                                                        {"lang_origin", "ja"},
                                                        {"exclude_watched", "1"},
                                                        {"reco_boost", "1"},
                                                        {"include_unowned", "1"}}));
  // A kids age of 0 sends no "kids".
  EXPECT_EQ(discoverQueryParams(DiscoverQuery{}, 0, false).size(), 3U);
  // Unlike the request, the key keeps a slot for fields at their defaults, as the empty one
  // between two bars shows. The page comes last, so two pages of the same query have different
  // keys.
  EXPECT_EQ(films.cacheKey(), "movie|18,35|ex16|short|any|true||false|false|2");
  DiscoverQuery again = films;
  EXPECT_EQ(again, films);
  again.page = 3;
  EXPECT_NE(again, films);
}

TEST(DiscoverReply, ItemsReadNumbersAndTextsOrRejectTheWrongKinds) {
  // Fractions are cut, not rounded: 603.9 becomes 603 and 1999.5 becomes 1999. A number where a
  // text belongs is taken as its digits, so title_fr 7 reads "7", and genres may mix texts and
  // numbers.
  const DiscoverItem item = DiscoverItem::fromJson({{"tmdb_id", 603.9},
                                                    {"media_type", "movie"},
                                                    {"title", "The Matrix"},
                                                    {"title_fr", 7},
                                                    {"year", 1999.5},
                                                    {"rating", 8.2},
                                                    {"runtime", 136},
                                                    {"genres", {"Action", 28}}});
  EXPECT_EQ(item.tmdbId, 603);
  EXPECT_EQ(item.type, "movie");
  EXPECT_EQ(item.titleFr, "7");
  EXPECT_EQ(item.year, 1999);
  const Channel c = item.toChannel();
  EXPECT_EQ(c.id, "tmdb:603");
  EXPECT_EQ(c.detailRoute(), "/detail/movie/603");
  EXPECT_FALSE(c.tmdbPosterUrl.base);
  EXPECT_EQ(c.tmdbTitle.fr, "7");
  // The leniency does not run the other way: a text where a number belongs throws, even when it
  // holds digits. A missing field is no error, and an absent tmdb_id reads as 0.
  for (const char* key : {"tmdb_id", "year", "rating", "runtime"})
    EXPECT_THROW(DiscoverItem::fromJson({{key, "12"}}), TypeError) << key;
  EXPECT_THROW(DiscoverItem::fromJson({{"genres", "Action"}}), TypeError);
  EXPECT_EQ(DiscoverItem::fromJson(nlohmann::json::object()).tmdbId, 0);
}

TEST_F(DiscoverCells, AKidsProfileSendsItsAgeAndPagesKeepToThePlayableTitles) {
  profile.isKids = true;
  profile.kidsAge = 10;
  title("movie", 1, "Held By Id", "", 2001, 900);
  title("movie", 2, "Held By Name", "Tenu Par Nom", 2002, 800);
  title("movie", 3, "Only Elsewhere", "", 2003, 700);
  title("movie", 4, "", "", 2004, 600);
  title("movie", 5, "Nowhere", "", 2005, 500);
  open();
  // Title 1 matches row a by id, and title 2 matches row b by its French name with the year. Title
  // 3 is held only by the inactive s2, by id and by name alike. Title 4 has no name to match,
  // title 5 has no row, and row e belongs to no title the server knows. That leaves 1 and 2.
  local({{"a", "s1", "movie", "Held By Id", 1},
         {"b", "s1", "movie", "Tenu Par Nom (2002)"},
         {"c", "s2", "movie", "Only Elsewhere", 3},
         {"d", "s2", "movie", "Only Elsewhere (2003)"},
         {"e", "s1", "movie", "Something Else", 77}});

  EXPECT_EQ(idsOf(ask(DiscoverQuery{.type = "movie"})), (std::vector<int64_t>{1, 2}));
  const auto calls = discoverCalls();
  ASSERT_EQ(calls.size(), 1U);
  // The server sees the parameters by name (their order is checked above).
  EXPECT_EQ(calls[0].query,
            (http::QueryParams{{"kids", "10"}, {"limit", "20"}, {"page", "1"}, {"type", "movie"}}));
}

TEST_F(DiscoverCells, WithoutSourcesOnlyAnAddOnsTypesAreAskedAndKept) {
  sources = {};
  title("movie", 1, "Film", "", 2001, 900);
  title("series", 2, "Show", "", 2002, 800);
  open();
  // With neither sources nor add-ons nothing is playable, so the list is empty although one
  // request went out and the server holds two titles.
  EXPECT_TRUE(ask(DiscoverQuery{}).empty());
  const auto first = discoverCalls();
  ASSERT_EQ(first.size(), 1U);
  for (const auto& [key, value] : first[0].query) EXPECT_NE(key, "include_unowned");

  // The second container has an add-on streaming series. Call 0 stays on record from the first
  // container, so the new request is the one at index 1.
  open({streaming({"series"})});
  const std::vector<DiscoverItem> items = ask(DiscoverQuery{});
  const auto both = discoverCalls();
  ASSERT_EQ(both.size(), 2U);
  bool unowned = false;
  for (const auto& [key, value] : both[1].query) {
    unowned = unowned || (key == "include_unowned" && value == "1");
  }
  EXPECT_TRUE(unowned) << "an add-on streaming series asks for unowned titles";
  // The film is dropped because the add-on streams series only; title 2 stays without any
  // catalogue row.
  EXPECT_EQ(idsOf(items), (std::vector<int64_t>{2}));
}

TEST_F(DiscoverCells, AFailedPageShowsEmptyOnceAndIsAskedAgainWhileGoodPagesStay) {
  title("movie", 1, "Held", "", 2001, 900);
  open();
  local({{"a", "s1", "movie", "Held", 1}});
  const std::string path = "/profiles/" + profile.id + "/discover";
  // The status is 200, so it is the reading that fails: a tmdb_id given as the text "12" throws a
  // TypeError. With times = 1 the script is used up by the first request, and the next one gets
  // the backend's ordinary answer.
  backend->script(
      "GET", path,
      {.status = 200, .body = {{"items", {{{"tmdb_id", "12"}, {"type", "movie"}}}}}, .times = 1});
  const DiscoverQuery query{.type = "movie"};
  // The logger is one shared instance that may already hold entries from earlier tests, so only
  // those added after this point are searched.
  const size_t before = AppLogger::instance().entries().size();
  EXPECT_TRUE(ask(query).empty());
  const auto entries = AppLogger::instance().entries();
  bool logged = false;
  for (size_t i = before; i < entries.size(); ++i)
    logged |= entries[i].message.starts_with("[discover:" + query.cacheKey() + "] fetch failed: ");
  EXPECT_TRUE(logged);

  // Asked again, the same answers go to the backend again, and now answer.
  EXPECT_EQ(idsOf(ask(query)), (std::vector<int64_t>{1}));
  EXPECT_EQ(discoverCalls().size(), 2U);
  // A good page is kept: no third request.
  EXPECT_EQ(idsOf(ask(query)), (std::vector<int64_t>{1}));
  EXPECT_EQ(discoverCalls().size(), 2U);
  // Another page is another entry.
  EXPECT_TRUE(ask(DiscoverQuery{.type = "movie", .page = 2}).empty());
  EXPECT_EQ(discoverCalls().size(), 3U);
}

}  // namespace
}  // namespace ombrix
