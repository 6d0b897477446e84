/*
 * Exercises the key-value repository over `local_app_meta`: single writes, deletion by prefix and
 * by key family, and a stream that follows the table. Writes go through the repository, while the
 * deletion tests check the surviving keys with plain SQL, so a row is seen even when its value is
 * null. The stream test waits for each emission before it writes again, tying every change to its
 * own result.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "data/local/local_db_test_support.h"
#include "data/local/repositories/local_app_meta_repository.h"

namespace ombrix {
namespace {

using test::await;

struct AppMetaTest : ::testing::Test {
  test::LocalDbFixture f;
  std::unique_ptr<AppDatabase> db = f.open();
  LocalAppMetaRepository meta{*db};

  std::vector<std::string> keys() {
    auto rows = await(db->select("SELECT key FROM local_app_meta ORDER BY key"));
    std::vector<std::string> out;
    for (size_t i = 0; i < rows.size(); ++i) out.push_back(rows[i][0].asText());
    return out;
  }
  // The deletion tests look at keys alone, so one shared value will do.
  void putAll(const std::vector<std::string>& ks) {
    for (const auto& k : ks) await(meta.put(k, std::string("v")));
  }
};

TEST_F(AppMetaTest, PutReplacesAndNullReadsAsNone) {
  await(meta.put("k", std::string("one")));
  await(meta.put("k", std::string("two")));
  EXPECT_EQ(await(meta.get("k")), "two");
  // Storing null keeps the row: `get` gives nothing, yet the key is still listed until `remove`.
  await(meta.put("k", std::nullopt));
  EXPECT_FALSE(await(meta.get("k")));
  EXPECT_EQ(keys(), std::vector<std::string>{"k"});
  await(meta.remove("k"));
  EXPECT_TRUE(keys().empty());
}

TEST_F(AppMetaTest, DeleteByPrefixMatchesThePrefixLiterallyAndCaseSensitively) {
  // The keys include near misses for a LIKE pattern: `_` and `%` are wildcards there, and ASCII
  // letters match in either case.
  putAll({"cache:a", "cache:b", "Cache:upper", "cachex", "other", "cache_1:x", "cacheZ1:x", "50%:a",
          "50x:a", "c\\d:1", "c\\x:1", "cache:é:1", "cache:e:1"});
  EXPECT_EQ(await(meta.deleteByPrefix("cache:")), 4);  // cache:a, cache:b, cache:é:1, cache:e:1
  // As a wildcard, `_` would also take "cachex" and "cacheZ1:x"; read literally it takes
  // "cache_1:x" alone.
  EXPECT_EQ(await(meta.deleteByPrefix("cache_")), 1);
  EXPECT_EQ(await(meta.deleteByPrefix("50%")), 1);
  EXPECT_EQ(await(meta.deleteByPrefix("c\\d")), 1);
  EXPECT_EQ(keys(), (std::vector<std::string>{"50x:a", "Cache:upper", "c\\x:1", "cacheZ1:x",
                                              "cachex", "other"}));
}

TEST_F(AppMetaTest, KeyFamilyOfOneSourceLeavesSourcesWithALongerIdAlone) {
  putAll({"cache:m3u_epg:abc", "cache:m3u_epg:abc:v2", "cache:m3u_epg:abcd", "cache:m3u_epg:ABC",
          "cache:m3u_epg:a_c"});
  // A family is the key itself and what follows it after a colon: "abc" and "abc:v2" go, "abcd"
  // stays.
  EXPECT_EQ(await(meta.deleteKeyFamily("cache:m3u_epg:abc")), 2);
  EXPECT_EQ(await(meta.deleteKeyFamily("cache:m3u_epg:a%")), 0);
  EXPECT_EQ(keys(), (std::vector<std::string>{"cache:m3u_epg:ABC", "cache:m3u_epg:a_c",
                                              "cache:m3u_epg:abcd"}));
}

TEST_F(AppMetaTest, WatchValuesFollowsWritesToTheTable) {
  // With no keys to watch, the stream gives one empty list and then completes.
  auto empty = meta.watchValues({});
  std::vector<std::vector<std::string>> emptySeen;
  bool done = false;
  auto emptySub =
      empty.listen({[&](const auto& v) { emptySeen.push_back(v); }, {}, [&] { done = true; }});
  ASSERT_TRUE(test::processEventsUntil([&] { return done; }));
  EXPECT_EQ(emptySeen, std::vector<std::vector<std::string>>{{}});

  await(meta.put("a", std::string("1")));
  std::vector<std::vector<std::string>> seen;
  auto stream = meta.watchValues({"a", "b"});
  auto sub = stream.listen({[&](const auto& v) { seen.push_back(v); }, {}, {}});
  ASSERT_TRUE(test::processEventsUntil([&] { return seen.size() == 1; }));
  // "b" has no row yet and is left out, with no placeholder for it.
  EXPECT_EQ(seen[0], std::vector<std::string>{"1"});

  await(meta.put("b", std::string("2")));
  ASSERT_TRUE(test::processEventsUntil([&] { return seen.size() == 2; }));
  auto values = seen[1];
  // Sorted first, so the check doesn't depend on the order of the values.
  std::sort(values.begin(), values.end());
  EXPECT_EQ(values, (std::vector<std::string>{"1", "2"}));

  await(meta.deleteByPrefix("a"));  // raw statements declare the table too
  ASSERT_TRUE(test::processEventsUntil([&] { return seen.size() == 3; }));
  EXPECT_EQ(seen[2], std::vector<std::string>{"2"});
}

}  // namespace
}  // namespace ombrix
