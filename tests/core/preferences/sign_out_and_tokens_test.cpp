/*
 * Tests what signing out removes and how tokens are kept. Tokens belong in secure storage, with a
 * copy cached in the process that answers later reads; preferences live in the ordinary store.
 * clear() empties both except for a short list of device keys, while clearAuth() is exercised only
 * for tokens. Several tests depend on the difference between the cache and the storage behind it,
 * so they reconfigure to drop the cache or write to secure storage directly.
 */
#include "token_storage_fixture.h"

#include "base/errors/errors.h"

using namespace ombrix;
using namespace ombrix::test;

using SignOut = TokenStorageTest;
using Tokens = TokenStorageTest;

TEST_F(SignOut, ClearKeepsExactlyTheDeviceKeys) {
  // This list is the rule itself: a new key that should outlive sign-out has to be added here as
  // well.
  const std::map<std::string, std::string> device = {
      {"disclaimer_accepted", "true"},
      {"device_id", "123-abc"},
      {"app_locale", "fr"},
      {"player_touch_help_seen_v1", "true"},
      {"tvos_speaker_layout", "5.1"},
      {"seasonal_theme_notification_2026", "seen"},
      {"update_notification_version_code", "42"},
  };
  auto initial = device;
  // The last two names closely resemble kept keys, so a loose prefix match in the clean-up would
  // fail the test. The claim and migration markers must go as well.
  for (const auto& key :
       {"theme_mode", "profile_pref.p1.theme_mode", "profile_pref_legacy_claimant",
        "profile_pref_live_rules_claimed", "_prefs_migrated_v1", "pending_mutations_v1",
        "source_dns_v1", "downloads_manifest", "access_token_prefs", "update_notificationX",
        "app_locale_old"})
    initial[key] = "x";
  configure(initial);
  await(TokenStorage::saveTokens("a", "r"));
  TokenStorage::selectPreferenceProfile("p1");
  TokenStorage::setChangeListener([](const std::string&) {});

  await(TokenStorage::clear());
  // The whole store is compared, so one key too many fails just as one too few does.
  EXPECT_EQ(store->snapshot(), device);
  EXPECT_TRUE(secure->values().empty());
  EXPECT_EQ(TokenStorage::activePreferenceProfile(), std::nullopt);
  EXPECT_EQ(TokenStorage::cachedAccessToken(), std::nullopt);

  // The next profile initialised becomes the new claimant.
  await(store->set("theme_mode", "dark"));
  TokenStorage::selectPreferenceProfile("p2");
  EXPECT_EQ(await(TokenStorage::getThemeMode()), "dark");
  EXPECT_EQ(stored("profile_pref_legacy_claimant"), "p2");
}

TEST_F(Tokens, LiveInSecureStorageOnly) {
  await(TokenStorage::saveTokens("acc", "ref"));
  EXPECT_EQ(secure->values(), (std::map<std::string, std::string>{{"access_token", "acc"},
                                                                  {"refresh_token", "ref"}}));
  // Checks every key name in the ordinary store, so a plain copy under any name containing "token"
  // would be caught.
  for (const auto& key : store->keys()) EXPECT_EQ(key.find("token"), std::string::npos) << key;
  EXPECT_EQ(TokenStorage::cachedAccessToken(), "acc");
  EXPECT_TRUE(await(TokenStorage::hasTokens()));
  EXPECT_EQ(await(TokenStorage::getRefreshToken()), "ref");
}

TEST_F(Tokens, CachedTokenSurvivesRepeatedReads) {
  await(TokenStorage::saveTokens("acc", "ref"));
  // Repeating the reads guards against a getter that hands out the cached value by moving it,
  // which would leave later calls with an empty token.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(await(TokenStorage::getAccessToken()), "acc") << i;
    EXPECT_EQ(await(TokenStorage::getRefreshToken()), "ref") << i;
  }
  EXPECT_EQ(TokenStorage::cachedAccessToken(), "acc");
}

TEST_F(Tokens, PlainCopiesOfAnEarlierVersionMoveToSecureStorage) {
  configure({{"access_token_prefs", "old-acc"}, {"refresh_token_prefs", "old-ref"}});
  EXPECT_EQ(await(TokenStorage::getAccessToken()), "old-acc");
  EXPECT_EQ(await(TokenStorage::getRefreshToken()), "old-ref");
  // The plain copies must be deleted once moved. An entirely empty store also shows that token
  // reads leave no migration marker.
  EXPECT_TRUE(store->keys().empty());
  EXPECT_EQ(secure->values().at("access_token"), "old-acc");
}

TEST_F(Tokens, SecureStorageFailuresAreLoggedAndCountAsNoToken) {
  secure->failWith("keyring locked");
  EXPECT_NO_THROW(await(TokenStorage::saveTokens("acc", "ref")));
  EXPECT_EQ(TokenStorage::cachedAccessToken(), "acc");  // this process keeps them
  // Starting over drops the cached "acc", which would otherwise answer the read. It also creates a
  // new secure storage, so the failure has to be set again.
  configure({});
  secure->failWith("keyring locked");
  EXPECT_EQ(await(TokenStorage::getAccessToken()), std::nullopt);
  EXPECT_NO_THROW(await(TokenStorage::clearAuth()));
}

// A request still running after the storage was reset (a test's late
// work, say) gets a clear error rather than a call through no storage.
TEST_F(Tokens, WithoutPlatformServicesTokenCallsFailClearly) {
  TokenStorage::resetForTesting();
  // The message is checked along with the type, which a plain EXPECT_THROW would not do.
  try {
    await(TokenStorage::getAccessToken());
    FAIL() << "expected an error";
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "The preference store is not configured");
  }
  EXPECT_THROW(await(TokenStorage::clearAuth()), StateError);
  // Now there is a preference store but no secure storage. Saving has to succeed with the cache
  // alone, and the fixture's earlier secure storage must stay untouched.
  TokenStorage::configure({store, nullptr, nullptr});
  EXPECT_NO_THROW(await(TokenStorage::saveTokens("acc", "ref")));
  EXPECT_EQ(TokenStorage::cachedAccessToken(), "acc");  // this process keeps them
  EXPECT_FALSE(secure->values().count("access_token"));
}

TEST_F(Tokens, AfterClearAuthTheCacheAnswersWithoutReadingSecureStorage) {
  // Written behind TokenStorage's back, so the token is in storage but not in the cache when
  // clearAuth() runs.
  await(secure->write("access_token", "acc"));
  await(TokenStorage::clearAuth());
  // Counting from here shows that "no token" is itself remembered: the next read must not touch
  // secure storage.
  const int reads = secure->readCount();
  EXPECT_EQ(await(TokenStorage::getAccessToken()), std::nullopt);
  EXPECT_EQ(secure->readCount(), reads);
  EXPECT_FALSE(await(TokenStorage::hasTokens()));
}

TEST_F(Tokens, DeviceIdIsStableAndReplacesAnEmptyValue) {
  // An empty id is treated as missing, so a new one is generated and stored.
  configure({{"device_id", ""}});
  const auto id = await(TokenStorage::getOrCreateDeviceId());
  EXPECT_FALSE(id.empty());
  EXPECT_NE(id.find('-'), std::string::npos);
  EXPECT_EQ(await(TokenStorage::getOrCreateDeviceId()), id);
  // device_id is among the keys that clear() keeps, so the same id has to come back.
  await(TokenStorage::clear());
  EXPECT_EQ(await(TokenStorage::getOrCreateDeviceId()), id);
}
