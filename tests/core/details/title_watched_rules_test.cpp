// What the title page counts as the whole title watched, and the episodes
// its presses and the episode toggles send.
#include <gtest/gtest.h>

#include "core/details/title_watched_rules.h"

namespace ombrix {
namespace {

using nlohmann::json;

// The id doubles as the name, and season and episode numbers stay unset. The type string is what
// tells a film from a series in these tests.
Channel watchedTitle(const std::string& id, const std::string& type) {
  return Channel{.id = id,
                 .sourceId = "src",
                 .name = id,
                 .streamUrl = "",
                 .type = type,
                 .createdAt = DateTime::local(2025, 1, 1)};
}

// Both numbers are optional so that a test can build a row whose source gave none.
Channel watchedItemEpisode(const std::string& id, std::optional<int64_t> season,
                           std::optional<int64_t> number) {
  Channel c = watchedTitle(id, "series");
  c.seasonNumber = season;
  c.episodeNumber = number;
  return c;
}

// Position in counts gives the season, starting at 1: {4, 2} makes S01E01 to S01E04 and S02E01 to
// S02E02, with ids "x1-1" to "x2-2".
std::vector<EpisodeSeason> xtreamSeasons(std::vector<int> counts) {
  std::vector<EpisodeSeason> seasons;
  for (size_t s = 0; s < counts.size(); ++s) {
    EpisodeSeason season{.seasonNumber = static_cast<int64_t>(s + 1), .episodes = {}};
    for (int e = 1; e <= counts[s]; ++e) {
      season.episodes.push_back(
          EpisodeDetail{.id = "x" + std::to_string(s + 1) + "-" + std::to_string(e),
                        .title = "",
                        .episodeNumber = e,
                        .seasonNumber = static_cast<int64_t>(s + 1),
                        .streamUrl = ""});
    }
    seasons.push_back(std::move(season));
  }
  return seasons;
}

TEST(TitleWatchedState, FollowsTheKindOfTitle) {
  const Channel film = watchedTitle("film", "movie");
  const Channel series = watchedTitle("show", "series");
  ChannelProgress at92;
  at92.progressSeconds = 92;
  at92.durationSeconds = 100;
  ChannelProgress at50;
  at50.progressSeconds = 50;
  at50.durationSeconds = 100;
  const std::vector<EpisodeSeason> ten = xtreamSeasons({10});
  // An empty list means the seasons have loaded and hold nothing. That differs from leaving the
  // pointer null, which means they haven't loaded, and the table below expects different results
  // for the two.
  const std::vector<EpisodeSeason> none;
  std::set<std::string> all;
  // Built with the production key function, so the set matches whatever key form the rule looks
  // up; the literal keys in the next set pin that form as "season:episode".
  for (int e = 1; e <= 10; ++e) all.insert(watchedEpisodeKey(1, e));
  const std::set<std::string> three{"1:1", "1:2", "1:3"};
  // These ids lack the "stremio:ep:" prefix that the add-on rows carry. The rows are otherwise
  // alike in shape, so the prefix is what sends a series to the batch rule or to the key rule.
  const EpisodesBySeason m3u{{1, {watchedItemEpisode("m1", 1, 1), watchedItemEpisode("m2", 1, 2)}}};
  // The two rows are complete in different ways, one by the manual flag and one by 95 of 100
  // seconds, and either has to count.
  const std::map<std::string, BatchProgressEntry> bothDone{
      {"m1", BatchProgressEntry{.manuallyWatched = true}},
      {"m2", BatchProgressEntry{.progressSeconds = 95, .durationSeconds = 100}}};
  const std::map<std::string, BatchProgressEntry> oneDone{
      {"m1", BatchProgressEntry{.manuallyWatched = true}}};
  const EpisodesBySeason addon{{1, {watchedItemEpisode("stremio:ep:tt1:1:1", 1, 1)}}};
  const std::set<std::string> addonKeys{"1:1"};

  struct Case {
    const char* what;
    // The inputs hold pointers to the locals above, so those must outlive the table; a temporary
    // passed here would dangle before the loop runs.
    TitleWatchedInputs in;
    bool watched;
  };
  // A pointer left out stands for data that has not arrived. An Xtream series then falls back to
  // its progress, while M3U and add-on series count as unwatched. An empty season list must not
  // pass as "every episode watched" merely because no episode contradicts it.
  const Case cases[] = {
      {"film at 92 %", {.title = &film, .progress = &at92}, true},
      {"film at 50 %", {.title = &film, .progress = &at50}, false},
      {"film without progress", {.title = &film}, false},
      {"Xtream series, every key",
       {.title = &series, .isXtreamSeries = true, .seasons = &ten, .watchedKeys = &all},
       true},
      {"Xtream series, 3 of 10",
       {.title = &series, .isXtreamSeries = true, .seasons = &ten, .watchedKeys = &three},
       false},
      {"Xtream series, empty season list, never by the episode rule",
       {.title = &series, .isXtreamSeries = true, .seasons = &none, .watchedKeys = &all},
       false},
      {"Xtream series still loading: the progress rule",
       {.title = &series, .isXtreamSeries = true, .progress = &at92},
       true},
      {"M3U series, every row completed",
       {.title = &series, .episodes = &m3u, .batch = &bothDone},
       true},
      {"M3U series, a row without entry",
       {.title = &series, .episodes = &m3u, .batch = &oneDone},
       false},
      {"M3U series before the batch loads", {.title = &series, .episodes = &m3u}, false},
      {"add-on series, every key",
       {.title = &series, .episodes = &addon, .watchedKeys = &addonKeys},
       true},
      {"add-on series before the set loads", {.title = &series, .episodes = &addon}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(titleShownWatched(c.in), c.watched) << c.what;
}

TEST(TitleWatchedState, PressTakesTheXtreamPathBeforeTheAddonState) {
  const Channel series = watchedTitle("show", "series");
  const EpisodesBySeason addon{{1, {watchedItemEpisode("stremio:ep:tt1:1:1", 1, 1)}}};
  const EpisodesBySeason m3u{{1, {watchedItemEpisode("m1", 1, 1)}}};
  // The rows carry add-on ids, but the Xtream flag is tested first and wins; the next check drops
  // the flag and the same rows become an add-on series.
  EXPECT_EQ(watchedPressKind({.title = &series, .episodes = &addon, .isXtreamSeries = true}),
            WatchedTitleKind::xtreamSeries);
  EXPECT_EQ(watchedPressKind({.title = &series, .episodes = &addon}),
            WatchedTitleKind::addonSeries);
  EXPECT_EQ(watchedPressKind({.title = &series, .episodes = &m3u}), WatchedTitleKind::m3uSeries);
  // Without episode rows even a title of type "series" is handled as a single item.
  EXPECT_EQ(watchedPressKind({.title = &series}), WatchedTitleKind::single);
}

TEST(TitleWatchedBatches, MissingEarlierAndAddonEpisodes) {
  const std::vector<EpisodeSeason> ten = xtreamSeasons({10});
  const std::vector<json> missing = missingXtreamEpisodes(ten, {"1:1", "1:2", "1:3"});
  // Ten episodes less the three marked leave seven. The assertion is fatal because front() on an
  // empty vector would be undefined.
  ASSERT_EQ(missing.size(), 7u);
  EXPECT_EQ(missing.front(), (json{{"episode_id", "x1-4"}, {"season", 1}, {"episode_num", 4}}));

  // S01E04 with E01 and E03 marked: E02 alone is earlier and unwatched;
  // S02E01 after a whole first season: nothing.
  const std::vector<EpisodeSeason> two = xtreamSeasons({4, 2});
  // The episode being toggled, E04, is not part of the result although it is unwatched too; the
  // list holds only what comes before it.
  EXPECT_EQ(earlierUnwatchedXtreamEpisodes(two, 1, 4, {"1:1", "1:3"}),
            (std::vector<json>{{{"episode_id", "x1-2"}, {"season", 1}, {"episode_num", 2}}}));
  EXPECT_TRUE(earlierUnwatchedXtreamEpisodes(two, 2, 1, {"1:1", "1:2", "1:3", "1:4"}).empty());

  // Every add-on episode, also those watched; a missing number counts as 1.
  const EpisodesBySeason addon{
      {1,
       {watchedItemEpisode("stremio:ep:tt1:1:1", 1, 1),
        watchedItemEpisode("stremio:ep:tt1:1:x", std::nullopt, std::nullopt)}}};
  // Both rows end up as season 1, episode 1, and neither is dropped as a duplicate: the episode id
  // keeps them apart.
  EXPECT_EQ(addonSeriesBatch(addon),
            (std::vector<json>{
                {{"episode_id", "stremio:ep:tt1:1:1"}, {"season", 1}, {"episode_num", 1}},
                {{"episode_id", "stremio:ep:tt1:1:x"}, {"season", 1}, {"episode_num", 1}}}));
}

}  // namespace
}  // namespace ombrix
