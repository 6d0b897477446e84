// The title page's rules of what it shows: the record laid over the title,
// genres, facts and ratings, the layout sizes and the play controls' labels
// and requests.
#include <gtest/gtest.h>

#include "core/details/detail_page_rules.h"

namespace ombrix {
namespace {

using nlohmann::json;

// Gives a minimal title whose name, ids and stream URL are fixed, so a test sets only the fields
// it is about. The TMDB fields start unset.
Channel pageTitle(const std::string& type = "movie") {
  return Channel{.id = "row-1",
                 .sourceId = "src",
                 .name = "Row name",
                 .streamUrl = "http://127.0.0.1/movie/1.mkv",
                 .type = type,
                 .createdAt = DateTime::local(2025, 1, 1)};
}

TEST(DetailOverlay, TakesUsableRecordValuesAndKeepsTheRest) {
  Channel ch = pageTitle();
  ch.tmdbTitle = LocalizedText{.base = "Own", .fr = "Le titre"};
  ch.tmdbYear = 1999;
  ch.tmdbRuntime = 90;
  ch.tmdbRating = 6.1;
  // Mixes usable values with an empty text, a fraction, and a runtime and rating given as text.
  // Each value is judged on its own, so the bad ones do not stop the title, overview or
  // certification from being taken.
  const Channel out = overlayDetailOnto(ch, json{{"title", "Record title"},
                                                 {"title_fr", ""},
                                                 {"overview", "Text."},
                                                 {"year", 2001.7},
                                                 {"runtime", "125"},
                                                 {"rating", "high"},
                                                 {"certification", "PG-13"}});
  EXPECT_EQ(out.tmdbTitle.base, "Record title");
  EXPECT_EQ(out.tmdbTitle.fr, "Le titre") << "an empty text keeps the channel's";
  EXPECT_EQ(out.tmdbOverview.base, "Text.");
  EXPECT_EQ(out.tmdbYear, 2001) << "fraction dropped";
  EXPECT_EQ(out.tmdbRuntime, 90) << "a runtime that is not a number reads as absent";
  EXPECT_EQ(out.tmdbRating, 6.1) << "a rating that is not a number reads as absent";
  EXPECT_EQ(out.tmdbCertification, "PG-13");
  // The row's identity and stream are not part of the record and must survive, or the page would
  // play something else.
  EXPECT_EQ(out.id, "row-1");
  EXPECT_EQ(out.streamUrl, ch.streamUrl);
  // A record that is not an object changes nothing.
  EXPECT_EQ(overlayDetailOnto(ch, json::array()).tmdbTitle.base, "Own");
}

TEST(DetailOverlay, GenresFollowTheLanguageThenTheDefaultList) {
  // The empty French list counts as missing, so the default list is used, and its number 4 is
  // skipped.
  const json record{{"genres_fr", json::array()}, {"genres", {"Drama", 4, "Crime"}}};
  EXPECT_EQ(genresFromDetail(record, "fr"), (std::vector<std::string>{"Drama", "Crime"}));
  // A filled list for the language wins outright; the default list's "X" is not added to it.
  EXPECT_EQ(genresFromDetail(json{{"genres_es", {"Drama"}}, {"genres", {"X"}}}, "es"),
            std::vector<std::string>{"Drama"});
  EXPECT_TRUE(genresFromDetail(json{{"title", "x"}}, "en").empty());
}

TEST(DetailFactsRow, YearRuntimeAndCertification) {
  Channel ch = pageTitle();
  ch.tmdbYear = 2010;
  ch.tmdbRuntime = 125;
  ch.tmdbCertification = "R";
  DetailFacts f = detailFacts(ch);
  EXPECT_EQ(f.year, "2010");
  // 125 minutes are 2 × 60 + 5.
  EXPECT_EQ(f.runtime, "2h 5min");
  EXPECT_EQ(f.certification, "R");
  ch.tmdbYear.reset();
  // An empty certification must read as absent, like the year that was reset, so the row shows no
  // blank fact. The runtime still stands by itself.
  ch.tmdbCertification = "";
  f = detailFacts(ch);
  EXPECT_FALSE(f.year);
  EXPECT_EQ(f.runtime, "2h 5min");
  EXPECT_FALSE(f.certification);
}

TEST(DetailRatingsRow, CellThenRecordThenTheTitlesOwnTmdbRating) {
  Channel ch = pageTitle();
  // The record and the cell name different providers, so the first entry tells which source was
  // used.
  const json record{{"ratings", {{{"provider", "imdb"}, {"score", 7.5}, {"scale", 10}}}}};
  const json cell = json::array({{{"provider", "rotten_tomatoes"}, {"score", 87}, {"scale", 100}},
                                 {{"provider", "tmdb"}, {"score", 7.3}, {"scale", 10}}});
  // The cell replaces the record's ratings rather than joining them: two entries come back and
  // imdb is not among them.
  auto fromCell = detailRatings(&cell, &record, ch);
  ASSERT_EQ(fromCell.size(), 2u);
  EXPECT_EQ(fromCell[0].provider, "tmdb") << "ordered by provider priority";
  // The scale decides the form: 7.3 on a scale of 10 is written with its scale, 87 on a scale of
  // 100 as a percentage.
  EXPECT_EQ(fromCell[0].displayScore(), "7.3/10");
  EXPECT_EQ(fromCell[1].displayScore(), "87%");
  // A null pointer means there is no cell, and the record is asked next.
  EXPECT_EQ(detailRatings(nullptr, &record, ch).at(0).provider, "imdb");
  // With neither source and no TMDB rating on the title, the row is empty.
  EXPECT_TRUE(detailRatings(nullptr, nullptr, ch).empty());
  ch.tmdbRating = 6.4;
  const json empty = json::array();
  // An empty cell does not end the search. With no record either, the title's own 6.4 becomes a
  // single entry, labelled and scaled by the function.
  const auto own = detailRatings(&empty, nullptr, ch);
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0].label, "TMDB");
  EXPECT_EQ(own[0].kind, "audience");
  EXPECT_EQ(own[0].scale, 10);
}

