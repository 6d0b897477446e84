// Home artwork batches over a real detail cache and the stand-in backend:
// one cache read and at most one request per batch, only for entries
// without a backdrop, and a failed request keeps the cached entries.
#include "providers/home_artwork_cells.h"

#include <gtest/gtest.h>

#include "backend/routes.h"
#include "backend/standin_titles.h"
#include "core/home/home_artwork.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"

namespace ombrix {
namespace {

using test::await;

// Gives each test a signed-in user with one profile, a backend that knows two titles, and a
// container whose client, profile and database are the test's own.
class HomeArtworkCells : public test::BackendTest {
 protected:
  // The base SetUp comes first because the sign-up and the inserted rows go to its backend.
  void SetUp() override {
    test::BackendTest::SetUp();
    const std::string user = signUp("artwork@example.com");
    Profile profile;
    profile.name = "Main";
    // The id returned by the insert goes into the profile, so the request path and the overridden
    // current profile name the same row.
    profile.id = standin::insertProfile(backend->db(), user, {{"name", "Main"}}, 1000);
    metadataPath = "/profiles/" + profile.id + "/tmdb/metadata";
    // What the backend's TMDB cache holds.
    for (const auto& [type, id] :
         {std::pair<std::string, int64_t>{"movie", 605}, {"series", 1399}}) {
      // Only movie 605 and series 1399 get rows here. Movies 603 and 604 are used through the
      // detail cache, and 700 is in neither place.
      backend->db().run(
          "INSERT INTO tmdb_titles (type, name, year, tmdb_id, genres, title, overview, "
          "backdrop_path) VALUES (?, ?, 2000, ?, '[18]', ?, ?, ?)",
          {type, "t" + std::to_string(id), id, "T" + std::to_string(id),
           "Overview of " + std::to_string(id), "/images/backdrop/" + std::to_string(id) + ".jpg"});
    }
    // Built last, because the profile override copies the id that the insert returned.
    container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
        standinClientOverride(), currentProfileProvider.overrideWithData(profile),
        test::appDatabaseIn(dir.path())});
  }
  // The container is disposed and released before the base class tears down the backend its client
  // talks to. The check covers a SetUp that stopped before building it.
  void TearDown() override {
    if (container) await(container->dispose());
    container.reset();
    test::BackendTest::TearDown();
  }
  // Writes through the container's own repository, so the artwork cell under test reads the same
  // cache.
  void cache(int64_t id, const std::string& type, nlohmann::json payload) {
    await(
        container->read(localDetailCacheRepositoryProvider)->putJson(id, type, std::move(payload)));
  }
  // The subscription keeps the cell listened to until its future has completed, and ends when the
  // function returns.
  HomeArtworkMap batch(const std::string& key) {
    auto subscription = container->listen(homeArtworkProvider(key), [](const auto&) {});
    return await(container->read(homeArtworkProvider(key).future()));
  }
  // Counts from the start of the test, so a later expectation includes the requests of earlier
  // batches.
  size_t requests() { return backend->count("POST", metadataPath); }

  std::string metadataPath;
  test::TempDir dir;
  std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(HomeArtworkCells, CachedBackdropsNeedNoRequestTheRestIsAskedOnce) {
  cache(603, "movie", {{"backdrop_url", "cached-603"}});
  // A backdrop stored only under the French key is enough for the entry to need no request.
  cache(604, "movie", {{"backdrop_url_fr", "cached-604-fr"}});
  // Being cached is not enough: this entry has no backdrop, so it must appear in the request
  // below.
  cache(1399, "series", {{"overview", "only an overview"}});

  const HomeArtworkMap cachedOnly = batch("movie:603,movie:604");
  EXPECT_EQ(requests(), 0U);
  ASSERT_EQ(cachedOnly.size(), 2U);
  EXPECT_EQ(cachedOnly.at("movie:603")["backdrop_url"], "cached-603");

  const HomeArtworkMap mixed = batch("movie:603,movie:605,series:1399");
  EXPECT_EQ(requests(), 1U);
  const auto sent = backend->calls().back();
  // 603 is left out because its backdrop is cached; the other two keep their order from the key.
  EXPECT_EQ(nlohmann::json::parse(sent.body)["items"],
            (nlohmann::json{{{"content_type", "movie"}, {"tmdb_id", 605}},
                            {{"content_type", "series"}, {"tmdb_id", 1399}}}));
  ASSERT_EQ(mixed.size(), 3U);
  EXPECT_EQ(mixed.at("movie:603")["backdrop_url"], "cached-603");
  // The fetched entry wins over the cached "only an overview".
  EXPECT_EQ(mixed.at("series:1399")["overview"], "Overview of 1399");
  EXPECT_EQ(mixed.at("series:1399")["genres"], nlohmann::json{18});
  EXPECT_TRUE(mixed.at("movie:605")["backdrop_url_tr"].is_string());
  // The answer is not written to the cache.
  EXPECT_EQ(await(container->read(localDetailCacheRepositoryProvider)->getJson(605, "movie")),
            std::nullopt);

  // An empty key is valid input and gives an empty map.
  EXPECT_TRUE(batch("").empty());
}

TEST_F(HomeArtworkCells, AFailedRequestKeepsTheCachedEntries) {
  cache(603, "movie", {{"backdrop_url", "cached-603"}});
  // Three ways to fail: an error status, a dropped connection, and a 200 whose "items" is the
  // number 3 instead of a list.
  for (const standin::Fault& fault : {standin::Fault{.status = 500}, standin::Fault{.drop = true},
                                      standin::Fault{.status = 200, .body = {{"items", 3}}}}) {
    // Removes the previous round's fault, so that it cannot answer in place of the new one.
    backend->clearScripts();
    backend->script("POST", "/profiles/*", fault);
    // 700 is not cached, which forces a request; the result must still hold 603 and no entry for
    // 700.
    const HomeArtworkMap shown = batch("movie:603,movie:700");
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown.at("movie:603")["backdrop_url"], "cached-603");
  }
}

}  // namespace
}  // namespace ombrix
