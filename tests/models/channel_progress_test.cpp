/*
 * Checks the answers ChannelProgress derives from a progress reply: whether to resume, whether the
 * item is finished, whether it has any history and whether to offer a rewatch. A table combines
 * position, duration, episode counts and the manual mark, so rules that override one another are
 * seen together. Further tests cover how an episode is matched to the stored pointer and which
 * reply fields may be malformed.
 */
#include "models/channel_progress.h"

#include <gtest/gtest.h>

#include "base/errors/errors.h"

namespace ombrix {
namespace {

using nlohmann::json;

// Gives the tests one place for the second argument of fromJson, which plays no part in their
// expectations.
ChannelProgress progressOf(const json& reply) { return ChannelProgress::fromJson(reply, {"p", 0}); }

// In these rows a rewatch is offered exactly when the item is completed and has no resume
// position, so 95 of 100 is completed but still offers to resume.
TEST(ChannelProgress, DerivedRulesFollowTheThresholds) {
  struct Case {
    const char* what;
    json reply;
    bool resume;
    bool completed;
    bool history;
    bool rewatch;
  };
  // Both numbers are in the base so that a row can leave them out.
  const json base = {{"progress_seconds", 0}, {"duration_seconds", 0}};
  auto with = [&](const json& extra) {
    // Works on a copy, so members added for one row do not reach the next.
    json r = base;
    r.update(extra);
    return r;
  };
  // Resuming needs more than 10 seconds. Episode data overrides the position: 9 of 10 episodes is
  // unfinished even at 100 of 100 seconds, and a season pointer alone keeps 95 of 100 from
  // counting as completed. The manual mark completes an item at any position.
  const std::vector<Case> cases = {
      {"10 s is no resume position", with({{"progress_seconds", 10}}), false, false, true, false},
      {"11 s without a duration", with({{"progress_seconds", 11}}), true, false, true, false},
      {"at the end", with({{"progress_seconds", 100}, {"duration_seconds", 100}}), false, true,
       true, true},
      {"no duration, an hour in", with({{"progress_seconds", 3600}}), true, false, true, false},
      {"total 10, watched 10", with({{"total_episode_count", 10}, {"watched_episode_count", 10}}),
       false, true, true, true},
      {"total 10, watched 9 at the end",
       with({{"total_episode_count", 10},
             {"watched_episode_count", 9},
             {"progress_seconds", 100},
             {"duration_seconds", 100}}),
       false, false, true, false},
      {"95 of 100 without episode data",
       with({{"progress_seconds", 95}, {"duration_seconds", 100}}), true, true, true, false},
      {"95 of 100 with a pointer",
       with({{"progress_seconds", 95}, {"duration_seconds", 100}, {"last_season", 1}}), true, false,
       true, false},
      {"marked by hand at 0", with({{"manually_watched", true}}), false, true, true, true},
      {"marked by hand at 50 of 100",
       with({{"manually_watched", true}, {"progress_seconds", 50}, {"duration_seconds", 100}}),
       true, true, true, false},
  };
  for (const Case& c : cases) {
    const ChannelProgress p = progressOf(c.reply);
    EXPECT_EQ(p.hasResumePosition(), c.resume) << c.what;
    EXPECT_EQ(p.isCompleted(), c.completed) << c.what;
    EXPECT_EQ(p.hasAnyHistory(), c.history) << c.what;
    EXPECT_EQ(p.shouldShowRewatch(), c.rewatch) << c.what;
  }
}

// When the season and episode numbers are stored they decide alone; the id is compared only
// without them.
TEST(ChannelProgress, TracksEpisodesByNumbersBeforeIds) {
  const ChannelProgress numbered = progressOf({{"progress_seconds", 90},
                                               {"duration_seconds", 100},
                                               {"last_season", 2},
                                               {"last_episode", 3},
                                               {"last_episode_id", "old"}});
  EXPECT_TRUE(numbered.tracksEpisode("any", 2, 3));
  // The id matches, but episode 4 is not the stored 3, and the numbers win.
  EXPECT_FALSE(numbered.tracksEpisode("old", 2, 4));
  // 90 of 100 seconds is enough to count as completed.
  EXPECT_TRUE(numbered.hasCompletedEpisode("any", 2, 3));
  const ChannelProgress byId =
      progressOf({{"progress_seconds", 90}, {"duration_seconds", 0}, {"last_episode_id", "e7"}});
  EXPECT_TRUE(byId.tracksEpisode("e7", 9, 9));
  EXPECT_FALSE(byId.tracksEpisode("e8", 1, 1));
  // The episode is the tracked one, but with a duration of 0 there is no share watched to judge
  // by.
  EXPECT_FALSE(byId.hasCompletedEpisode("e7", 9, 9));
}

TEST(ChannelProgress, LenientAndStrictFields) {
  const ChannelProgress p = progressOf({{"progress_seconds", 1},
                                        {"duration_seconds", 2},
                                        {"watched_at", "yesterday"},
                                        {"guarded_resume_pointer", "true"}});
  // An unreadable date is dropped, and the text "true" does not count as the boolean.
  EXPECT_FALSE(p.watchedAt);
  EXPECT_FALSE(p.guardedResumePointer);
  // The position is strict: a fraction or a missing value rejects the reply.
  EXPECT_THROW(progressOf({{"progress_seconds", 1.5}, {"duration_seconds", 2}}), FormatException);
  EXPECT_THROW(progressOf({{"duration_seconds", 2}}), FormatException);
}

}  // namespace
}  // namespace ombrix
