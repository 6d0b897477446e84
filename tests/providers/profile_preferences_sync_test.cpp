/*
 * Checks that a profile's preferences stay in step between device and backend when sync is
 * switched on, pulled, changed locally, switched off, or overtaken by a profile switch. Local
 * changes wait in a journal per profile until a flush uploads them with PATCH; enabling sends the
 * whole set with PUT. The tests watch the requests, the backend's tables, the journal and a
 * counting probe that stands in for the views. Flushes run in the background, so a test waits for
 * the journal or the database to reach a state before it goes on.
 */
#include "providers/profile_preferences_sync_cells.h"
#include "providers/refresh_groups.h"

#include <gtest/gtest.h>

#include "backend/routes.h"
#include "core/preferences/preference_keys.h"
#include "core/startup/startup_cache.h"
#include "providers/menu_customization_cells.h"
#include "providers/profile_cells.h"
#include "support/backend_fixture.h"
#include "support/memory_app_meta.h"

namespace ombrix::test {
namespace {

// The profile selected at the start and the default for the helpers below; the other one is only
// the target of a switch.
constexpr const char* kPreferencesProfile = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* kOther = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

// A view of a synced preference: it joins the group by its declaration and
// counts its builds.
int syncedPreferenceProbeBuilds = 0;
// Each build returns a new number, so a refresh of the group shows as one more build without a
// real view.
const auto syncedPreferenceProbeProvider =
    state::Provider<int>([](state::Ref&) { return ++syncedPreferenceProbeBuilds; },
                         state::ProviderOptions{}
                             .named("syncedPreferenceProbeProvider")
                             .refreshedWith(syncedPreferencesRefreshGroup));

// The sync of one signed-in profile against the stand-in backend; the views
// of synced preferences are one counting probe.
class ProfilePreferencesSync : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    StartupCache::resetForTesting();
    const std::string owner = signUp("ada@example.com");
    standin::insertProfile(backend->db(), owner, {{"id", kPreferencesProfile}, {"name", "Ada"}},
                           1000);
    standin::insertProfile(backend->db(), owner, {{"id", kOther}, {"name", "Bo"}}, 1000);
    // Has to come before the container, whose selection starts from this id.
    StartupCache::setProfileId(std::string(kPreferencesProfile));
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(standinClientOverride());
    // The function shares ownership of the same storage object, so rows a test adds to `meta`
    // later are seen by the providers.
    overrides.push_back(menuCustomizationAppMetaProvider.overrideWith(
        [m = meta](state::Ref&) -> std::shared_ptr<AppMetaStorage> { return m; }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    readerProbe = container->listen(
        syncedPreferenceProbeProvider, [](int) {}, true);
    // Zeroed after the listener is in place, so a build caused by listening does not count as a
    // refresh.
    syncedPreferenceProbeBuilds = 0;
  }
  void TearDown() override {
    // The subscription is released before its container is disposed, and the container before the
    // backend it calls.
    readerProbe = {};
    await(container->dispose());
    container.reset();
    StartupCache::resetForTesting();
    BackendTest::TearDown();
  }

  // Forces a new pull and returns whether sync is on. A failed request does not throw here: the
  // answer is then the flag stored on the device.
  bool pull() {
    container->invalidate(profilePreferencesSyncProvider);
    return await(container->read(profilePreferencesSyncProvider.future()));
  }
  // The notifier; its first pull starts with it, so a switch right away
  // meets that pull in flight.
  ProfilePreferencesSyncNotifier& sync() {
    return container->read(profilePreferencesSyncProvider.notifier());
  }
  // The path is compared in full, so "/preferences" does not pick up calls to "/preferences/sync".
  // Each matching body must be JSON; the tests ask only for PUT and PATCH.
  std::vector<nlohmann::json> bodies(const std::string& method, const std::string& tail,
                                     const std::string& profileId = kPreferencesProfile) {
    std::vector<nlohmann::json> out;
    for (const auto& call : backend->calls()) {
      if (call.method == method && call.path == "/profiles/" + profileId + tail) {
        out.push_back(nlohmann::json::parse(call.body));
      }
    }
    return out;
  }
  // Goes through the storage like a change made in the app. With sync on it is journalled and
  // starts a flush; with sync off it just stays local.
  void setLocal(const std::string& key, const std::string& value) {
    await(TokenStorage::setProfilePref(kPreferencesProfile, key, value));
  }

  // How often the views of synced preferences were refreshed.
  int readerRefreshes() const { return syncedPreferenceProbeBuilds; }
  state::ProviderSubscription readerProbe;
  std::shared_ptr<MemoryAppMeta> meta = std::make_shared<MemoryAppMeta>();
  std::unique_ptr<state::ProviderContainer> container;
};

// An older backend refuses a set that holds a key it does not know. Enabling has to succeed all
// the same, with the refused keys kept for a later try and their local values untouched.
TEST_F(ProfilePreferencesSync, EnablingAgainstAnOlderBackendDropsRefusedKeysIntoTheJournal) {
  setLocal("theme_mode", "light");
  setLocal("arrow_seek_seconds", "30");
  setLocal("live_channel_name_rules", R"([{"from":"HD","to":""}])");
  standin::refuseProfilePreferenceKeys(backend->db(),
                                       {"arrow_seek_seconds", "live_channel_name_rules"});
  // Awaiting the first pull settles the state as off and keeps its request out of the calls
  // counted below.
  EXPECT_FALSE(await(container->read(profilePreferencesSyncProvider.future())));
  backend->clearCalls();

  EXPECT_TRUE(await(sync().enable()));
  const auto puts = bodies("PUT", "/preferences/sync");
  // One attempt with all keys, one without the seek key, one without the name rules as well. Each
  // refusal removes a single key, and the third set is accepted.
  ASSERT_EQ(puts.size(), 3u);
  EXPECT_TRUE(puts[0]["values"].contains("arrow_seek_seconds"));
  EXPECT_TRUE(puts[0]["values"].contains("live_channel_name_rules"));
  EXPECT_FALSE(puts[1]["values"].contains("arrow_seek_seconds"));
  EXPECT_TRUE(puts[1]["values"].contains("live_channel_name_rules"));
  EXPECT_FALSE(puts[2]["values"].contains("live_channel_name_rules"));
  EXPECT_EQ(puts[2]["values"]["theme_mode"], "light");
  EXPECT_TRUE(container->read(profilePreferencesSyncProvider).valueOrNull().value_or(false));

  // The flush that follows offers the refused keys together, then one by
  // one; the backend refuses each, so they stay journalled for later.
  auto patchesNaming = [&](const char* key) {
    // `contains` adds 0 or 1, so this counts the requests that name the key, whether alone or in a
    // group.
    size_t n = 0;
    for (const auto& body : bodies("PATCH", "/preferences")) n += body["changes"].contains(key);
    return n;
  };
  ASSERT_TRUE(processEventsUntil([&] { return patchesNaming("live_channel_name_rules") >= 2; }));
  // One flush only: queueing the refused keys did not call the change
  // listener, so no second flush offers them again.
  EXPECT_FALSE(processEventsUntil(
      [&] {
        // The wait is meant to run out: a third request naming either key would mean a second
        // flush had started.
        return patchesNaming("arrow_seek_seconds") > 2 ||
               patchesNaming("live_channel_name_rules") > 2;
      },
      std::chrono::milliseconds(300)));
  // One request for the group and one for the key alone make 2.
  EXPECT_EQ(patchesNaming("arrow_seek_seconds"), 2u);
  EXPECT_EQ(patchesNaming("live_channel_name_rules"), 2u);
  const PreferenceChanges pending =
      await(TokenStorage::pendingProfilePreferences(kPreferencesProfile));
  // A refused key must stay in the journal, or the change would be lost once the backend learns to
  // accept it.
  EXPECT_EQ(pending.count("arrow_seek_seconds"), 1u);
  EXPECT_EQ(pending.count("live_channel_name_rules"), 1u);
  // The merge of the answer kept the local name rules.
  EXPECT_EQ(await(TokenStorage::getProfilePref(kPreferencesProfile, "live_channel_name_rules")),
            R"([{"from":"HD","to":""}])");
}

// For the profile recorded as legacy claimant the menu lives in the app's meta row, not among its
// profile preferences. Enabling has to fetch it from there, or the upload would lack the menu.
TEST_F(ProfilePreferencesSync, EnablingUploadsTheLegacyClaimantsMenuFromTheAppMetaRow) {
  const std::string menu = R"({"order":["series"],"hidden":[],"explicitlyShown":["lists"]})";
  // Stored before the sync is first read, so the row is there for any step that looks for it.
  meta->rows[kMenuCustomizationMetaKey] = menu;
  await(TokenStorage::setPref(std::string(preference_keys::kLegacyClaimant), kPreferencesProfile));
  EXPECT_FALSE(await(container->read(profilePreferencesSyncProvider.future())));
  backend->clearCalls();

  EXPECT_TRUE(await(sync().enable()));
  const auto puts = bodies("PUT", "/preferences/sync");
  ASSERT_FALSE(puts.empty());
  // The menu travels as the stored text, not as a nested object, hence the comparison with the
  // string.
  EXPECT_EQ(puts[0]["values"]["menu_customization"], menu);
}

// A group is refused as a whole because of one key. Sending its keys one by one afterwards lets
// the others through, so an unknown key does not block them.
TEST_F(ProfilePreferencesSync, ANewerKeyIsUploadedAloneWhenTheGroupIsRefused) {
  setLocal("theme_mode", "light");
  await(sync().enable());
  // Lets the flush after enabling finish first, so that it cannot mix with the changes below.
  ASSERT_TRUE(processEventsUntil(
      [&] { return await(TokenStorage::pendingProfilePreferences(kPreferencesProfile)).empty(); }));
  // Set up only now, so that enabling itself meets no refusal.
  standin::refuseProfilePreferenceKeys(backend->db(), {"arrow_seek_seconds"});
  backend->clearCalls();
  // Local changes while sync is on reach the backend through the listener.
  setLocal("arrow_seek_seconds", "10");
  setLocal("episode_spoiler_protection", "true");
  setLocal("visual_theme", "ocean");
  // Exactly one entry may remain. Waiting for the seek key alone would also succeed before the
  // other two were uploaded.
  ASSERT_TRUE(processEventsUntil([&] {
    const auto pending = await(TokenStorage::pendingProfilePreferences(kPreferencesProfile));
    return pending.size() == 1 && pending.count("arrow_seek_seconds");
  }));
  const auto stored = backend->db().query(
      "SELECT key, value FROM profile_preferences WHERE profile_id = ? ORDER BY key",
      {std::string(kPreferencesProfile)});
  std::map<std::string, std::string> values;
  // The columns follow the SELECT: key first, then value.
  for (const auto& row : stored) values[row[0].text] = row[1].text;
  EXPECT_EQ(values["episode_spoiler_protection"], "true");
  EXPECT_EQ(values["visual_theme"], "ocean");
  // `count` is used since indexing the map would create the missing entry.
  EXPECT_EQ(values.count("arrow_seek_seconds"), 0u);
}

// The probe's count goes 1, 2, 2: the first pull refreshes, a changed value refreshes, an
// identical answer does not.
TEST_F(ProfilePreferencesSync, APullMergesTheBackendsValuesAndRefreshesViewsOnlyOnChange) {
  setLocal("theme_mode", "light");
  EXPECT_FALSE(pull());
  EXPECT_EQ(readerRefreshes(), 1);  // the first pull of a profile refreshes the views

  // Written directly to the tables, as if another device had enabled sync and chosen the dark
  // theme; this device finds out only by pulling.
  backend->db().run("INSERT INTO profile_preference_sync (profile_id, enabled) VALUES (?, 1)",
                    {std::string(kPreferencesProfile)});
  backend->db().run(
      "INSERT INTO profile_preferences (profile_id, key, value) VALUES (?, 'theme_mode', 'dark')",
      {std::string(kPreferencesProfile)});
  EXPECT_TRUE(pull());
  // The backend's "dark" wins over the local "light", which was set while sync was off and so
  // waits in no journal.
  EXPECT_EQ(await(TokenStorage::getProfilePref(kPreferencesProfile, "theme_mode")), "dark");
  EXPECT_EQ(readerRefreshes(), 2);
  EXPECT_TRUE(await(TokenStorage::isProfilePreferenceSyncEnabled(kPreferencesProfile)));

  EXPECT_TRUE(pull());  // nothing changed
  EXPECT_EQ(readerRefreshes(), 2);

  // A failed pull keeps the stored flag and the local values.
  backend->script("GET", std::string("/profiles/") + kPreferencesProfile + "/preferences",
                  {.status = 500});
  // True comes from the flag the earlier pull stored, not from the failed answer. Reading a
  // failure as off would end sync on each outage.
  EXPECT_TRUE(pull());
  EXPECT_EQ(await(TokenStorage::getProfilePref(kPreferencesProfile, "theme_mode")), "dark");
}

TEST_F(ProfilePreferencesSync, DisablingTurnsSyncOffOnBothSidesAndDropsTheJournal) {
  await(sync().enable());
  // Queued by hand so that there is an entry to drop; disabling must not leave it for a later
  // enabling to upload.
  await(TokenStorage::queueProfilePreference(kPreferencesProfile, "theme_mode",
                                             std::string("light")));
  await(sync().disable());
  EXPECT_FALSE(await(TokenStorage::isProfilePreferenceSyncEnabled(kPreferencesProfile)));
  EXPECT_TRUE(await(TokenStorage::pendingProfilePreferences(kPreferencesProfile)).empty());
  EXPECT_EQ(container->read(profilePreferencesSyncProvider).valueOrNull(), false);
  const auto rows =
      backend->db().query("SELECT enabled FROM profile_preference_sync WHERE profile_id = ?",
                          {std::string(kPreferencesProfile)});
  // The backend keeps the row and sets it to 0, so a profile with sync turned off still has an
  // entry.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0].integer, 0);

  // A backend failure reaches the switch; the flag stays.
  await(TokenStorage::setProfilePreferenceSyncEnabled(kPreferencesProfile, true));
  backend->script("DELETE", std::string("/profiles/") + kPreferencesProfile + "/preferences/sync",
                  {.status = 503});
  // The request comes before the local change takes effect: if it fails, the device stays on and
  // so agrees with the backend. The exception lets the switch report the failure.
  EXPECT_THROW(await(sync().disable()), http::HttpException);
  EXPECT_TRUE(await(TokenStorage::isProfilePreferenceSyncEnabled(kPreferencesProfile)));
}

// The second change comes while the first may still be on its way. It has to be picked up by that
// flush or by a single follow-up, not start a flush of its own beside it.
TEST_F(ProfilePreferencesSync, TwoQuickChangesRunOneFlushAndAtMostOneFollowUp) {
  await(sync().enable());
  ASSERT_TRUE(processEventsUntil(
      [&] { return await(TokenStorage::pendingProfilePreferences(kPreferencesProfile)).empty(); }));
  backend->clearCalls();
  setLocal("theme_mode", "dark");
  setLocal("visual_theme", "ocean");
  // Gives an empty text while the key has no row yet, so the polling can begin before the upload
  // arrives.
  auto stored = [&](const char* key) {
    const auto rows = backend->db().query(
        "SELECT value FROM profile_preferences WHERE profile_id = ? AND key = ?",
        {std::string(kPreferencesProfile), std::string(key)});
    return rows.empty() ? std::string() : rows[0][0].text;
  };
  ASSERT_TRUE(processEventsUntil(
      [&] { return stored("theme_mode") == "dark" && stored("visual_theme") == "ocean"; }));
  // Two requests are the limit: one for each change if they went separately, fewer if they went
  // together. The wait gives a surplus request 200 ms to show up.
  EXPECT_FALSE(processEventsUntil([&] { return bodies("PATCH", "/preferences").size() > 2; },
                                  std::chrono::milliseconds(200)));
  // Checked after the wait, when an upload still open would have left its entry behind.
  EXPECT_TRUE(await(TokenStorage::pendingProfilePreferences(kPreferencesProfile)).empty());
}

// A pull overtaken by a profile switch still stores what it read for its
// profile, but refreshes no view and uploads nothing; the pull of the new
// profile does that.
TEST_F(ProfilePreferencesSync, APullOvertakenByASwitchStoresItsProfileButTouchesNoView) {
  backend->db().run("INSERT INTO profile_preference_sync (profile_id, enabled) VALUES (?, 1)",
                    {std::string(kPreferencesProfile)});
  backend->db().run(
      "INSERT INTO profile_preferences (profile_id, key, value) VALUES (?, 'theme_mode', 'dark')",
      {std::string(kPreferencesProfile)});
  const std::string path = std::string("/profiles/") + kPreferencesProfile + "/preferences";
  // Delays only the first profile's answer, so that the switch falls between request and answer.
  backend->script("GET", path, {.delay = std::chrono::milliseconds(300), .times = 1});
  // Listening starts the pull without waiting for it, and keeps the provider active so that it
  // pulls again for the new profile.
  auto listening = container->listen(profilePreferencesSyncProvider, [](const auto&) {});
  // The request must have reached the backend before the switch; otherwise the first profile might
  // never be pulled.
  ASSERT_TRUE(processEventsUntil([&] { return backend->count("GET", path) == 1; }));
  container->read(selectedProfileIdProvider.notifier()).select(kOther);

  // The new profile's pull ends with sync off, its views refreshed once.
  ASSERT_TRUE(processEventsUntil([&] {
    const auto value = container->read(profilePreferencesSyncProvider);
    // Two ends are awaited: the new profile's value has settled, and the count for the first
    // profile's path is 1. The loading check matters because an old value can still be held during
    // a reload.
    return value.hasValue() && !value.isLoading() && answers->count(path) == 1;
  }));
  // The new profile has no sync row on the backend, so its pull ends as off, although the first
  // profile's answer says on.
  EXPECT_FALSE(*container->read(profilePreferencesSyncProvider).valueOrNull());
  EXPECT_EQ(TokenStorage::activePreferenceProfile(), kOther);
  // The first profile's answer was stored for it.
  ASSERT_TRUE(processEventsUntil([&] {
    return await(TokenStorage::getProfilePref(kPreferencesProfile, "theme_mode")) ==
           std::optional<std::string>("dark");
  }));
  EXPECT_TRUE(await(TokenStorage::isProfilePreferenceSyncEnabled(kPreferencesProfile)));
  // The one refresh belongs to the new profile. A second would mean the overtaken pull had redrawn
  // views that now show another profile.
  EXPECT_EQ(readerRefreshes(), 1);
  // Looks at the first profile's path, the default of `bodies`, since an upload by the overtaken
  // pull would go there.
  EXPECT_TRUE(bodies("PATCH", "/preferences").empty());
}

}  // namespace
}  // namespace ombrix::test
