/*
 * These tests cover how a series picks its next episode and how it reads stored progress. One
 * group works on light episode references and a set of watched ids or keys; the other works on
 * Channel items and a map of progress entries. Both rest on the same idea: an episode in progress
 * decides first, and only then does the first unfinished one. When nothing is left to watch, the
 * answer is a null pointer or an empty optional, so callers must handle that case.
 */
#include "core/details/series_episode_selection.h"

#include <gtest/gtest.h>

namespace ombrix {
namespace {

SeriesEpisodeRef selectionRef(std::string id, int64_t season, int64_t episode) {
  return SeriesEpisodeRef{.episodeId = std::move(id), .season = season, .episode = episode};
}

// Season and episode are optional because some items carry no numbers, and several tests depend on
// how those are treated.
Channel selectionEpisode(std::string id, std::optional<int64_t> season,
                         std::optional<int64_t> episode) {
  Channel c;
  c.id = std::move(id);
  c.type = "series";
  c.seasonNumber = season;
  c.episodeNumber = episode;
  return c;
}

TEST(SeriesEpisodeSelection, ResumePositionNeedsElevenSecondsAndLessThanNinetyPercent) {
  struct Case {
    int64_t progress;
    int64_t duration;
    bool expected;
  };
  // Two conditions must hold: at least 11 seconds played and less than 90 % of the duration. 899
  // of 1000 passes and 900 does not; 11 of 12 is about 92 % and fails. A duration of 0 or below
  // counts as unknown, so then the seconds alone decide.
  const Case cases[] = {{10, 0, false},  {11, 0, true}, {899, 1000, true}, {900, 1000, false},
                        {500, -5, true}, {0, 0, false}, {11, 12, false},   {2000, 1000, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(hasEpisodeResumePosition(c.progress, c.duration), c.expected)
        << c.progress << "/" << c.duration;
  }
}

TEST(SeriesEpisodeSelection, FirstUnwatchedStartsFromTheLastWatchedSeason) {
  const std::vector<SeriesEpisodeRef> episodes = {selectionRef("a", 1, 1), selectionRef("b", 1, 2),
                                                  selectionRef("c", 2, 1), selectionRef("d", 2, 2)};
  const auto seasonOf = [](const SeriesEpisodeRef& e) { return e.season; };
  // A null result is turned into "none", so that each check can compare plain strings.
  const auto pick = [&](std::set<std::string> watched) {
    const SeriesEpisodeRef* found = firstUnwatchedEpisode(
        episodes, [&](const SeriesEpisodeRef& e) { return watched.contains(e.episodeId); },
        seasonOf);
    return found ? found->episodeId : std::string("none");
  };
  // The last watched episode is in season 2, so the search starts there and finds "d", although
  // "b" in season 1 is unwatched too.
  EXPECT_EQ(pick({"a", "c"}), "d");
  // Season 2 is complete, so the search goes back and finds the gap in season 1.
  EXPECT_EQ(pick({"a", "c", "d"}), "b");
  EXPECT_EQ(pick({"a", "b", "c", "d"}), "none");
  EXPECT_EQ(pick({}), "a");
}

TEST(SeriesEpisodeSelection, SeasonOfTheNextEpisode) {
  // The calls below pass the episode in progress as episode first, then season: 4, 3 means S03E04.
  const std::vector<SeriesEpisodeRef> refs = {
      selectionRef("s1e1", 1, 1), selectionRef("s2e1", 2, 1), selectionRef("s3e4", 3, 4)};
  // The in-progress episode decides while it is not completed.
  EXPECT_EQ(seasonForNextEpisode(refs, 4, 3, {}), 3);
  // Completed: the first incomplete episode's season.
  EXPECT_EQ(seasonForNextEpisode(refs, 4, 3, {"s3e4", "s1e1"}), 2);
  // An in-progress episode that is not listed, or half known, changes nothing.
  EXPECT_EQ(seasonForNextEpisode(refs, 9, 3, {"s1e1"}), 2);
  // The season of the episode in progress is unknown, so the pair is ignored and the first
  // incomplete episode, in season 1, decides.
  EXPECT_EQ(seasonForNextEpisode(refs, 4, std::nullopt, {}), 1);
  EXPECT_EQ(seasonForNextEpisode(refs, std::nullopt, std::nullopt, {"s1e1", "s2e1", "s3e4"}),
            std::nullopt);
}

TEST(SeriesEpisodeSelection, UnwatchedIdsBeforeAnEpisode) {
  const std::vector<SeriesEpisodeRef> refs = {selectionRef("a", 1, 1), selectionRef("b", 1, 2),
                                              selectionRef("c", 1, 3)};
  // Nothing comes before the first episode, so the list is empty.
  EXPECT_EQ(unwatchedEpisodeIdsBefore(refs, "a", {}), std::vector<std::string>{});
  EXPECT_EQ(unwatchedEpisodeIdsBefore(refs, "c", {"a"}), std::vector<std::string>{"b"});
  // An id that is not in the list never stops the walk, so every unwatched episode is returned:
  // "a" and "c", without the watched "b".
  EXPECT_EQ(unwatchedEpisodeIdsBefore(refs, "zz", {"b"}), (std::vector<std::string>{"a", "c"}));
}

TEST(SeriesEpisodeSelection, TrackingPrefersSeasonAndEpisodeOverTheId) {
  ChannelProgress progress;
  progress.lastEpisodeId = "old-id";
  progress.lastSeason = 1;
  progress.lastEpisode = 3;
  // The ids differ but S01E03 matches, so progress survives a change of episode ids.
  EXPECT_TRUE(tracksEpisode(progress, "new-id", 1, 3));
  // The reverse also holds: while both numbers are stored, an equal id does not make up for a
  // different episode number.
  EXPECT_FALSE(tracksEpisode(progress, "old-id", 1, 4));
  // Without the episode number the stored pair is incomplete, and the comparison falls back to the
  // id. The season that remains is not compared.
  progress.lastEpisode.reset();
  EXPECT_TRUE(tracksEpisode(progress, "old-id", 9, 9));
  EXPECT_FALSE(tracksEpisode(progress, "new-id", 1, 3));
  EXPECT_EQ(resumeForEpisode(progress, "old-id", 1, 1), progress);
  EXPECT_EQ(resumeForEpisode(std::nullopt, "old-id", 1, 1), std::nullopt);

  progress.progressSeconds = 10;
  // 10 seconds is one short of the 11 that a resume needs, so the progress is not active.
  EXPECT_EQ(activeSeriesResume(progress), std::nullopt);
  progress.progressSeconds = 11;
  EXPECT_EQ(activeSeriesResume(progress), progress);
}

TEST(SeriesEpisodeSelection, AddonEpisodeProgressFromTheSeriesProgressAndWatchedKeys) {
  // The fourth item has neither a season nor an episode number.
  const std::vector<Channel> episodes = {
      selectionEpisode("stremio:ep:tt1:1:1", 1, 1), selectionEpisode("stremio:ep:tt1:1:2", 1, 2),
      selectionEpisode("stremio:ep:tt1:1:3", 1, 3), selectionEpisode("stremio:ep:tt1:x", {}, {})};
  ChannelProgress progress;
  progress.lastSeason = 1;
  progress.lastEpisode = 2;
  progress.progressSeconds = 400;
  progress.durationSeconds = 1000;
  // Watched key, but tracked part way: the in-progress entry stays.
  auto entries = extensionEpisodeProgress(episodes, progress, {"1:1", "1:2"});
  // "1:1" is watched and is not the tracked episode, so its entry is only a mark without seconds.
  // "1:2" has a key as well, but 400 of 1000 seconds is resumable and takes the place of the mark.
  EXPECT_EQ(entries.at("stremio:ep:tt1:1:1"), BatchProgressEntry{.manuallyWatched = true});
  EXPECT_EQ(entries.at("stremio:ep:tt1:1:2"),
            (BatchProgressEntry{.progressSeconds = 400, .durationSeconds = 1000}));
  // An episode that is neither tracked nor watched gets no entry, so its absence from the map
  // means "not started".
  EXPECT_FALSE(entries.contains("stremio:ep:tt1:1:3"));
  // Without numbers, an episode is looked up as 1:1.
  EXPECT_EQ(entries.at("stremio:ep:tt1:x"), BatchProgressEntry{.manuallyWatched = true});

  // Tracked at 95 % without a watched key: its seconds, which read as completed.
  progress.progressSeconds = 950;
  entries = extensionEpisodeProgress(episodes, progress, {});
  ASSERT_TRUE(entries.contains("stremio:ep:tt1:1:2"));
  EXPECT_TRUE(entries.at("stremio:ep:tt1:1:2").isCompleted());
  // Completion here follows from the seconds, 950 of 1000, and not from a mark.
  EXPECT_FALSE(entries.at("stremio:ep:tt1:1:2").manuallyWatched);
  EXPECT_EQ(entries.size(), 1U);
}

TEST(SeriesEpisodeSelection, SeasonOfTheNextEpisodeOfAnItemSeries) {
  // "d" has no numbers of its own; its season comes from the map key.
  const std::map<int64_t, std::vector<Channel>> episodes = {
      {1, {selectionEpisode("a", 1, 1), selectionEpisode("b", 1, 2)}},
      {2, {selectionEpisode("c", 2, 1), selectionEpisode("d", std::nullopt, std::nullopt)}}};
  // 95 % counts as completed, while 40 % is still in progress.
  const BatchProgressEntry done{.progressSeconds = 950, .durationSeconds = 1000};
  const BatchProgressEntry halfway{.progressSeconds = 400, .durationSeconds = 1000};
  // Without progress the first season holds the next episode.
  EXPECT_EQ(nextEpisodeSeason(episodes, {}), 1);
  EXPECT_EQ(nextEpisodeSeason(episodes, {{"a", done}, {"b", done}}), 2);
  // The episode in progress decides, even after an incomplete earlier one.
  EXPECT_EQ(nextEpisodeSeason(episodes, {{"c", halfway}}), 2);
  // A mark alone completes an episode, with no seconds or duration set.
  const BatchProgressEntry marked{.manuallyWatched = true};
  EXPECT_EQ(
      nextEpisodeSeason(episodes, {{"a", marked}, {"b", marked}, {"c", marked}, {"d", marked}}),
      std::nullopt);
  EXPECT_EQ(nextEpisodeSeason({}, {}), std::nullopt);
}

}  // namespace
}  // namespace ombrix
