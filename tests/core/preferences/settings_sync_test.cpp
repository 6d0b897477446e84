/*
 * Covers the two ways settings leave and enter a device: a map for export and import, and a merge
 * with the values held on a server. Both go through the same profile keys, but their key sets
 * differ, so a value may be exported and yet never synced. Local edits wait in a per-profile
 * journal, read here through pending(), until the server has them. The merge consults that journal
 * first, so a test that wants a local edit to win has to queue it before merging.
 */
#include "token_storage_fixture.h"

#include "core/preferences/preference_keys.h"

using namespace ombrix;
using namespace ombrix::test;

using SettingsExport = TokenStorageTest;
using ServerMerge = TokenStorageTest;

namespace {

// Builds a change set from string literals. An entry holding nullopt names a key without a value,
// and a repeated key keeps the last one given.
PreferenceChanges changes(
    std::initializer_list<std::pair<const char*, std::optional<std::string>>> list) {
  PreferenceChanges out;
  for (const auto& [k, v] : list) out[k] = v;
  return out;
}

}  // namespace

TEST_F(SettingsExport, RoundTripsTheExportedKeysInOrder) {
  TokenStorage::selectPreferenceProfile("p1");
  PreferenceMap all;
  // Each value is derived from its own key, so a value stored under the wrong key would show up in
  // the comparison.
  for (auto key : preference_keys::kExported) all[std::string(key)] = "v-" + std::string(key);
  all["card_scale"] = "1.10";       // not exported: ignored
  all["interface_scale"] = "1.00";  // not exported: ignored
  // 44 entries go in and 42 are counted, because the two scale keys are not on the export list.
  EXPECT_EQ(await(TokenStorage::importSettingsMap(all)), 42);

  const auto exported = await(TokenStorage::exportSettingsMap());
  ASSERT_EQ(exported.size(), 42u);
  size_t i = 0;
  for (const auto& [key, value] : exported) {
    // Position is compared as well as content: the exported map has to iterate in the order of
    // kExported.
    EXPECT_EQ(key, preference_keys::kExported[i++]);
    EXPECT_EQ(value, "v-" + key);
  }
  EXPECT_EQ(stored("profile_pref.p1.theme_mode"), "v-theme_mode");
  EXPECT_EQ(stored("download_location"), "v-download_location");
  EXPECT_FALSE(stored("card_scale"));
  EXPECT_FALSE(stored("profile_pref.p1.card_scale"));

  // Into a fresh install, with no profile active: bare keys.
  configure({});
  // The count and the map match the first export although the values now sit under bare keys, so
  // an export does not depend on the profile it came from.
  EXPECT_EQ(await(TokenStorage::importSettingsMap(exported)), 42);
  EXPECT_EQ(await(TokenStorage::exportSettingsMap()), exported);
  EXPECT_EQ(stored("theme_mode"), "v-theme_mode");
}

TEST_F(SettingsExport, SkipsEmptyValuesAndKeepsAnyExternalPlayer) {
  // Only one of the three survives: the theme is empty and the menu is not an exported key. "vlc"
  // is exported even though the same value is held back from syncing.
  configure({{"theme_mode", ""}, {"external_player", "vlc"}, {"menu_customization", "{}"}});
  const auto exported = await(TokenStorage::exportSettingsMap());
  EXPECT_EQ(exported.size(), 1u);
  EXPECT_EQ(exported.at("external_player"), "vlc");
}

TEST_F(SettingsExport, ImportJournalsProfileValuesOnlyAndStoresValuesUnvalidated) {
  TokenStorage::selectPreferenceProfile("p1");
  enableSync("p1");
  PreferenceMap settings;
  settings["theme_mode"] = "dark";
  settings["next_episode_trigger_percent"] = "93";
  settings["download_location"] = "../../etc";
  settings["bogus"] = "x";
  // Four settings go in and "bogus" is dropped, giving 3. Of those, download_location is global,
  // so just two reach p1's journal.
  EXPECT_EQ(await(TokenStorage::importSettingsMap(settings)), 3);
  EXPECT_EQ(pending("p1"),
            (Journal{{"theme_mode", "dark"}, {"next_episode_trigger_percent", "93"}}));
  EXPECT_EQ(stored("profile_pref.p1.next_episode_trigger_percent"), "93");
  // Import keeps "93" as written, and the correction to 0 happens only in the typed reader.
  EXPECT_EQ(await(TokenStorage::getNextEpisodeTriggerPercent()), 0);
  EXPECT_EQ(stored("download_location"), "../../etc");  // text only; checked where used
}

