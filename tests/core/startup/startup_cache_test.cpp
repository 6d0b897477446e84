#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "core/preferences/token_storage.h"
#include "core/startup/startup_cache.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

class StartupCacheTest : public ::testing::Test {
 protected:
  void TearDown() override {
    StartupCache::resetForTesting();
    TokenStorage::resetForTesting();
  }
  void configure(std::map<std::string, std::string> values) {
    TokenStorage::resetForTesting();
    store = std::make_shared<InMemoryKeyValueStore>(std::move(values));
    TokenStorage::configure({store, std::make_shared<InMemorySecureStorage>(), nullptr});
  }
  std::shared_ptr<InMemoryKeyValueStore> store;
};

TEST_F(StartupCacheTest, LoadsTheHints) {
  configure({{"default_profile_id", "0f8fad5b-d9cb-469f-a165-70867728950e"},
             {"has_sources_hint", "false"},
             {"pending_pairing", "true"},
             {"pending_profile_customization", R"(["owner-1","p1","true"])"}});
  test::await(StartupCache::load());
  const StartupHints hints = StartupCache::hints();
  EXPECT_FALSE(hints.hasTokens);
  EXPECT_EQ(hints.profileId, "0f8fad5b-d9cb-469f-a165-70867728950e");
  EXPECT_EQ(hints.hasSourcesHint, false);
  EXPECT_TRUE(hints.pendingPairing);
  EXPECT_EQ(hints.pendingCustomization, (PendingProfileCustomization{"owner-1", "p1", true}));
}

TEST_F(StartupCacheTest, InvalidValuesAreDropped) {
  configure({{"default_profile_id", "not-a-uuid"},
             {"has_sources_hint", "maybe"},
             {"pending_profile_customization", R"(["owner-1","p1"])"}});
  test::await(StartupCache::load());
  const StartupHints hints = StartupCache::hints();
  EXPECT_FALSE(hints.profileId);
  EXPECT_FALSE(store->get("default_profile_id"));
  EXPECT_FALSE(hints.hasSourcesHint);
  EXPECT_FALSE(hints.pendingCustomization);
}

TEST_F(StartupCacheTest, PendingCustomisationRoundTripAndLogout) {
  configure({});
  test::await(StartupCache::setPendingProfileCustomization(
      PendingProfileCustomization{"owner-1", "p1", false}));
  EXPECT_EQ(store->get("pending_profile_customization"), R"(["owner-1","p1","false"])");
  test::await(StartupCache::setHasSourcesHint(true));
  StartupCache::resetForTesting();
  test::await(StartupCache::load());
  EXPECT_EQ(StartupCache::pendingProfileCustomization(),
            (PendingProfileCustomization{"owner-1", "p1", false}));
  EXPECT_EQ(StartupCache::hasSourcesHint(), true);

  test::await(StartupCache::clearOnLogout());
  EXPECT_FALSE(StartupCache::pendingProfileCustomization());
  EXPECT_FALSE(store->get("pending_profile_customization"));
  EXPECT_FALSE(store->get("has_sources_hint"));
}

}  // namespace
}  // namespace ombrix
