/*
 * Checks the record of which sources a profile has synced: marks go in as profile and source pairs
 * and come back as a set per profile. The pairs share one preference key, so overlapping writers
 * must not lose each other's marks, and a broken value must not block later ones.
 */
#include <gtest/gtest.h>

#include "core/api/profile_sync_tracker.h"
#include "runtime/platform/file_key_value_store.h"
#include "support/backend_fixture.h"

namespace ombrix {
namespace {

using test::await;

class ProfileSyncTrackerTest : public test::BackendTest {};

TEST_F(ProfileSyncTrackerTest, MarksAreKeptOncePerPairAndReadPerProfile) {
  await(markSyncedForProfile("p1", "s1"));
  await(markSyncedForProfile("p1", "s1"));
  // "p10" starts with "p1", so a lookup by bare prefix would wrongly hand s2 to p1.
  await(markSyncedForProfile("p10", "s2"));
  EXPECT_EQ(await(getSyncedSourceIdsForProfile("p1")), (std::set<std::string>{"s1"}));
  EXPECT_EQ(await(getSyncedSourceIdsForProfile("p10")), (std::set<std::string>{"s2"}));
  EXPECT_EQ(nlohmann::json::parse(*prefs->get("profile_source_synced_pairs")).size(), 2u);
}

TEST_F(ProfileSyncTrackerTest, TwoSyncsFinishingTogetherBothLeaveTheirMark) {
  test::TempDir dir;
  configureStorage(FileKeyValueStore::open(dir / "prefs.json"));  // writes really suspend
  auto both = []() -> QCoro::Task<void> {
    // Both tasks start before either is awaited, so their read and write steps can overlap.
    auto a = markSyncedForProfile("p1", "s1");
    auto b = markSyncedForProfile("p1", "s2");
    co_await std::move(a);
    co_await std::move(b);
  };
  await(both());
  EXPECT_EQ(await(getSyncedSourceIdsForProfile("p1")), (std::set<std::string>{"s1", "s2"}));
}

TEST_F(ProfileSyncTrackerTest, AnUnreadableRecordStartsEmpty) {
  await(prefs->set("profile_source_synced_pairs", "{oops"));
  EXPECT_TRUE(await(getSyncedSourceIdsForProfile("p1")).empty());
  await(markSyncedForProfile("p1", "s1"));
  EXPECT_EQ(await(getSyncedSourceIdsForProfile("p1")), (std::set<std::string>{"s1"}));
}

}  // namespace
}  // namespace ombrix
