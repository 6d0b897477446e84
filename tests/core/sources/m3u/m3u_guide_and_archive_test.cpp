#include <gtest/gtest.h>

#include <map>

#include "core/async/clock.h"
#include "core/sources/m3u/m3u_catalogue_builder.h"
#include "core/sources/m3u/m3u_epg_discovery.h"
#include "core/sources/m3u/m3u_parser.h"
#include "core/sources/m3u/m3u_xtream_archive.h"
#include "data/local/tables/catalogue_content_hash.h"
#include "support/memory_app_meta.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

TEST(M3uEpgDiscovery, ReadsTheGuideUrlFromTheHeader) {
  const char* playlist = "http://p.example/lists/tv.m3u";
  const struct {
    const char* text;
    const char* url;  // nullptr: none
  } cases[] = {
      {"\xEF\xBB\xBF#EXTM3U x-tvg-url=\"guide.xml.gz, http://g.example/b.xml\"\n",
       "http://p.example/lists/guide.xml.gz"},
      {"\n\n#EXTM3U url-tvg='ftp://x/a, https://g.example/a.xml'", "https://g.example/a.xml"},
      {"#EXTM3U url-tvg=http://g.example/a.xml", nullptr},
      {"#EXTM3UX tvg-url=\"http://g.example/a.xml\"", nullptr},
      {"#EXTINF:-1 tvg-url=\"http://g.example/a.xml\",A", nullptr},
      {"#extm3u TVG-URL=\"http://g.example/c.xml\"", "http://g.example/c.xml"},
      {"#EXTM3U", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const auto url = M3uEpgDiscovery::fromHeader(c.text, playlist);
    if (c.url) {
      EXPECT_EQ(url, c.url) << c.text;
    } else {
      EXPECT_FALSE(url) << c.text;
    }
  }
}

using test::MemoryAppMeta;

TEST(M3uEpgDiscovery, RecordIsTiedToThePlaylistUrl) {
  MemoryAppMeta meta;
  M3uEpgDiscovery discovery(meta);
  EXPECT_EQ(M3uEpgDiscovery::cacheKey("s"), "cache:m3u_epg:s");
  EXPECT_FALSE(test::await(discovery.lookup("s", "http://a")));
  test::await(discovery.record("s", "http://a", std::string("http://g/1.xml")));
  EXPECT_EQ(meta.rows.at("cache:m3u_epg:s").find("http://a"),
            std::string::npos);  // fingerprint only
  EXPECT_EQ(test::await(discovery.lookup("s", "http://a"))->url, "http://g/1.xml");
  EXPECT_FALSE(test::await(discovery.lookup("s", "http://b")));
  EXPECT_FALSE(test::await(discovery.lookup("s", "")));
  test::await(discovery.record("s", "http://a", std::nullopt));
  const auto none = test::await(discovery.lookup("s", "http://a"));
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->url);
  meta.rows["cache:m3u_epg:s"] = "{broken";
  EXPECT_FALSE(test::await(discovery.lookup("s", "http://a")));
}

