// The search engine over a real catalogue in SQLite, the stand-in backend and
// the local add-ons: progressive merge, the legs a type filter runs, the
// availability of backend titles, paging, failures of one leg, and the
// recent searches of each profile.
#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backend/routes.h"
#include "base/text/search_fold.h"
#include "core/preferences/token_storage.h"
#include "providers/hidden_category_cells.h"
#include "providers/live_settings_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/search_cells.h"
#include "providers/source_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/stremio_catalog_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/local_subtitle_addons.h"

namespace ombrix {
namespace {

using test::await;
using Ids = std::vector<std::string>;

// Keeps the order of the results, so a comparison checks the ranking as well as the content.
Ids resultIds(const SearchState& state) {
  Ids out;
  for (const Channel& c : state.results) out.push_back(c.id);
  return out;
}

// One local catalogue row for local(). The defaults let a test give just id, type and name; a
// tmdbId ties the row to the backend title with the same number.
struct SearchRow {
  std::string id;
  std::string type;
  std::string name;
  std::optional<int64_t> tmdbId = std::nullopt;
  std::string quality = "";
};

class SearchEngine : public test::BackendTest {
 protected:
  static void SetUpTestSuite() { addons = new test::LocalSubtitleAddons(); }
  static void TearDownTestSuite() {
    delete addons;
    addons = nullptr;
  }

  void SetUp() override {
    test::BackendTest::SetUp();
    user = signUp("search@example.com");
    profile.name = "Main";
    // The id comes from the row inserted into the backend, so the request paths built from it name
    // a profile the backend knows.
    profile.id = standin::insertProfile(backend->db(), user, {{"name", "Main"}}, 1000);
  }
  void TearDown() override {
    // The container goes first, while what the base class set up is still there.
    close();
    test::BackendTest::TearDown();
  }

  StremioAddonEntry addon(const std::string& name) const {
    const SubtitleAddon fetched = addons->addon(name);
    StremioAddonEntry entry;
    entry.id = "install-" + name;
    entry.transportUrl = fetched.transportUrl;
    entry.manifest = StremioManifest::fromJson(fetched.manifest);
    entry.addonId = entry.manifest.id;
    entry.name = entry.manifest.name;
    return entry;
  }

  // Starts a fresh container and ends the one before, so a test can call it again with other
  // add-ons. Call it before local(), engine() or a search.
  void open(std::vector<StremioAddonEntry> enabled = {},
            std::vector<state::ProviderOverride> extra = {}) {
    close();
    std::vector<state::ProviderOverride> overrides{
        standinClientOverride(),
        // A copy: QCoro's `return_value` moves from a named member.
        currentProfileProvider.overrideWith(
            [this](state::Ref&) -> QCoro::Task<Profile> { co_return Profile(profile); }),
        test::appDatabaseIn(dir.path()),
        sourcesProvider.overrideWithData(
            ProfileScopedList<Source>(std::nullopt, {Source{.id = "s1", .isActive = true}})),
        stremioAddonsProvider.overrideWithData(std::move(enabled)),
        hiddenChannelIdsProvider.overrideWith([this](state::Ref&) -> QCoro::Task<IdSetRef> {
          // The set is read when the provider is built, so a test fills hidden before it opens the
          // container.
          co_return std::make_shared<const std::set<std::string>>(hidden);
        })};
    for (state::ProviderOverride& o : extra) overrides.push_back(std::move(o));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    // The callback does nothing: tests read the state through stateNow().
    listening = container->listen(searchProvider, [](const SearchState&) {});
  }
  // Does nothing harmful when no container is open, which lets open() and TearDown() both call it.
  // Disposal is awaited before the pointer is reset, so its work ends while the container still
  // exists.
  void close() {
    listening = {};
    if (container) await(container->dispose());
    container.reset();
  }

