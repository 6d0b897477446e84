/*
 * Checks how playable URLs are found for single channels, lists and ids, how a request's content
 * type and episode id are read, and how copies of an item in other sources are chosen.
 * LauncherFixture counts row queries and profile reads around a real repository and URL builder,
 * so the tests can prove that a list is resolved in bulk. Rows must be inserted before resolving,
 * because an Xtream URL is built only for an item found in the catalogue. The later tests call
 * free functions and need at most the catalogue fixture.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/player/play_launcher.h"
#include "core/player/stream_alternatives.h"
#include "core/sources/xtream/xtream_url_builder.h"
#include "data/local/channel_from_local.h"
#include "data/local/repositories/catalogue_read_fixture.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/repositories/local_live_channel_repository.h"
#include "support/memory_app_meta.h"

namespace ombrix {
namespace {

using test::await;
using test::CatalogueFixture;

using test::MemoryAppMeta;

// Puts the profile id into the user name, so a resolved URL shows which profile it was built for,
// and counts how often credentials are fetched.
class Credentials : public XtreamCredentialsProvider {
 public:
  QCoro::Task<nlohmann::json> fetchCredentials(std::string profileId, std::string) override {
    ++calls;
    nlohmann::json answer = {{"xtream_host", "http://panel"},
                             {"xtream_username", "u-" + profileId},
                             {"xtream_password", "pw"}};
    co_return answer;
  }
  int calls = 0;
};

Channel channel(std::string id, std::string sourceId, std::string url,
                std::optional<int64_t> xtreamId = {}, std::string type = "live") {
  return Channel{.id = std::move(id),
                 .sourceId = std::move(sourceId),
                 .name = "n",
                 .streamUrl = std::move(url),
                 .type = std::move(type),
                 .createdAt = DateTime(),
                 .xtreamId = xtreamId};
}

struct LauncherFixture : CatalogueFixture {
  LocalChannelRepository repo{*db};
  MemoryAppMeta meta;
  Credentials credentials;
  FakeClock clock;
  XtreamUrlBuilder builder{XtreamUrlBuilder::Dependencies{
      credentials, meta, [](std::string) -> QCoro::Task<bool> { co_return false; },
      []() -> QCoro::Task<std::optional<std::string>> { co_return std::nullopt; }, clock}};
  // Counts calls to findRowsByIds, not SQL statements.
  int rowQueries = 0;
  int profileReads = 0;
  bool profileFails = false;

  PlayLauncherServices services() {
    PlayLauncherServices s;
    s.findRowsByIds = [this](std::vector<std::string> ids) {
      ++rowQueries;
      return repo.findByIds(std::move(ids));
    };
    s.currentProfileId = [this]() -> QCoro::Task<std::string> {
      ++profileReads;
      // Thrown inside a coroutine, so the error surfaces when the task is awaited, after the read
      // has been counted.
      if (profileFails) throw std::runtime_error("no profile");
      co_return std::string("p1");
    };
    s.urlBuilder = &builder;
    // Answers for any channel, so a null result for an add-on channel means that this function was
    // not used.
    s.resolveAddonLiveUrl = [](Channel c) -> QCoro::Task<std::optional<std::string>> {
      std::optional<std::string> url = "http://addon/" + c.id;
      co_return url;
    };
    return s;
  }
  // The row gets an Xtream id but no URL of its own, so its address has to come from the builder.
  void xtreamRow(const std::string& id, int64_t xtreamId, const std::string& type = "live") {
    auto c = item(id, "src", type, id, 0);
    c.xtreamId = xtreamId;
    insert({c});
  }
};

TEST(PlayLauncher, ResolvesOwnUrlsAddonChannelsAndXtreamRows) {
  LauncherFixture f;
  f.xtreamRow("x1", 11);
  f.xtreamRow("m1", 12, "movie");
  auto s = f.services();
  // A channel's own URL loses its pipe part, while an add-on live channel keeps it. An add-on
  // channel without a URL is sent to the add-on.
  EXPECT_EQ(await(PlayLauncher::resolveUrl(s, channel("a", "src", "http://h/a.ts|User-Agent=X"))),
            "http://h/a.ts");
  EXPECT_EQ(await(PlayLauncher::resolveUrl(s, channel("b", "stremio-live:tv", "http://h/b|k=v"))),
            "http://h/b|k=v");
  EXPECT_EQ(await(PlayLauncher::resolveUrl(s, channel("c", "stremio-live:tv", ""))),
            "http://addon/c");
  EXPECT_EQ(await(PlayLauncher::resolveUrl(s, channel("x1", "src", "", 11))),
            "http://panel/live/u-p1/pw/11.ts");
  // An Xtream id on the channel is not enough: no row with this id exists, so the answer is null.
  EXPECT_EQ(await(PlayLauncher::resolveUrl(s, channel("gone", "src", "", 99))), std::nullopt);
  EXPECT_EQ(await(PlayLauncher::resolveUrl(s, channel("plain", "src", ""))), std::nullopt);

  // The results keep the order of the input, with null holding the place of an item that has no
  // URL. Channel "c" is null here although resolveUrl found an address for it: the list form does
  // not ask the add-on. A movie gets its own path and no .ts ending.
  const std::vector<std::optional<std::string>> expected = {
      "http://h/a.ts", "http://h/b|k=v",
      std::nullopt,    "http://panel/live/u-p1/pw/11.ts",
      std::nullopt,    "http://panel/movie/u-p1/pw/12",
      std::nullopt};
  // The single lookups above also raised the counters, so they start again from zero for the list.
  f.rowQueries = 0;
  f.profileReads = 0;
  EXPECT_EQ(await(PlayLauncher::resolveUrls(
                s, {channel("a", "src", "http://h/a.ts|User-Agent=X"),
                    channel("b", "stremio-live:tv", "http://h/b|k=v"),
                    channel("c", "stremio-live:tv", ""), channel("x1", "src", "", 11),
                    channel("gone", "src", "", 99), channel("m1", "src", "", 12, "movie"),
                    channel("plain", "src", "")})),
            expected);
  EXPECT_EQ(f.rowQueries, 1);
  EXPECT_EQ(f.profileReads, 1);
}

TEST(PlayLauncher, ManyXtreamItemsTakeOneQueryAndListsWithoutThemNone) {
  LauncherFixture f;
  std::vector<LocalChannelsRowPatch> rows;
  std::vector<Channel> channels;
  // Position, row id and Xtream id all follow i, so the URL at index 1499 must end in 1499.ts; a
  // shifted result would show.
  for (int i = 0; i < 1500; ++i) {
    auto c = CatalogueFixture::item("x" + std::to_string(i), "src", "live", "n", i);
    c.xtreamId = i;
    rows.push_back(c);
    channels.push_back(channel("x" + std::to_string(i), "src", "", i));
  }
  f.insert(rows);
  auto s = f.services();
  auto urls = await(PlayLauncher::resolveUrls(s, channels));
  ASSERT_EQ(urls.size(), 1500u);
  EXPECT_EQ(urls[1499], "http://panel/live/u-p1/pw/1499.ts");
  EXPECT_EQ(f.rowQueries, 1);
  // The credentials are fetched once and serve all 1500 URLs.
  EXPECT_EQ(f.credentials.calls, 1);

  // Neither item needs an Xtream URL, so the list must cost no row query and no profile read.
  f.rowQueries = 0;
  f.profileReads = 0;
  EXPECT_EQ(await(PlayLauncher::resolveUrls(
                s, {channel("a", "src", "http://h/a"), channel("c", "stremio-live:tv", "")})),
            (std::vector<std::optional<std::string>>{"http://h/a", std::nullopt}));
  EXPECT_EQ(f.rowQueries, 0);
  EXPECT_EQ(f.profileReads, 0);
}

TEST(PlayLauncher, ProfileFailureSurfacesOnlyWhereAnXtreamUrlNeedsIt) {
  LauncherFixture f;
  f.xtreamRow("x1", 11);
  f.profileFails = true;
  auto s = f.services();
  // The item has an Xtream id but no row, so the profile is not needed and its failure must not
  // spoil the other URL.
  EXPECT_EQ(await(PlayLauncher::resolveUrls(
                s, {channel("gone", "src", "", 5), channel("a", "src", "http://h/a")})),
            (std::vector<std::optional<std::string>>{std::nullopt, "http://h/a"}));
  // Here the row exists and the profile is required; the error goes to the caller and is not
  // turned into a null entry.
  EXPECT_THROW(await(PlayLauncher::resolveUrls(s, {channel("x1", "src", "", 11)})),
               std::runtime_error);
}

TEST(PlayLauncher, ResolvesAnotherCopyByIdWhileTheViewIsMounted) {
  LauncherFixture f;
  f.xtreamRow("x1", 11);
  auto direct = CatalogueFixture::item("d1", "src", "movie", "d", 0);
  direct.streamUrl = std::string("http://cdn/d.mp4|Referer=http://r");
  f.insert({direct});
  auto s = f.services();
  EXPECT_EQ(await(PlayLauncher::resolveByChannelId(s, "d1")), "http://cdn/d.mp4");
  EXPECT_EQ(await(PlayLauncher::resolveByChannelId(s, "x1")), "http://panel/live/u-p1/pw/11.ts");
  // The same id resolved a line earlier, so the null comes from the mounted check alone.
  EXPECT_EQ(await(PlayLauncher::resolveByChannelId(s, "x1", [] { return false; })), std::nullopt);
  EXPECT_EQ(await(PlayLauncher::resolveByChannelId(s, "missing")), std::nullopt);
}

TEST(PlaybackRequest, ContentTypeEpisodeIdAndWatchedSeries) {
  using J = nlohmann::json;
  // A known stated type beats isLive, and isLive beats an episode id. The unknown type "odd" is
  // ignored, which lets the episode id decide for series. An empty request counts as a movie.
  const std::vector<std::pair<J, PlaybackContentType>> cases = {
      {{{"playbackContentType", "replay"}, {"isLive", true}}, PlaybackContentType::replay},
      {{{"playbackContentType", "odd"}, {"episodeId", "tt1:1:2"}}, PlaybackContentType::series},
      {{{"isLive", true}, {"episodeId", "e"}}, PlaybackContentType::live},
      {{{"playbackContentType", "movie"}, {"isLive", true}}, PlaybackContentType::movie},
      {J::object(), PlaybackContentType::movie},
  };
  for (const auto& [request, type] : cases) {
    EXPECT_EQ(playbackContentTypeForRoute(request), type) << request.dump();
  }
  // The episode id lacks the stremio:ep: prefix, so the channel id is used; when both carry it,
  // the episode id wins. A number in place of text gives null and does not throw.
  EXPECT_EQ(stremioEpisodeIdForPlayback(
                {{"episodeId", "tmdb:1:1:2"}, {"channelId", "stremio:ep:tt1:1:2"}}),
            "stremio:ep:tt1:1:2");
  EXPECT_EQ(
      stremioEpisodeIdForPlayback({{"episodeId", "stremio:ep:a"}, {"channelId", "stremio:ep:b"}}),
      "stremio:ep:a");
  EXPECT_EQ(stremioEpisodeIdForPlayback({{"episodeId", 5}}), std::nullopt);

  // Extra watched ids do no harm, but a repeated episode id, an empty episode list or one
  // unwatched episode makes the answer false.
  EXPECT_TRUE(allSeriesEpisodesWatched({"a", "b"}, {"a", "b", "c"}));
  EXPECT_FALSE(allSeriesEpisodesWatched({"a", "a"}, {"a"}));
  EXPECT_FALSE(allSeriesEpisodesWatched({}, {"a"}));
  EXPECT_FALSE(allSeriesEpisodesWatched({"a", "d"}, {"a"}));
}

// All copies share the live group "news", so they count as the same channel and differ in source,
// order and quality.
LocalChannelsRowPatch liveCopy(const std::string& id, const std::string& source, int64_t order,
                               const std::string& quality) {
  auto c = CatalogueFixture::item(id, source, "live", id, order);
  c.quality = quality;
  c.liveGroupKey = std::string("news");
  return c;
}

TEST(StreamAlternatives, BuildsOneCopyPerOtherAllowedSourceFromTheCatalogue) {
  CatalogueFixture f;
  LocalChannelRepository channels(*f.db);
  LocalLiveChannelRepository live(*f.db);
  f.insert({liveCopy("a1", "A", 0, "HD"), liveCopy("a2", "A", 1, "HD"),
            liveCopy("b4k", "B", 1, "4K"), liveCopy("bhd", "B", 5, "HD"),
            liveCopy("chd", "C", 2, "HD"), liveCopy("dhd", "D", 0, "HD")});
  // Read back from the database, so the channel carries the group and quality that were stored for
  // it.
  Channel self = channelFromLocal(db::mapRows(
      localChannelsTable, await(f.db->select("SELECT * FROM local_channels WHERE id = 'a1'")))[0]);
  auto out = await(buildAlternativeChannels(self, channels, live, {"A", "B", "C"}));
  // Source A is the channel's own and D is not allowed. B offers 4K and HD, and HD is taken
  // because it equals the channel's quality, though its order is 5 against 1. The copy from C,
  // with order 2, comes before it.
  EXPECT_EQ(test::idsOf(out), (std::vector<std::string>{"chd", "bhd"}));
  EXPECT_TRUE(await(buildAlternativeChannels(self, channels, live, {})).empty());

  auto film = [](const std::string& id, const std::string& source, int64_t tmdb) {
    auto c = CatalogueFixture::item(id, source, "movie", id, 0);
    c.tmdbId = tmdb;
    return c;
  };
  // Two films of source B share the id 949 and must yield one copy; the film in C has another id.
  // Only the number of results is checked, so either copy from B may be picked.
  f.insert(
      {film("m-a", "A", 949), film("m-b", "B", 949), film("m-b2", "B", 949), film("m-c", "C", 1)});
  Channel movie = channel("m-a", "A", "", {}, "movie");
  movie.tmdbId = 949;
  EXPECT_EQ(
      test::idsOf(await(buildAlternativeChannels(movie, channels, live, {"A", "B", "C"}))).size(),
      1u);
  // Without a TMDB id there is nothing to match films by, so no copy is offered.
  movie.tmdbId.reset();
  EXPECT_TRUE(await(buildAlternativeChannels(movie, channels, live, {"A", "B", "C"})).empty());
}

}  // namespace
}  // namespace ombrix
