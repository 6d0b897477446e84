#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "core/preferences/token_storage.h"
#include "core/startup/startup_cache.h"
#include "models/profile_id.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

constexpr const char* kProfile = "0f8fad5b-d9cb-469f-a165-70867728950e";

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

TEST_F(StartupCacheTest, LoadsTheHintsAndForgetsTheLastRoute) {
  configure({{"default_profile_id", kProfile},
             {"has_sources_hint", "false"},
             {"pending_pairing", "true"},
             {"last_route", "/settings"},
             {"pending_profile_customization",
              std::string(R"(["owner-1",")") + kProfile + R"(","true"])"}});
  test::await(StartupCache::load());
  const StartupHints hints = StartupCache::hints();
  EXPECT_FALSE(hints.hasTokens);
  EXPECT_EQ(hints.profileId, kProfile);
  EXPECT_EQ(hints.hasSourcesHint, false);
  EXPECT_TRUE(hints.pendingPairing);
  EXPECT_EQ(hints.pendingCustomization, (PendingProfileCustomization{"owner-1", kProfile, true}));
  EXPECT_FALSE(store->get("last_route"));

  // Absent keys: no hint (not false), no pairing.
  configure({});
  test::await(StartupCache::load());
  EXPECT_EQ(StartupCache::hasSourcesHint(), std::nullopt);
  EXPECT_FALSE(StartupCache::pendingPairing());
}

TEST_F(StartupCacheTest, StoredProfileIds) {
  struct Case {
    const char* stored;
    bool accepted;
  };
  const Case cases[] = {{"0F8FAD5B-D9CB-469F-A165-70867728950E", true},
                        {kProfile, true},
                        {"not-a-uuid", false},
                        {"", false},
                        {"{0f8fad5b-d9cb-469f-a165-70867728950e}", false},
                        {"0f8fad5b-d9cb-469f-a165-70867728950", false},
                        {"0f8fad5bd9cb469fa16570867728950e", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    configure({{"default_profile_id", c.stored}});
    test::await(StartupCache::load());
    EXPECT_EQ(StartupCache::profileId().has_value(), c.accepted);
    EXPECT_EQ(store->get("default_profile_id").has_value(), c.accepted);  // a rejected id goes
    EXPECT_EQ(isValidProfileId(c.stored), c.accepted);
  }
}

TEST_F(StartupCacheTest, PendingCustomizationShapes) {
  const std::string id = kProfile;
  struct Case {
    std::string stored;
    std::optional<bool> flag;  // none: loads as none
  };
  const Case cases[] = {{R"(["o",")" + id + R"(","true"])", true},
                        {R"(["o",")" + id + R"(","false"])", false},
                        {R"(["o",")" + id + R"(","TRUE"])", false},
                        {R"(["o",")" + id + R"(","yes"])", false},
                        {R"(["o",")" + id + R"("])", std::nullopt},
                        {R"(["o",")" + id + R"(","true","x"])", std::nullopt},
                        {R"(["",")" + id + R"(","true"])", std::nullopt},
                        {R"(["o","p1","true"])", std::nullopt},
                        {R"(["o",")" + id + R"(",true])", std::nullopt},
                        {"not json", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    configure({{"pending_profile_customization", c.stored}});
    test::await(StartupCache::load());
    const auto pending = StartupCache::pendingProfileCustomization();
    EXPECT_EQ(pending.has_value(), c.flag.has_value());
    if (pending && c.flag) {
      EXPECT_EQ(pending->importPending, *c.flag);
    }
    EXPECT_EQ(store->get("pending_profile_customization"), c.stored);  // left as stored
  }
}

TEST_F(StartupCacheTest, SettersWriteThroughAndLogoutClearsEverything) {
  configure({{"last_used_profile_id", kProfile}, {"last_route", "/home"}});
  test::await(StartupCache::setPendingProfileCustomization(
      PendingProfileCustomization{"owner-1", kProfile, false}));
  EXPECT_EQ(store->get("pending_profile_customization"),
            std::string(R"(["owner-1",")") + kProfile + R"(","false"])");
  test::await(StartupCache::setHasSourcesHint(true));
  test::await(StartupCache::setPendingPairing(true));
  StartupCache::resetForTesting();
  test::await(StartupCache::load());
  EXPECT_EQ(StartupCache::pendingProfileCustomization(),
            (PendingProfileCustomization{"owner-1", kProfile, false}));
  EXPECT_EQ(StartupCache::hasSourcesHint(), true);
  EXPECT_TRUE(StartupCache::pendingPairing());

  StartupCache::setHasTokens(true);
  test::await(StartupCache::clearOnLogout());
  for (const char* key : {"pending_profile_customization", "has_sources_hint", "pending_pairing",
                          "last_used_profile_id", "last_route"}) {
    EXPECT_FALSE(store->get(key)) << key;
  }
  EXPECT_FALSE(StartupCache::hasTokens());
  test::await(StartupCache::load());
  EXPECT_EQ(StartupCache::hasSourcesHint(), std::nullopt);
  EXPECT_FALSE(StartupCache::pendingPairing());
  EXPECT_FALSE(StartupCache::pendingProfileCustomization());
}

}  // namespace
}  // namespace ombrix
