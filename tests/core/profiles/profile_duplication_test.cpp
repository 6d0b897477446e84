/*
 * Tests what happens on the device when a profile is duplicated, using a local database together
 * with a scripted backend. Before the copy, pending channel orders and, for a synced profile,
 * journalled preferences of the source are uploaded. Afterwards the local channel order and
 * preference values are carried over to the new profile. The tests check both databases directly,
 * including what must remain when an upload fails or a newer order arrives during it.
 */
#include "core/profiles/profile_duplication.h"

#include <gtest/gtest.h>

#include "backend/routes.h"
#include "base/errors/errors.h"
#include "data/local/local_db_test_support.h"
#include "support/backend_fixture.h"

namespace ombrix::test {
namespace {

// The three ids differ in their first four characters, which is all that orderRows() keeps of
// them: 0f8f, 7c9e and 16fd.
constexpr const char* kSource = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* kNew = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
constexpr const char* kOther = "16fd2706-8baf-433b-82eb-8c7fada847da";

class ProfileDuplication : public BackendTest {
 protected:
  // The base set-up must run first, because signing up and inserting profiles need its backend.
  // The third id gets no backend profile and serves just as an owner of local rows.
  void SetUp() override {
    BackendTest::SetUp();
    userId = signUp("ada@example.com");
    for (const char* id : {kSource, kNew}) {
      standin::insertProfile(backend->db(), userId, {{"id", id}, {"name", id}}, 1000);
    }
    db = dbFixture.open();
  }
  // The local database is closed, and the closing awaited, before the base class takes the backend
  // down.
  void TearDown() override {
    await(db->close());
    BackendTest::TearDown();
  }

  void exec(const std::string& sql, db::SqlArgs args = {}) {
    await(db->execute(sql, std::move(args)));
  }
  // "profile:channel:category:order" of every stored order row, sorted.
  std::vector<std::string> orderRows() {
    const auto rows = await(db->select(
        "SELECT profile_id, channel_id, category_id, user_order FROM local_channel_profile_order "
        "ORDER BY profile_id, channel_id, category_id"));
    std::vector<std::string> out;
    for (size_t i = 0; i < rows.size(); ++i) {
      out.push_back(rows[i][0].asText().substr(0, 4) + ":" + rows[i][1].asText() + ":" +
                    rows[i][2].asText() + ":" + std::to_string(rows[i][3].asInt()));
    }
    return out;
  }
  // Expects the tables to be empty, so callers clear them first. The source's stored order differs
  // from the catalogue's applied one, which lets a test tell which of the two was copied.
  void seedOrders() {
    // The live catalogue's applied order: two ordered links and one without order.
    exec(
        "INSERT INTO local_channel_categories (channel_id, category_id, user_order) VALUES "
        "('c1', 'k1', 2), ('c2', 'k1', 1), ('c3', 'k2', NULL)");
    // Stored orders: the source's, another profile's, and an old one of the new profile.
    exec(
        "INSERT INTO local_channel_profile_order (profile_id, channel_id, category_id, "
        "user_order) VALUES (?1, 's1', 'k9', 5), (?2, 'o1', 'k9', 7), (?3, 'stale', 'k9', 1)",
        db::args(kSource, kOther, kNew));
  }

