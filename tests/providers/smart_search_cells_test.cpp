// The smart search request over the stand-in backend and a real catalogue:
// query checks, error codes and the allowance, one request at a time,
// cancellation, and the filter to the titles the profile may see.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backend/routes.h"
#include "base/text/search_fold.h"
#include "providers/hidden_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/smart_search_cells.h"
#include "providers/source_cells.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"

namespace ombrix {
namespace {

using test::await;

// A test sets the fields first and then calls open(), which builds the container from them. The
// backend and the catalogue directory last for the whole test, so open() can be called again to
// apply new settings to the same data.
class SmartSearchCells : public test::BackendTest {
 protected:
  void SetUp() override {
    test::BackendTest::SetUp();
    user = signUp("smart@example.com");
    profile.name = "Main";
    profile.id = standin::insertProfile(backend->db(), user, {{"name", "Main"}}, 1000);
    sources = {Source{.id = "s1", .isActive = true}};
    path = "/profiles/" + profile.id + "/smart-search";
  }
  void TearDown() override {
    close();
    test::BackendTest::TearDown();
  }

  void open() {
    // Closing first makes open() repeatable. The new container opens the catalogue in the same
    // directory, so rows added through local() are still there.
    close();
    std::vector<state::ProviderOverride> overrides{
        standinClientOverride(),
        currentProfileProvider.overrideWith(
            [this](state::Ref&) -> QCoro::Task<Profile> { co_return Profile(profile); }),
        test::appDatabaseIn(dir.path()),
        sourcesProvider.overrideWithData(ProfileScopedList<Source>(std::nullopt, sources)),
        hiddenChannelIdsProvider.overrideWith([this](state::Ref&) -> QCoro::Task<IdSetRef> {
          co_return std::make_shared<const std::set<std::string>>(hidden);
        })};
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    // Kept in a field so that the listener lasts until close() drops it.
    listening = container->listen(smartSearchProvider, [](const SmartSearchState&) {});
    // The profile is read as it stands when a search starts.
    await(container->read(currentProfileProvider.future()));
  }
  void close() {
    // The subscription goes before the container it belongs to. On the first open() there is no
    // container yet, hence the check.
    listening = {};
    if (container) await(container->dispose());
    container.reset();
  }

  SmartSearchNotifier& smart() { return container->read(smartSearchProvider.notifier()); }
  SmartSearchState now() { return container->read(smartSearchProvider); }
  SmartSearchState searched(const std::string& query) {
    await(smart().search(query));
    return now();
  }
  size_t requests() {
    size_t n = 0;
    for (const auto& c : backend->calls()) n += c.path == path ? 1 : 0;
    return n;
  }
  void title(const std::string& type, int64_t id, const std::string& name) {
    // The id also sets the popularity, 1000 - id: title 1 gets 999 and title 2 gets 998.
    backend->db().run(
        "INSERT INTO tmdb_titles (type, name, year, tmdb_id, genres, title, title_fr, overview, "
        "rating_tenths, popularity_milli, poster_path, backdrop_path) VALUES (?, ?, 2010, ?, "
        "'[35]', ?, '', '', 70, ?, '/p.jpg', '/b.jpg')",
        {type, name, id, name, 1000 - id});
  }
  void local(const std::string& id, const std::string& type, int64_t tmdbId) {
    // Needs an open container, since the row goes in through its database. Every row belongs to
    // s1, so the active flag of that one source decides for all of them.
    auto p = LocalChannelsRowPatch::insert(id, "s1", "ref-" + id, type, id, id, 0);
    p.tmdbId = tmdbId;
    p.streamUrl = "http://panel.example/" + id;
    await(container->read(appDatabaseProvider)->localChannels().insertAll({std::move(p)}));
  }
  static std::vector<std::string> ids(const SmartSearchState& s) {
    // A missing result and an empty one both give an empty list here, so a test that must tell
    // them apart asserts the result first.
    std::vector<std::string> out;
    if (s.result)
      for (const Channel& c : s.result->items) out.push_back(c.id);
    return out;
  }

