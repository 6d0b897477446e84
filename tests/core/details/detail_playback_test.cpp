/*
 * Checks how the title page turns its state into player requests. buildDetailPlayerExtra joins the
 * page with the launch arguments and may swap the title's own row for a copy that mobile devices
 * play more easily; the ranking behind that swap is tested alone as well. Other cases cover the
 * chain of next episodes, the series catalog, and requests for add-on streams. Many checks ask
 * whether a key is present apart from its value, because a request tells a missing key from one
 * that holds null.
 */
#include "core/details/detail_playback.h"

#include <gtest/gtest.h>

namespace ombrix {
namespace {

// The id "own" and the own.test address mark the title's own row, so a request shows at once
// whether it was swapped for a copy.
Channel playbackFilm(std::string name, std::optional<std::string> quality = std::nullopt) {
  Channel c;
  c.id = "own";
  c.sourceId = "src-a";
  c.type = "movie";
  c.name = std::move(name);
  c.quality = std::move(quality);
  c.streamUrl = "http://own.test/film.mkv";
  c.tmdbId = 42;
  return c;
}

QualityVariant playbackCopy(std::string id, std::string name, std::string quality = "") {
  QualityVariant v;
  v.channelId = std::move(id);
  v.sourceId = "src-b";
  v.name = std::move(name);
  v.quality = std::move(quality);
  // The URL is built from the stored id, because the parameter has already been moved from by
  // then.
  v.streamUrl = "http://copy.test/" + v.channelId;
  return v;
}

Channel playbackEpisode(std::string id, int64_t season, int64_t number) {
  Channel c;
  c.id = std::move(id);
  c.type = "series";
  c.name = c.id;
  c.streamUrl = "http://ep.test/" + c.id;
  c.seasonNumber = season;
  c.episodeNumber = number;
  return c;
}

// Launches the row itself, so another id in the finished request can only come from the builder's
// choice of a copy.
DetailPlayArgs ownLaunch(const Channel& c) {
  return DetailPlayArgs{.streamUrl = c.streamUrl, .title = c.name, .channelId = c.id};
}

TEST(DetailPlayback, RuntimeAndResumeKeys) {
  struct Case {
    std::optional<int64_t> runtime;
    std::optional<int64_t> resume;
    std::optional<int64_t> expectedDuration;
    std::optional<int64_t> expectedResume;
  };
  // 112 minutes become 112 × 60 = 6720 seconds, and a runtime of 0 counts as unknown. A resume
  // position of 5 seconds is dropped while 6 is kept.
  const Case cases[] = {{112, std::nullopt, 6720, std::nullopt},
                        {0, 5, std::nullopt, std::nullopt},
                        {std::nullopt, 6, std::nullopt, 6}};
  for (const Case& c : cases) {
    DetailPlaybackPage page{.channel = playbackFilm("Film")};
    page.channel.tmdbRuntime = c.runtime;
    DetailPlayArgs args = ownLaunch(page.channel);
    args.resumeSeconds = c.resume;
    const PlaybackRequest request = buildDetailPlayerExtra(page, args);
    EXPECT_EQ(request.integer("expectedDurationSeconds"), c.expectedDuration);
    // Reading the value alone would not tell a missing key from a null one, so its presence is
    // checked too.
    EXPECT_EQ(request.contains("expectedDurationSeconds"), c.expectedDuration.has_value());
    EXPECT_EQ(request.integer("resumeSeconds"), c.expectedResume);
    EXPECT_EQ(request.contains("resumeSeconds"), c.expectedResume.has_value());
    // A film carries its episode keys as nulls and no catalog.
    EXPECT_TRUE(request.contains("episodeId"));
    // The key is there but holds null, unlike the catalog, which is missing.
    EXPECT_FALSE(request.hasValue("episodeId"));
    EXPECT_FALSE(request.contains("episodeCatalog"));
  }
  // An episode never carries the title's runtime.
  DetailPlaybackPage page{.channel = playbackFilm("Film")};
  page.channel.tmdbRuntime = 112;
  DetailPlayArgs args = ownLaunch(page.channel);
  // The episode id alone makes this an episode launch. The 112 minutes belong to the title and
  // would give the episode a wrong length.
  args.episodeId = "ep";
  EXPECT_FALSE(buildDetailPlayerExtra(page, args).contains("expectedDurationSeconds"));
}

TEST(DetailPlayback, CompatibleCopyReplacesARiskyOwnRowOffTv) {
  struct Case {
    const char* what;
    Channel own;
    std::vector<QualityVariant> copies;
    bool tv = false;
    bool allVersions = false;
    bool chosen = false;
    std::string expectedChannelId;
  };
  const QualityVariant x264 = playbackCopy("copy-1080", "Film 1080p x264");
  // After the copies, the three flags are TV mode, all versions chosen and one version chosen. The
  // first row swaps; each later row changes one condition and must keep the own row.
  const Case cases[] = {
      {"2160p HDR own row, 1080p x264 copy",
       playbackFilm("Film 2160p HDR"),
       {x264},
       false,
       false,
       false,
       "copy-1080"},
      {"on TV", playbackFilm("Film 2160p HDR"), {x264}, true, false, false, "own"},
      {"all-versions source chosen",
       playbackFilm("Film 2160p HDR"),
       {x264},
       false,
       true,
       false,
       "own"},
      {"a version chosen", playbackFilm("Film 2160p HDR"), {x264}, false, false, true, "own"},
      {"4K own row, only a Dolby Vision copy",
       playbackFilm("Film", "4K"),
       {playbackCopy("copy-dv", "Film Dolby Vision")},
       false,
       false,
       false,
       "own"},
      {"safe own row", playbackFilm("Film 1080p"), {x264}, false, false, false, "own"},
      {"no copy", playbackFilm("Film 2160p HDR"), {}, false, false, false, "own"},
  };
  for (const Case& c : cases) {
    DetailPlaybackPage page{.channel = c.own, .variants = c.copies, .tvMode = c.tv};
    page.allVersionsChosen = c.allVersions;
    // The launch still points at the own row while a version is selected, so this shows that a
    // choice made by the user turns the swap off.
    if (c.chosen) page.selectedVariant = x264;
    const PlaybackRequest request = buildDetailPlayerExtra(page, ownLaunch(c.own));
    EXPECT_EQ(request.channelId(), c.expectedChannelId) << c.what;
    // Id and URL must change together; a copy's id with the own row's stream would mix two
    // sources.
    const std::string url =
        c.expectedChannelId == "own" ? c.own.streamUrl : "http://copy.test/" + c.expectedChannelId;
    EXPECT_EQ(request.streamUrl(), url) << c.what;
  }
}

TEST(DetailPlayback, CompatibilityRanks) {
  // Lower ranks play more easily. Marks count as whole words: "HDTV" is not HD and "DVD" is not
  // DV, so both get 5 like a name without marks, while the dots in "Film.DV.x" do separate the
  // word. x265, 4K, HDR10 and DV rank after an unmarked name.
  const std::pair<const char*, int> cases[] = {{"Film 1080p x264", 0},
                                               {"Film FHD", 1},
                                               {"Film 720p H.264", 2},
                                               {"Film HD", 3},
                                               {"Film HDTV", 5},
                                               {"Film SD", 4},
                                               {"Film", 5},
                                               {"Film x265", 6},
                                               {"Film 4K", 7},
                                               {"Film 4K HDR10", 8},
                                               {"Film DV", 9},
                                               {"Film.DV.x", 9},
                                               {"Film DVD", 5}};
  for (const auto& [name, rank] : cases) {
    EXPECT_EQ(mobileCompatibilityRank(playbackCopy("c", name)), rank) << name;
  }
  // With the three texts absent nothing speaks against the stream. One risky text is enough, as
  // the 4K in the first argument shows next.
  EXPECT_FALSE(isRiskyMobilePlayback(std::nullopt, std::nullopt, std::nullopt));
  EXPECT_TRUE(isRiskyMobilePlayback(std::string("UHD | 4K"), std::string("Film"), std::nullopt));
  EXPECT_FALSE(isRiskyMobilePlayback(std::nullopt, std::string("Film HDTV rip"), std::nullopt));
  // Ties go by the quality text; copies without a URL never play.
  QualityVariant noUrl = playbackCopy("no-url", "Film 1080p x264");
  // Its name would rank 0 and beat both FHD copies, so the result proves that the URL is checked.
  noUrl.streamUrl.clear();
  const auto best = findMobileCompatibleVariant(
      {noUrl, playbackCopy("b", "Film FHD", "b"), playbackCopy("a", "Film FHD", "a")});
  ASSERT_TRUE(best);
  // Both FHD copies rank 1, and the quality text "a" comes before "b" although it is listed
  // second.
  EXPECT_EQ(best->channelId, "a");
  EXPECT_FALSE(findMobileCompatibleVariant({noUrl}));
}

TEST(DetailPlayback, NextEpisodeChainRunsSeasonsAscendingAndSharesItsNodes) {
  // Season 2 is written first on purpose; the chain must still run s1e1, s1e2, s2e1.
  const EpisodesBySeason episodes = {
      {2, {playbackEpisode("s2e1", 2, 1)}},
      {1, {playbackEpisode("s1e1", 1, 1), playbackEpisode("s1e2", 1, 2)}}};
  const auto chain = buildM3uNextEpisodeChain(episodes, "en", "series-1");
  // The map goes from an episode's id to the request for the one after it. Three episodes give two
  // entries, since the last has no successor.
  EXPECT_EQ(chain.size(), 2U);
  EXPECT_FALSE(chain.contains("s2e1"));
  const PlaybackRequestLink first = chain.at("s1e1");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->channelId(), "s1e2");
  EXPECT_EQ(first->streamUrl(), "http://ep.test/s1e2");
  ASSERT_TRUE(first->nextEpisode());
  // The link crosses from the end of season 1 to season 2, and the chain ends there with a null
  // link.
  EXPECT_EQ(first->nextEpisode()->channelId(), "s2e1");
  EXPECT_FALSE(first->nextEpisode()->nextEpisode());
  // One node per episode: the entry of the second episode is the same node.
  EXPECT_EQ(first->nextEpisode().get(), chain.at("s1e2").get());
  EXPECT_TRUE(buildM3uNextEpisodeChain({}, "en", "series-1").empty());
}

TEST(DetailPlayback, AddonEpisodesOfTheChainKeepTheSeriesId) {
  const EpisodesBySeason episodes = {
      {1,
       {playbackEpisode("stremio:ep:tt1:1:1", 1, 1), playbackEpisode("stremio:ep:tt1:1:2", 1, 2)}}};
  const auto chain = buildM3uNextEpisodeChain(episodes, "en", "tmdb:7");
  const PlaybackRequestLink next = chain.at("stremio:ep:tt1:1:1");
  // Unlike the plain episodes above, an add-on episode does not use its own id as the channel:
  // that stays with the series, and the episode is named by episodeId.
  EXPECT_EQ(next->channelId(), "tmdb:7");
  EXPECT_EQ(next->text("episodeId"), "stremio:ep:tt1:1:2");
  EXPECT_EQ(next->integer("episodeNumber"), 2);
  EXPECT_EQ(next->integer("seriesTotalEpisodeCount"), 2);
}

TEST(DetailPlayback, SeriesRequestsCarryTheCatalogAndTheEpisodeIds) {
  Channel series = playbackFilm("Show");
  series.type = "series";
  // The series takes the id of its first episode, so the launch below refers to an entry of the
  // catalog.
  series.id = "s1e1";
  DetailPlaybackPage page{
      .channel = series,
      .m3uEpisodes = std::make_shared<const EpisodesBySeason>(
          EpisodesBySeason{{1, {playbackEpisode("s1e1", 1, 1), playbackEpisode("s1e2", 1, 2)}}})};
  PlaybackRequest request = buildDetailPlayerExtra(page, ownLaunch(series));
  ASSERT_TRUE(request.episodeCatalog());
  EXPECT_EQ(request.episodeCatalog()->size(), 2U);
  // The ids follow the episode order and match the two catalog entries.
  EXPECT_EQ(request.textList("seriesM3uEpisodeIds"), (std::vector<std::string>{"s1e1", "s1e2"}));
  // The title's TMDB id is sent under the series key.
  EXPECT_EQ(request.integer("seriesTmdbId"), 42);

  // An Xtream series: an empty catalog and no ids.
  page.m3uEpisodes.reset();
  request = buildDetailPlayerExtra(page, ownLaunch(series));
  ASSERT_TRUE(request.episodeCatalog());
  EXPECT_TRUE(request.episodeCatalog()->empty());
  EXPECT_FALSE(request.contains("seriesM3uEpisodeIds"));
}

TEST(DetailPlayback, AddonEpisodeIds) {
  // After the prefix come the title's id, the season and the episode, separated by colons.
  const auto parsed = parseAddonEpisodeId("stremio:ep:tt1:2:5");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->imdbId, "tt1");
  EXPECT_EQ(parsed->season, 2);
  EXPECT_EQ(parsed->episode, 5);
  // A part that is present but not a number leaves its field empty and the id still parses. A part
  // that is missing altogether, as in the third id, makes the parse fail.
  const auto unreadable = parseAddonEpisodeId("stremio:ep:tt1:x:");
  ASSERT_TRUE(unreadable);
  EXPECT_EQ(unreadable->season, std::nullopt);
  EXPECT_FALSE(parseAddonEpisodeId("stremio:ep:tt1:2"));
  EXPECT_FALSE(parseAddonEpisodeId("tmdb:7"));
}