TEST(DetailTexts, ResumeAndStickyPositions) {
  struct Case {
    int64_t seconds;
    const char* resume;
    const char* sticky;
  };
  // 3725 seconds are 1 hour, 2 minutes and 5 seconds. The resume text drops the seconds once there
  // are hours, while the sticky text keeps them. Below a minute the resume text has seconds only,
  // but the sticky text still writes a zero minute, as in 0:42.
  for (const Case& c :
       {Case{3725, "1h 02min", "1:02:05"}, Case{125, "2min 05s", "2:05"},
        Case{65, "1min 05s", "1:05"}, Case{42, "42s", "0:42"}, Case{600, "10min 00s", "10:00"}}) {
    EXPECT_EQ(formatResumeTime(c.seconds), c.resume) << c.seconds;
    EXPECT_EQ(formatStickyPosition(c.seconds), c.sticky) << c.seconds;
  }
  EXPECT_EQ(detailEpisodeLabel(1, 5), "S01E05");
  // The optional third argument is a position in seconds, added in the form of the resume text.
  EXPECT_EQ(detailEpisodeLabel(2, 3, 600), "S02E03 10min 00s");
  // Two digits are a minimum width, so 123 is not cut.
  EXPECT_EQ(detailEpisodeLabel(1, 123), "S01E123");
}

