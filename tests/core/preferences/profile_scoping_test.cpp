/*
 * Checks which stored key a preference resolves to, and what a profile receives the first time it
 * is used. Scoped keys gain a "profile_pref.<id>." prefix once a profile is selected, while global
 * keys keep their bare name. On first use a profile is initialised: the one recorded as claimant
 * copies the older global values, and others start empty. Because that happens lazily during a
 * read, the order in which profiles are first touched decides the outcome.
 */
#include "token_storage_fixture.h"

using namespace ombrix;
using namespace ombrix::test;

using ProfileScoping = TokenStorageTest;

TEST_F(ProfileScoping, WithoutAnActiveProfileScopedKeysUseTheBareKeyAndJournalNothing) {
  // Sync is on for p1, yet p1 is not selected, so the write belongs to no profile and its journal
  // has to stay empty.
  enableSync("p1");
  await(TokenStorage::setPref("theme_mode", "dark"));
  EXPECT_EQ(stored("theme_mode"), "dark");
  EXPECT_EQ(await(TokenStorage::getPref("theme_mode")), "dark");
  EXPECT_TRUE(pending("p1").empty());
}

TEST_F(ProfileScoping, ActiveProfileResolvesScopedKeysUnderItsOwnKeyAndGlobalKeysStayGlobal) {
  TokenStorage::selectPreferenceProfile("p1");
  await(TokenStorage::setPref("theme_mode", "dark"));
  await(TokenStorage::setPref("download_location", "/media/films"));
  await(TokenStorage::saveEpisodeSpoilerProtection(true));
  EXPECT_EQ(stored("profile_pref.p1.theme_mode"), "dark");
  // The spoiler setting is stored under a name ending in "_string", unlike the name used in the
  // global and exported forms.
  EXPECT_EQ(stored("profile_pref.p1.episode_spoiler_protection_string"), "true");
  EXPECT_EQ(stored("download_location"), "/media/films");
  EXPECT_FALSE(stored("theme_mode"));
  EXPECT_TRUE(await(TokenStorage::getEpisodeSpoilerProtection()));
  await(TokenStorage::removePref("theme_mode"));
  EXPECT_FALSE(stored("profile_pref.p1.theme_mode"));
  // The helper builds the key from its arguments alone; card_scale was never written in this test.
  EXPECT_EQ(TokenStorage::profilePrefKey("p1", "card_scale"), "profile_pref.p1.card_scale");
}

TEST_F(ProfileScoping, OnlyTheClaimantInheritsGlobalValues) {
  configure({{"theme_mode", "dark"},
             {"preferred_quality", "1080p"},
             {"arrow_seek_seconds", "30"},
             {"live_show_separate_channels", "true"},
             {"episode_spoiler_protection", "true"},
             {"visual_theme.p2", "neon"}});
  // Selecting p1 first matters: its reads trigger the initialisation that records it as claimant.
  // Were p2 read first, the expectations for the two would swap.
  TokenStorage::selectPreferenceProfile("p1");
  EXPECT_EQ(await(TokenStorage::getPref("theme_mode")), "dark");
  EXPECT_EQ(await(TokenStorage::getPreferredQuality()), "1080p");
  EXPECT_EQ(await(TokenStorage::getArrowSeekSeconds()), 30);
  EXPECT_TRUE(await(TokenStorage::getSeparateLiveChannels()));
  EXPECT_TRUE(await(TokenStorage::getEpisodeSpoilerProtection()));
  EXPECT_EQ(stored("profile_pref_legacy_claimant"), "p1");
  EXPECT_EQ(stored("profile_pref_initialized.p1"), "true");

  TokenStorage::selectPreferenceProfile("p2");
  EXPECT_EQ(await(TokenStorage::getPref("theme_mode")), std::nullopt);  // no read-time fallback
  EXPECT_EQ(await(TokenStorage::getPreferredQuality()), std::nullopt);
  // The global store holds "30", but p2 gets the default of 10, since nothing was copied for it.
  EXPECT_EQ(await(TokenStorage::getArrowSeekSeconds()), 10);
  EXPECT_FALSE(await(TokenStorage::getEpisodeSpoilerProtection()));
  EXPECT_EQ(await(TokenStorage::getVisualTheme()), "neon");  // the older per-profile form
}