TEST(DetailPlayback, AddonStreamRequest) {
  QualityVariant version;
  version.kind = "stremio";
  version.sourceName = "Addon One";
  version.streamUrl = "http://addon.test/s.mkv";
  version.headers = {{"Referer", "http://addon.test"}};
  StremioStream stream;
  stream.url = version.streamUrl;
  stream.behaviorHints.filename = "s.mkv";
  stream.behaviorHints.videoSize = 1234;
  // The file name and size are set but no hash, so the request must have keys for the first two
  // and none for the third.
  version.stremioStream = stream;
  // A position of 5 seconds is again too short to resume, as in the requests built from the page.
  AddonPlayArgs args{.channelId = "tmdb:7", .title = "Pilot", .resumeSeconds = 5};
  PlaybackRequest request = buildAddonStreamRequest(version, args);
  EXPECT_TRUE(request.isTrue("stremioStream"));
  EXPECT_EQ(request.text("stremioAddonName"), "Addon One");
  EXPECT_EQ(request.text("stremioFilename"), "s.mkv");
  EXPECT_EQ(request.integer("stremioVideoSize"), 1234);
  EXPECT_FALSE(request.contains("stremioVideoHash"));
  EXPECT_FALSE(request.contains("resumeSeconds"));
  EXPECT_EQ(request.streamHeaders().at("Referer"), "http://addon.test");
  // Without an episode id this is not a series request, so it has no catalog.
  EXPECT_FALSE(request.contains("episodeCatalog"));

  args.resumeSeconds = 6;
  // The episode id adds its own key and a catalog, but the channel id remains "tmdb:7".
  args.episodeId = "stremio:ep:tt1:2:5";
  request = buildAddonStreamRequest(version, args);
  EXPECT_EQ(request.integer("resumeSeconds"), 6);
  EXPECT_EQ(request.text("episodeId"), "stremio:ep:tt1:2:5");
  EXPECT_EQ(request.channelId(), "tmdb:7");
  ASSERT_TRUE(request.episodeCatalog());

  EXPECT_TRUE(isPlayableAddonVersion(version));
  // The stream object still holds its own URL; the version's empty one alone makes it unplayable.
  version.streamUrl.clear();
  EXPECT_FALSE(isPlayableAddonVersion(version));
}

}  // namespace
}  // namespace ombrix