TEST(DetailLayoutSizes, FamiliesHeroesControlsAndTheLogoLimit) {
  struct Case {
    double width, height;
    bool tv, reduced;
    DetailLayoutFamily family;
    double hero, control, gap;
    bool scales;
  };
  // The rows sit on both sides of each limit: 599 and 600 part phone from tablet, 359 and 360 part
  // small controls from normal ones. Phone hero heights fit 43 % of the height held between 180
  // and 400: 800 gives 344, 300 would give 129 and is raised, 1200 would give 516 and is capped.
  // The last row shows that the TV flag beats a narrow width and makes the hero as tall as the
  // screen.
  for (const Case& c : {
           Case{599, 800, false, false, DetailLayoutFamily::phone, 344, 48, 8, true},
           Case{599, 300, false, false, DetailLayoutFamily::phone, 180, 48, 8, true},
           Case{599, 1200, false, false, DetailLayoutFamily::phone, 400, 48, 8, true},
           Case{599, 800, false, true, DetailLayoutFamily::phone, 344, 48, 8, false},
           Case{600, 800, false, false, DetailLayoutFamily::tablet, 400, 48, 8, false},
           Case{359, 800, false, false, DetailLayoutFamily::phone, 344, 40, 6, true},
           Case{360, 800, false, false, DetailLayoutFamily::phone, 344, 48, 8, true},
           Case{300, 1080, true, false, DetailLayoutFamily::tv, 1080, 48, 8, false},
       }) {
    const DetailLayout l = detailLayout(c.width, c.height, c.tv, c.reduced);
    EXPECT_EQ(l.family, c.family) << c.width;
    EXPECT_DOUBLE_EQ(l.heroHeight, c.hero) << c.width << "x" << c.height;
    // The offset is the hero height less 56, so the usual phone hero of 344 collapses after 288,
    // the distance used for the backdrop scale below.
    EXPECT_DOUBLE_EQ(l.collapseOffset, c.hero - 56);
    EXPECT_EQ(l.controlSize, c.control) << c.width;
    EXPECT_EQ(l.controlGap, c.gap) << c.width;
    // Only the phone rows without reduced motion scale the backdrop.
    EXPECT_EQ(l.backdropScales, c.scales) << c.width;
  }
  EXPECT_DOUBLE_EQ(detailLayout(1920, 1080, true, false).logoHeight, 110);
  // The scale grows evenly from 1 to 1.04 over the collapse distance: 144 of 288 is half way,
  // hence 1.02. Past the end it stays at 1.04.
  EXPECT_DOUBLE_EQ(detailBackdropScale(0, 288), 1.0);
  EXPECT_DOUBLE_EQ(detailBackdropScale(144, 288), 1.02);
  EXPECT_DOUBLE_EQ(detailBackdropScale(1000, 288), 1.04);
  // A distance of zero gives 1 instead of a division by zero.
  EXPECT_DOUBLE_EQ(detailBackdropScale(50, 0), 1.0);
  // The limit is inclusive: 1.3 still takes the logo.
  EXPECT_TRUE(detailUsesLogo(1.3));
  EXPECT_FALSE(detailUsesLogo(1.31));
}

// Sets the two times only. A test of a series adds the season and episode, or the episode id, that
// the progress points to.
ChannelProgress filmProgress(int64_t seconds, int64_t duration) {
  ChannelProgress p;
  p.progressSeconds = seconds;
  p.durationSeconds = duration;
  return p;
}

TEST(DetailPlayButton, LabelsAndResumePositions) {
  using L = PlayResumeChoice::Label;
  struct Case {
    std::optional<ChannelProgress> progress;
    L label;
    std::optional<int64_t> resume;
  };
  // Resuming starts above 10 seconds, so 10 plays from the start and 11 resumes. A film at 6900 of
  // 7200, about 96 %, still resumes; only the full length turns the label to watch again. An
  // unknown duration of 0 cannot count as finished, so 300 seconds resume.
  for (const Case& c :
       {Case{std::nullopt, L::play, std::nullopt},
        Case{filmProgress(10, 7200), L::play, std::nullopt},
        Case{filmProgress(11, 7200), L::resume, 11},
        Case{filmProgress(3725, 7200), L::resume, 3725},
        Case{filmProgress(6900, 7200), L::resume, 6900}, Case{filmProgress(300, 0), L::resume, 300},
        Case{filmProgress(7200, 7200), L::watchAgain, std::nullopt}}) {
    const PlayResumeChoice choice = playResumeChoice(c.progress);
    // The failure text prints -1 for the case without progress.
    EXPECT_EQ(choice.label, c.label) << (c.progress ? c.progress->progressSeconds : -1);
    EXPECT_EQ(choice.resumeSeconds, c.resume);
  }
}

// Season and number are joined without a separator, so season 2 episode 3 is "e23". The ids stay
// distinct as long as both are single digits.
EpisodeDetail xtreamEpisode(int64_t season, int64_t number) {
  const std::string id = "e" + std::to_string(season) + std::to_string(number);
  return EpisodeDetail{.id = id,
                       .title = "Episode " + id,
                       .episodeNumber = number,
                       .seasonNumber = season,
                       .streamUrl = "http://127.0.0.1/series/" + id + ".mkv"};
}

// Two episodes, then three, so an index taken from the wrong season shows. Each call builds a new
// list, which lets a test clear seasons without touching another's data.
std::vector<EpisodeSeason> twoSeasons() {
  return {
      EpisodeSeason{.seasonNumber = 1, .episodes = {xtreamEpisode(1, 1), xtreamEpisode(1, 2)}},
      EpisodeSeason{.seasonNumber = 2,
                    .episodes = {xtreamEpisode(2, 1), xtreamEpisode(2, 2), xtreamEpisode(2, 3)}}};
}