  // Writes rows straight into the catalogue table, under "s1", the one source that open() makes
  // active.
  void local(const std::vector<SearchRow>& rows) {
    std::vector<LocalChannelsRowPatch> patches;
    for (const SearchRow& r : rows) {
      // The size is taken before the row is added, so rows are numbered 0, 1, 2 in the order
      // given.
      auto p = LocalChannelsRowPatch::insert(r.id, "s1", "ref-" + r.id, r.type, r.name, r.name,
                                             static_cast<int64_t>(patches.size()));
      // The insert does not go through an import, so the folded name that goes with the row is
      // filled in by hand.
      p.searchName = searchFold(r.name);
      if (r.tmdbId) p.tmdbId = *r.tmdbId;
      p.quality = r.quality;
      p.streamUrl = "http://panel.example/" + r.id;
      patches.push_back(std::move(p));
    }
    await(container->read(appDatabaseProvider)->localChannels().insertAll(std::move(patches)));
  }
  // Adds a title to the backend's own catalogue, not to the profile's sources. Every title gets
  // the same poster path, which the first test looks for on the merged result.
  void title(const std::string& type, int64_t id, const std::string& name, int64_t popularity) {
    backend->db().run(
        "INSERT INTO tmdb_titles (type, name, year, tmdb_id, genres, title, title_fr, overview, "
        "rating_tenths, popularity_milli, poster_path, backdrop_path) VALUES (?, ?, 2000, ?, "
        "'[18]', ?, '', '', 70, ?, '/p.jpg', '/b.jpg')",
        {type, name, id, name, popularity});
  }

  SearchNotifier& engine() { return container->read(searchProvider.notifier()); }
  // Copies the state into latest and returns a reference to that copy. The next call overwrites
  // it, so a reference from an earlier call then shows the newer state; keep a copy, as
  // resultIds() does, to compare two moments.
  const SearchState& stateNow() {
    latest = container->read(searchProvider);
    return latest;
  }
  // Runs a search and waits for every leg.
  const SearchState& searched(const std::string& query) {
    // The task of search() may end before the add-on legs do, hence the second wait. EXPECT is
    // used since ASSERT cannot stand in a function that returns a value.
    await(engine().search(query));
    EXPECT_TRUE(test::processEventsUntil([&] { return engine().allLegsDone(); }));
    return stateNow();
  }
  // Lists the recorded calls whose path matches exactly for the current profile. After profile.id
  // changes, calls made for the earlier profile no longer count.
  std::vector<standin::RecordedCall> searchCalls(const std::string& what = "/search_v3") {
    std::vector<standin::RecordedCall> out;
    for (const standin::RecordedCall& c : backend->calls())
      if (c.path == "/profiles/" + profile.id + what) out.push_back(c);
    return out;
  }
  // Returns a marker text when the parameter is missing, so that a missing parameter and an empty
  // one can be told apart.
  static std::string param(const standin::RecordedCall& call, const std::string& name) {
    for (const auto& [key, value] : call.query)
      if (key == name) return value;
    return "<absent>";
  }

