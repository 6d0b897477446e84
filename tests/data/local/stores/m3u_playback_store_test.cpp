#include <gtest/gtest.h>

#include <stdexcept>

#include "base/errors/errors.h"
#include "data/local/stores/m3u_playback_store.h"
#include "support/memory_app_meta.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::MemoryAppMeta;

TEST(M3uPlaybackStore, SavesOneRowPerSourceAndReadsItBack) {
  MemoryAppMeta meta;
  M3uPlaybackStore store(meta);
  EXPECT_EQ(M3uPlaybackStore::cacheKey("src-1"), "cache:m3u_playback:src-1:v1");
  EXPECT_TRUE(test::await(store.forSource("src-1")).empty());

  M3uPlaybackOptions live;
  live.headers = StreamHeaders{{"User-Agent", "ua"}};
  M3uPlaybackOptions bare;
  bare.correction = 60;
  M3uPlaybackOptions idle;
  idle.catchup = "http://h/{utc}";  // a template without days is not catch-up
  test::await(store.save("src-1", {{"live:7", live}, {"9", bare}, {"live:8", idle}}));

  EXPECT_EQ(meta.rows.at("cache:m3u_playback:src-1:v1"),
            R"({"9":{"headers":{},"catchup":null,"correction":60,"days":0},)"
            R"("live:7":{"headers":{"User-Agent":"ua"},"catchup":null,"correction":0,"days":0}})");
  const auto map = test::await(store.forSource("src-1"));
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(map.at("live:7"), live);

  EXPECT_EQ(test::await(store.get("src-1", "7", std::string("live"))), live);
  EXPECT_EQ(test::await(store.get("src-1", "9", std::string("movie"))), bare);
  EXPECT_FALSE(test::await(store.get("src-1", "7", std::nullopt)));
  EXPECT_FALSE(test::await(store.get("src-2", "7", std::string("live"))));
}

TEST(M3uPlaybackStore, ABrokenRowReadsAsNoOptionsForTheWholeSource) {
  MemoryAppMeta meta;
  M3uPlaybackStore store(meta);
  const char* rows[] = {
      R"({"live:1":{"headers":{}},"live:2":{"correction":"3600"}})",
      R"({"live:1":{"headers":{}},"live:2":[]})",
      R"([{"headers":{}}])",
      "{not json",
      "",
      // Text that is not JSON past the first stream.
      R"({"live:1":{"headers":{}},"live:2":{"unknown":[1,]}})",
      R"({"live:1":{"headers":{}},"2":{"headers":{"\q":"v"}}})",
      R"({"live:1":{"headers":{}},"live:2":{"days":1.2.3}})",
      R"({"live:1":{"headers":{}}} {})",
  };
  for (const char* row : rows) {
    meta.rows[M3uPlaybackStore::cacheKey("s")] = row;
    EXPECT_TRUE(test::await(store.forSource("s")).empty()) << row;
    EXPECT_FALSE(test::await(store.get("s", "1", std::string("live")))) << row;
  }
  M3uPlaybackOptions latin1;
  latin1.headers = StreamHeaders{{"User-Agent", "Caf\xE9"}};
  test::await(store.save("s", {{"live:1", latin1}}));
  EXPECT_EQ(test::await(store.forSource("s")).at("live:1").headers.get("User-Agent"), "Caf\uFFFD");

  meta.failReads = true;
  EXPECT_THROW(test::await(store.forSource("s")), std::runtime_error);
}

