/*
 * Checks how the background sync switch of a source is resolved from three stored layers:
 * overrides per profile, a legacy map from source to registering profile, and a list of
 * switched-off sources. The tests fill these layers with raw JSON or through the settings calls,
 * then read the answer back through the queries or straight from the store. One in-memory store
 * sits behind both ways, so each sees what the other wrote.
 */
#include "core/sync/catalog_background_sync_settings.h"

#include <gtest/gtest.h>

#include "core/preferences/token_storage.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/test_support.h"

namespace ombrix::test {
namespace {

using Settings = CatalogBackgroundSyncSettings;

// TokenStorage is configured for the whole process, so it is reset before and after each test;
// otherwise the store of one test would leak into the next.
class BackgroundSyncSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    TokenStorage::resetForTesting();
    TokenStorage::configure({store, std::make_shared<InMemorySecureStorage>(), nullptr});
  }
  void TearDown() override { TokenStorage::resetForTesting(); }

  void put(const std::string& key, const std::string& value) { await(store->set(key, value)); }
  // Without a profile, the settings choose which profile decides for the source.
  bool enabled(const std::string& source, std::optional<std::string> profile = std::nullopt) {
    return await(Settings::isEnabled(source, profile));
  }
  Source source(const std::string& id) {
    Source s;
    s.id = id;
    return s;
  }

  std::shared_ptr<InMemoryKeyValueStore> store = std::make_shared<InMemoryKeyValueStore>();
};

// An unknown source reads as on, but the listings name only sources that some stored layer knows.
TEST_F(BackgroundSyncSettings, NothingStoredMeansOnButNothingRegistered) {
  EXPECT_TRUE(enabled("any"));
  EXPECT_TRUE(enabled("any", "p1"));
  EXPECT_TRUE(await(Settings::enabledSourceIds("p1")).empty());
  EXPECT_TRUE(await(Settings::enabledSourcesByProfile()).empty());
}

TEST_F(BackgroundSyncSettings, OverridesLegacyMapAndSwitchedOffListDecide) {
  put(Settings::kSourcesKey, R"({"a":"p1","b":"p2","off":"p1"})");
  put(Settings::kDisabledSourcesKey, R"(["off","gone"])");
  await(Settings::setEnabled("a", "p2", false));
  await(Settings::setEnabled("b", "p2", false));
  await(Settings::setEnabled("c", "p1", true));
  await(Settings::setEnabled("c", "p2", false));

  struct Case {
    const char* source;
    std::optional<std::string> profile;
    bool expected;
  };
  const std::vector<Case> cases{
      {"a", std::nullopt, true},  // decided by the registering profile p1: no override
      {"a", "p1", true},
      {"a", "p2", false},            // p2's override never decides for p1
      {"b", std::nullopt, false},    // registered by p2, whose override is false
      {"b", "p1", true},             // legacy map, no override of p1
      {"off", std::nullopt, false},  // legacy and switched off: switched off
      {"off", "p1", false},
      {"gone", "p1", false},
      {"c", std::nullopt, true},  // not registered: the first profile with an override
      {"c", "p2", false},
      {"new", "p3", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(enabled(c.source, c.profile), c.expected)
        << c.source << " " << c.profile.value_or("-");

  // "a" and "b" come in through the legacy map and "c" through its override, while the
  // switched-off list keeps "off" out. All overrides of p2 are false, so its set is empty.
  EXPECT_EQ(await(Settings::enabledSourceIds("p1")), (std::set<std::string>{"a", "b", "c"}));
  EXPECT_EQ(await(Settings::enabledSourceIds("p2")), std::set<std::string>{});
  const auto byProfile = await(Settings::enabledSourcesByProfile());
  // Here a source appears only under its deciding profile: "b" is missing because p2 decides for
  // it and says no, although p1 on its own would see it as on.
  EXPECT_EQ(byProfile, (std::map<std::string, std::set<std::string>>{{"p1", {"a", "c"}}}));
}

TEST_F(BackgroundSyncSettings, UnreadableLegacyDataReadsAsEmptyAndStays) {
  // Broken JSON, JSON that is not an object, and an object whose value is not a string.
  for (const char* text : {"not json", "[1,2]", R"({"a":5})"}) {
    put(Settings::kSourcesKey, text);
    EXPECT_TRUE(await(Settings::enabledSourcesByProfile()).empty()) << text;
    EXPECT_EQ(store->get(Settings::kSourcesKey), text);
  }
  // The next registration rewrites it.
  await(Settings::registerSources({source("a")}, "p1"));
  EXPECT_EQ(store->get(Settings::kSourcesKey), R"({"a":"p1"})");
}

TEST_F(BackgroundSyncSettings, RegisteringSourcesRecordsOnlyNewOnes) {
  put(Settings::kDisabledSourcesKey, R"(["off"])");
  await(Settings::setEnabled("mine", "p1", false));
  await(Settings::registerSources({source("a"), source("off"), source("mine")}, "p1"));
  EXPECT_EQ(store->get(Settings::kSourcesKey), R"({"a":"p1"})");
  // A source on the switched-off list stays out of the map; registering it stores a false override
  // for the profile instead.
  EXPECT_EQ(store->get(TokenStorage::profilePrefKey("p1", "catalog_background_sync.off")), "false");
  EXPECT_FALSE(enabled("mine", "p1"));

  // Only known sources: nothing is written.
  const auto before = store->keys().size();
  await(Settings::registerSources({source("a"), source("mine")}, "p2"));
  // "a" keeps its first profile p1. The override of "mine" belongs to p1, so for p2 the source is
  // still new and joins the map.
  EXPECT_EQ(store->get(Settings::kSourcesKey), R"({"a":"p1","mine":"p2"})");
  await(Settings::registerSources({source("a"), source("mine")}, "p2"));
  EXPECT_EQ(store->keys().size(), before);
}

TEST_F(BackgroundSyncSettings, ChangesApplyInCallOrder) {
  auto first = Settings::setEnabled("a", "p1", false);
  auto second = Settings::setEnabled("a", "p1", true);
  auto third = Settings::setEnabled("a", "p1", false);
  // All three calls are started before one is awaited, and they are awaited out of order: the last
  // call made must win, not the last one awaited.
  await(std::move(third));
  await(std::move(first));
  await(std::move(second));
  EXPECT_FALSE(enabled("a", "p1"));
  auto on = Settings::setEnabled("b", "p1", false);
  auto off = Settings::setEnabled("b", "p1", true);
  await(std::move(on));
  await(std::move(off));
  EXPECT_TRUE(enabled("b", "p1"));
}

}  // namespace
}  // namespace ombrix::test