  static test::LocalSubtitleAddons* addons;
  std::string user;
  Profile profile;
  std::set<std::string> hidden;
  test::TempDir dir;
  std::unique_ptr<state::ProviderContainer> container;
  state::ProviderSubscription listening;
  // Holds the state that stateNow() hands out by reference.
  SearchState latest;
};

test::LocalSubtitleAddons* SearchEngine::addons = nullptr;

TEST_F(SearchEngine, LocalResultsShowFirstThenTheBackendBlockLeads) {
  title("movie", 603, "Mars Matrix", 900);  // held locally and by the add-on as 603
  title("movie", 604, "Mars Unheld", 800);  // no copy in the profile's sources
  open({addon("search")});
  // m1 and m2 are two copies of one film in different qualities, and both must fold into the
  // backend's entry for 603. m3 has no id to match, so it stays a result of its own.
  local({{"m1", "movie", "Mars Matrix", 603, "FHD"},
         {"m2", "movie", "Mars Matrix", 603, "720p"},
         {"m3", "movie", "Marseille"},
         {"l1", "live", "Mars TV"}});
  backend->script("GET", "/profiles/" + profile.id + "/search_v3",
                  {.delay = std::chrono::milliseconds(2000)});

  bool finished = false;
  // The lambda captures nothing and takes its inputs as parameters. The lambda object is gone
  // after this statement while the coroutine still runs, so a capture would dangle; the parameters
  // live in the coroutine's frame.
  auto searching = [](SearchNotifier& n, bool& done) -> QCoro::Task<void> {
    co_await n.search("mar");
    done = true;
  }(engine(), finished);
  // The local legs (films, live, in either order) publish while the
  // backend is held.
  auto shows = [&](const char* id) {
    const Ids ids = resultIds(stateNow());
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };
  // Waits for both ids, because either leg may publish first.
  ASSERT_TRUE(test::processEventsUntil([&] { return shows("m3") && shows("l1"); }));
  // Still false, so the rows seen above came out before the backend answered.
  EXPECT_FALSE(finished);
  // Loading ends as soon as there is something to show, not when the last leg is done.
  EXPECT_FALSE(stateNow().isLoading);
  EXPECT_EQ(stateNow().query, "mar");

  // The limit has to exceed the two seconds for which the backend is held.
  ASSERT_TRUE(test::processEventsUntil([&] { return finished; }, std::chrono::seconds(10)));
  ASSERT_TRUE(test::processEventsUntil([&] { return engine().allLegsDone(); }));
  const SearchState& done = stateNow();
  ASSERT_FALSE(done.results.empty());
  // The backend's entry stands first, once; the local and add-on copies of
  // 603 are not shown again; the unheld film is not shown at all.
  EXPECT_EQ(done.results.front().id, "tmdb:603");
  ASSERT_TRUE(done.results.front().tmdbPosterUrl.base);  // the add-on's copy has no poster
  EXPECT_TRUE(done.results.front().tmdbPosterUrl.base->ends_with("/p.jpg"));
  const Ids ids = resultIds(done);
  for (const char* gone : {"m1", "m2", "tmdb:604"})
    EXPECT_EQ(std::find(ids.begin(), ids.end(), gone), ids.end()) << gone;
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "tmdb:603"), 1);
  EXPECT_NE(std::find(ids.begin(), ids.end(), "imdb:tt0116996"), ids.end());  // "Mars Attacks!"
  EXPECT_NE(std::find(ids.begin(), ids.end(), "l1"), ids.end());
  EXPECT_FALSE(done.hasError);
  EXPECT_FALSE(done.isLoading);
  EXPECT_EQ(done.total, static_cast<int64_t>(done.results.size()));
  EXPECT_FALSE(done.actors.empty());  // "Dario Marlowe" and the like, from the first page

  const auto calls = searchCalls();
  // The several updates of the list come from a single backend request.
  ASSERT_EQ(calls.size(), 1U);
  EXPECT_EQ(param(calls[0], "q"), "mar");
  // Without a type filter the parameter is left out, not sent empty.
  EXPECT_EQ(param(calls[0], "type"), "<absent>");
  EXPECT_EQ(param(calls[0], "limit"), "30");
  EXPECT_EQ(param(calls[0], "offset"), "0");
}

