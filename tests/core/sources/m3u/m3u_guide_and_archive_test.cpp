/*
 * Checks how live rows of a playlist exported by an Xtream panel gain catch-up data. The playlist
 * URL is recognised as an export and yields host, user and password; a row's URL then gives a
 * stream id only if it belongs to that account. The ids are matched with the panel's stream list
 * to set archive flags, content hash and playback options. The panel client comes from a factory,
 * so a test can answer from memory, fail, or notice that nobody asked.
 */
#include <gtest/gtest.h>

#include <map>

#include "base/async/clock.h"
#include "core/sources/m3u/m3u_catalogue_builder.h"
#include "core/sources/m3u/m3u_xtream_archive.h"
#include "data/local/tables/catalogue_content_hash.h"
#include "models/m3u/m3u_parser.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

TEST(M3uXtreamArchive, StreamIdOfAPanelUrl) {
  const XtreamPlaylistConnection panel{"http://panel.example:8080", "user", "pass"};
  // Host letter case, the file extension and a "|User-Agent" suffix do not matter. A movie path,
  // id 0, another port, user info before the host, another password or a scheme other than http
  // and https gives no id.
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
  // With no port on either side, an https row still matches an http connection.
  const XtreamPlaylistConnection noPort{"http://panel.example", "user", "pass"};
  EXPECT_EQ(validatedM3uXtreamStreamId("https://panel.example/live/user/pass/9.ts", noPort), 9);
  // A folder in the panel's host is part of the match: the row must have "/iptv" too, and the same
  // URL without it is refused.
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
  // An unknown parameter is refused by default and allowed when false is passed. A doubled
  // username is refused even then, since it leaves open which account is meant.
  const char* extra = "http://h/get.php?username=a&password=b&foo=1";
  EXPECT_FALSE(XtreamPlaylistConnection::fromUrl(extra));
  EXPECT_TRUE(XtreamPlaylistConnection::fromUrl(extra, false));
  EXPECT_FALSE(XtreamPlaylistConnection::fromUrl(
      "http://h/get.php?username=a&username=c&password=b", false));
  // The file name is compared with its letter case, so GET.PHP is no export although its query is
  // complete.
  EXPECT_FALSE(XtreamPlaylistConnection::fromUrl("http://h/GET.PHP?username=a&password=b"));
  EXPECT_FALSE(
      XtreamPlaylistConnection::fromUrl("http://h/get.php?username=a&password=b&type=m3u8"));
}

// A panel answering from memory (the HTTP client implements the same seam).
class FakePanel : public XtreamLiveStreamsClient {
 public:
  // No answer makes the stream request throw, like a panel that cannot be reached. The flag lives
  // in the test because the factory gives the client away, and the test reads it after the call.
  explicit FakePanel(std::optional<nlohmann::json> answer, bool* closed)
      : answer_(std::move(answer)), closed_(closed) {}
  QCoro::Task<nlohmann::json> getAllLiveStreams() override {
    if (!answer_) throw std::runtime_error("connection refused");
    co_return nlohmann::json(*answer_);
  }
  void close() override { *closed_ = true; }

 private:
  std::optional<nlohmann::json> answer_;
  bool* closed_;
};

const char* kPanelPlaylist =
    "http://panel.example:8080/get.php?username=user&password=pass&type=m3u_plus";

// Row A has id 11 behind "/live/" and row B id 12 without it, so both URL forms are covered. The
// extra text lands inside B's #EXTINF line, so a catch-up template given there belongs to B alone.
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
  // The ids and flags come once as text and once as numbers, and both forms have to match their
  // rows.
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
  // The hash covers the archive fields, so it must be computed again after they are set; the old
  // one would still describe the row without an archive.
  EXPECT_EQ(a.contentHash.value(), catalogueContentHash(a));
  EXPECT_NE(a.contentHash.value(), parsed.catalogue.channels[0].contentHash.value());
  const auto& options = result.playback.at("live:a");
  EXPECT_EQ(options.xtreamId, 11);
  ASSERT_TRUE(options.catchup);
  // The playlist gave row A no template, so this one was built from the panel's account.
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
  // Made by the same function from the same host, user and password, so row A may take over these
  // options, including the 3 days.
  previous.xtreamAccount = m3uXtreamAccountFingerprint("http://panel.example:8080", "user", "pass");
  M3uPlaybackOptions otherAccount = previous;
  // The id 12 fits row B, but the account does not. Stream ids have a meaning only within one
  // account, so nothing may be reused.
  otherAccount.xtreamAccount = "someone else";
  otherAccount.xtreamId = 12;

  const auto result = test::await(
      enrichM3uXtreamArchive(CancelToken(), parsed.catalogue, parsed.playback, kPanelPlaylist,
                             {{"live:a", previous}, {"live:b", otherAccount}}, factory));
  // The client is closed even though its request threw.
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
    // Set before returning, so any call of the factory shows; the list URL has no account in it
    // and must end the work earlier, with the rows unchanged.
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
