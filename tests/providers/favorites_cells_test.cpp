// The source references of a live group's quality copies, read from a local
// catalogue in SQLite, with live merging on and off.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/preferences/token_storage.h"
#include "data/local/repositories/local_channel_repository.h"
#include "providers/favorites_cells.h"
#include "providers/live_settings_cells.h"
#include "providers/local_database_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/app_database_override.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;
using Refs = std::vector<LiveFavoriteRef>;

LocalChannelsRowPatch liveCopy(std::string id, std::string source, std::string ref,
                               std::string group, std::string url) {
  LocalChannelsRowPatch row = LocalChannelsRowPatch::insert(
      std::move(id), std::move(source), std::move(ref), "live", "Arena", "Arena", 0);
  row.liveGroupKey = std::move(group);
  row.streamUrl = std::move(url);
  return row;
}

// Fills the database once per test with one group, "arena", spread over three sources, plus a
// "news" group in s1. Each row stands for one reason to be kept or left out, so a new row in
// "arena" changes the expected lists of both tests.
class LiveGroupVariantRefs : public ::testing::Test {
 protected:
  LiveGroupVariantRefs() {
    // The token storage is static state shared by the whole process, so it is set up and given a
    // profile before the container exists, and reset in the destructor.
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
    TokenStorage::selectPreferenceProfile("p1");
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(test::appDatabaseIn(dir.path()));
    // s3 holds a copy too, but is not one of the profile's live sources.
    overrides.push_back(
        profileLiveSourceIdsProvider.overrideWithData(std::vector<std::string>{"s1", "s2"}));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    auto channels = container->read(localChannelRepositoryProvider);
    // The empty ref makes this the copy without a stored reference: its Xtream id 7, its URL and
    // its guide id stand in for one.
    LocalChannelsRowPatch bare = liveCopy("s2-bare", "s2", "", "arena", "http://b/7");
    bare.xtreamId = 7;
    bare.tvgId = "arena.fr";
    await(channels->diffApply({liveCopy("s1-hd", "s1", "1", "arena", "http://a/1"),
                               liveCopy("s1-sd", "s1", "2", "arena", "2"),
                               liveCopy("s1-hidden", "s1", "9", "arena", "http://a/9"),
                               liveCopy("s1-other", "s1", "3", "news", "http://a/3")},
                              "s1"));
    await(channels->diffApply({bare}, "s2"));
    await(channels->diffApply({liveCopy("s3-hd", "s3", "1", "arena", "http://c/1")}, "s3"));
    auto db = container->read(appDatabaseProvider);
    // The flag is set by SQL once the rows are in, since an UPDATE on a missing id would change
    // nothing.
    await(db->batch([](db::Connection& c) {
      c.prepare("UPDATE local_channels SET is_hidden = 1 WHERE id = 's1-hidden'").run();
      return 0;
    }));
  }
  ~LiveGroupVariantRefs() override {
    await(container->dispose());
    TokenStorage::resetForTesting();
  }
  Refs refsOf(const std::string& group, const std::string& source) {
    return await(
        container->read(liveGroupVariantRefsProvider(LiveGroupRefsKey{group, source}).future()));
  }

  // Declared before the container, so the directory that holds the database is destroyed after it.
  test::TempDir dir;
  std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(LiveGroupVariantRefs, MergedGroupsSpanTheProfilesLiveSources) {
  // Visible copies only; a stored reference brings its stream URL when that
  // differs, a copy without one its Xtream id, URL and guide id.
  EXPECT_EQ(refsOf("arena", "s1"), (Refs{{"s1", "1"},
                                         {"s1", "http://a/1"},
                                         {"s1", "2"},
                                         {"s2", "7"},
                                         {"s2", "http://b/7"},
                                         {"s2", "arena.fr"}}));
  // With merging on, the source does not narrow the result, and even an empty one gives the whole
  // group.
  EXPECT_EQ(refsOf("arena", ""), refsOf("arena", "s1"));
  EXPECT_TRUE(refsOf("", "s1").empty());
  EXPECT_TRUE(refsOf("unknown", "s1").empty());
}

TEST_F(LiveGroupVariantRefs, WithoutMergingTheGroupStaysInItsSource) {
  await(container->read(liveAutoMergeProvider.notifier()).set(false));
  struct Case {
    const char* group;
    const char* source;
    Refs refs;
  };
  // Here the source decides: "arena" splits into its s1 and s2 parts, and an empty source, which
  // gave the full group with merging on, gives nothing.
  const Case cases[] = {
      {"arena", "s1", {{"s1", "1"}, {"s1", "http://a/1"}, {"s1", "2"}}},
      {"arena", "s2", {{"s2", "7"}, {"s2", "http://b/7"}, {"s2", "arena.fr"}}},
      {"arena", "", {}},
      {"", "s1", {}},
      {"news", "s1", {{"s1", "3"}, {"s1", "http://a/3"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refsOf(c.group, c.source), c.refs) << c.group << " in " << c.source;
  }
}

}  // namespace
}  // namespace ombrix
