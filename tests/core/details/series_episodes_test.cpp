/*
 * These tests follow the episodes of a series from the panel's JSON to the lists that are shown.
 * parseXtreamSeriesEpisodes turns loosely shaped data into sorted seasons,
 * overlayPersonalTmdbSeason fills them with TMDB values, and mergeSeriesEpisodeCatalogs joins the
 * seasons of several versions into one list. The last part sends real requests to a local panel
 * and checks that each failure arrives as an EpisodeLoadError. Its kind and delay are what
 * episodeLoadRetryDelay uses to decide whether and when to try again.
 */
#include "core/details/series_episodes.h"

#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "core/details/episode_variants.h"
#include "core/details/xtream_series_info.h"
#include "core/sources/xtream/episode_load_error.h"
#include "support/test_support.h"
#include "xtream_panel.h"

namespace ombrix {
namespace {

using nlohmann::json;
using test::await;

// Keeps the order of the seasons, so a comparison checks the sorting as well as the numbers.
std::vector<int64_t> seasonNumbers(const std::vector<EpisodeSeason>& seasons) {
  std::vector<int64_t> out;
  for (const EpisodeSeason& s : seasons) out.push_back(s.seasonNumber);
  return out;
}

// Builds an episode as the panel sends it, with a string id and a numeric episode number. Tests
// then remove or overwrite single fields to make odd variants.
json episode(const std::string& id, int number, json info = json::object()) {
  return {{"id", id},
          {"episode_num", number},
          {"title", "E" + std::to_string(number)},
          {"container_extension", "mkv"},
          {"info", std::move(info)}};
}

// The host ends in a slash and the user name and password hold "/" and "@", so the stream
// addresses show both how the parts are joined and how they are encoded.
std::vector<EpisodeSeason> parse(const json& episodes) {
  return parseXtreamSeriesEpisodes({{"episodes", episodes}}, "http://panel.test/", "us/er", "p@ss");
}

TEST(XtreamSeriesEpisodes, SeasonsFollowTheirNumbersWhateverTheShape) {
  // Keys sort by their integer value; a key that is no number counts as 0.
  const json byKey = {{"10", {episode("a", 1)}},
                      {"2", {episode("b", 1)}},
                      {"1", {episode("c", 1)}},
                      {"x", {episode("d", 1)}},
                      {"3", "not a season"}};
  // "10" sorts after "2" because keys compare as numbers, and "x" becomes season 0. Season 3 is
  // missing because its value is text and not a list of episodes.
  EXPECT_EQ(seasonNumbers(parse(byKey)), (std::vector<int64_t>{0, 1, 2, 10}));
  // A list of season lists numbers them by position, unless episodes say otherwise.
  EXPECT_EQ(seasonNumbers(parse(json::array({{episode("a", 1)}, {episode("b", 1)}}))),
            (std::vector<int64_t>{1, 2}));
  // The season is given as text on purpose: it is read as the number 4 and replaces position 1.
  // The second list has no season of its own and keeps position 2.
  json own = episode("a", 1);
  own["season"] = "4";
  EXPECT_EQ(seasonNumbers(parse(json::array({{own}, {episode("b", 1)}}))),
            (std::vector<int64_t>{4, 2}));
  // Anything else lists nothing; no "episodes" at all is refused.
  EXPECT_TRUE(parse("odd").empty());
  // A missing list is an error, unlike an odd one, so a broken answer cannot pass for a series
  // without episodes.
  EXPECT_THROW(parseXtreamSeriesEpisodes(json::object(), "h", "u", "p"), FormatException);
}

TEST(XtreamSeriesEpisodes, EpisodeFieldsAddressesAndDurations) {
  json noId = episode("", 3);
  noId.erase("id");
  // With an empty extension the address ends in the id alone, without a dot.
  json bare = episode("9", 2);
  bare["container_extension"] = "";
  // The episode without an id has number 3 but is listed before number 2. The result is sorted by
  // episode number, so "9" is at index 1 and the one without an id at index 2.
  const std::vector<EpisodeSeason> seasons = parse(json::array(
      {{episode("7", 1, {{"duration_secs", "1500.6"}, {"rating", "7.5"}}), noId, bare,
        episode("8", 4, {{"duration_secs", 0}}), episode("6", 5, {{"duration_secs", 3900}})}}));
  ASSERT_EQ(seasons.size(), 1u);
  const auto& e = seasons[0].episodes;
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(e[0].streamUrl, "http://panel.test/series/us%2Fer/p%40ss/7.mkv");
  // The duration may arrive as text with a fraction. 1500.6 rounds to 1501 seconds, which is 25
  // minutes and 1 second.
  EXPECT_EQ(e[0].durationSeconds, 1501);
  EXPECT_EQ(e[0].durationLabel, "25min 01s");
  EXPECT_EQ(e[0].rating, 7.5);
  EXPECT_EQ(e[1].streamUrl, "http://panel.test/series/us%2Fer/p%40ss/9");
  // An episode without an id stays in the list, but with no address, since the address is built
  // from the id.
  EXPECT_EQ(e[2].id, "");
  EXPECT_EQ(e[2].streamUrl, "");
  // A duration of 0 means unknown, so both the seconds and the label are absent.
  EXPECT_EQ(e[3].durationSeconds, std::nullopt);
  EXPECT_EQ(e[3].durationLabel, std::nullopt);
  EXPECT_EQ(e[4].durationLabel, "1h 05min");
}

TEST(XtreamSeriesEpisodes, OddKindsOfTextFieldsReadAsAbsentAndKeepTheList) {
  const std::vector<EpisodeSeason> seasons = parse(
      {{"1",
        {episode("1", 1, {{"plot", 5}, {"release_date", json::array()}, {"movie_image", true}}),
         episode("2", 2, {{"plot", "Fine"}})}}});
  ASSERT_EQ(seasons.size(), 1u);
  // A field of the wrong kind costs only that field. The number 5 is not turned into the text "5",
  // and the episode and the ones after it are kept.
  EXPECT_EQ(seasons[0].episodes[0].plot, std::nullopt);
  EXPECT_EQ(seasons[0].episodes[0].releaseDate, std::nullopt);
  EXPECT_EQ(seasons[0].episodes[0].movieImage, std::nullopt);
  EXPECT_EQ(seasons[0].episodes[1].plot, "Fine");
}

TEST(XtreamSeriesEpisodes, DurationLabels) {
  // From one hour up the seconds are left out: 3900 is "1h 05min". Below that they are always
  // shown, so 2700 is "45min 00s". Zero, negative and absent durations give no label.
  const std::vector<std::pair<std::optional<int64_t>, std::optional<std::string>>> cases = {
      {3900, "1h 05min"},
      {2700, "45min 00s"},
      {42, "42s"},
      {60, "1min 00s"},
      {0, std::nullopt},
      {-5, std::nullopt},
      {std::nullopt, std::nullopt}};
  for (const auto& [seconds, label] : cases) EXPECT_EQ(formatEpisodeDuration(seconds), label);
}

TEST(PersonalTmdbSeasonOverlay, LaysUsableValuesOverMatchingEpisodes) {
  EpisodeSeason season{1, {}};
  EpisodeDetail withDuration{.id = "1", .title = "P1", .episodeNumber = 1, .seasonNumber = 1};
  // This episode has its own duration and image, so the test can show that existing values are
  // kept. No label is set.
  withDuration.durationSeconds = 2580;
  withDuration.movieImage = "http://panel/still.jpg";
  EpisodeDetail without{.id = "2", .title = "P2", .episodeNumber = 2, .seasonNumber = 1};
  EpisodeDetail unmatched{.id = "3", .title = "P3", .episodeNumber = 3, .seasonNumber = 1};
  season.episodes = {withDuration, without, unmatched};
  // The TMDB data mixes usable values with ones that count as missing: blank text, a vote of 0, an
  // episode of another season and an entry that is not an object.
  const json tmdb = {
      {"season_number", 1},
      {"name", "Season One"},
      {"air_date", " "},
      {"episodes",
       json::array({{{"season_number", 1},
                     {"episode_number", 1},
                     {"name", "Winter"},
                     {"runtime", 42},
                     {"still_path", "  "},
                     {"vote_average", 0}},
                    {{"season_number", 1},
                     {"episode_number", 2},
                     {"name", "  "},
                     {"overview", "Plot"},
                     {"runtime", 42},
                     {"still_path", "/s.jpg"},
                     {"air_date", "2011-04-24"},
                     {"vote_average", 8.1}},
                    {{"season_number", 2}, {"episode_number", 3}, {"name", "Elsewhere"}},
                    "junk"})}};
  const EpisodeSeason out = overlayPersonalTmdbSeason(season, tmdb, "http://img");
  EXPECT_EQ(out.name, "Season One");
  EXPECT_EQ(out.airDate, std::nullopt);
  EXPECT_EQ(out.episodes[0].title, "Winter");
  // The panel's 2580 seconds stay. The label was absent and is filled from the TMDB runtime of 42
  // minutes, so seconds and label are filled independently.
  EXPECT_EQ(out.episodes[0].durationSeconds, 2580);
  EXPECT_EQ(out.episodes[0].durationLabel, "42min 00s");
  EXPECT_EQ(out.episodes[0].movieImage, "http://panel/still.jpg");
  EXPECT_EQ(out.episodes[0].rating, std::nullopt);
  // A title of blanks does not replace the panel's title.
  EXPECT_EQ(out.episodes[1].title, "P2");
  EXPECT_EQ(out.episodes[1].plot, "Plot");
  // TMDB gives minutes: 42 × 60 = 2520 seconds.
  EXPECT_EQ(out.episodes[1].durationSeconds, 2520);
  // A still path is joined to the image host with a fixed size folder in between.
  EXPECT_EQ(out.episodes[1].movieImage, "http://img/t/p/w780/s.jpg");
  EXPECT_EQ(out.episodes[1].releaseDate, "2011-04-24");
  EXPECT_EQ(out.episodes[1].rating, 8.1);
  // The third TMDB episode has number 3 but belongs to season 2, so both numbers must match before
  // anything is laid over.
  EXPECT_EQ(out.episodes[2], unmatched);
  // Another season, or no episode list, changes nothing.
  EXPECT_EQ(overlayPersonalTmdbSeason(season, {{"season_number", 2}, {"episodes", json::array()}},
                                      "http://img"),
            season);
  EXPECT_EQ(overlayPersonalTmdbSeason(season, nullptr, "http://img"), season);
}

// The tag starts each id and fills the title, so a merged episode shows which version it came
// from. Episodes keep the order given, which lets a test pass them unsorted.
EpisodeSeason seasonOf(int64_t number, std::vector<int64_t> episodes, const std::string& tag) {
  EpisodeSeason s{number, {}};
  for (int64_t e : episodes) {
    s.episodes.push_back(
        {.id = tag + std::to_string(e), .title = tag, .episodeNumber = e, .seasonNumber = number});
  }
  return s;
}

TEST(AllVersionsMerge, BestVersionWinsEachEpisodeAndOthersFillGaps) {
  struct Case {
    const char* name;
    EpisodeVariantCatalog first;
    EpisodeVariantCatalog second;
    std::optional<std::string> preferred;
    std::string winner;
  };
  // Each case adds one tie and so reaches the next rule. A preferred quality wins first, even
  // "720p" over "1080p". Next comes the language in the name, VF before VOSTFR, then the raw name,
  // then the id. In the last two cases the winner "a" is passed second, so input order cannot
  // explain the result.
  const std::vector<Case> cases = {
      {"quality preference",
       {"a", "720p", "Show 720p", {}},
       {"b", "1080p", "Show", {}},
       "1080p",
       "b"},
      {"preference over rank", {"a", "1080p", "Show", {}}, {"b", "720p", "Show", {}}, "720p", "b"},
      {"language rank", {"a", "1080p", "Show VOSTFR", {}}, {"b", "1080p", "Show VF", {}}, {}, "b"},
      {"raw name", {"b", "1080p", "Show B", {}}, {"a", "1080p", "Show A", {}}, {}, "a"},
      {"id", {"b", "1080p", "Show", {}}, {"a", "1080p", "Show", {}}, {}, "a"},
  };
  // The case is taken by value because its seasons are filled in here. Both versions have episode
  // 1, and only the second has episode 2.
  for (Case c : cases) {
    c.first.seasons = {seasonOf(1, {1}, c.first.channelId)};
    c.second.seasons = {seasonOf(1, {1, 2}, c.second.channelId)};
    const auto merged = mergeSeriesEpisodeCatalogs({c.first, c.second}, c.preferred);
    ASSERT_EQ(merged.size(), 1u) << c.name;
    ASSERT_EQ(merged[0].episodes.size(), 2u) << c.name;
    EXPECT_EQ(merged[0].episodes[0].sourceItemId, c.winner) << c.name;
    // The id is the version's id plus the episode number, so a winner "b" gives "b1". The whole
    // episode comes from the winner, not just its source id.
    EXPECT_EQ(merged[0].episodes[0].id, c.winner + "1") << c.name;
    // The gap episode carries its own version.
    EXPECT_EQ(merged[0].episodes[1].sourceItemId, c.second.channelId) << c.name;
  }
}

TEST(AllVersionsMerge, SeasonsAscendWithTheNamesOfTheBestVersion) {
  // Episodes 3 and 1 are given out of order, and version "b" supplies the missing 2, so the merge
  // has to sort as well as fill.
  EpisodeSeason named = seasonOf(2, {3, 1}, "a");
  named.name = "Two";
  const auto merged = mergeSeriesEpisodeCatalogs(
      {{"a", "1080p", "Show", {named}},
       {"b", "SD", "Show", {seasonOf(1, {1}, "b"), seasonOf(2, {2}, "b")}}},
      std::string("1080p"));
  ASSERT_EQ(merged.size(), 2u);
  // Only version "b" has season 1, so a season missing from the preferred version is still listed.
  EXPECT_EQ(merged[0].seasonNumber, 1);
  EXPECT_EQ(merged[1].name, "Two");
  std::vector<int64_t> numbers;
  for (const auto& e : merged[1].episodes) numbers.push_back(e.episodeNumber);
  EXPECT_EQ(numbers, (std::vector<int64_t>{1, 2, 3}));
}

TEST(AllVersionsMerge, IdsEncodeBothPartsAndOnlyTheirOwnFormParses) {
  const std::string id = allVersionsEpisodesChannelId("row:1/2", "src 9");
  // The source goes first in the id although it is the second argument. The colon inside the row
  // id becomes "%3A", so the colon between the two parts stays unambiguous.
  EXPECT_EQ(id, "__all_versions__:src%209:row%3A1%2F2");
  // The pair comes back decoded, as source and then row.
  EXPECT_EQ(parseAllVersionsEpisodesChannelId(id),
            (std::pair<std::string, std::string>{"src 9", "row:1/2"}));
  // The refused forms are a plain id, a prefix with nothing after it, an empty source, an empty
  // row, and a rest without a separating colon.
  for (const char* other : {"row-1", "__all_versions__:", "__all_versions__::b",
                            "__all_versions__:a:", "__all_versions__:ab"}) {
    EXPECT_EQ(parseAllVersionsEpisodesChannelId(other), std::nullopt) << other;
  }
}

TEST(EpisodeLoadRetry, RateLimitsWaitOnceAsToldOtherFailuresBackOff) {
  // An absent number stands for a rate limit that came without a waiting time, which is not the
  // same as a wait of 0.
  auto limited = [](std::optional<int> seconds) {
    return std::make_exception_ptr(
        EpisodeLoadError(EpisodeLoadErrorKind::rateLimited,
                         seconds ? std::optional(std::chrono::seconds(*seconds)) : std::nullopt));
  };
  using std::chrono::milliseconds;
  // A wait of 0 is raised to one second, so a retry never follows at once.
  EXPECT_EQ(episodeLoadRetryDelay(0, limited(0)), milliseconds(1000));
  EXPECT_EQ(episodeLoadRetryDelay(0, limited(3)), milliseconds(3000));
  EXPECT_EQ(episodeLoadRetryDelay(1, limited(3)), std::nullopt);
  // Without a told waiting time, a rate limit is not retried at all.
  EXPECT_EQ(episodeLoadRetryDelay(0, limited(std::nullopt)), std::nullopt);
  const auto network = std::make_exception_ptr(EpisodeLoadError(EpisodeLoadErrorKind::network));
  EXPECT_EQ(episodeLoadRetryDelay(0, network), milliseconds(200));
  // The delay starts at 200 ms and doubles with each attempt: 200 × 2 × 2 × 2 = 1600. It stops
  // growing at 6400, which is why attempt 9 gives the same as attempt 5 would.
  EXPECT_EQ(episodeLoadRetryDelay(3, network), milliseconds(1600));
  EXPECT_EQ(episodeLoadRetryDelay(9, network), milliseconds(6400));
  // Attempts count from 0, so 9 is the last one that gets a delay.
  EXPECT_EQ(episodeLoadRetryDelay(10, network), std::nullopt);
  // An exception that is not a load error is not retried.
  EXPECT_EQ(episodeLoadRetryDelay(0, std::make_exception_ptr(TypeError("x"))), std::nullopt);
}

// ---- the request, against the stand-in panel

class XtreamSeriesInfoRequest : public ::testing::Test {
 protected:
  // The extra slash after the base URL checks that addresses are still joined with a single one.
  XtreamCredentials credentials() const {
    return {.host = panel.baseUrl() + "/", .username = "demo", .password = "demo", .url = ""};
  }
  std::vector<EpisodeSeason> fetch(int64_t id) {
    return await(fetchXtreamSeriesEpisodes(credentials(), id, Clock::system()));
  }
  // Returns the error by value, so a test can read its kind and delay after the catch. If nothing
  // is thrown, the test is marked as failed, and the error returned at the end only satisfies the
  // return type.
  EpisodeLoadError failure(int64_t id) {
    try {
      fetch(id);
    } catch (const EpisodeLoadError& e) {
      return e;
    }
    ADD_FAILURE() << "no failure";
    return EpisodeLoadError(EpisodeLoadErrorKind::server);
  }
  // GoogleTest makes a new fixture for each test, so every test starts its own small panel and a
  // failure set in one does not reach another. The lambda runs at once to fill in the options.
  tools::XtreamPanel panel{[] {
    tools::XtreamPanelOptions o;
    o.liveCount = 1;
    o.movieCount = 1;
    o.seriesCount = 2;
    return o;
  }()};
};

TEST_F(XtreamSeriesInfoRequest, ThePanelsSeriesComeBackAsSeasons) {
  const tools::PanelSeries series = panel.catalogue().series(1);
  const std::vector<EpisodeSeason> seasons = fetch(series.id);
  ASSERT_EQ(seasons.size(), 2u);
  EXPECT_EQ(seasons[1].seasonNumber, 2);
  ASSERT_EQ(seasons[0].episodes.size(), 3u);
  EXPECT_TRUE(seasons[0].episodes[0].streamUrl.starts_with(panel.baseUrl() + "/series/demo/demo/"));
  // The last recorded request is the one that fetch has just made.
  const test::RecordedRequest sent = panel.server().requests("/player_api.php").back();
  // The whole query is compared, so the order of the parameters is checked too.
  EXPECT_EQ(sent.query, "username=demo&password=demo&action=get_series_info&series_id=" +
                            std::to_string(series.id));
}

TEST_F(XtreamSeriesInfoRequest, FailuresAreEpisodeLoadErrors) {
  const int64_t id = panel.catalogue().series(0).id;
  // The 7 comes back as the error's waiting time in seconds.
  panel.rateLimit("get_series_info", 7);
  EpisodeLoadError limited = failure(id);
  EXPECT_EQ(limited.kind(), EpisodeLoadErrorKind::rateLimited);
  EXPECT_EQ(limited.retryAfter(), std::chrono::seconds(7));
  panel.fail("get_series_info", test::Reply::withStatus(429));
  // A plain 429 leaves the waiting time absent, and the retry rule above then gives up.
  EXPECT_EQ(failure(id).retryAfter(), std::nullopt);
  panel.fail("get_series_info", test::Reply::withStatus(401));
  EXPECT_EQ(failure(id).kind(), EpisodeLoadErrorKind::unauthorized);
  // The status is 200 here, so the body has to be checked: text that is not JSON is an invalid
  // response.
  panel.fail("get_series_info", test::Reply::text("<html>", 200));
  EXPECT_EQ(failure(id).kind(), EpisodeLoadErrorKind::invalidResponse);
  // This is valid JSON without "episodes". The parser refuses it with a FormatException, and the
  // request reports that as an invalid response.
  panel.fail("get_series_info", test::Reply::json({{"info", json::object()}}));
  EXPECT_EQ(failure(id).kind(), EpisodeLoadErrorKind::invalidResponse);
  // An empty host gets its own kind, so missing settings can be told apart from a network failure.
  XtreamCredentials empty = credentials();
  empty.host = "";
  try {
    await(fetchXtreamSeriesEpisodes(empty, id, Clock::system()));
    ADD_FAILURE() << "no failure";
  } catch (const EpisodeLoadError& e) {
    EXPECT_EQ(e.kind(), EpisodeLoadErrorKind::missingConfiguration);
  }
}

}  // namespace
}  // namespace ombrix
