/*
 * Exercises three connected rules: when a series' resume pointer gets rewritten, how a push log
 * holds back repeats, and how a set of watched keys becomes a catch-up signature. Two helpers
 * build a neutral progress row and wrap it in decision inputs, so a case changes just the field it
 * is about. A decision carries the write together with a key and a state, and the log test passes
 * those two on to decide whether the same push may go out again.
 */
#include "core/details/series_history_sync.h"

#include <gtest/gtest.h>

namespace ombrix {
namespace {

// The fixed scope (p1, epoch 3) comes back in the expected push key. Ids have the form "ep-1-3",
// which can't be confused with the "chosen" id from playing(), so an assertion shows which episode
// a write was taken from.
ChannelProgress pointerOn(int64_t season, int64_t episode, int64_t progress, int64_t duration) {
  ChannelProgress p;
  p.loadedFor = ProfileStateScope{.profileId = "p1", .epoch = 3};
  p.watchedAt = "2026-12-01T10:00:00Z";
  p.lastSeason = season;
  p.lastEpisode = episode;
  p.lastEpisodeId = "ep-" + std::to_string(season) + "-" + std::to_string(episode);
  p.progressSeconds = progress;
  p.durationSeconds = duration;
  p.totalEpisodeCount = 10;
  return p;
}

// Ten loaded episodes match the stored total of ten, so the episode count alone gives no reason to
// push unless a test changes it.
ResumePointerDecisionInputs playing(ChannelProgress progress, int64_t season, int64_t episode,
                                    bool resuming, std::set<std::string> watched) {
  return ResumePointerDecisionInputs{.resuming = resuming,
                                     .progress = std::move(progress),
                                     .loadedEpisodeCount = 10,
                                     .chosenEpisodeNumber = episode,
                                     .chosenEpisodeId = "chosen",
                                     .chosenSeason = season,
                                     .seriesId = "series-1",
                                     .watchedKeys = std::move(watched)};
}

TEST(SeriesHistorySync, WhenThePointerMoves) {
  struct Case {
    const char* what;
    ResumePointerDecisionInputs inputs;
    bool pushes;
  };
  ResumePointerDecisionInputs noScope = playing(pointerOn(1, 3, 400, 1000), 1, 4, false, {"1:3"});
  noScope.progress->loadedFor.profileId.reset();
  // The chosen episode differs from the pointer's here, yet with no watched key that difference is
  // not enough to push.
  ResumePointerDecisionInputs nothingWatched = playing(pointerOn(1, 1, 5, 1000), 1, 2, false, {});
  // Same inputs as the first table row, which doesn't push; raising the loaded count to 12 against
  // a stored 10 is what tips it.
  ResumePointerDecisionInputs growing = playing(pointerOn(1, 3, 400, 1000), 1, 3, true, {});
  growing.loadedEpisodeCount = 12;
  // The two 95 % rows differ only in the key "1:3": the watched set decides whether the pointer
  // moves on, not the percentage reached.
  const Case cases[] = {
      {"S01E03 at 40 %, resuming, count known", playing(pointerOn(1, 3, 400, 1000), 1, 3, true, {}),
       false},
      {"S01E03 at 95 % watched, next S01E04",
       playing(pointerOn(1, 3, 950, 1000), 1, 4, false, {"1:3"}), true},
      {"S01E03 at 95 % not watched", playing(pointerOn(1, 3, 950, 1000), 1, 4, false, {}), false},
      {"no profile scope", noScope, false},
      {"nothing watched", nothingWatched, false},
      {"server total below the loaded episodes", growing, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decideResumePointer(c.inputs).has_value(), c.pushes) << c.what;
  }
  const auto moved = decideResumePointer(playing(pointerOn(1, 3, 950, 1000), 1, 4, false, {"1:3"}));
  ASSERT_TRUE(moved);
  // The write takes the chosen episode and starts it at 0 seconds; the 950 seconds belonged to the
  // episode being left.
  EXPECT_EQ(moved->write.season, 1);
  EXPECT_EQ(moved->write.episode, 4);
  EXPECT_EQ(moved->write.episodeId, "chosen");
  EXPECT_EQ(moved->write.progressSeconds, 0);
  EXPECT_EQ(moved->write.totalEpisodeCount, 10);
  EXPECT_FALSE(moved->write.markComplete);
  EXPECT_EQ(moved->key, (ResumePointerPushKey{"p1", 3, "series-1"}));
}

TEST(SeriesHistorySync, EverythingWatchedMarksCompleteOnce) {
  // The chosen episode is S01E01, but a completing write must stay on the pointer's own episode 10
  // and keep its 950 seconds. Otherwise a finished series would jump back to its start.
  ResumePointerDecisionInputs done = playing(pointerOn(1, 10, 950, 1000), 1, 1, false, {"1:10"});
  done.allWatched = true;
  done.progress->watchedEpisodeCount = 9;
  const auto decision = decideResumePointer(done);
  ASSERT_TRUE(decision);
  EXPECT_TRUE(decision->write.markComplete);
  EXPECT_EQ(decision->write.episode, 10);
  EXPECT_EQ(decision->write.episodeId, "ep-1-10");
  EXPECT_EQ(decision->write.progressSeconds, 950);
  // With the stored watched count at 10 of 10 there is nothing left to tell the server, so the
  // same inputs give no decision.
  done.progress->watchedEpisodeCount = 10;
  EXPECT_FALSE(decideResumePointer(done));
}

TEST(SeriesHistorySync, PushLogKeepsOneStatePerProfileEpochAndSeries) {
  ResumePointerPushLog log;
  const auto decision =
      decideResumePointer(playing(pointerOn(1, 3, 950, 1000), 1, 4, false, {"1:3"}));
  ASSERT_TRUE(decision);
  // record() answers whether the push is new: true the first time, false while the same state is
  // already held for that key.
  EXPECT_TRUE(log.record(decision->key, decision->state));
  EXPECT_FALSE(log.record(decision->key, decision->state));
  // Another epoch (a profile switch) is a new key.
  ResumePointerPushKey switched = decision->key;
  switched.epoch += 1;
  EXPECT_TRUE(log.record(switched, decision->state));
  // A failed push is forgotten, so a later build sends it again.
  log.forget(decision->key, decision->state);
  EXPECT_TRUE(log.record(decision->key, decision->state));
}

TEST(SeriesHistorySync, CatchUpSignatureSortsAndCapsTheKeys) {
  // Keys sort as text, not as numbers, so "1:10" comes before "1:2". The order has no meaning
  // beyond making equal sets give equal signatures.
  EXPECT_EQ(catchUpSignature("p1", 7, {"2:1", "1:10", "1:2"}), "p1:7:1:10,1:2,2:1");
  EXPECT_EQ(catchUpSignature("p1", 7, {"1:2", "2:1", "1:10"}),
            catchUpSignature("p1", 7, {"2:1", "1:10", "1:2"}));
  EXPECT_EQ(catchUpSignature("p1", 7, {}), std::nullopt);
  // The cap applies to the list as passed in, before any duplicates could be merged: 2001 copies
  // of one key are refused, 2000 are accepted.
  EXPECT_EQ(catchUpSignature("p1", 7, std::vector<std::string>(2001, "1:1")), std::nullopt);
  EXPECT_TRUE(catchUpSignature("p1", 7, std::vector<std::string>(2000, "1:1")));
}

}  // namespace
}  // namespace ombrix