  std::string user, path;
  Profile profile;
  std::vector<Source> sources;
  std::set<std::string> hidden;
  test::TempDir dir;
  std::unique_ptr<state::ProviderContainer> container;
  state::ProviderSubscription listening;
};

TEST_F(SmartSearchCells, BlankAndOverLongQueriesAreRefusedWithoutARequest) {
  open();
  // Each emoji is one code point but four bytes in UTF-8, so this string has 300 code points in
  // 1200 bytes. With one more it is refused, while 300 pass: the limit counts neither bytes nor
  // UTF-16 units.
  std::string emoji300;
  for (int i = 0; i < 300; ++i) emoji300 += "\xF0\x9F\x8E\xAC";  // U+1F3AC
  for (const std::string& query : {std::string("   \t "), emoji300 + "\xF0\x9F\x8E\xAC"}) {
    const SmartSearchState s = searched(query);
    EXPECT_EQ(s.error, "smart_search_invalid_query");
    EXPECT_FALSE(s.isLoading);
  }
  EXPECT_EQ(requests(), 0U);
  // The blanks around the query do not count towards the limit: with them it has 303 characters
  // and is still accepted.
  EXPECT_FALSE(searched("  " + emoji300 + " ").error);
  EXPECT_EQ(requests(), 1U);
}

TEST_F(SmartSearchCells, ErrorBodiesNameTheCodeAndTheAllowanceFollowsIt) {
  title("movie", 1, "Held Comedy");
  open();
  local("m1", "movie", 1);
  const SmartSearchState first = searched("Recent romantic comedies");
  ASSERT_TRUE(first.result) << first.error.value_or("");
  // The allowance is 20 a day, so one answered search leaves 19.
  EXPECT_EQ(first.remaining, 19);

  struct Case {
    standin::Fault fault;
    std::string code;
    std::optional<int64_t> remaining;
  };
  // The cases share one container, so the allowance carries over from case to case. Four failures
  // leave it at 19; the daily limit sets it to 0 and therefore stands last. A body that is not
  // JSON, or an error that is the number 7, gives the general code.
  const std::vector<Case> cases{
      {{.status = 429, .body = {{"error", "smart_search_rate_limit"}}, .times = 1},
       "smart_search_rate_limit",
       19},
      {{.status = 500, .times = 1, .rawBody = "<html>busy</html>"}, "smart_search_unavailable", 19},
      {{.status = 200, .times = 1, .rawBody = "not json"}, "smart_search_unavailable", 19},
      {{.status = 503, .body = {{"error", 7}}, .times = 1}, "smart_search_unavailable", 19},
      {{.status = 429, .body = {{"error", "smart_search_daily_limit"}}, .times = 1},
       "smart_search_daily_limit",
       0},
  };
  for (const Case& c : cases) {
    backend->script("POST", path, c.fault);
    const SmartSearchState s = searched("a comedy film");
    EXPECT_EQ(s.error, c.code);
    EXPECT_EQ(s.remaining, c.remaining) << c.code;
    // The successful search before the loop left a result, so this also shows that a failure
    // removes it.
    EXPECT_FALSE(s.result);
  }
}

TEST_F(SmartSearchCells, TheStandInCountsTheDailyAllowance) {
  open();
  // Searches 0 to 19 use up the allowance and the 21st is refused. No title was added: a search
  // that finds nothing still counts and is no error.
  for (int i = 0; i < 20; ++i) ASSERT_FALSE(searched("a drama film").error) << i;
  const SmartSearchState past = searched("a drama film");
  EXPECT_EQ(past.error, "smart_search_daily_limit");
  EXPECT_EQ(past.remaining, 0);
}

TEST_F(SmartSearchCells, OneRequestAtATimeAndACancelledOneIsNeverPublished) {
  title("movie", 1, "Film One");
  title("series", 2, "Series Two");
  open();
  // The two searches find different titles, tmdb:1 and tmdb:2, so the ids show whose answer was
  // published.
  local("m1", "movie", 1);
  local("t2", "series", 2);
  // The delay holds the first request open while the second call and the cancel run. It applies
  // once, so the search after the cancel is answered without it.
  backend->script("POST", path, {.delay = std::chrono::milliseconds(600), .times = 1});
  auto first = smart().search("a comedy film");
  EXPECT_TRUE(now().isLoading);
  auto ignored = smart().search("a comedy series");
  // This call ends while the first search is still loading, so it was dropped and not queued.
  await(std::move(ignored));
  EXPECT_TRUE(now().isLoading);
  smart().cancel();
  EXPECT_FALSE(now().isLoading);
  const SmartSearchState second = searched("a comedy series");
  // Awaited after the second search, so that the late answer has had its chance to overwrite the
  // newer state.
  await(std::move(first));
  EXPECT_EQ(ids(now()), ids(second));
  EXPECT_EQ(ids(second), (std::vector<std::string>{"tmdb:2"}));
  smart().clear();
  EXPECT_FALSE(now().remaining);
}

TEST_F(SmartSearchCells, OnlyTitlesOfActiveSourcesWithNoHiddenCopyStay) {
  // Title 4 gets no catalogue row at all. Title 2 has a visible copy too, yet its one hidden copy
  // is enough to remove it, which leaves title 1.
  for (int64_t id = 1; id <= 4; ++id) title("movie", id, "Comedy " + std::to_string(id));
  open();
  local("m1", "movie", 1);
  local("m2a", "movie", 2);
  local("m2b", "movie", 2);  // a hidden copy of 2
  local("t3", "series", 3);  // 3 held only as a series
  hidden = {"m2b"};
  open();
  EXPECT_EQ(ids(searched("a comedy film")), (std::vector<std::string>{"tmdb:1"}));

  // The list is copied into the override by open(), so a change takes effect with the next open().
  sources = {Source{.id = "s1", .isActive = false}};
  open();
  const SmartSearchState none = searched("a comedy film");
  ASSERT_TRUE(none.result);
  EXPECT_TRUE(none.result->items.empty());
}

}  // namespace
}  // namespace ombrix
