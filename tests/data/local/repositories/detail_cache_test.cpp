/*
 * Checks a cache of JSON payloads, keyed by type and id, whose entries go stale after thirty days.
 * A fake clock sets the time, so the tests can stand exactly on the age limit and step one second
 * past it. Reads skip a stale entry, while its row stays in the table until evictStale removes it.
 */
#include <gtest/gtest.h>

#include "base/async/clock.h"
#include "base/errors/errors.h"
#include "data/local/local_db_test_support.h"
#include "data/local/repositories/local_detail_cache_repository.h"

namespace ombrix {
namespace {

using test::await;
using namespace std::chrono_literals;

const DateTime kCacheStart = DateTime::fromSecondsSinceEpoch(1'800'000'000);
constexpr auto k30Days = std::chrono::hours(24 * 30);

// The cache is constructed from the database and the clock, so both must be declared before it.
struct DetailCacheTest : ::testing::Test {
  test::LocalDbFixture f;
  std::unique_ptr<AppDatabase> db = f.open();
  FakeClock clock{kCacheStart};
  LocalDetailCacheRepository cache{*db, clock};

  // Counts the table directly, because the cache's own reads do not show stale rows.
  int64_t rowCount() {
    return await(db->select("SELECT count(*) FROM local_detail_cache"))[0][0].asInt();
  }
};

// Entry 603 is written at the start and 604 one second later. At thirty days 603 is exactly at the
// limit and still served; a second later it is too old, while 604 has just reached the limit.
TEST_F(DetailCacheTest, EntryExactlyThirtyDaysOldIsFreshAndOneSecondOlderIsStale) {
  await(cache.putJson(603, "movie", nlohmann::json{{"title", "The Matrix"}}));
  clock.advance(1s);
  await(cache.put(604, "movie", R"({"title":"Reloaded"})"));

  clock.setNow(kCacheStart.add(k30Days));
  EXPECT_EQ(await(cache.get(603, "movie")), R"({"title":"The Matrix"})");
  EXPECT_EQ((*await(cache.getJson(603, "movie")))["title"], "The Matrix");
  EXPECT_EQ(await(cache.evictStale()), 0);

  clock.advance(1s);
  EXPECT_FALSE(await(cache.get(603, "movie")));
  EXPECT_TRUE(await(cache.get(604, "movie")));
  std::vector<DetailCacheKey> pairs = {{"movie", 603}, {"movie", 604}};
  auto many = await(cache.getJsonMany(pairs));
  EXPECT_EQ(many.size(), 1u);
  EXPECT_EQ(many.count({"movie", 604}), 1u);
  EXPECT_EQ(rowCount(), 2) << "a stale row stays until eviction";
  EXPECT_EQ(await(cache.evictStale()), 1);
  EXPECT_EQ(rowCount(), 1);
}

// The 404 keys reduce to 401 results: the repeated movie 1 folds into one entry, movie 2 does not
// match the payload stored as tv 2, and 999 was never stored.
TEST_F(DetailCacheTest, GetJsonManyReadsChunksOfMixedTypesAndFoldsRepeats) {
  for (int64_t id = 1; id <= 401; ++id) {
    await(cache.put(id, id % 2 ? "movie" : "tv", "{\"id\":" + std::to_string(id) + "}"));
  }
  std::vector<DetailCacheKey> pairs;
  for (int64_t id = 1; id <= 401; ++id) pairs.push_back({id % 2 ? "movie" : "tv", id});
  pairs.push_back({"movie", 1});  // repeated
  pairs.push_back({"movie", 2});  // stored under another type
  pairs.push_back({"tv", 999});   // missing
  auto many = await(cache.getJsonMany(pairs));
  ASSERT_EQ(many.size(), 401u);
  EXPECT_EQ((many[{"tv", 400}])["id"], 400);
  EXPECT_EQ((many[{"movie", 401}])["id"], 401);
  EXPECT_TRUE(await(cache.getJsonMany({})).empty());
}

// Writing takes any text, so bad payloads surface when they are read as JSON. An array is valid
// JSON but still refused.
TEST_F(DetailCacheTest, PayloadThatIsNotAnObjectFailsTheJsonReads) {
  await(cache.put(1, "movie", "[1,2]"));
  await(cache.put(2, "movie", "{broken"));
  await(cache.put(3, "movie", "{}"));
  EXPECT_THROW(await(cache.getJson(1, "movie")), FormatException);
  EXPECT_THROW(await(cache.getJson(2, "movie")), FormatException);
  std::vector<DetailCacheKey> pairs = {{"movie", 3}, {"movie", 2}};
  // One broken payload fails the whole batch, even though movie 3 is readable.
  EXPECT_THROW(await(cache.getJsonMany(pairs)), FormatException);
  await(cache.remove(2, "movie"));
  EXPECT_FALSE(await(cache.get(2, "movie")));
}

}  // namespace
}  // namespace ombrix
