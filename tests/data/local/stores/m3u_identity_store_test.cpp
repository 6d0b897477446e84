#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "data/local/stores/m3u_identity_store.h"
#include "support/memory_app_meta.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::MemoryAppMeta;

TEST(M3uIdentityStore, SavesLoadsAndRejectsMalformedValues) {
  MemoryAppMeta meta;
  M3uIdentityStore store(meta);
  EXPECT_EQ(M3uIdentityStore::cacheKey("s1"), "cache:m3u_identity:s1:v1");
  EXPECT_TRUE(test::await(store.load("s1")).empty());

  const std::vector<M3uIdentity> identities = {{"live", "t", "u", "r", "n", "q", true}};
  test::await(store.save("s1", identities));
  EXPECT_EQ(
      meta.rows.at("cache:m3u_identity:s1:v1"),
      R"([{"type":"live","tvg":"t","url":"u","ref":"r","name":"n","quality":"q","reserved":true}])");
  EXPECT_EQ(test::await(store.load("s1")), identities);

  meta.rows["cache:m3u_identity:s1:v1"] =
      R"([{"type":"live","tvg":"t","url":"u","ref":"r","name":"n","quality":"q"}])";
  EXPECT_FALSE(test::await(store.load("s1")).at(0).reserved);

  for (const char* bad : {"{}", "not json"}) {
    meta.rows["cache:m3u_identity:s1:v1"] = bad;
    try {
      test::await(store.load("s1"));
      ADD_FAILURE() << bad;
    } catch (const FormatException& e) {
      EXPECT_STREQ(e.what(), "Invalid saved M3U identities");
    }
  }
  meta.rows["cache:m3u_identity:s1:v1"] = R"([{"type":"live","tvg":1}])";
  EXPECT_THROW(test::await(store.load("s1")), TypeError);
  meta.rows["cache:m3u_identity:s1:v1"] = R"([3])";
  EXPECT_THROW(test::await(store.load("s1")), TypeError);
}

}  // namespace
}  // namespace ombrix