TEST_F(SearchEngine, TheLiveFilterRunsTheLiveLegsAlone) {
  open({addon("searchlive"), addon("search")});
  local({{"m1", "movie", "Mars Film"}, {"l1", "live", "Mars TV"}, {"l2", "live", "Sky"}});

  await(engine().setTypeFilter("live"));  // empty query: only the filter changes
  EXPECT_EQ(stateNow().typeFilter, "live");
  EXPECT_TRUE(stateNow().results.empty());
  const SearchState& live = searched("mar");
  // The add-on's channel stands before the local one. "Mars Film" matches the text but is a film,
  // and "Sky" does not match, so neither appears.
  EXPECT_EQ(resultIds(live), (Ids{"ch-mar", "l1"}));
  // The source id names the add-on the channel came from, after a fixed prefix.
  EXPECT_EQ(live.results[0].sourceId, "stremio-live:org.ombrix.test.searchlive");
  EXPECT_EQ(live.results[0].type, "live");
  // Under the live filter the backend is not asked at all.
  EXPECT_TRUE(searchCalls().empty());

  // The filter already set searches again; a blank query searches nothing.
  await(engine().setTypeFilter("movie"));
  await(engine().setTypeFilter("movie"));
  // The query is still "mar", so each of the two filter calls sent one request.
  EXPECT_EQ(searchCalls().size(), 2U);
  EXPECT_EQ(param(searchCalls()[0], "type"), "movie");
  await(engine().search("  "));
  // The blank text is kept as typed although nothing is searched for it.
  EXPECT_EQ(stateNow().query, "  ");
  EXPECT_FALSE(stateNow().isLoading);
  await(engine().setTypeFilter("series"));
  // Still two: a new filter over a blank query sends nothing.
  EXPECT_EQ(searchCalls().size(), 2U);

  // A kids-age change (and so a profile switch) gives the idle state, no filter.
  searched("mar");
  // The override hands out a copy of profile, so changes made here reach the engine when the
  // provider is invalidated and built again.
  profile.isKids = true;
  profile.kidsAge = 12;
  container->invalidate(currentProfileProvider);
  ASSERT_TRUE(test::processEventsUntil([&] { return stateNow().query.empty(); }));
  EXPECT_EQ(stateNow().typeFilter, std::nullopt);
  EXPECT_TRUE(stateNow().results.empty());

  // So does a switch to another profile.
  await(engine().setTypeFilter("live"));
  // Makes sure there are results and a filter to lose before the switch.
  EXPECT_FALSE(searched("mar").results.empty());
  profile.id = standin::insertProfile(backend->db(), user, {{"name", "Other"}}, 1001);
  container->invalidate(currentProfileProvider);
  // The rebuild is not immediate, so the test waits for the query to empty before it checks the
  // rest.
  ASSERT_TRUE(test::processEventsUntil([&] { return stateNow().query.empty(); }));
  EXPECT_EQ(stateNow().typeFilter, std::nullopt);
  EXPECT_TRUE(stateNow().results.empty());
}

TEST_F(SearchEngine, BackendTitlesNeedACopyUnlessAnAddOnStreamsFilms) {
  title("movie", 701, "Marathon Man", 900);
  open();
  local({{"m1", "movie", "Marseille"}});
  // The backend knows "Marathon Man", but no source holds it and no add-on could stream it, so it
  // is left out.
  EXPECT_EQ(resultIds(searched("mar")), Ids{"m1"});

  open({addon("catalog")});  // streams films
  // m1 was stored before this container was opened and is still found, since the database folder
  // is the same.
  EXPECT_EQ(resultIds(searched("mar")), (Ids{"tmdb:701", "m1"}));

  // A malformed item fails the backend leg alone.
  backend->script("GET", "/profiles/" + profile.id + "/search_v3",
                  {.status = 200, .body = {{"items", {{{"tmdb_id", "603"}, {"title", "X"}}}}}});
  open();
  // The scripted answer has status 200, so the failure comes from reading its body. The local leg
  // still delivers m1, and the state carries the error beside it.
  const SearchState& failed = searched("mar");
  EXPECT_EQ(resultIds(failed), Ids{"m1"});
  EXPECT_TRUE(failed.hasError);
  EXPECT_TRUE(failed.isLocalSearch);

  // With nothing anywhere: no results, an error, not a local search.
  backend->clearScripts();
  backend->script("GET", "/profiles/" + profile.id + "/search_v3", {.status = 500});
  const SearchState& empty = searched("zzz");
  EXPECT_TRUE(empty.results.empty());
  EXPECT_FALSE(empty.isLoading);
  EXPECT_TRUE(empty.hasError);
  // A failed backend alone does not make this true: with "mar" there was a local row to show, here
  // there is none.
  EXPECT_FALSE(empty.isLocalSearch);
}