TEST(M3uXtreamArchive, StreamIdOfAPanelUrl) {
  const XtreamPlaylistConnection panel{"http://panel.example:8080", "user", "pass"};
  const struct {
    const char* url;
    std::optional<long long> id;
  } cases[] = {
      {"http://panel.example:8080/live/user/pass/123.ts", 123},
      {"http://panel.example:8080/user/pass/123", 123},
      {"http://PANEL.example:8080/live/user/pass/123.m3u8|User-Agent=x", 123},
      {"http://panel.example:8080/movie/user/pass/5.mkv", std::nullopt},
      {"http://panel.example:8080/live/user/pass/0.ts", std::nullopt},
      {"http://panel.example:8081/live/user/pass/1.ts", std::nullopt},
      {"http://u:p@panel.example:8080/live/user/pass/1.ts", std::nullopt},
      {"http://panel.example:8080/live/user/other/1.ts", std::nullopt},
      {"rtmp://panel.example:8080/live/user/pass/1.ts", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(validatedM3uXtreamStreamId(c.url, panel), c.id) << c.url;
  const XtreamPlaylistConnection noPort{"http://panel.example", "user", "pass"};
  EXPECT_EQ(validatedM3uXtreamStreamId("https://panel.example/live/user/pass/9.ts", noPort), 9);
  const XtreamPlaylistConnection withPath{"http://panel.example/iptv", "user", "pass"};
  EXPECT_EQ(validatedM3uXtreamStreamId("http://panel.example/iptv/user/pass/9.ts", withPath), 9);
  EXPECT_EQ(validatedM3uXtreamStreamId("http://panel.example/user/pass/9.ts", withPath),
            std::nullopt);
}

TEST(XtreamPlaylistConnection, RecognisesPanelExports) {
  const auto plain = XtreamPlaylistConnection::fromUrl(
      "http://h.example:8080/get.php?username=a&password=b&type=m3u_plus&output=ts");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->xtreamHost, "http://h.example:8080");
  EXPECT_EQ(
      XtreamPlaylistConnection::fromUrl("http://h/iptv/get.php?username=a&password=b")->xtreamHost,
      "http://h/iptv");
  const char* extra = "http://h/get.php?username=a&password=b&foo=1";
  EXPECT_FALSE(XtreamPlaylistConnection::fromUrl(extra));
  EXPECT_TRUE(XtreamPlaylistConnection::fromUrl(extra, false));
  EXPECT_FALSE(XtreamPlaylistConnection::fromUrl(
      "http://h/get.php?username=a&username=c&password=b", false));
  EXPECT_FALSE(XtreamPlaylistConnection::fromUrl("http://h/GET.PHP?username=a&password=b"));
  EXPECT_FALSE(
      XtreamPlaylistConnection::fromUrl("http://h/get.php?username=a&password=b&type=m3u8"));
}

// A panel answering from memory (the HTTP client implements the same seam).
class FakePanel : public XtreamLiveStreamsClient {
 public:
  explicit FakePanel(std::optional<nlohmann::json> answer, bool* closed)
      : answer_(std::move(answer)), closed_(closed) {}
  QCoro::Task<nlohmann::json> getAllLiveStreams() override {
    if (!answer_) throw std::runtime_error("connection refused");
    co_return *answer_;
  }
  void close() override { *closed_ = true; }

 private:
  std::optional<nlohmann::json> answer_;
  bool* closed_;
};

const char* kPanelPlaylist =
    "http://panel.example:8080/get.php?username=user&password=pass&type=m3u_plus";

M3uParseWithIdentities parsePanelPlaylist(const std::string& extra = "") {
  return M3uCatalogueBuilder::parseWithIdentities(
      M3uParser::parse(
          "#EXTM3U\n#EXTINF:-1 tvg-id=\"a\",A\nhttp://panel.example:8080/live/user/pass/11.ts\n"
          "#EXTINF:-1 tvg-id=\"b\"" +
          extra + ",B\nhttp://panel.example:8080/user/pass/12.ts\n"),
      {}, "src");
}

TEST(M3uXtreamArchive, PanelArchiveFlagsTheRows) {
  const auto parsed = parsePanelPlaylist(" catchup=\"shift\" catchup-days=\"2\"");
  bool closed = false;
  auto factory = [&closed](const XtreamPlaylistConnection&, CancelToken) {
    return std::make_unique<FakePanel>(
        nlohmann::json::parse(
            R"([{"stream_id":"11","tv_archive":"1"},{"stream_id":12,"tv_archive":1}])"),
        &closed);
  };
  const auto result = test::await(enrichM3uXtreamArchive(
      CancelToken(), parsed.catalogue, parsed.playback, kPanelPlaylist, {}, factory));
  EXPECT_TRUE(closed);
  const auto& a = result.catalogue.channels[0];
  EXPECT_TRUE(a.tvArchive.value());
  EXPECT_EQ(a.tvArchiveDuration.value(), 7);  // no duration given
  EXPECT_EQ(a.contentHash.value(), catalogueContentHash(a));
  EXPECT_NE(a.contentHash.value(), parsed.catalogue.channels[0].contentHash.value());
  const auto& options = result.playback.at("live:a");
  EXPECT_EQ(options.xtreamId, 11);
  ASSERT_TRUE(options.catchup);
  EXPECT_NE(options.catchup->find("/timeshift/user/pass/"), std::string::npos);

  // The playlist's own template stays; the row is unchanged, the options gain the panel ids.
  EXPECT_EQ(result.catalogue.channels[1], parsed.catalogue.channels[1]);
  EXPECT_EQ(result.playback.at("live:b").xtreamId, 12);
  EXPECT_EQ(result.playback.at("live:b").catchup, parsed.playback.at("live:b").catchup);
}

TEST(M3uXtreamArchive, UnreachablePanelReusesThePreviousSyncOfTheSameAccount) {
  const auto parsed = parsePanelPlaylist();
  bool closed = false;
  auto factory = [&closed](const XtreamPlaylistConnection&, CancelToken) {
    return std::make_unique<FakePanel>(std::nullopt, &closed);
  };
  M3uPlaybackOptions previous;
  previous.catchup =
      "http://panel.example:8080/timeshift/user/pass/{duration:60}/{utc:Y-m-d:H-M}/11.ts";
  previous.days = 3;
  previous.xtreamId = 11;
  previous.xtreamAccount = m3uXtreamAccountFingerprint("http://panel.example:8080", "user", "pass");
  M3uPlaybackOptions otherAccount = previous;
  otherAccount.xtreamAccount = "someone else";
  otherAccount.xtreamId = 12;

  const auto result = test::await(
      enrichM3uXtreamArchive(CancelToken(), parsed.catalogue, parsed.playback, kPanelPlaylist,
                             {{"live:a", previous}, {"live:b", otherAccount}}, factory));
  EXPECT_TRUE(closed);
  EXPECT_TRUE(result.catalogue.channels[0].tvArchive.value());
  EXPECT_EQ(result.catalogue.channels[0].tvArchiveDuration.value(), 3);
  EXPECT_FALSE(result.catalogue.channels[1].tvArchive.value());
  EXPECT_EQ(result.playback.count("live:b"), 0u);
}

TEST(M3uXtreamArchive, NoPanelExportMeansNoRequest) {
  const auto parsed = parsePanelPlaylist();
  bool called = false;
  auto factory = [&called](const XtreamPlaylistConnection&,
                           CancelToken) -> std::unique_ptr<XtreamLiveStreamsClient> {
    called = true;
    return nullptr;
  };
  const auto result = test::await(enrichM3uXtreamArchive(
      CancelToken(), parsed.catalogue, parsed.playback, "http://example/list.m3u", {}, factory));
  EXPECT_FALSE(called);
  EXPECT_EQ(result.catalogue.channels, parsed.catalogue.channels);
}

}  // namespace
}  // namespace ombrix