// The source row codec reads and writes the per-stream JSON form without a
// tree per stream; it must agree with toJson / fromJson exactly.
TEST(M3uPlaybackStore, RowCodecAgreesWithTheOptionsJsonForm) {
  M3uPlaybackOptions full;
  full.headers = StreamHeaders{{"User-Agent", "a \"quoted\" \\ \t\x01 \xC3\xA9 \xF0\x9F\x93\xBA"},
                               {"Referer", "r"}};
  full.catchup = "http://h/s?utc={utc}&x=\x7F";
  full.correction = -86400;
  full.days = 14;
  full.xtreamId = -9223372036854775807LL;
  full.xtreamAccount = "ab12";
  full.disabled = true;
  M3uPlaybackOptions small;
  small.xtreamId = 3;
  for (const auto& options : {full, small}) {
    EXPECT_EQ(M3uPlaybackStore::encode({{"live:\"1\"", options}}),
              R"({"live:\"1\"":)" + options.toJson().dump() + "}");
    EXPECT_EQ(M3uPlaybackStore::decode(M3uPlaybackStore::encode({{"k", options}})).at("k"),
              options);
  }

  const char* members[] = {
      R"({})",
      R"({"headers":{"B":"1","A":"2"},"catchup":"c","correction":1.9,"days":-2,"unknown":[1]})",
      R"({"headers":null,"catchup":null,"correction":null,"xtreamId":1e30,"xtreamAccount":null,"disabled":1})",
      R"({"correction":18446744073709551615,"days":9999999999,"disabled":true})",
      R"({"correction":"5"})",
      R"({"days":false})",
      R"({"headers":{"a":1}})",
      R"({"headers":[]})",
      R"({"catchup":{}})",
      R"({"xtreamId":"7"})",
      R"({"xtreamAccount":2})",
  };
  for (const char* member : members) {
    const auto decoded = M3uPlaybackStore::decode(std::string(R"({"k":)") + member + "}");
    std::optional<M3uPlaybackOptions> expected;
    try {
      expected = M3uPlaybackOptions::fromJson(nlohmann::ordered_json::parse(member));
    } catch (const TypeError&) {
    }
    if (expected) {
      ASSERT_EQ(decoded.size(), 1u) << member;
      EXPECT_EQ(decoded.at("k"), *expected) << member;
    } else {
      EXPECT_TRUE(decoded.empty()) << member;
    }
  }
}

}  // namespace
}  // namespace ombrix

namespace ombrix {
namespace {

TEST(M3uPlaybackStore, OneStreamReadsAsTheWholeMapWouldGiveIt) {
  MemoryAppMeta meta;
  M3uPlaybackStore store(meta);
  const char* rows[] = {
      R"({"live:1":{"headers":{"Referer":"a"}},"1":{"headers":{"Referer":"b"}},"2":{"catchup":"t","days":2}})",
      R"({"1":{"headers":{"Referer":"b"}}})",
      R"({"live:1":{"headers":{}},"live:2":{"correction":"3600"}})",
      "{not json",
      // Kinds and numbers read as the whole map reads them.
      R"({"live:1":{"headers":{"B":"1","A":"2"},"catchup":"c","correction":1.9,"days":-2,)"  // NOLINT(bugprone-suspicious-missing-comma)
      R"("unknown":[1,{"x":null},"s",true]},"2":{"headers":null,"xtreamId":1e30,"disabled":1}})",
      R"({"1":{"correction":18446744073709551615,"days":9999999999,"disabled":true}})",
      // Escapes in keys and texts, looked-up streams or not.
      R"({"live:\u0031":{"headers":{"A\u0042":"x\ty"},"catchup":"a\/b","days":1},)"
      R"("2":{"headers":{"\"":"\\"},"catchup":"\u00e9"}})",
      // Text that is not JSON anywhere in the row, looked-up streams or not.
      R"({"1":{"headers":{}},"live:2":{"unknown":[1,]}})",
      R"({"1":{"headers":{}},"live:2":{"headers":{"a":"\q"}}})",
      R"({"1":{"headers":{}},"2":{"headers":{"\q":"v"}}})",
      R"({"1":{"headers":{}},"li\qve:2":{}})",
      R"({"1":{"headers":{}},"2":{"catchup":"\x"}})",
      R"({"1":{"headers":{}},"live:2":{"disabled":nul}})",
      R"({"1":{"headers":{}},"live:2":{"days":1.2.3}})",
      R"({"1":{"headers":{}}} {})",
  };
  const std::vector<std::pair<std::string, std::optional<std::string>>> lookups = {
      {"1", "live"}, {"1", std::nullopt}, {"2", "movie"}, {"3", "live"}, {"1", ""}};
  for (const char* row : rows) {
    meta.rows[M3uPlaybackStore::cacheKey("s")] = row;
    const auto map = test::await(store.forSource("s"));
    for (const auto& [ref, type] : lookups) {
      EXPECT_EQ(test::await(store.get("s", ref, type)), M3uPlaybackStore::lookup(map, ref, type))
          << row << " " << ref << " " << type.value_or("(none)");
    }
  }
  EXPECT_EQ(test::await(store.get("missing", "1", "live")), std::nullopt);
}

}  // namespace
}  // namespace ombrix