TEST_F(SearchEngine, HiddenChannelsHideTheirBackendTitleToo) {
  title("movie", 801, "Mars One", 900);
  title("movie", 802, "Mars Two", 800);
  // Set before open(), so that the first build of the provider already sees it.
  hidden = {"h1"};
  open();
  local({{"h1", "movie", "Mars One", 801}, {"v2", "movie", "Mars Two", 802}});
  // 801 is held solely through the hidden h1, so the backend's entry goes with it. 802 has the
  // visible copy v2, which folds into the backend's entry.
  EXPECT_EQ(resultIds(searched("mars")), Ids{"tmdb:802"});
}

TEST_F(SearchEngine, PagesAppendWithoutMovingWhatIsShown) {
  // Forty titles are more than one backend page of 30, so a second request has to fetch the last
  // ten.
  for (int i = 0; i < 40; ++i) title("movie", 1000 + i, "Mar " + std::to_string(i), 5000 - i);
  open();
  std::vector<SearchRow> rows;
  rows.reserve(110);
  for (int i = 0; i < 70; ++i)
    rows.push_back({"m" + std::to_string(i), "movie", "Marl " + std::to_string(i)});
  // Each of these rows is the local copy of one backend title: t0 belongs to 1000, t39 to 1039.
  for (int i = 0; i < 40; ++i)
    rows.push_back({"t" + std::to_string(i), "movie", "Mar " + std::to_string(i), 1000 + i});
  local(rows);
  // Taken as a copy of the ids, because later reads overwrite the state behind the reference.
  const Ids first = resultIds(searched("mar"));
  ASSERT_TRUE(stateNow().hasMore);

  // Both calls start before either is awaited, so the second one meets a load in progress.
  auto one = engine().loadMore();
  auto two = engine().loadMore();  // while the first runs: nothing
  await(std::move(one));
  await(std::move(two));
  const Ids paged = resultIds(stateNow());
  ASSERT_GT(paged.size(), first.size());
  // The earlier results must be an unchanged prefix: a later page may not insert or reorder above
  // what is shown.
  EXPECT_TRUE(std::equal(first.begin(), first.end(), paged.begin()));
  // A set drops repeats, so equal sizes mean that no id appears twice.
  EXPECT_EQ(std::set<std::string>(paged.begin(), paged.end()).size(), paged.size());
  const auto calls = searchCalls();
  // One request for the search and one for the page; the overlapping loadMore() added none.
  ASSERT_EQ(calls.size(), 2U);
  EXPECT_EQ(param(calls[1], "offset"), "30");
  EXPECT_FALSE(stateNow().isLoadingMore);
  while (stateNow().hasMore) await(engine().loadMore());
  const size_t all = stateNow().results.size();
  // Counts every backend call, not just searches, so a request to another route would show too.
  const size_t asked = backend->calls().size();
  await(engine().loadMore());  // after the last page: nothing
  EXPECT_EQ(backend->calls().size(), asked);
  EXPECT_EQ(stateNow().results.size(), all);
  // The 70 local rows without a backend title plus the 40 titles, each merged with its local copy:
  // 110, not 150.
  EXPECT_EQ(all, 110U);
}

