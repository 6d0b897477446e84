// The libmpv wrapper against small hostile servers on loopback: a live
// stream the server closes, a playlist that names itself as its stream, a
// playlist of two million segments, and a live playlist that stops
// advancing. Each ends, within a bound of time and of requests, in what the
// player screen acts on (the end of the media, or an error).
#include <gtest/gtest.h>

#include "core/player/hls_playlist_check.h"
#include "core/player/mpv_player.h"
#include "support/test_media.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::processEventsUntil;
using test::TestMedia;

// The ends and errors a player reported.
struct EngineOutcome {
  explicit EngineOutcome(UnifiedPlayer& player) {
    QObject::connect(&player, &UnifiedPlayer::endReached, &context, [this] { ++ends; });
    QObject::connect(&player, &UnifiedPlayer::errorOccurred, &context,
                     [this](const std::string& e) { errors.push_back(e); });
    QObject::connect(&player, &UnifiedPlayer::playingChanged, &context,
                     [this](bool p) { played = played || p; });
  }
  QObject context;
  int ends = 0;
  bool played = false;
  std::vector<std::string> errors;
};

class HostileStreams : public ::testing::Test {
 protected:
  void TearDown() override { test::await(player->dispose()); }
  size_t requestsFor(const std::string& path) const { return server.requests(path).size(); }

  test::TestHttpServer server;
  std::unique_ptr<MpvPlayer> player =
      createPlayer({.videoOutput = false, .audioOutput = false, .logLevel = "warn"});
};

// A live stream without a length that the server closes: the engine plays
// what came and reports the end (no error), which the live player takes as
// the stream having died.
TEST_F(HostileStreams, ALiveStreamTheServerClosesReportsItsEnd) {
  const std::filesystem::path ts = TestMedia::instance().transportStream();
  server.on("GET", "/live/1.ts", [ts](const test::RecordedRequest&) {
    return test::Reply::streamThenClose(test::BodySource::file(ts), "video/mp2t");
  });
  EngineOutcome outcome(*player);
  test::await(player->open(server.url("/live/1.ts"), {}));
  ASSERT_TRUE(processEventsUntil([&] { return outcome.ends > 0; }, 30s))
      << (outcome.errors.empty() ? "no end, no error" : outcome.errors.front());
  EXPECT_TRUE(outcome.played);
  EXPECT_TRUE(outcome.errors.empty());
  EXPECT_EQ(outcome.ends, 1);
}

// A master playlist whose one variant is itself: the engine would reload it
// about twenty times a second for as long as it stays open. It is refused
// after one look at it and its variant, and nothing asks for it again.
TEST_F(HostileStreams, APlaylistNamingItselfAsItsStreamIsRefusedAfterOneLook) {
  server.on("GET", "/live/self.m3u8",
            test::Reply::text("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000\nself.m3u8\n", 200,
                              "application/vnd.apple.mpegurl"));
  EngineOutcome outcome(*player);
  test::await(player->open(server.url("/live/self.m3u8?token=secret"), {}));
  ASSERT_TRUE(processEventsUntil([&] { return !outcome.errors.empty(); }, 20s));
  EXPECT_NE(outcome.errors.front().find("playlist"), std::string::npos) << outcome.errors.front();
  EXPECT_EQ(outcome.errors.front().find("secret"), std::string::npos);
  const size_t asked = requestsFor("/live/self.m3u8");
  EXPECT_LE(asked, 2u);
  // A while later: still no further request.
  (void)processEventsUntil([] { return false; }, 2s);
  EXPECT_EQ(requestsFor("/live/self.m3u8"), asked);
}