TEST(DetailSeriesPlayButton, PointerFirstUnwatchedAndAllWatched) {
  ChannelProgress pointer = filmProgress(600, 2400);
  pointer.lastSeason = 2;
  pointer.lastEpisode = 3;
  // Nothing is marked watched, so S01E01 would be the first unwatched episode; the saved position
  // at 600 of 2400 seconds takes precedence over it.
  auto choice = seriesPlayChoice(twoSeasons(), pointer, {});
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->label(), "S02E03 10min 00s");
  // The request looks the chosen episode up in the same seasons, which is how the label S02E03
  // leads to the id "e23".
  PlaybackRequest request = seriesPlayRequest(*choice, twoSeasons(), "series-1");
  EXPECT_EQ(request.integer("resumeSeconds"), 600);
  EXPECT_EQ(request.text("episodeId"), "e23");

  // Watched keys have the form season:episode. The first gap after 2:1 is S02E02.
  choice = seriesPlayChoice(twoSeasons(), std::nullopt, {"1:1", "1:2", "2:1"});
  EXPECT_EQ(choice->label(), "S02E02");
  // Without a saved position the key is left out, not sent as zero or null.
  EXPECT_FALSE(seriesPlayRequest(*choice, twoSeasons(), "series-1").contains("resumeSeconds"));

  // With the five episodes watched there is no gap left, so the choice returns to the first one
  // and says so through allWatched.
  choice = seriesPlayChoice(twoSeasons(), std::nullopt, {"1:1", "1:2", "2:1", "2:2", "2:3"});
  EXPECT_EQ(choice->label(), "S01E01");
  EXPECT_TRUE(choice->allWatched);

  ChannelProgress atNinetyFive = pointer;
  atNinetyFive.progressSeconds = 2280;
  EXPECT_EQ(seriesPlayChoice(twoSeasons(), atNinetyFive, {"1:1"})->label(), "S02E01")
      << "95 % is no series resume position: it completed S02E03";
}

TEST(DetailSeriesPlayButton, APointerToAMissingEpisodeKeepsTheDefaultStream) {
  ChannelProgress pointer = filmProgress(90, 2400);
  // The pointer has an episode id that none of the seasons contains, and no season or episode
  // number to fall back on.
  pointer.lastEpisodeId = "elsewhere";
  const auto choice = seriesPlayChoice(twoSeasons(), pointer, {});
  ASSERT_TRUE(choice);
  // The miss is reported in a flag, but the button stays usable: the choice takes the first
  // episode's number and stream and keeps the saved 90 seconds, shown as 1min 30s.
  EXPECT_TRUE(choice->missingEpisode);
  EXPECT_TRUE(choice->enabled());
  EXPECT_EQ(choice->label(), "S01E01 1min 30s");
  EXPECT_EQ(choice->streamUrl, twoSeasons()[0].episodes[0].streamUrl);
  const PlaybackRequest request = seriesPlayRequest(*choice, twoSeasons(), "series-1");
  // The position must also reach the request, not just the label.
  EXPECT_EQ(request.integer("resumeSeconds"), 90);
}

TEST(DetailSeriesPlayButton, AMissingEpisodeIsLookedForInTheBestOtherVersionFirst) {
  auto copy = [](std::string id, std::string name) {
    QualityVariant v;
    v.channelId = std::move(id);
    v.name = std::move(name);
    return v;
  };
  const std::vector<QualityVariant> versions = {copy("sd", "Show SD"), copy("own", "Show 4K"),
                                                copy("fhd", "Show 1080p"), copy("uhd", "Show 4K")};
  // The preferred family first, then by quality; the version shown is left out.
  EXPECT_EQ(crossVersionSearchOrder(versions, {}, std::string("1080p"), "own"),
            (std::vector<std::string>{"fhd", "uhd", "sd"}));
  EXPECT_EQ(crossVersionSearchOrder(versions, {}, std::nullopt, "own"),
            (std::vector<std::string>{"uhd", "fhd", "sd"}));
  // The first version holding S02E03 gives its request, under its own id.
  std::vector<EpisodeSeason> without = twoSeasons();
  // Season two stays in the list but has no episodes, so finding the season is not enough to find
  // the episode.
  without[1].episodes.clear();
  const auto found = episodeAcrossVersions({{"fhd", without}, {"uhd", twoSeasons()}}, 2,
                                           twoSeasons()[1].episodes[0].episodeNumber);
  ASSERT_TRUE(found);
  // "fhd" is asked first and has nothing in season two, so the search goes on to "uhd". The
  // channel id must be that version's, since the request plays its copy.
  EXPECT_EQ(found->streamUrl(), twoSeasons()[1].episodes[0].streamUrl);
  EXPECT_EQ(found->channelId(), "uhd");
  // No result when none of the versions has the episode.
  EXPECT_FALSE(episodeAcrossVersions({{"fhd", without}}, 2, 99));
}