TEST_F(SearchEngine, AFailedCatalogueKeepsTheOthersAndKidsGetNoAddOns) {
  StremioCatalogRail rail{
      .addonId = "org.ombrix.test.search", .type = "movie", .catalogId = "rails"};
  // "Marnie" contains the query and is expected below; "Notorious" does not contain it.
  rail.previews = {StremioMetaPreview{.id = "tt0000601", .name = "Marnie"},
                   StremioMetaPreview{.id = "tt0000602", .name = "Notorious"}};
  auto rails = stremioCatalogsProvider.overrideWith(
      state::FutureProvider<std::vector<StremioCatalogRail>>::family<std::string>(
          [rail](state::Ref&, std::string type) -> QCoro::Task<std::vector<StremioCatalogRail>> {
            // Other types get an empty list, so the rail is offered for films alone.
            if (type != "movie") co_return std::vector<StremioCatalogRail>{};
            co_return std::vector<StremioCatalogRail>{rail};
          }));
  open({addon("search"), addon("searchbroken"), addon("collections")}, {std::move(rails)});
  const SearchState& found = searched("mar");
  const Ids ids = resultIds(found);
  for (const char* id : {"imdb:tt0116996", "imdb:tt0903747", "imdb:tt0000601"})
    EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
  EXPECT_EQ(std::find(ids.begin(), ids.end(), "imdb:tt0000701"), ids.end());  // collections only
  // The failing catalogue marks the whole search as failed, yet the results of the others checked
  // above are kept.
  EXPECT_TRUE(found.hasError);  // the "broken" catalogue
  EXPECT_FALSE(found.isLocalSearch);

  // Query text reaches peers only through their encoders.
  EXPECT_EQ(resultIds(searched("AC/DC")), Ids{"imdb:tt0000501"});
  searched("Tom & Jerry");
  // A raw "&" would end the parameter early and leave just "Tom ", so the full text shows that it
  // was encoded.
  EXPECT_EQ(param(searchCalls().back(), "q"), "Tom & Jerry");
  // The add-on's leg may still be on its way to the stand-in on a busy machine.
  nlohmann::json seen;
  EXPECT_TRUE(test::processEventsUntil([&] {
    seen = addons->catalogueSearches("search");
    return std::find(seen.begin(), seen.end(), "Tom & Jerry") != seen.end();
  })) << seen.dump();
  EXPECT_NE(std::find(seen.begin(), seen.end(), "AC/DC"), seen.end());

  profile.isKids = true;
  profile.kidsAge = 10;
  container->invalidate(currentProfileProvider);
  ASSERT_TRUE(test::processEventsUntil([&] { return stateNow().query.empty(); }));
  // The same query found add-on titles a moment ago. This test stores no local rows, so an empty
  // list shows that the add-ons are left out for this profile.
  EXPECT_TRUE(searched("mar").results.empty());
}

TEST_F(SearchEngine, StaleAnswersChangeNothing) {
  title("movie", 901, "Mars Old", 900);
  // This add-on streams films, so "Mars Old" would be shown without a local copy. Without it, a
  // stale answer would be dropped for lack of a copy and the test would prove nothing.
  open({addon("catalog")});
  backend->script("GET", "/profiles/" + profile.id + "/search_v3",
                  {.delay = std::chrono::milliseconds(600), .times = 1});
  // Left running on purpose. The delay is used up by this request, so the next search is answered
  // at once.
  auto old = engine().search("mars");
  await(engine().search("zzz"));  // cancels the first request ("new query")
  // The superseded search still has to finish its task, even though its answer is discarded.
  await(std::move(old));
  ASSERT_TRUE(test::processEventsUntil([&] { return engine().allLegsDone(); }));
  EXPECT_EQ(stateNow().query, "zzz");
  EXPECT_TRUE(stateNow().results.empty());

  await(engine().setTypeFilter("movie"));
  // Scripted after the filter change, because that change searches "zzz" again and would use up
  // the one delayed answer.
  backend->script("GET", "/profiles/" + profile.id + "/search_v3",
                  {.delay = std::chrono::milliseconds(400), .times = 1});
  auto cleared = engine().search("mars");
  // Called while the request is held, so its answer arrives for a query that no longer exists.
  engine().clear();
  await(std::move(cleared));
  (void)test::processEventsUntil([] { return false; }, std::chrono::milliseconds(600));
  // The wait of 600 ms outlasts the 400 ms delay, so a late answer has had time to do damage if it
  // were accepted.
  EXPECT_TRUE(stateNow().query.empty());
  EXPECT_TRUE(stateNow().results.empty());
  EXPECT_EQ(stateNow().typeFilter, std::nullopt);
  EXPECT_FALSE(stateNow().isLoading);
}