// Two million segments would hold the engine's memory at over half a
// gigabyte: the playlist is read only up to its bound and never handed on.
TEST_F(HostileStreams, APlaylistOfTwoMillionSegmentsIsRefusedUnread) {
  const std::string head = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n";
  const std::string entry = "#EXTINF:2.000,\nsegment-00000000.ts\n";
  test::BodySource body;
  body.size = head.size() + entry.size() * 2'000'000 + std::string("#EXT-X-ENDLIST\n").size();
  body.read = [head, entry](uint64_t offset, char* out, size_t length) {
    for (size_t i = 0; i < length; ++i) {
      const uint64_t at = offset + i;
      if (at < head.size()) {
        out[i] = head[at];
      } else {
        const uint64_t inEntries = at - head.size();
        const uint64_t index = inEntries / entry.size();
        out[i] = index < 2'000'000 ? entry[inEntries % entry.size()]
                                   : "#EXT-X-ENDLIST\n"[inEntries - 2'000'000 * entry.size()];
      }
    }
  };
  test::Reply reply = test::Reply::bytes(body, "application/vnd.apple.mpegurl");
  reply.chunked = true;  // no length to refuse it by: the read itself stops
  server.on("GET", "/movie/long.m3u8", reply);
  EngineOutcome outcome(*player);
  test::await(player->open(server.url("/movie/long.m3u8"), {}));
  ASSERT_TRUE(processEventsUntil([&] { return !outcome.errors.empty(); }, 20s));
  EXPECT_NE(outcome.errors.front().find("larger"), std::string::npos) << outcome.errors.front();
  EXPECT_EQ(server.requestCount(), 1u) << "neither the engine nor a segment asked";
}

// A live playlist that stops advancing (its one segment stays the last):
// the engine's reloads end after a bounded few, with the end of the media,
// where it would have reloaded a thousand times.
TEST_F(HostileStreams, ALivePlaylistThatStopsAdvancingEndsAfterBoundedReloads) {
  TestMedia::instance().hlsPlaylist();
  const std::filesystem::path segment = TestMedia::instance().dir() / "hls" / "seg0.ts";
  ASSERT_TRUE(std::filesystem::exists(segment));
  server.file("/live/frozen/seg0.ts", segment, "video/mp2t");
  server.on("GET", "/live/frozen/index.m3u8",
            test::Reply::text("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n"
                              "#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:1.000,\nseg0.ts\n",
                              200, "application/vnd.apple.mpegurl"));
  EngineOutcome outcome(*player);
  test::await(player->open(server.url("/live/frozen/index.m3u8"), {}));
  ASSERT_TRUE(processEventsUntil([&] { return outcome.ends > 0 || !outcome.errors.empty(); }, 30s))
      << requestsFor("/live/frozen/index.m3u8") << " playlist requests";
  EXPECT_LE(requestsFor("/live/frozen/index.m3u8"), 16u);
}

TEST(HlsPlaylistOutline, CountsSegmentsAndFindsVariantsAndRenditions) {
  const HlsPlaylistOutline media = outlineHlsPlaylist(
      "#EXTM3U\r\n#EXTINF:2,\r\na.ts\r\n#EXTINF:2,\r\nb.ts\r\n#EXT-X-ENDLIST\r\n");
  EXPECT_FALSE(media.master);
  EXPECT_EQ(media.segments, 2u);
  EXPECT_TRUE(media.variants.empty());

  const HlsPlaylistOutline master = outlineHlsPlaylist(
      "#EXTM3U\n#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",URI=\"audio/en.m3u8\"\n"
      "#EXT-X-STREAM-INF:BANDWIDTH=1\n# a comment\n\nhi/index.m3u8\n"
      "#EXT-X-STREAM-INF:BANDWIDTH=2\nhttp://cdn.test/lo.m3u8\n");
  EXPECT_TRUE(master.master);
  EXPECT_EQ(master.variants, (std::vector<std::string>{"audio/en.m3u8", "hi/index.m3u8",
                                                       "http://cdn.test/lo.m3u8"}));

  EXPECT_TRUE(isHlsPlaylistAddress("http://h/live/1.M3U8?token=a"));
  EXPECT_FALSE(isHlsPlaylistAddress("http://h/live/1.ts?f=.m3u8"));
}

}  // namespace
}  // namespace ombrix
