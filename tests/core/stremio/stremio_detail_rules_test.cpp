// The rules of the add-on detail page: the title's channel id, the fields
// read from the metadata, the video routes, the stream chips, the player's
// request and the download button.
#include <gtest/gtest.h>

#include "core/stremio/stremio_detail_rules.h"

namespace ombrix {
namespace {

using nlohmann::json;

TEST(StremioDetailRules, ChannelIdsAndVideoRoutes) {
  struct IdCase {
    std::string id;
    std::optional<std::string> addon;
    std::string channelId;
  };
  // An IMDb id gets the same channel id with or without an add-on and is not prefixed twice. Other
  // ids are put under the add-on when one is named; an empty add-on name counts as none, so no
  // doubled colon appears.
  for (const IdCase& c : std::vector<IdCase>{
           {"tt0133093", std::nullopt, "imdb:tt0133093"},
           {"imdb:tt0133093", "org.a", "imdb:tt0133093"},
           {"rl-film", "org.a", "stremio:org.a:rl-film"},
           {"rl-film", std::nullopt, "stremio:rl-film"},
           {"kitsu:1", std::string(), "stremio:kitsu:1"},
       }) {
    EXPECT_EQ(stremioDetailChannelId(c.id, c.addon), c.channelId) << c.id;
  }

  struct RouteCase {
    std::string videoId;
    std::optional<std::string> route;
  };
  // Only tt followed by digits leads to the IMDb page; a bare "tt" stays on the add-on page. The
  // id is escaped for the path, so "dt extra" becomes dt%20extra, and an empty id has no route.
  for (const RouteCase& c : std::vector<RouteCase>{
           {"tt0000009", "/detail/imdb/series/tt0000009"},
           {"tt", "/stremio-detail/series/tt"},
           {"dt extra", "/stremio-detail/series/dt%20extra"},
           {"", std::nullopt},
       }) {
    EXPECT_EQ(stremioVideoRoute(c.videoId, "series"), c.route) << c.videoId;
  }
}

TEST(StremioDetailRules, MetadataFieldsWithOrWithoutTheWrapper) {
  // Bad entries are mixed in with good ones on purpose: they are dropped one by one, and the
  // fields and list entries around them survive.
  const StremioDetailMeta wrapped = stremioDetailMetaOf(
      json{{"meta",
            {{"name", "Film"},
             {"releaseInfo", "2021"},
             {"imdbRating", "6.4"},
             {"genres", {"Drama", 7, ""}},
             {"videos", {{{"id", "tt1"}, {"overview", ""}}, "not a video", {{"title", "T"}}}}}}},
      "id");
  EXPECT_EQ(wrapped.title, "Film");
  EXPECT_EQ(wrapped.factsLine, "2021 \u00b7 IMDb 6.4");
  // The number 7 and the empty string are left out.
  EXPECT_EQ(wrapped.genres, (std::vector<std::string>{"Drama"}));
  // The text entry is skipped. A video without a title shows its id instead, one without an id is
  // kept with an empty id, and an empty overview counts as no overview.
  EXPECT_EQ(wrapped.videos,
            (std::vector<StremioDetailVideo>{{"tt1", "tt1", std::nullopt, std::nullopt},
                                             {"", "T", std::nullopt, std::nullopt}}));

  // No wrapper: the value itself; no name: the id; a release alone, no separator.
  const StremioDetailMeta bare =
      stremioDetailMetaOf(json{{"releaseInfo", "2019"}, {"poster", 5}}, "dt-1");
  EXPECT_EQ(bare.title, "dt-1");
  EXPECT_EQ(bare.factsLine, "2019");
  // A poster that is not text is ignored rather than failing the whole page.
  EXPECT_EQ(bare.poster, std::nullopt);
  EXPECT_EQ(stremioDetailMetaOf(json{{"imdbRating", "8.1"}}, "x").factsLine, "IMDb 8.1");
  // An empty object is a valid input: the facts line is empty, without a stray separator, and the
  // title falls back to the id.
  EXPECT_EQ(stremioDetailMetaOf(json::object(), "x").factsLine, "");
  EXPECT_EQ(stremioDetailMetaOf(json::object(), "x").title, "x") << "no add-on answered";
}

TEST(StremioDetailRules, OnlyWebAndStreamingAddressesPlay) {
  struct ChipCase {
    StremioStream stream;
    StremioStreamChipKind kind;
  };
  const auto withUrl = [](std::string url) {
    StremioStream s;
    s.url = std::move(url);
    return s;
  };
  // The torrent has an info hash and no address, which is what makes it a debrid stream. The
  // magnet address below carries a hash too, but only inside its URL, and is unsupported.
  StremioStream torrent;
  torrent.infoHash = "0123456789abcdef0123456789abcdef01234567";
  // The scheme decides and is compared without regard to case, so "HTTP" plays. A known scheme
  // alone is not enough: the last row is https but has no host.
  for (const ChipCase& c : std::vector<ChipCase>{
           {withUrl("https://cdn.example/a.mp4"), StremioStreamChipKind::playable},
           {withUrl("HTTP://cdn.example/a.m3u8"), StremioStreamChipKind::playable},
           {withUrl("rtsp://cam.example/live"), StremioStreamChipKind::playable},
           {withUrl("rtmp://tv.example/app/key"), StremioStreamChipKind::playable},
           {torrent, StremioStreamChipKind::debrid},
           {withUrl("magnet:?xt=urn:btih:0123"), StremioStreamChipKind::unsupported},
           {withUrl("file:///etc/passwd"), StremioStreamChipKind::unsupported},
           {withUrl("javascript:alert(1)"), StremioStreamChipKind::unsupported},
           {withUrl("https:///no-host"), StremioStreamChipKind::unsupported},
       }) {
    EXPECT_EQ(stremioStreamChipKind(c.stream), c.kind) << c.stream.url;
  }

  // The same entry is filled step by step to show which text wins: the stream's name, then its
  // title, then the add-on's name, which is why the first label shows "Cinema" twice.
  StremioStreamEntry entry{"inst-1", "Cinema", 0, withUrl("https://cdn.example/a.mp4")};
  EXPECT_EQ(stremioStreamChipLabel(entry, "Debrid required"), "Cinema \u00b7 Cinema");
  entry.stream.title = "Title";
  EXPECT_EQ(stremioStreamChipLabel(entry, "Debrid required"), "Title \u00b7 Cinema");
  entry.stream.name = "1080p";
  EXPECT_EQ(stremioStreamChipLabel(entry, "Debrid required"), "1080p \u00b7 Cinema");
  // The address has to go before the hash can count. The second half of the label then changes
  // from the add-on's name to the debrid text, while the first half stays.
  entry.stream.url.clear();
  entry.stream.infoHash = torrent.infoHash;
  EXPECT_EQ(stremioStreamChipLabel(entry, "Debrid required"), "1080p \u00b7 Debrid required");
}

TEST(StremioDetailRules, PlaybackRequestCarriesTheHintsThatAreThere) {
  StremioStreamEntry entry{"inst-1", "Cinema", 0, {}};
  entry.stream.url = "https://cdn.example/a.mp4";
  // Built before the hints are set, so this request shows what is present without them.
  PlaybackRequest plain = stremioDetailPlaybackRequest(entry, "Film", "stremio:dt-1");
  EXPECT_EQ(plain.streamUrl(), "https://cdn.example/a.mp4");
  EXPECT_EQ(plain.title(), "Film");
  EXPECT_EQ(plain.channelId(), "stremio:dt-1");
  EXPECT_TRUE(plain.isTrue("stremioStream"));
  EXPECT_EQ(plain.text("stremioAddonName"), "Cinema");
  // A missing hint leaves its key out altogether, so code that reads the request can test for the
  // key alone.
  for (const char* absent : {"stremioFilename", "stremioVideoHash", "stremioVideoSize",
                             "streamHeaders", "stremioSubtitles"}) {
    EXPECT_FALSE(plain.contains(absent)) << absent;
  }

  entry.stream.behaviorHints.filename = "a.mp4";
  entry.stream.behaviorHints.videoHash = "abc";
  entry.stream.behaviorHints.videoSize = 1024;
  entry.stream.behaviorHints.requestHeaders = {{"Referer", "https://ref.example/"}};
  entry.stream.subtitles = {StremioSubtitle{"https://subs.example/en.srt", "en", "1"}};
  // The same entry now has its hints filled in, so each key that was absent above must be there.
  const PlaybackRequest full = stremioDetailPlaybackRequest(entry, "Film", "stremio:dt-1");
  EXPECT_EQ(full.text("stremioFilename"), "a.mp4");
  EXPECT_EQ(full.text("stremioVideoHash"), "abc");
  EXPECT_EQ(full.integer("stremioVideoSize"), 1024);
  EXPECT_EQ(full.streamHeaders(), entry.stream.behaviorHints.requestHeaders);
  EXPECT_TRUE(full.contains("stremioSubtitles"));

  // The creation time is passed in, which keeps the result independent of the clock. The stream's
  // address is copied into the channel, and the source id stays empty.
  const Channel title = stremioDetailChannel("stremio:dt-1", "Film", entry.stream.url, "movie",
                                             DateTime::fromMillisecondsSinceEpoch(0));
  EXPECT_EQ(title.id, "stremio:dt-1");
  EXPECT_EQ(title.sourceId, "");
  EXPECT_EQ(title.streamUrl, entry.stream.url);
  EXPECT_FALSE(title.isFromServerJson);
}

TEST(StremioDetailRules, DownloadsOnlyForFilmsAndByTheFirstItemOfTheTitle) {
  const auto entry = [](std::string url) {
    StremioStreamEntry e{"inst-1", "Cinema", 0, {}};
    e.stream.url = std::move(url);
    return e;
  };
  // One plain file and two playlists; the upper-case ending checks that the extension is compared
  // without regard to case.
  const std::vector<StremioStreamEntry> streams = {entry("https://cdn.example/a.mp4"),
                                                   entry("https://cdn.example/a.m3u8"),
                                                   entry("https://cdn.example/a.MPD")};
  EXPECT_EQ(stremioDownloadableStreams("movie", streams).size(), 1u);
  // The same streams give nothing for a series, so the type is tested as well as the addresses.
  EXPECT_TRUE(stremioDownloadableStreams("series", streams).empty());
  EXPECT_TRUE(stremioDownloadableStreams("movie", {streams[1], streams[2]}).empty())
      << "playlists only: no button";

  using A = StremioDownloadAction;
  const auto item = [](std::string id, DownloadStatus status) {
    return DownloadItem{.channelId = std::move(id), .status = status};
  };
  struct ActionCase {
    bool offered;
    std::vector<DownloadItem> downloads;
    A action;
  };
  // With nothing to offer, the answer is none even while a download is running. Items of other
  // titles are passed over; pending and downloading both give cancel, and a failed item offers the
  // download again. In the last row the title has two items and the first, completed, decides, so
  // the order of the list matters.
  for (const ActionCase& c : std::vector<ActionCase>{
           {false, {item("stremio:x", DownloadStatus::downloading)}, A::none},
           {true, {}, A::download},
           {true, {item("other", DownloadStatus::downloading)}, A::download},
           {true, {item("stremio:x", DownloadStatus::pending)}, A::cancel},
           {true, {item("stremio:x", DownloadStatus::downloading)}, A::cancel},
           {true, {item("stremio:x", DownloadStatus::completed)}, A::completed},
           {true, {item("stremio:x", DownloadStatus::failed)}, A::download},
           {true,
            {item("stremio:x", DownloadStatus::completed),
             item("stremio:x", DownloadStatus::pending)},
            A::completed},
       }) {
    EXPECT_EQ(stremioDownloadAction(c.offered, c.downloads, "stremio:x"), c.action);
  }
}

}  // namespace
}  // namespace ombrix