TEST_F(SearchEngine, TheCastFilterAsksThePersonSearchOnly) {
  open();
  await(engine().setTypeFilter("actors"));
  await(engine().search("m"));
  // One letter is too short for the person search, so no request goes out.
  EXPECT_TRUE(searchCalls("/search/actors").empty());
  const SearchState& people = searched("marlowe");
  EXPECT_TRUE(people.results.empty());
  ASSERT_FALSE(people.actors.empty());
  EXPECT_NE(people.actors[0].name.find("Marlowe"), std::string::npos);
  EXPECT_FALSE(people.isLoadingActors);
  EXPECT_TRUE(searchCalls().empty());
  // One in total: the one-letter query added none.
  EXPECT_EQ(searchCalls("/search/actors").size(), 1U);

  backend->script("GET", "/profiles/" + profile.id + "/search/actors", {.status = 503});
  const SearchState& failed = searched("marlowe");
  EXPECT_TRUE(failed.hasError);
  // The people found by the search before must not stay on show after the failure.
  EXPECT_TRUE(failed.actors.empty());
}

// ---- recent searches

// Writes land some milliseconds later, so that work queues behind them.
class SlowRecentsStore final : public KeyValueStore {
 public:
  // Reads are immediate and see a new value once its delayed write is done.
  std::optional<std::string> get(const std::string& key) const override { return inner_.get(key); }
  std::vector<std::string> keys() const override { return inner_.keys(); }
  // The strings are taken by value because the coroutine sleeps before it uses them, when the
  // caller's own may be gone.
  QCoro::Task<void> set(std::string key, std::string value) override {
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    co_await inner_.set(std::move(key), std::move(value));
  }
  QCoro::Task<void> remove(std::string key) override {
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    co_await inner_.remove(std::move(key));
  }
  QCoro::Task<void> reload() override { co_return; }

 private:
  InMemoryKeyValueStore inner_;
};

// Starts with an empty store and no profile chosen, so a test calls loadFor() before a term can be
// kept.
class RecentSearches : public ::testing::Test {
 protected:
  RecentSearches() {
    prefs = std::make_shared<SlowRecentsStore>();
    // This setting is shared by the whole process, so the destructor has to undo it for the next
    // test.
    TokenStorage::configure({prefs, std::make_shared<InMemorySecureStorage>(), nullptr});
    container = std::make_unique<state::ProviderContainer>();
  }
  ~RecentSearches() override {
    // The container is disposed before the storage is reset, so that its notifier does not outlive
    // the storage it writes to.
    await(container->dispose());
    TokenStorage::resetForTesting();
  }
  RecentSearchesNotifier& recents() { return container->read(recentSearchesProvider.notifier()); }
  std::vector<std::string> shown() { return container->read(recentSearchesProvider); }
  // Reads the store directly, past the notifier. No value means that the key does not exist, which
  // differs from an empty list.
  std::optional<nlohmann::json> stored(const std::string& profileId) {
    const auto text = prefs->get("recent_searches_" + profileId);
    if (!text) return std::nullopt;
    return nlohmann::json::parse(*text);
  }
  std::shared_ptr<KeyValueStore> prefs;
  std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(RecentSearches, AddsTrimmedTermsNewestFirstAndStoresTen) {
  await(recents().add("matrix"));  // before any profile: nothing
  EXPECT_TRUE(shown().empty());
  await(recents().loadFor("A"));
  await(recents().add("  matrix "));
  await(recents().add("Matrix"));
  await(recents().add("matrix"));
  // Case counts, so "matrix" and "Matrix" are two terms. Adding "matrix" again moves it to the
  // front instead of repeating it.
  EXPECT_EQ(shown(), (std::vector<std::string>{"matrix", "Matrix"}));
  EXPECT_EQ(*stored("A"), nlohmann::json({"matrix", "Matrix"}));
  for (int i = 0; i < 12; ++i) await(recents().add("term " + std::to_string(i)));
  // The list on screen is not cut: 2 + 12 = 14. The stored one keeps the newest ten, "term 11"
  // down to "term 2".
  EXPECT_EQ(shown().size(), 14U);
  ASSERT_TRUE(stored("A"));
  EXPECT_EQ(stored("A")->size(), 10U);
  EXPECT_EQ(stored("A")->front(), "term 11");

  await(recents().remove("Matrix"));
  const std::vector<std::string> after = shown();
  EXPECT_EQ(std::count(after.begin(), after.end(), "Matrix"), 0);
  EXPECT_EQ(std::count(after.begin(), after.end(), "matrix"), 1);
  // Loading again reads the stored ten.
  await(recents().loadFor("B"));
  // Going through B first makes this a real read of A from the store, which drops the terms that
  // were held in memory alone.
  await(recents().loadFor("A"));
  EXPECT_EQ(shown().size(), 10U);
}

TEST_F(RecentSearches, UnreadableStoredListsLoadAsEmptyOrTheirStrings) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {R"({"a": 1})", {}}, {"broken[", {}}, {"", {}}, {R"(["a", 2, "b", null])", {"a", "b"}}};
  // Each case gets a profile id of its own, so no list loaded before can stand in for it.
  int n = 0;
  for (const auto& [text, expected] : cases) {
    const std::string id = "p" + std::to_string(n++);
    await(prefs->set("recent_searches_" + id, text));
    await(recents().loadFor(id));
    // In the mixed list the number and the null are skipped while "a" and "b" keep their order.
    EXPECT_EQ(shown(), expected) << text;
  }
}