TEST_F(ProfileScoping, InheritanceIsNotJournalledAndAnUnsyncableExternalPlayerIsNotInherited) {
  // The enabled flag is stored directly so that the copying happens with sync already on. An empty
  // journal then shows that inherited values are not treated as local edits.
  configure(
      {{"theme_mode", "dark"}, {"external_player", "vlc"}, {"profile_pref_enabled.p1", "true"}});
  TokenStorage::selectPreferenceProfile("p1");
  EXPECT_EQ(await(TokenStorage::getPref("theme_mode")), "dark");
  EXPECT_EQ(await(TokenStorage::getPref("external_player")), std::nullopt);
  EXPECT_TRUE(pending("p1").empty());
}

TEST_F(ProfileScoping, OlderSpoilerFlagBecomesTheStringForm) {
  // p2's own older flag says false while the global one says true. The profile's value must win,
  // and it is rewritten under the newer key.
  configure({{"profile_pref.p2.episode_spoiler_protection", "false"},
             {"episode_spoiler_protection", "true"}});
  TokenStorage::selectPreferenceProfile("p2");
  EXPECT_FALSE(await(TokenStorage::getEpisodeSpoilerProtection()));
  EXPECT_EQ(stored("profile_pref.p2.episode_spoiler_protection_string"), "false");
}

TEST_F(ProfileScoping, LiveRulesGoToTheFirstProfileInitialisedOnly) {
  const std::string rules = R"({"prefixes":["UK:"],"suffixes":[]})";
  // The claimant is preset to another id, so p1 would inherit no ordinary global value. The live
  // rules have a claim marker of their own, which is why p1 can still receive them, and why p2
  // gets nothing afterwards.
  configure({{"profile_pref_legacy_claimant", "someone-else"}, {"live_channel_name_rules", rules}});
  TokenStorage::selectPreferenceProfile("p1");
  // Not the claimant, yet it receives the rules: they are claimed once.
  EXPECT_EQ(await(TokenStorage::getPref("live_channel_name_rules")), rules);
  EXPECT_EQ(stored("profile_pref_live_rules_imported.p1"), "true");
  EXPECT_EQ(stored("profile_pref_live_rules_claimed"), "true");

  TokenStorage::selectPreferenceProfile("p2");
  EXPECT_EQ(await(TokenStorage::getPref("live_channel_name_rules")), std::nullopt);
  EXPECT_FALSE(stored("profile_pref_live_rules_imported.p2"));
}

TEST_F(ProfileScoping, ConcurrentFirstCallsShareOneInitialisation) {
  TempDir dir;
  // A file-backed store is needed because its writes suspend, which lets the three calls below
  // overlap; in memory they could finish one after another.
  configureWithFile(dir / "preferences.json");
  await(TokenStorage::sharedPrefs().set("theme_mode", "dark"));
  await(TokenStorage::getPref("device_id"));  // the one-time migration is behind us
  // All three start before any is awaited. p1 begins first and becomes the claimant, its second
  // call must see the finished copy, and p2 must not claim as well.
  auto a = TokenStorage::getProfilePref("p1", "theme_mode");
  auto b = TokenStorage::getProfilePref("p2", "theme_mode");
  auto c = TokenStorage::getProfilePref("p1", "theme_mode");
  EXPECT_EQ(await(std::move(a)), "dark");
  EXPECT_EQ(await(std::move(b)), std::nullopt);
  EXPECT_EQ(await(std::move(c)), "dark");
}

TEST_F(ProfileScoping, SecureStorageMigrationMovesSettingsButNeverTokens) {
  configure({{"device_id", "kept"}});
  // Secure storage is filled before the first preference read, since that read is what runs the
  // one-time move.
  await(secure->write("theme_mode", "light"));
  await(secure->write("device_id", "dev-1"));
  await(secure->write("access_token", "secret"));
  EXPECT_EQ(await(TokenStorage::getPref("theme_mode")), "light");
  EXPECT_EQ(stored("device_id"), "kept");  // an existing entry wins
  EXPECT_EQ(stored("_prefs_migrated_v1"), "true");
  // The losing device_id is removed from secure storage too, even though its value was not used,
  // leaving the token alone there.
  EXPECT_EQ(secure->values(), (std::map<std::string, std::string>{{"access_token", "secret"}}));
}
