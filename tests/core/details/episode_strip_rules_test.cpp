// The rules every episode card and list of the title page shares: labels,
// durations, decoding widths, the card drawn for each history state, the
// season a list opens on and where it scrolls.
#include "core/details/episode_strip_rules.h"

#include <gtest/gtest.h>

namespace ombrix {
namespace {

// Episodes are numbered from 1 to count, and each id joins season and episode, so episode 3 of
// season 2 is "2-3". A count of 0 gives a season without episodes.
EpisodeSeason seasonOf(int64_t number, int count) {
  EpisodeSeason s{.seasonNumber = number, .episodes = {}};
  for (int e = 1; e <= count; ++e) {
    s.episodes.push_back(EpisodeDetail{.id = std::to_string(number) + "-" + std::to_string(e),
                                       .title = "Episode " + std::to_string(e),
                                       .episodeNumber = e,
                                       .seasonNumber = number,
                                       .streamUrl = "http://panel.test/" + std::to_string(e)});
  }
  return s;
}

// All four arguments are int64_t, so a swapped pair would still compile: the order is season,
// episode, seconds played, then duration.
ChannelProgress pointer(int64_t season, int64_t episode, int64_t seconds, int64_t duration) {
  ChannelProgress p;
  p.progressSeconds = seconds;
  p.durationSeconds = duration;
  p.lastSeason = season;
  p.lastEpisode = episode;
  return p;
}

TEST(EpisodeCardText, LabelsDurationsAndWidths) {
  // Both numbers are padded to at least two digits and never cut, so 100 stays "E100".
  EXPECT_EQ(episodeCardLabel(1, 12), "S01 · E12");
  EXPECT_EQ(episodeCardLabel(10, 100), "S10 · E100");
  EXPECT_EQ(episodeCardLabel(3, 7), "S03 · E07");
  // A closing "00s" is dropped only when white space separates it from something before it.
  // "42min00s" and a lone "00s" therefore stay as they are, and so do seconds other than zero.
  const std::pair<const char*, const char*> durations[] = {
      {"42min 00s", "42min"},   {"42min 05s", "42min 05s"},
      {"1h 05min", "1h 05min"}, {"42min00s", "42min00s"},
      {"00s", "00s"},           {"42min \t 00s", "42min"}};
  for (const auto& [in, out] : durations) EXPECT_EQ(episodeCardDuration(in), out) << in;
  // The width is 332 times the pixel ratio, held between 332 and 1024: 1.5 gives 498, 4 would give
  // 1328 and is cut to 1024, and 0.5 would give 166 and is raised to 332.
  const std::pair<double, int> widths[] = {{1, 332}, {1.5, 498}, {2, 664}, {4, 1024}, {0.5, 332}};
  for (const auto& [ratio, width] : widths) EXPECT_EQ(episodeImageCacheWidth(ratio), width);
}

TEST(EpisodeCardText, OffsetsAndArrowSteps) {
  EXPECT_EQ(episodeStripOffset(0, 5000), 0);
  // Each card moves the strip by 340, so index 4 scrolls to 1360, below the maximum of 5000.
  EXPECT_EQ(episodeStripOffset(4, 5000), 4 * 340);
  EXPECT_EQ(episodeStripOffset(40, 5000), 5000);  // beyond the end: the maximum
  EXPECT_EQ(tvEpisodePanelOffset(0, 5000), 0);
  EXPECT_EQ(tvEpisodePanelOffset(2, 5000), 152);
  // The panel offset is capped at the maximum too, so a far index cannot scroll past the end.
  EXPECT_EQ(tvEpisodePanelOffset(99, 300), 300);
  EXPECT_EQ(episodeStripArrowStep(0, true, 0, 1000), 340);
  // A full step would reach 900 + 340 = 1240, so it stops at the maximum of 1000.
  EXPECT_EQ(episodeStripArrowStep(900, true, 0, 1000), 1000);
  EXPECT_FALSE(episodeStripArrowStep(1000, true, 0, 1000));  // the end: focus may move on
  // At either end the result is absent, which differs from an offset of 0. The caller can tell "no
  // step left" from "scroll to the start".
  EXPECT_FALSE(episodeStripArrowStep(0, false, 0, 1000));
}

TEST(XtreamEpisodeRows, ResumeWatchedAndCompletedStates) {
  const EpisodeSeason s2 = seasonOf(2, 4);
  // Keys have the form "season:episode", so these are the first two episodes of season 2.
  const std::set<std::string> watched{"2:1", "2:2"};
  // The pointer names E02 at 40 %: in progress even though its key is in the set.
  const std::optional<ChannelProgress> progress = pointer(2, 2, 960, 2400);
  // The inputs take the addresses of the set and of the optional, so both are named locals that
  // outlive the call.
  const auto rows = xtreamEpisodeRows(
      s2, {.watchedKeys = &watched, .seriesProgress = &progress, .fallbackImage = "back.jpg"});
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_TRUE(rows[0].watched);
  EXPECT_TRUE(rows[0].showWatchedButton);
  EXPECT_TRUE(rows[1].inProgress);
  EXPECT_FALSE(rows[1].watched);
  EXPECT_TRUE(rows[1].watchedMark);
  EXPECT_FALSE(rows[1].showWatchedButton);  // in the set while it resumes
  // 960 of 2400 seconds is 0.4. The same 960 seconds are kept as the resume position.
  EXPECT_DOUBLE_EQ(rows[1].progressFraction, 0.4);
  EXPECT_EQ(rows[1].resumeSeconds, 960);
  EXPECT_EQ(rows[1].image, "back.jpg");
  // The list opens on the episode in progress, at index 1, not on the first unwatched one at index
  // 2.
  EXPECT_EQ(episodeTargetIndex(rows), 1u);

  // Completed by the pointer only: drawn watched without a button.
  const std::optional<ChannelProgress> done = pointer(2, 3, 2300, 2400);
  const auto after = xtreamEpisodeRows(s2, {.watchedKeys = &watched, .seriesProgress = &done});
  EXPECT_TRUE(after[2].watched);
  EXPECT_FALSE(after[2].showWatchedButton);
  // 2300 of 2400 seconds is about 96 %, so E03 counts as finished. With E01 and E02 in the set,
  // E04 at index 3 is the first one left.
  EXPECT_EQ(episodeTargetIndex(after), 3u);
}

TEST(XtreamEpisodeRows, InitialSeasonFollowsPointerThenFirstUnwatched) {
  const std::vector<EpisodeSeason> seasons{seasonOf(1, 3), seasonOf(2, 3), seasonOf(3, 6)};
  const std::set<std::string> none;
  // The result is an index into the list, not a season number: season 3 is at index 2. 600 seconds
  // played is enough for the pointer to decide.
  EXPECT_EQ(xtreamInitialSeasonIndex(seasons, none, pointer(3, 5, 600, 2400)), 2u);
  // 10 s played does not count: the first unwatched episode decides.
  const std::set<std::string> firstSeason{"1:1", "1:2", "1:3"};
  EXPECT_EQ(xtreamInitialSeasonIndex(seasons, firstSeason, pointer(3, 5, 10, 2400)), 1u);
  std::set<std::string> all;
  // The set is filled through watchedEpisodeKey, so the test uses the same key form as the code
  // under test.
  for (const auto& s : seasons)
    for (const auto& e : s.episodes) all.insert(watchedEpisodeKey(s.seasonNumber, e.episodeNumber));
  // With everything watched and no pointer there is no season to suggest, and the result is absent
  // instead of 0.
  EXPECT_FALSE(xtreamInitialSeasonIndex(seasons, all, std::nullopt));
  const auto rows = xtreamEpisodeRows(seasons[0], {.watchedKeys = &all});
  EXPECT_EQ(episodeTargetIndex(rows), 0u);  // all watched: the first card
}

TEST(ItemEpisodeRows, ProgressEntriesNumbersAndImages) {
  std::vector<Channel> items(3);
  for (size_t i = 0; i < items.size(); ++i) {
    items[i].id = "m" + std::to_string(i + 1);
    items[i].name = "Item " + std::to_string(i + 1);
    items[i].seasonNumber = 1;
    items[i].episodeNumber = static_cast<int64_t>(i) + 1;
  }
  items[1].episodeNumber.reset();  // no number: "E00" on the card, 2 in the menu
  items[0].coverUrl = "";          // an empty cover gives the plain box
  items[2].tmdbRuntime = 44;
  // "m1" was played to its end and "m3" half way, 1500 of 3000 seconds. "m2" has no entry and so
  // counts as not started.
  const std::map<std::string, BatchProgressEntry> progress{
      {"m1", {.progressSeconds = 1000, .durationSeconds = 1000}},
      {"m3", {.progressSeconds = 1500, .durationSeconds = 3000}}};
  const auto rows = itemEpisodeRows(
      items, {.shownSeason = 1, .progress = &progress, .fallbackImage = "series.jpg"});
  EXPECT_TRUE(rows[0].watched);
  // A cover that is present but empty gives no image at all. Only a missing cover, as on the
  // second item, takes the fallback image.
  EXPECT_FALSE(rows[0].image);
  EXPECT_EQ(rows[1].label, "S01 · E00");
  // The number falls back to the position in the list plus one, while the label above keeps 0.
  EXPECT_EQ(rows[1].episodeNumber, 2);
  EXPECT_EQ(rows[1].image, "series.jpg");
  EXPECT_TRUE(rows[2].inProgress);
  EXPECT_EQ(rows[2].resumeSeconds, 1500);
  EXPECT_EQ(rows[2].duration, "44 min");
  // "m2" at index 1 is unwatched and comes earlier, but the half played "m3" is preferred.
  EXPECT_EQ(episodeTargetIndex(rows), 2u);

  // Season 2 is written first, yet season 1 is shown when none is asked for. A season that is not
  // in the list, such as 7, falls back in the same way.
  EpisodesBySeason bySeason{{2, items}, {1, items}};
  EXPECT_EQ(itemSeasonShown(bySeason, std::nullopt), 1);
  EXPECT_EQ(itemSeasonShown(bySeason, 2), 2);
  EXPECT_EQ(itemSeasonShown(bySeason, 7), 1);
}

TEST(ItemEpisodeRows, AddonSeriesMarksComeFromWatchedKeys) {
  std::vector<Channel> items(3);
  for (size_t i = 0; i < items.size(); ++i) {
    items[i].id = "stremio:ep:tt1:1:" + std::to_string(i + 1);
    items[i].seasonNumber = 1;
    items[i].episodeNumber = static_cast<int64_t>(i) + 1;
  }
  // For these ids the marks are looked up by season and episode number, not by the item id that
  // the progress map uses.
  const std::set<std::string> watched{"1:3"};
  // The pointer resumes 1:3: its bar shows, its button does not.
  const std::map<std::string, BatchProgressEntry> progress{
      {items[2].id, {.progressSeconds = 600, .durationSeconds = 2400}}};
  const auto rows = itemEpisodeRows(items, {.progress = &progress, .watchedKeys = &watched});
  // 600 of 2400 seconds is 25 %, so the row resumes even though its key is in the watched set.
  EXPECT_TRUE(rows[2].inProgress);
  EXPECT_TRUE(rows[2].watchedMark);
  EXPECT_FALSE(rows[2].showWatchedButton);
  EXPECT_TRUE(isAddonEpisodeId(items[0].id));
}

}  // namespace
}  // namespace ombrix