  std::string userId;
  // Declared before the database it opens, so that it is destroyed after it.
  LocalDbFixture dbFixture;
  std::unique_ptr<AppDatabase> db;
};

TEST_F(ProfileDuplication, CopiesTheAppliedOrderOfTheProfileLastAppliedElseItsStoredRows) {
  struct Case {
    std::optional<std::string> lastApplied;
    std::vector<std::string> expectedNewRows;
  };
  // The catalogue's order belongs to whichever profile was applied last. If that is the source,
  // its live links are copied and c3, which has no order, is left out. If it is another profile or
  // unknown, the catalogue cannot be attributed to the source, so the source's stored row s1 is
  // copied instead. In all cases the new profile's "stale" row has to disappear.
  const std::vector<Case> cases = {
      {std::string(kSource), {"7c9e:c1:k1:2", "7c9e:c2:k1:1"}},
      {std::string(kOther), {"7c9e:s1:k9:5"}},
      {std::nullopt, {"7c9e:s1:k9:5"}},
  };
  for (const Case& c : cases) {
    // The cases share one database, so each starts by removing what the previous one stored,
    // including the last-applied marker.
    exec("DELETE FROM local_channel_categories");
    exec("DELETE FROM local_channel_profile_order");
    exec("DELETE FROM local_app_meta");
    seedOrders();
    if (c.lastApplied) {
      exec("INSERT INTO local_app_meta (key, value) VALUES ('last_channel_state_profile', ?)",
           db::args(*c.lastApplied));
    }
    await(copyDeviceChannelOrder(*db, kSource, kNew));
    // The rows of the source and of the unrelated profile must come through unchanged.
    std::vector<std::string> expected = {"0f8f:s1:k9:5", "16fd:o1:k9:7"};
    expected.insert(expected.end(), c.expectedNewRows.begin(), c.expectedNewRows.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(orderRows(), expected) << c.lastApplied.value_or("(none)");
  }
  // Twice gives the same result.
  await(copyDeviceChannelOrder(*db, kSource, kNew));
  // Continues from the last case: one row each for the source, the other profile and the new one,
  // with no duplicate added by the second copy.
  EXPECT_EQ(orderRows().size(), 3u);
}

TEST_F(ProfileDuplication, UploadsOnlyTheProfilesOwnPendingOrdersAndKeepsANewerOne) {
  const std::string prefix = std::string("pending_live_order_") + kSource + "_";
  auto put = [this](const std::string& key, const std::string& value) {
    exec("INSERT INTO local_app_meta (key, value) VALUES (?, ?)", db::args(key, value));
  };
  put(prefix + "k1", R"({"source_id":"s1","category_id":"k1","channel_refs":["a","b"]})");
  put(prefix + "k2", R"({"source_id":"s1","category_id":"k2","channel_refs":["c"]})");
  // Keys a LIKE pattern would take for this profile: wildcards and folded case.
  put(std::string("pendingXliveXorderX") + kSource + "_k3", "{}");
  put(std::string("PENDING_LIVE_ORDER_") + kSource + "_k4", "{}");
  put(std::string("pending_live_order_") + kOther + "_k5", "{}");

  // The first upload is slow; a newer order for k1 is queued meanwhile.
  backend->script("PUT", std::string("/profiles/") + kSource + "/catalogue/channel-orders",
                  {.delay = std::chrono::milliseconds(300), .times = 1});
  auto flushing = flushPendingProfileChannelOrders(*db, api(), kSource);
  const std::string path = std::string("/profiles/") + kSource + "/catalogue/channel-orders";
  // Waits until the backend has received the first upload, so the old k1 value is already on its
  // way when the row is changed. Updating earlier could let the flush read the new value and prove
  // nothing.
  ASSERT_TRUE(processEventsUntil([&] { return backend->count("PUT", path) >= 1; }));
  exec("UPDATE local_app_meta SET value = ? WHERE key = ?",
       db::args(std::string(R"({"source_id":"s1","category_id":"k1","channel_refs":["b","a"]})"),
                prefix + "k1"));
  await(std::move(flushing));

  const auto uploads =
      backend->db().query("SELECT profile_id, body FROM profile_channel_orders ORDER BY id");
  // The replaced k1 is not sent again in this run. It stays queued, because a row may be removed
  // only if it still holds the value that was uploaded.
  ASSERT_EQ(uploads.size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(uploads[0][1].text)["category_id"], "k1");
  EXPECT_EQ(nlohmann::json::parse(uploads[1][1].text)["category_id"], "k2");
  const auto left = await(db->select("SELECT key FROM local_app_meta ORDER BY key"));
  std::vector<std::string> keys;
  for (size_t i = 0; i < left.size(); ++i) keys.push_back(left[i][0].asText());
  // Only k2 is gone. The key order is bytewise: capitals sort before small letters, "X" before
  // "_", and the source's id before the other one.
  EXPECT_EQ(keys, (std::vector<std::string>{std::string("PENDING_LIVE_ORDER_") + kSource + "_k4",
                                            std::string("pendingXliveXorderX") + kSource + "_k3",
                                            prefix + "k1",
                                            std::string("pending_live_order_") + kOther + "_k5"}));
}

TEST_F(ProfileDuplication, AFailedUploadStopsAndKeepsTheRowsNotYetSent) {
  const std::string prefix = std::string("pending_live_order_") + kSource + "_";
  const std::string order = R"({"source_id":"s1","category_id":"a","channel_refs":[]})";
  exec("INSERT INTO local_app_meta (key, value) VALUES (?1, ?3), (?2, ?3)",
       db::args(prefix + "a", prefix + "b", order));
  // The error is scripted for one request, so a second upload would succeed and remove its row.
  // Two rows left therefore show both that the failed row was kept and that the flush stopped
  // there.
  backend->script("PUT", std::string("/profiles/") + kSource + "/catalogue/channel-orders",
                  {.status = 500, .times = 1});
  EXPECT_THROW(await(flushPendingProfileChannelOrders(*db, api(), kSource)), http::HttpException);
  EXPECT_EQ(await(db->select("SELECT count(*) FROM local_app_meta"))[0][0].asInt(), 2);
}

TEST_F(ProfileDuplication, ANewProfileWithoutPreferenceValuesFailsAfterTheBackendCopy) {
  // The reply is valid JSON with status 200 but has no preference values, so the failure must come
  // from checking its content, not from the HTTP layer.
  backend->script("GET", std::string("/profiles/") + kNew + "/preferences",
                  {.status = 200, .body = {{"enabled", true}}});
  try {
    await(duplicateLocalProfileConfiguration(api(), *db, kSource, kNew));
    FAIL() << "expected a format error";
  } catch (const FormatException& e) {
    EXPECT_STREQ(e.what(), "Invalid profile preferences response");
  }
}

TEST_F(ProfileDuplication, AnUnsyncedSourceUploadsNothingAndLendsItsLocalValues) {
  // Sync is never switched on for this profile, so its values exist on the device alone and the
  // backend has nothing to copy.
  await(TokenStorage::setProfilePref(kSource, "theme_mode", "light"));
  await(TokenStorage::saveBackgroundSyncOverride(kSource, "src1", false));
  // Forgets the calls made so far, so that the count below covers the preparation step.
  backend->clearCalls();
  await(prepareProfileDuplication(api(), *db, kSource));
  EXPECT_EQ(backend->count("PATCH", std::string("/profiles/") + kSource + "/preferences"), 0u);

  await(duplicateLocalProfileConfiguration(api(), *db, kSource, kNew));
  const auto copied = await(TokenStorage::profilePreferenceSnapshot(kNew));
  ASSERT_EQ(copied.count("theme_mode"), 1u);
  EXPECT_EQ(copied.at("theme_mode"), "light");
  // The background sync override for a source is kept as an ordinary profile preference under this
  // key, which is why it travels with the other values.
  EXPECT_EQ(copied.count("catalog_background_sync.src1"), 1u);
  // The new profile must not become synced just because values were copied into it.
  EXPECT_FALSE(await(TokenStorage::isProfilePreferenceSyncEnabled(kNew)));
}

TEST_F(ProfileDuplication, ASyncedSourceUploadsItsJournalBeforeTheCopy) {
  // Sync is enabled on both sides, on the device and in the backend's table. This has to come
  // before the preference is set, so that the change is journalled as pending.
  await(TokenStorage::setProfilePreferenceSyncEnabled(kSource, true));
  backend->db().run("INSERT INTO profile_preference_sync (profile_id, enabled) VALUES (?, 1)",
                    {std::string(kSource)});
  await(TokenStorage::setProfilePref(kSource, "theme_mode", "dark"));
  // Guards the later check: if nothing were pending here, finding the journal empty after the
  // upload would mean nothing.
  ASSERT_FALSE(await(TokenStorage::pendingProfilePreferences(kSource)).empty());
  await(prepareProfileDuplication(api(), *db, kSource));
  EXPECT_TRUE(await(TokenStorage::pendingProfilePreferences(kSource)).empty());
  const auto stored = backend->db().query(
      "SELECT value FROM profile_preferences WHERE profile_id = ? AND key = 'theme_mode'",
      {std::string(kSource)});
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0][0].text, "dark");
}

}  // namespace
}  // namespace ombrix::test
