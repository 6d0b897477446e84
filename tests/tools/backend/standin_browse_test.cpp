/*
 * Drives the catalogue browsing endpoints over HTTP against a backend started for each test, and
 * compares the replies with what the same database holds. SetUp seeds the titles, gives one
 * profile every fifth film and remembers those ids in `owned`; the tests then send their requests
 * through get(), which adds the profile's path and the account's token. Expected numbers come
 * either from the seeding arithmetic or from countTitles() with the same filter, so a change to
 * the seeded sizes or to the step of five moves the fixed totals too.
 */
#include <gtest/gtest.h>

#include <set>

#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "backend/standin_titles.h"
#include "runtime/http/http_client.h"
#include "support/backend_fixture.h"
#include "support/test_support.h"

namespace ombrix::standin {
namespace {

using ombrix::test::await;

// An account with one profile that owns every fifth film of a table of 300
// titles no source carries.
class StandinBrowse : public ::testing::Test {
 protected:
  void SetUp() override {
    BackendOptions options = test::standinTestOptions();
    options.titles.unsourcedMovies = 300;
    options.titles.unsourcedSeries = 40;
    backend = test::startStandinBackend(options);
    client = std::make_unique<http::HttpClient>(http::HttpClientOptions{backend->baseUrl()});
    account = test::registerAccount(backend->baseUrl(), "browse@example.com");
    profile = insertProfile(backend->db(), account.userId, {{"name", "P"}}, 1000);
    TitleQuery films;
    // Above the 300 seeded films, so one query brings them all and the indices 0, 5, ... 295 of
    // the loop pick the 60 owned films the tests count on.
    films.limit = 1000;
    films.sort = "alpha";
    const auto all = queryTitles(backend->db(), films);
    for (size_t i = 0; i < all.size(); i += 5) {
      backend->db().run(
          "INSERT INTO user_catalog (profile_id, source_id, type, tmdb_id) VALUES (?, 's', "
          "'movie', ?)",
          {profile, all[i].tmdbId});
      owned.insert(all[i].tmdbId);
    }
  }

  // An empty `forProfile` means the fixture's own profile; any other id goes into the path with
  // the same token, which is how a test asks for a profile the account does not own.
  std::pair<int, nlohmann::json> get(const std::string& path, http::QueryParams query,
                                     const std::string& forProfile = {}) {
    http::HttpRequest request = http::HttpRequest::get(
        "/profiles/" + (forProfile.empty() ? profile : forProfile) + path, std::move(query));
    request.header("Authorization", "Bearer " + account.accessToken);
    request.validateStatus = [](int) { return true; };
    const auto response = await(client->send(request));
    return {response.status, response.json()};
  }

