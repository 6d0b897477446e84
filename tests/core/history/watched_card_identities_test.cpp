// The completed-card keys of card-state rows.
#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "core/history/watched_card_identities.h"

namespace ombrix {
namespace {

// The result carries this scope back unchanged, which the second test checks.
const ProfileStateScope kCardScope{"p1", 3};

// A finished row gives a key for each identity it has, and an unfinished one gives none, though
// its progress is still recorded.
TEST(CompletedCardIdentityKeys, FinishedRowsByIdTitleAndSource) {
  using nlohmann::json;
  struct Case {
    const char* name;
    json row;
    bool finished;
  };
  // In the first row a new episode outweighs both the caught-up flag and the mark by hand. In the
  // pointer row last_episode is null, so last_season 1 alone keeps 95 / 100 from finishing the
  // series. A fractional progress is accepted: 89.9 / 100 stays just below the 0.9 limit.
  const std::vector<Case> cases = {
      {"series with a new episode",
       {{"content_type", "series"},
        {"new_episode_count", 1},
        {"is_caught_up", true},
        {"manually_watched", true}},
       false},
      {"series not caught up, every episode watched",
       {{"content_type", "series"},
        {"is_caught_up", false},
        {"watched_episode_count", 5},
        {"total_episode_count", 5}},
       false},
      {"series caught up", {{"content_type", "series"}, {"is_caught_up", true}}, true},
      {"series, ratio only but a pointer",
       {{"content_type", "series"},
        {"progress_seconds", 95},
        {"duration_seconds", 100},
        {"last_episode", nullptr},
        {"last_season", 1}},
       false},
      {"series, ratio only",
       {{"content_type", "series"}, {"progress_seconds", 95}, {"duration_seconds", 100}},
       true},
      {"film watched by hand, no duration",
       {{"content_type", "movie"}, {"manually_watched", true}},
       true},
      {"film at 89 %",
       {{"content_type", "movie"}, {"progress_seconds", 89.9}, {"duration_seconds", 100}},
       false},
      {"no type at 90 %", {{"progress_seconds", 90}, {"duration_seconds", 100}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json row = c.row;
    // Each row gets the same identities, so only the finished rule and the content type can change
    // the keys.
    row["channel_id"] = "c1";
    row["tmdb_id"] = 603;
    row["source_id"] = "s1";
    row["source_local_ref"] = "r1";
    const WatchedCardIdentityKeys keys = completedCardIdentityKeys({row}, kCardScope);
    EXPECT_EQ(keys.ids.count("c1"), c.finished ? 1u : 0u);
    EXPECT_EQ(keys.sourceKeys.count("s1:r1"), c.finished ? 1u : 0u);
    // The TMDB key needs a type beside the number, so the row without one yields only its id and
    // source keys.
    const bool typed = row.contains("content_type");
    EXPECT_EQ(keys.tmdbKeys.size(), c.finished && typed ? 1u : 0u);
    ASSERT_TRUE(keys.progress);
    EXPECT_EQ(keys.progress->size(), 1u);
  }
}

// Three rows give two progress entries. Empty source values form a key like others, and the first
// row of a key wins, so s1:r1 keeps 10 and not 99. The third row is still judged on its own 99 /
// 100 and adds its source key.
TEST(CompletedCardIdentityKeys, ProgressMapAndMissingKeys) {
  const std::vector<nlohmann::json> rows = {
      {{"source_id", ""}, {"source_local_ref", ""}, {"progress_seconds", 5}},
      {{"source_id", "s1"}, {"source_local_ref", "r1"}, {"progress_seconds", 10}},
      {{"source_id", "s1"},
       {"source_local_ref", "r1"},
       {"progress_seconds", 99},
       {"duration_seconds", 100},
       {"tmdb_id", 0},
       {"content_type", "movie"}},
  };
  const WatchedCardIdentityKeys keys = completedCardIdentityKeys(rows, kCardScope);
  EXPECT_EQ(keys.scope, kCardScope);
  ASSERT_TRUE(keys.progress);
  EXPECT_EQ(keys.progress->size(), 2u);
  EXPECT_EQ(keys.progress->at({"", ""}).progressSeconds, 5);
  EXPECT_EQ(keys.progress->at({"s1", "r1"}).progressSeconds, 10);
  // The third row is finished, but has no id and no TMDB id.
  EXPECT_TRUE(keys.ids.empty());
  EXPECT_TRUE(keys.tmdbKeys.empty());
  EXPECT_EQ(keys.sourceKeys, (std::set<std::string>{"s1:r1"}));
  EXPECT_FALSE(keys.error);

  // Progress given as text makes the whole call throw; the row is not skipped.
  EXPECT_THROW(completedCardIdentityKeys({{{"progress_seconds", "10"}}}, kCardScope), TypeError);
}

}  // namespace
}  // namespace ombrix
