/*
 * Checks how TMDB season data is combined with episodes that come from an add-on. The overlay
 * takes add-on episodes as the base and replaces single values where TMDB has a usable one for the
 * same season and episode number. The fallback instead builds the video list from the TMDB season
 * alone. The two react differently to bad data: a wrongly typed runtime or rating cancels the
 * overlay for the whole season, while the fallback keeps what it had read before the value that
 * stops it.
 */
#include "core/details/addon_series_episodes.h"

#include <gtest/gtest.h>

namespace ombrix {
namespace {

using nlohmann::json;

// Runs one video through addonVideosToEpisodes, so the overlay gets episodes in the form that
// conversion gives. The number must be a single digit from 1 to 9, since it is appended to
// "2020-01-0" to form the date.
Channel addonEpisode(int64_t number) {
  StremioVideo video{.title = "Addon " + std::to_string(number), .season = 1, .episode = number};
  video.thumbnail = "https://addon.test/" + std::to_string(number) + ".jpg";
  video.runtime = "50m";
  video.released = "2020-01-0" + std::to_string(number);
  return addonVideosToEpisodes({video}, 42, "tt42").bySeason.at(1).front();
}

json tmdbSeasonOf(json episodes) {
  return {{"season_number", 1}, {"episodes", std::move(episodes)}};
}

TEST(AddonSeriesEpisodesOverlay, OnlyUsableTmdbValuesReplaceTheAddons) {
  const std::vector<Channel> addon = {addonEpisode(1), addonEpisode(2), addonEpisode(3)};
  const json season = tmdbSeasonOf(json::array({
      {{"episode_number", 1}, {"season_number", 1}, {"name", "Old"}},
      // A later object of one number wins.
      {{"episode_number", 1},
       {"season_number", 1},
       {"name", "One"},
       {"still_path", "  "},
       {"runtime", 0},
       {"air_date", " "},
       {"vote_average", 8}},
      {{"episode_number", 2},
       {"season_number", 1},
       {"name", 7},
       {"overview", "Two's synopsis"},
       {"still_path", "/two.jpg"},
       {"runtime", 44.7},
       {"air_date", "2021-02-02"}},
      // Another season's episode 3 is not this one's.
      {{"episode_number", 3}, {"season_number", 2}, {"name", "Elsewhere"}},
  }));
  const std::vector<Channel> got = overlayTmdbEpisodes(addon, season, 1, "http://img.test");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].name, "One");
  EXPECT_EQ(got[0].tmdbTitle.tr, "One");
  // A blank still path, a runtime of 0 and a blank air date are not usable, so the add-on's
  // picture, runtime and date remain.
  EXPECT_EQ(got[0].tmdbPosterUrl.base, "https://addon.test/1.jpg");
  EXPECT_EQ(got[0].runtime, "50m");
  EXPECT_FALSE(got[0].tmdbRuntime);
  EXPECT_EQ(got[0].releaseDate, "2020-01-01");
  EXPECT_EQ(got[0].tmdbRating, 8.0);
  // The name 7 is not text, so this one value is passed over while the rest of the object still
  // applies.
  EXPECT_EQ(got[1].name, "Addon 2");
  // TMDB's single text fills the language members too; the test reads a different one each time,
  // tr, es and fr.
  EXPECT_EQ(got[1].tmdbOverview.es, "Two's synopsis");
  EXPECT_EQ(got[1].tmdbPosterUrl.fr, "http://img.test/t/p/w780/two.jpg");
  // 44.7 loses its fraction in both the shown text and the number.
  EXPECT_EQ(got[1].runtime, "44 min");
  EXPECT_EQ(got[1].tmdbRuntime, 44);
  EXPECT_EQ(got[1].releaseDate, "2021-02-02");
  EXPECT_EQ(got[2].name, "Addon 3");
}

TEST(AddonSeriesEpisodesOverlay, ARuntimeOrRatingOfAnotherKindLeavesTheSeasonAsItWas) {
  const std::vector<Channel> addon = {addonEpisode(1), addonEpisode(2)};
  // The text "45" sits in episode 2 only, yet episode 1 must also keep its add-on name: the
  // overlay is all or nothing here.
  for (const char* member : {"runtime", "vote_average"}) {
    SCOPED_TRACE(member);
    const json season = tmdbSeasonOf(json::array({
        {{"episode_number", 1}, {"season_number", 1}, {"name", "One"}},
        {{"episode_number", 2}, {"season_number", 1}, {"name", "Two"}, {member, "45"}},
    }));
    const std::vector<Channel> got = overlayTmdbEpisodes(addon, season, 1, "http://img.test");
    EXPECT_EQ(got[0].name, "Addon 1");
    EXPECT_EQ(got[1].name, "Addon 2");
  }
  // An episodes member that is not a list leaves the add-on's episodes as they are.
  EXPECT_EQ(overlayTmdbEpisodes(addon, json{{"episodes", "none"}}, 1, "")[0].name, "Addon 1");
}

TEST(AddonSeriesEpisodesFallback, TmdbSeasonVideosSkipOddEpisodesAndStopAtAValueOfAnotherKind) {
  const json season = tmdbSeasonOf(json::array({
      {{"episode_number", 2}, {"season_number", 1}, {"name", "Two"}},
      {{"episode_number", 0}, {"season_number", 1}, {"name", "Zero"}},
      {{"episode_number", 3}, {"season_number", 2}, {"name", "Elsewhere"}},
      {{"episode_number", "4"}, {"season_number", 1}},
      {{"episode_number", 1}, {"season_number", 1}},
      "not an episode",
      {{"episode_number", 5}, {"season_number", 1}, {"name", "After"}},
  }));
  const std::vector<StremioVideo> videos = tmdbSeasonVideos(season, 1);
  // Number 0, season 2 and the text number "4" are skipped, since episode 1 after them is still
  // read. The plain string then ends the reading, so episode 5 is never reached. The order stays
  // 2, 1 as listed, and a missing name becomes an empty title.
  ASSERT_EQ(videos.size(), 2u);
  EXPECT_EQ(videos[0].episode, 2);
  EXPECT_EQ(videos[0].title, "Two");
  EXPECT_EQ(videos[1].episode, 1);
  EXPECT_EQ(videos[1].title, "");
  EXPECT_TRUE(tmdbSeasonVideos(json{{"episodes", json::object()}}, 1).empty());
}

}  // namespace
}  // namespace ombrix