TEST_F(RecentSearches, AWriteDuringAProfileSwitchStaysWithItsProfile) {
  await(prefs->set("recent_searches_A", R"(["a1"])"));
  await(prefs->set("recent_searches_B", R"(["b1", "b2"])"));
  await(recents().loadFor("A"));
  // A's write is in flight while the screen switches to B and a term is
  // added there: B's list is read after A's write, then takes the term.
  auto forA = recents().add("for A");
  auto switching = recents().loadFor("B");
  // B's terms are not read yet, but A's must already be gone from the screen.
  EXPECT_TRUE(shown().empty());  // the scope moved at once
  auto forB = recents().add("for B");
  await(std::move(forA));
  await(std::move(switching));
  await(std::move(forB));
  // "for B" was added before B's list had been read, and still ends up in front of the stored
  // terms rather than replacing them.
  EXPECT_EQ(shown(), (std::vector<std::string>{"for B", "b1", "b2"}));
  EXPECT_EQ(*stored("B"), nlohmann::json({"for B", "b1", "b2"}));
  // A's pending write took A's own list, although B was on screen when it finished.
  EXPECT_EQ(*stored("A"), nlohmann::json({"for A", "a1"}));

  // A change made for A while A's list is still being read, then a switch to
  // C before it ran: it lands in A's stored list only.
  auto slow = recents().add("queued");  // B's write holds the queue
  // Nothing is awaited between these calls, so each one queues behind the slow write before it.
  auto toA = recents().loadFor("A");
  auto lateA = recents().add("late A");
  auto toC = recents().loadFor("C");
  await(std::move(slow));
  await(std::move(toA));
  await(std::move(lateA));
  await(std::move(toC));
  EXPECT_TRUE(shown().empty());
  // Loading a profile without a stored list does not create one.
  EXPECT_FALSE(stored("C"));
  // "late A" was applied on top of the list read from the store, so "for A" and "a1" are kept
  // behind it.
  EXPECT_EQ(*stored("A"), nlohmann::json({"late A", "for A", "a1"}));
  EXPECT_EQ(*stored("B"), nlohmann::json({"queued", "for B", "b1", "b2"}));
}

TEST_F(RecentSearches, ClearingEmptiesTheListAndRemovesTheKey) {
  await(recents().clear());  // no profile: nothing
  await(recents().loadFor("A"));
  for (const char* term : {"one", "two", "three"}) await(recents().add(term));
  await(recents().clear());
  EXPECT_TRUE(shown().empty());
  // The key itself is removed; an empty list is not stored in its place.
  EXPECT_FALSE(stored("A"));
  await(recents().add("again"));
  await(recents().remove("absent"));  // still written
  // The cleared terms do not come back with the next write.
  EXPECT_EQ(*stored("A"), nlohmann::json({"again"}));
}

}  // namespace
}  // namespace ombrix