TEST_F(ServerMerge, FollowsTheServerExceptForPendingAndNewKeys) {
  // Naming another claimant and marking p1 as initialised keeps global values out, so what follows
  // comes from the merge alone.
  configure({{"profile_pref_legacy_claimant", "other"},
             {"profile_pref_enabled.p1", "true"},
             {"profile_pref_initialized.p1", "true"},
             {"profile_pref.p1.arrow_seek_seconds", "20"},
             {"profile_pref.p1.home_section_order", "a,b"},
             {"profile_pref.p1.external_player", "vlc"},
             {"profile_pref.p1.catalog_background_sync.s1", "true"},
             {"profile_pref.p1.card_scale", "1.00"},
             {"profile_pref.p1.theme_mode", "light"}});
  // Queued before the merge, which makes this a pending edit. Without it the server's "dark" would
  // replace "light".
  await(TokenStorage::queueProfilePreference("p1", "theme_mode", "light"));

  const auto remote = changes({{"theme_mode", "dark"},          // pending local change wins
                               {"card_scale", "1.20"},          // taken
                               {"external_player", "builtin"},  // local "vlc" stays
                               {"interface_scale", "2.00"},     // not a synced key
                               {"catalog_background_sync.s2", "false"},
                               {"preferred_quality", std::nullopt}});
  // True reports that something changed locally, here card_scale and the s2 sync flag among
  // others.
  EXPECT_TRUE(await(TokenStorage::applyRemoteProfilePreferences("p1", remote)));

  EXPECT_EQ(stored("profile_pref.p1.theme_mode"), "light");
  EXPECT_EQ(stored("profile_pref.p1.card_scale"), "1.20");
  EXPECT_EQ(stored("profile_pref.p1.external_player"), "vlc");
  EXPECT_FALSE(stored("profile_pref.p1.interface_scale"));
  EXPECT_FALSE(stored("interface_scale"));
  EXPECT_EQ(stored("profile_pref.p1.catalog_background_sync.s2"), "false");
  // Missing on the server: a new key is kept and offered, an older one removed.
  EXPECT_EQ(stored("profile_pref.p1.arrow_seek_seconds"), "20");
  EXPECT_EQ(stored("profile_pref.p1.catalog_background_sync.s1"), "true");
  EXPECT_FALSE(stored("profile_pref.p1.home_section_order"));
  // Besides the edit already queued, the journal gains the two kept keys the server lacked. The
  // kept external player is not offered, since "vlc" cannot be synced.
  EXPECT_EQ(pending("p1"), (Journal{{"theme_mode", "light"},
                                    {"arrow_seek_seconds", "20"},
                                    {"catalog_background_sync.s1", "true"}}));
  EXPECT_EQ(stored("profile_pref_remote_hydrated.p1"), "true");

  // The same values again change nothing.
  EXPECT_FALSE(await(TokenStorage::applyRemoteProfilePreferences("p1", remote)));
}

TEST_F(ServerMerge, AnUnsyncableServerExternalPlayerIsIgnored) {
  // p1 is already initialised and has no player of its own, so the false result and the missing
  // key both come from refusing the server's "vlc".
  configure({{"profile_pref_initialized.p1", "true"}, {"profile_pref_legacy_claimant", "p1"}});
  EXPECT_FALSE(await(
      TokenStorage::applyRemoteProfilePreferences("p1", changes({{"external_player", "vlc"}}))));
  EXPECT_FALSE(stored("profile_pref.p1.external_player"));
}

TEST_F(ServerMerge, SnapshotHoldsTheProfilesOwnSyncedValues) {
  // Each entry tests one rule: an empty value is kept, unlike in an export; "mpv-ext" is left out;
  // p2's flag is not p1's; and the spoiler value appears under its name without the "_string"
  // ending.
  configure({{"profile_pref_legacy_claimant", "other"},
             {"profile_pref.p1.theme_mode", ""},
             {"profile_pref.p1.external_player", "mpv-ext"},
             {"profile_pref.p1.catalog_background_sync.s1", "false"},
             {"profile_pref.p2.catalog_background_sync.s2", "true"},
             {"profile_pref.p1.episode_spoiler_protection_string", "true"}});
  const auto snapshot = await(TokenStorage::profilePreferenceSnapshot("p1"));
  // Copying into a sorted map makes the comparison independent of the snapshot's own order.
  std::map<std::string, std::string> got(snapshot.begin(), snapshot.end());
  EXPECT_EQ(got, (std::map<std::string, std::string>{{"theme_mode", ""},
                                                     {"episode_spoiler_protection", "true"},
                                                     {"catalog_background_sync.s1", "false"}}));
}

TEST_F(ServerMerge, InheritedLiveRulesAreOfferedOnceUnlessTheServerHasRules) {
  const std::string rules = R"({"prefixes":["FR:"],"suffixes":[]})";
  configure({{"live_channel_name_rules", rules}, {"profile_pref_enabled.p1", "true"}});
  // An empty server set means the rules exist only on this device, so they are queued. The
  // imported marker must be gone afterwards, or they would be offered again.
  await(TokenStorage::reconcileLegacyLiveRules("p1", {}));
  EXPECT_EQ(pending("p1"), (Journal{{"live_channel_name_rules", rules}}));
  EXPECT_FALSE(stored("profile_pref_live_rules_imported.p1"));

  // Starting over is necessary, because the first half has already claimed the rules for p1.
  configure({{"live_channel_name_rules", rules}, {"profile_pref_enabled.p1", "true"}});
  // Even "{}" counts as rules held by the server, so nothing is queued, yet the marker is still
  // dropped.
  await(TokenStorage::reconcileLegacyLiveRules("p1", changes({{"live_channel_name_rules", "{}"}})));
  EXPECT_TRUE(pending("p1").empty());
  EXPECT_FALSE(stored("profile_pref_live_rules_imported.p1"));
}