  std::unique_ptr<StandinBackend> backend;
  std::unique_ptr<http::HttpClient> client;
  test::RegisteredAccount account;
  std::string profile;
  std::set<int64_t> owned;
};

// Without "include_unowned" the pages list the profile's own titles (what
// its catalogue push reported) and count them; with it, every title.
TEST_F(StandinBrowse, CursorPagesCoverTheFilterOnceOwnedOrAll) {
  // `pages` follows from `total` and the limit of 70 sent below: 60 titles fit on one page, while
  // 300 take four full pages and a fifth of 20.
  struct Case {
    const char* name;
    http::QueryParams extra;
    int64_t total;
    int pages;
  };
  const Case cases[] = {
      {"owned titles", {}, 60, 1},
      {"with unowned titles", {{"include_unowned", "1"}}, 300, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::set<int64_t> seen;
    size_t ownedSeen = 0;
    std::string cursor;
    int pages = 0;
    // The first request carries no cursor and each later one the cursor of the page before it. The
    // cap of ten pages ends the loop when a cursor keeps coming back, and the page count below
    // then fails.
    do {
      http::QueryParams query{{"type", "movie"}, {"limit", "70"}, {"sort", "rating_desc"}};
      query.insert(query.end(), c.extra.begin(), c.extra.end());
      if (!cursor.empty()) query.emplace_back("cursor", cursor);
      const auto [status, page] = get("/catalogue/browse_v3", query);
      ASSERT_EQ(status, 200) << page.dump();
      EXPECT_EQ(page["total"], c.total);
      // Set anew for each page; after the first item a rating may equal the one before it but not
      // exceed it.
      double lastRating = 11;
      for (const auto& item : page["items"]) {
        // insert() reports false for an id already in the set, so a title repeated on the same
        // page or a later one fails here.
        EXPECT_TRUE(seen.insert(item["tmdb_id"].get<int64_t>()).second);
        ownedSeen += owned.count(item["tmdb_id"].get<int64_t>());
        EXPECT_LE(item["rating"].get<double>(), lastRating);
        lastRating = item["rating"].get<double>();
        EXPECT_EQ(item["poster_url"].get<std::string>().rfind(
                      "http://127.0.0.1:" + std::to_string(backend->port()) + "/images/poster/", 0),
                  0u);
      }
      cursor = page["next_cursor"].is_string() ? page["next_cursor"].get<std::string>() : "";
      ++pages;
    } while (!cursor.empty() && pages < 10);
    EXPECT_EQ(pages, c.pages);
    EXPECT_EQ(static_cast<int64_t>(seen.size()), c.total);
    // 60 in both cases: alone when only owned titles are listed, and among the 300 otherwise.
    EXPECT_EQ(ownedSeen, owned.size());
  }
}

// The expected counts are read with countTitles() and the same filter. They are asserted to be
// positive first, since a filter that matches nothing would let the cases pass on empty pages.
TEST_F(StandinBrowse, GenresAndPlatformsNarrowThePages) {
  TitleQuery action;
  action.genreId = 28;
  const int64_t actionFilms = countTitles(backend->db(), action);
  ASSERT_GT(actionFilms, 0);
  TitleQuery onNetflixFr;
  onNetflixFr.platformId = 8;
  onNetflixFr.region = "FR";
  const int64_t netflixFr = countTitles(backend->db(), onNetflixFr);
  ASSERT_GT(netflixFr, 0);
  struct Case {
    http::QueryParams query;
    int64_t items;
  };
  // "Action" and "action" must match the same films, and a French genre name works too; an unknown
  // name gives an empty page with status 200, not a refusal.
  const Case cases[] = {
      {{{"type", "movie"}, {"genre", "Action"}, {"include_unowned", "1"}}, actionFilms},
      {{{"type", "movie"}, {"genre", "action"}, {"include_unowned", "1"}}, actionFilms},
      {{{"type", "movie"}, {"genre", "Comédie"}, {"include_unowned", "1"}},
       [&] {
         TitleQuery q;
         q.genreId = 35;
         return countTitles(backend->db(), q);
       }()},
      {{{"type", "movie"}, {"genre", "No Such Genre"}}, 0},
      {{{"type", "movie"}, {"provider_id", "8"}, {"country", "FR"}, {"include_unowned", "1"}},
       netflixFr},
  };
  for (const Case& c : cases) {
    http::QueryParams query = c.query;
    query.emplace_back("limit", "200");
    const auto [status, page] = get("/catalogue/browse_v3", query);
    ASSERT_EQ(status, 200);
    // The page stops at the limit of 200 while `total` counts every match: 250 matches would give
    // 200 items and a total of 250.
    EXPECT_EQ(int64_t(page["items"].size()), std::min<int64_t>(c.items, 200)) << page.dump();
    if (c.items > 0) {
      EXPECT_EQ(page["total"], c.items);
    }
  }
}

TEST_F(StandinBrowse, GenreNamesAndRawPlatformNamesOfTheProfilesTitles) {
  const auto [status, fr] = get("/genres_v3", {{"type", "movie"}, {"lang", "fr"}});
  ASSERT_EQ(status, 200);
  ASSERT_FALSE(fr["genres"].empty());
  std::set<std::string> names;
  for (const auto& g : fr["genres"]) names.insert(g.get<std::string>());
  EXPECT_TRUE(names.count("Comédie") || names.count("Drame") || names.count("Action"));
  EXPECT_FALSE(names.count("Comedy"));

  const auto [providersStatus, providers] =
      get("/providers", {{"country", "US"}, {"type", "movie"}});
  ASSERT_EQ(providersStatus, 200);
  // INT64_MAX lets the first platform pass; after it counts may stay equal or fall, but not rise.
  int64_t previous = INT64_MAX, total = 0;
  std::set<std::string> raw;
  for (const auto& p : providers["providers"]) {
    EXPECT_LE(p["count"].get<int64_t>(), previous);
    previous = p["count"].get<int64_t>();
    total += previous;
    raw.insert(p["name"].get<std::string>());
  }
  // Counted over the 60 owned films: each is on at most two platforms.
  EXPECT_GT(total, 0);
  EXPECT_LE(total, 120);
  EXPECT_FALSE(raw.count("Canal+"));  // a French platform only
}

TEST_F(StandinBrowse, QuirksRepeatTheCursorOrEmptyTheLists) {
  setBrowseQuirks(backend->db(), {.repeatCursor = true});
  const http::QueryParams all{{"type", "movie"}, {"include_unowned", "1"}};
  const auto first = get("/catalogue/browse_v3", all).second;
  const std::string cursor = first["next_cursor"];
  http::QueryParams next = all;
  next.emplace_back("cursor", cursor);
  const auto second = get("/catalogue/browse_v3", next).second;
  EXPECT_EQ(second["next_cursor"], cursor);
  // No limit was sent, so 60 is the backend's own page size, and 300 matching films fill a second
  // page.
  EXPECT_EQ(second["items"].size(), 60u);

  setBrowseQuirks(backend->db(), {.emptyLists = true});
  EXPECT_TRUE(get("/catalogue/browse_v3", {{"type", "movie"}}).second["items"].empty());
  EXPECT_TRUE(get("/genres_v3", {{"type", "movie"}}).second["genres"].empty());
  EXPECT_TRUE(get("/providers", {{"country", "US"}}).second["providers"].empty());
}

TEST_F(StandinBrowse, RefusesBadRequests) {
  struct Case {
    std::string path;
    http::QueryParams query;
    std::string profile;
    int status;
  };
  // An unknown type or an unreadable cursor is a 400, whereas a profile the account does not have
  // is a 404.
  const Case cases[] = {
      {"/catalogue/browse_v3", {{"type", "live"}}, "", 400},
      {"/catalogue/browse_v3", {{"type", "movie"}, {"cursor", "x9"}}, "", 400},
      {"/catalogue/browse_v3", {{"type", "movie"}}, "someone-else", 404},
      {"/genres_v3", {{"type", "tv"}}, "", 400},
      {"/providers", {{"type", "tv"}}, "", 400},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(get(c.path, c.query, c.profile).first, c.status) << c.path;
  }
}

}  // namespace
}  // namespace ombrix::standin
