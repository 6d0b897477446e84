/*
 * Tests the journal of preference changes that TokenStorage keeps for each profile until they have
 * been synced. With sync on, saving a preference records its latest value under the profile's
 * pending key and calls the change listener. The uploader's side is played by reading the journal
 * and then acknowledging the values that were sent, which removes them. Entries are keyed by
 * preference, so a newer change replaces the older one.
 */
#include "token_storage_fixture.h"

using namespace ombrix;
using namespace ombrix::test;

using PendingJournal = TokenStorageTest;

TEST_F(PendingJournal, WrittenOnlyWhileSyncIsOn) {
  TokenStorage::selectPreferenceProfile("p1");
  await(TokenStorage::saveThemeMode("dark"));
  EXPECT_TRUE(pending("p1").empty());
  // The key must be absent, not merely hold an empty journal.
  EXPECT_FALSE(stored("profile_pref_pending.p1"));

  enableSync("p1");
  std::vector<std::string> notified;
  TokenStorage::setChangeListener([&](const std::string& id) { notified.push_back(id); });
  await(TokenStorage::saveThemeMode("light"));
  // Clearing a preference has to stay in the journal as null; if the entry were left out, a
  // removal would look the same as no change.
  await(TokenStorage::savePreferredQuality(std::nullopt));
  await(TokenStorage::saveDownloadLocation("/srv/media"));  // global: never journalled
  EXPECT_EQ(pending("p1"), (Journal{{"theme_mode", "light"}, {"preferred_quality", std::nullopt}}));
  EXPECT_EQ(stored("profile_pref_pending.p1"),
            R"({"theme_mode":"light","preferred_quality":null})");
  // Three saves but two calls: the global preference neither enters the journal nor notifies.
  EXPECT_EQ(notified, (std::vector<std::string>{"p1", "p1"}));

  // Queued entries do not call the listener.
  await(TokenStorage::queueProfilePreference("p1", "card_scale", "1.10"));
  EXPECT_EQ(notified.size(), 2u);
  EXPECT_EQ(pending("p1").at("card_scale"), "1.10");
}

// An acknowledgement must match both key and value. Here "dark" and "neon" were sent, but the
// theme has since become "light", so only the visual theme is removed. Matching by key alone would
// lose the newer change before it was uploaded.
TEST_F(PendingJournal, AcknowledgingRemovesOnlyEntriesThatStillHoldTheSentValue) {
  enableSync("p1");
  await(TokenStorage::saveThemeMode("dark", "p1"));
  await(TokenStorage::saveVisualTheme("neon", "p1"));
  Journal sent = pending("p1");
  await(TokenStorage::saveThemeMode("light", "p1"));  // changed while the upload ran
  PreferenceChanges ack;
  for (auto& [k, v] : sent) ack[k] = v;
  await(TokenStorage::acknowledgeProfilePreferences("p1", ack));
  EXPECT_EQ(pending("p1"), (Journal{{"theme_mode", "light"}}));

  PreferenceChanges last;
  last["theme_mode"] = "light";
  await(TokenStorage::acknowledgeProfilePreferences("p1", last));
  // An emptied journal stays in the store as an empty object; the key is not removed.
  EXPECT_EQ(stored("profile_pref_pending.p1"), "{}");
}

TEST_F(PendingJournal, ConcurrentChangesOfSeveralProfilesAreNeverLost) {
  TempDir dir;
  auto file = configureWithFile(dir / "preferences.json");
  enableSync("p1");
  enableSync("p2");
  std::vector<QCoro::Task<void>> writes;
  // QCoro tasks start running when they are created, so all 40 writes are under way before the
  // first await. Odd numbers go to p1 and even ones to p2: each profile gets 10 different switches
  // and 10 values for theme_mode, the last being "19" for p1 and "18" for p2.
  for (int i = 0; i < 20; ++i) {
    const auto profile = i % 2 ? std::string("p1") : std::string("p2");
    writes.push_back(
        TokenStorage::saveBackgroundSyncOverride(profile, "src" + std::to_string(i), true));
    writes.push_back(
        TokenStorage::queueProfilePreference(profile, "theme_mode", std::to_string(i)));
  }
  // Started last, and "19" is the value of the final p1 write, so it matches only if the
  // operations take effect in the order they were started. Otherwise p1 would keep 11 entries.
  auto acknowledge =
      TokenStorage::acknowledgeProfilePreferences("p1", PreferenceChanges{{"theme_mode", "19"}});
  for (auto& w : writes) await(std::move(w));
  await(std::move(acknowledge));
  EXPECT_EQ(pending("p1").size(), 10u);  // 10 switches; "theme_mode" acknowledged in order
  EXPECT_EQ(pending("p2").size(), 11u);
  EXPECT_EQ(pending("p2").at("theme_mode"), "18");
  // And all of it reached the file.
  auto reopened = FileKeyValueStore::open(file->path());
  // Opening the file a second time compares what is on disk, not what the first store holds in
  // memory.
  EXPECT_EQ(reopened->get("profile_pref_pending.p2"), file->get("profile_pref_pending.p2"));
}