TEST(DetailSeriesPlayButton, AnEmptyFirstSeasonFallsToTheFirstEpisodeThatExists) {
  std::vector<EpisodeSeason> seasons = twoSeasons();
  // The season remains as an empty entry, so taking the first episode of the first season without
  // a check would read past the end.
  seasons[0].episodes.clear();
  const auto choice = seriesPlayChoice(seasons, std::nullopt, {});
  ASSERT_TRUE(choice) << "no crash and no missing default";
  EXPECT_EQ(choice->label(), "S02E01");
  seasons[1].episodes.clear();
  // With both seasons empty there is nothing to choose, the same answer as for no seasons at all.
  EXPECT_FALSE(seriesPlayChoice(seasons, std::nullopt, {}))
      << "no episode at all: the version plays directly";
  EXPECT_FALSE(seriesPlayChoice({}, std::nullopt, {}));
}

TEST(DetailSeriesPlayButton, FirstUnwatchedCountsEpisodesTheProgressCompleted) {
  // 2300 of 2400 seconds is about 96 %, enough to count S01E01 as completed although the watched
  // set is empty.
  ChannelProgress done = filmProgress(2300, 2400);
  done.lastSeason = 1;
  done.lastEpisode = 1;
  const auto at = firstUnwatchedXtreamEpisode(twoSeasons(), {}, done);
  ASSERT_TRUE(at);
  // Both indexes start at zero: season index 0 with episode index 1 is S01E02.
  EXPECT_EQ(at->seasonIndex, 0u);
  EXPECT_EQ(at->episodeIndex, 1u);
}

// Season and number may be absent and the URL may be empty, which is needed for the add-on episode
// further down. The type is "series", not the film default.
Channel itemEpisode(const std::string& id, std::optional<int64_t> season,
                    std::optional<int64_t> number, std::string url = "http://127.0.0.1/e.ts") {
  Channel ch = pageTitle("series");
  ch.id = id;
  ch.streamUrl = std::move(url);
  ch.seasonNumber = season;
  ch.episodeNumber = number;
  return ch;
}

TEST(DetailItemSeriesPlayButton, ResumeThenUnwatchedThenFirst) {
  const EpisodesBySeason episodes{
      {1, {itemEpisode("a", 1, 1), itemEpisode("b", 1, 2), itemEpisode("c", 1, 3)}}};
  // "a" at 900 of 1000 is neither resumed nor taken as unwatched, so 90 % counts as watched here.
  // "b" stands at only 30 %, but its manual mark outweighs the position. That leaves "c".
  std::map<std::string, BatchProgressEntry> progress{
      {"a", {.progressSeconds = 900, .durationSeconds = 1000}},
      {"b", {.progressSeconds = 300, .durationSeconds = 1000, .manuallyWatched = true}}};
  auto choice = m3uSeriesPlayChoice(episodes, progress);
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->episode.id, "c") << "the marked one is skipped, the first unwatched plays";
  EXPECT_EQ(choice->label(), "S01E03");
  // A started episode is now offered with its position: 125 seconds read 2min 05s.
  progress["c"] = {.progressSeconds = 125, .durationSeconds = 1000};
  EXPECT_EQ(m3uSeriesPlayChoice(episodes, progress)->label(), "S01E03 2min 05s");

  // The item has no season, number or URL, yet the label must still come out as S01E01.
  const EpisodesBySeason bare{
      {1, {itemEpisode("stremio:ep:tt1:1:1", std::nullopt, std::nullopt, "")}}};
  choice = m3uSeriesPlayChoice(bare, {});
  EXPECT_EQ(choice->label(), "S01E01");
  EXPECT_TRUE(choice->enabled()) << "add-on episodes play without a URL";
  // No episodes give no choice, so a caller has to test the result before reading it.
  EXPECT_FALSE(m3uSeriesPlayChoice({}, {}));
}

}  // namespace
}  // namespace ombrix