TEST_F(PendingJournal, ExternalPlayerOtherThanBuiltinOrAskIsStoredButNeverJournalled) {
  TokenStorage::selectPreferenceProfile("p1");
  enableSync("p1");
  await(TokenStorage::setPref("external_player", "vlc"));
  // The value is kept under the profile's own key even though it is not queued for upload.
  EXPECT_EQ(stored("profile_pref.p1.external_player"), "vlc");
  EXPECT_TRUE(pending("p1").empty());
  await(TokenStorage::setPref("external_player", "ask"));
  EXPECT_EQ(pending("p1"), (Journal{{"external_player", "ask"}}));
  // Removing is journalled (there is no value to keep on the device).
  await(TokenStorage::removePref("external_player"));
  // The removal replaces the queued "ask", so the key still has a single entry.
  EXPECT_EQ(pending("p1"), (Journal{{"external_player", std::nullopt}}));
}

TEST_F(PendingJournal, UnreadableJournalReadsEmptyAndIsReplacedByTheNextChange) {
  // The three cases are text that is no JSON, JSON that is not an object, and an object with a
  // value that is neither text nor null. One such value makes the whole journal read as empty.
  for (const std::string bad : {"not json", "[1]", R"({"theme_mode":3})"}) {
    SCOPED_TRACE(bad);
    configure({{"profile_pref_enabled.p1", "true"}, {"profile_pref_pending.p1", bad}});
    EXPECT_TRUE(pending("p1").empty());
    await(TokenStorage::saveThemeMode("dark", "p1"));
    EXPECT_EQ(stored("profile_pref_pending.p1"), R"({"theme_mode":"dark"})");
  }
}

TEST_F(PendingJournal, SwitchingSyncOffDropsTheJournal) {
  enableSync("p1");
  await(TokenStorage::saveThemeMode("dark", "p1"));
  await(TokenStorage::setProfilePreferenceSyncEnabled("p1", false));
  EXPECT_FALSE(await(TokenStorage::isProfilePreferenceSyncEnabled("p1")));
  // Sync is switched on again before reading, so the empty result shows that the old entry was
  // dropped and not just hidden while sync was off.
  enableSync("p1");
  EXPECT_TRUE(pending("p1").empty());
}

TEST_F(PendingJournal, PendingReadReloadsValuesWrittenByAnotherProcess) {
  enableSync("p1");
  // Puts the value in the store without the cache learning of it, so a read that trusted the cache
  // would miss it.
  store->setBehindCache("profile_pref_pending.p1", R"({"arrow_seek_seconds":"20"})");
  EXPECT_EQ(pending("p1"), (Journal{{"arrow_seek_seconds", "20"}}));
}

TEST_F(PendingJournal, ListenerIsClearedOnlyByItsOwner) {
  enableSync("p1");
  int first = 0, second = 0;
  // The ticket stands for this one registration. Setting another listener makes it stale, so an
  // owner that cleans up late cannot remove its successor.
  const auto ticket = TokenStorage::setChangeListener([&](const std::string&) { ++first; });
  TokenStorage::setChangeListener([&](const std::string&) { ++second; });
  TokenStorage::clearChangeListener(ticket);  // no longer its listener: nothing happens
  await(TokenStorage::saveThemeMode("dark", "p1"));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(PendingJournal, BackgroundSyncSwitches) {
  enableSync("p1");
  await(TokenStorage::saveBackgroundSyncOverride("p1", "src-1", false));
  // The profile id contains a dot, so splitting the stored key at its first dots would give the
  // wrong profile. Sync was not enabled for this profile, yet its switch is still listed among the
  // overrides.
  await(TokenStorage::saveBackgroundSyncOverride("p.2", "src_2", true));
  // Neither "true" nor "false", so the entry is skipped and p3 does not appear in the result at
  // all.
  await(store->set("profile_pref.p3.catalog_background_sync.src", "maybe"));
  EXPECT_EQ(pending("p1"), (Journal{{"catalog_background_sync.src-1", "false"}}));
  using Overrides = std::map<std::string, std::map<std::string, bool>>;
  EXPECT_EQ(await(TokenStorage::backgroundSyncOverrides()),
            (Overrides{{"p1", {{"src-1", false}}}, {"p.2", {{"src_2", true}}}}));
  // The part after the prefix may hold letters, digits, "-" and "_". A dot in it or a length of 65
  // is refused.
  EXPECT_TRUE(TokenStorage::isNewSyncPreference("catalog_background_sync.abc-_9"));
  EXPECT_FALSE(TokenStorage::isNewSyncPreference("catalog_background_sync.a.b"));
  EXPECT_FALSE(
      TokenStorage::isNewSyncPreference("catalog_background_sync." + std::string(65, 'a')));
  EXPECT_TRUE(TokenStorage::isNewSyncPreference("arrow_seek_seconds"));
  EXPECT_FALSE(TokenStorage::isNewSyncPreference("theme_mode"));
}
