// A real libmpv instance (null audio and video outputs) playing media made
// with ffmpeg, served over loopback by a server that insists on headers.
#include <gtest/gtest.h>

#include "core/player/mpv_names.h"
#include "core/player/mpv_player.h"
#include "core/player/stream_url_policy.h"
#include "fixtures/test_http_server.h"
#include "support/test_media.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::GuardedMediaServer;
using test::TestMedia;

// Everything the player reported, as the screen would see it. The
// connections end with the recorder (its context object), so a player that
// outlives one recorder never writes into a dead one.
struct Recorder {
  // The player is used here only to connect and is not kept. The lambdas hold the address of this
  // recorder, so it must stay where it was built; the QObject member already rules out copying and
  // moving it.
  explicit Recorder(UnifiedPlayer& player) {
    QObject::connect(&player, &UnifiedPlayer::positionChanged, &context, [this](Duration d) {
      position = d;
      // Keeps the first report and ignores later ones, so a test can check where playback began
      // after the position has moved on.
      if (!firstPosition) firstPosition = d;
    });
    QObject::connect(&player, &UnifiedPlayer::durationChanged, &context,
                     [this](Duration d) { duration = d; });
    // The whole history is kept, unlike the latest value alone, because the tests check how
    // buffering began as well as how it ended.
    QObject::connect(&player, &UnifiedPlayer::bufferingChanged, &context,
                     [this](bool b) { buffering.push_back(b); });
    QObject::connect(&player, &UnifiedPlayer::playingChanged, &context,
                     [this](bool p) { playing = p; });
    QObject::connect(&player, &UnifiedPlayer::tracksChanged, &context,
                     [this](const UnifiedTracks& t) { tracks = t; });
    QObject::connect(&player, &UnifiedPlayer::activeTrackChanged, &context,
                     [this](const UnifiedActiveTrack& a) { active = a; });
    QObject::connect(&player, &UnifiedPlayer::errorOccurred, &context,
                     [this](const std::string& e) { errors.push_back(e); });
    QObject::connect(&player, &UnifiedPlayer::widthChanged, &context,
                     [this](std::optional<int> w) { width = w; });
    QObject::connect(&player, &UnifiedPlayer::heightChanged, &context,
                     [this](std::optional<int> h) { height = h; });
    QObject::connect(&player, &UnifiedPlayer::audioParamsChanged, &context,
                     [this](const UnifiedAudioParams& a) { audio = a; });
  }

  QObject context;
  Duration position{0};
  std::optional<Duration> firstPosition;
  std::optional<Duration> duration;
  std::vector<bool> buffering;
  // Empty means that the player never reported a state, which differs from a report of false.
  std::optional<bool> playing;
  UnifiedTracks tracks;
  UnifiedActiveTrack active;
  std::vector<std::string> errors;
  std::optional<int> width, height;
  UnifiedAudioParams audio;
};

// Null outputs let the real engine decode and keep time without a display or a sound device.
std::unique_ptr<MpvPlayer> headlessPlayer() {
  return createPlayer({.videoOutput = false, .audioOutput = false, .logLevel = "warn"});
}

// The three headers the guarded server insists on. A request that lacks one of them is refused, so
// a stream that plays has carried them.
StreamHeaders guardHeaders() {
  return {{"User-Agent", GuardedMediaServer::kUserAgent},
          {"Referer", GuardedMediaServer::kReferer},
          {"Cookie", GuardedMediaServer::kCookie}};
}

// Passes when there are no requests at all, so a caller also has to check that the server was
// asked, as both users of it do through a request or segment count.
void expectEveryRequestCarriedTheHeaders(const test::TestHttpServer& server) {
  for (const auto& r : server.requests()) {
    EXPECT_EQ(r.header("User-Agent"), GuardedMediaServer::kUserAgent) << r.path;
    EXPECT_EQ(r.header("Referer"), GuardedMediaServer::kReferer) << r.path;
    EXPECT_EQ(r.header("Cookie"), GuardedMediaServer::kCookie) << r.path;
  }
}

class MpvPlayerTest : public ::testing::Test {
 protected:
  // The engine is shut down and waited for before the fixture goes away. A test that has already
  // disposed its player is fine, since a second dispose does nothing.
  void TearDown() override {
    if (player) test::await(player->dispose());
  }
  // gtest builds a new fixture for each test, so no property or track choice carries over from one
  // test to the next.
  std::unique_ptr<MpvPlayer> player = headlessPlayer();
};

TEST_F(MpvPlayerTest, PlaysATransportStreamSendingItsHeaders) {
  GuardedMediaServer media(TestMedia::instance().dir());
  const std::string url = media.url(TestMedia::instance().transportStream().filename());
  Recorder rec(*player);
  test::await(player->open(url, guardHeaders()));

  // Position and duration arrive as separate signals in no promised order, so the wait covers
  // both. If it times out, the first engine error is printed as the likely cause.
  ASSERT_TRUE(test::processEventsUntil([&] { return rec.position > 1s && rec.duration; }, 45s))
      << (rec.errors.empty() ? "" : rec.errors.front());
  // The clip lasts about three seconds. The tolerance accepts 2.7 to 3.3, since a transport
  // stream's length is worked out from its timestamps.
  EXPECT_NEAR(std::chrono::duration<double>(*rec.duration).count(), 3.0, 0.3);
  EXPECT_EQ(rec.playing, true);
  ASSERT_GE(rec.buffering.size(), 2u);  // loading, then playing
  EXPECT_TRUE(rec.buffering.front());
  EXPECT_FALSE(rec.buffering.back());
  EXPECT_FALSE(player->isBuffering());
  ASSERT_EQ(rec.tracks.audio.size(), 1u);
  EXPECT_EQ(rec.width, 320);
  EXPECT_EQ(rec.height, 240);
  EXPECT_TRUE(rec.errors.empty());
  EXPECT_GE(media.server.requestCount(), 1u);
  expectEveryRequestCarriedTheHeaders(media.server);
}

TEST_F(MpvPlayerTest, PlaysHlsSendingTheHeadersWithEverySegment) {
  GuardedMediaServer media(TestMedia::instance().dir());
  // The result is not used here; the playlist is then requested as hls/index.m3u8 below the media
  // directory that the server was given.
  TestMedia::instance().hlsPlaylist();
  Recorder rec(*player);
  test::await(player->open(media.url("hls/index.m3u8"), guardHeaders(), 1s));

  // Playback starts at 1 s, so passing 2.5 s takes it beyond the first segment, and the headers
  // are checked on later requests too.
  ASSERT_TRUE(test::processEventsUntil([&] { return rec.position > 2500ms; }, 45s))
      << (rec.errors.empty() ? "" : rec.errors.front());
  EXPECT_TRUE(rec.errors.empty());
  size_t segments = 0;
  // ends_with gives a bool, which adds 1 for a segment and 0 for the playlist.
  for (const auto& r : media.server.requests()) segments += r.path.ends_with(".ts");
  EXPECT_GE(segments, 2u);
  ASSERT_TRUE(rec.firstPosition.has_value());
  // Leaves 100 ms of room below the requested second, as the first reported position need not
  // match it exactly.
  EXPECT_GE(*rec.firstPosition, 900ms) << "starts at the given position";
  expectEveryRequestCarriedTheHeaders(media.server);
}

// Only the User-Agent is sent, so the server refuses the stream for want of the other two headers.
// The open still completes, and the refusal arrives through the error signal.
TEST_F(MpvPlayerTest, ARefusedStreamArrivesAsAnError) {
  GuardedMediaServer media(TestMedia::instance().dir());
  const std::string url = media.url(TestMedia::instance().transportStream().filename());
  Recorder rec(*player);
  StreamHeaders partial{{"User-Agent", GuardedMediaServer::kUserAgent}};
  test::await(player->open(url, partial));

  ASSERT_TRUE(test::processEventsUntil([&] { return !rec.errors.empty(); }, 20s));
  EXPECT_EQ(rec.errors.front().find("127.0.0.1"), std::string::npos) << "no address in errors";
  // A failed open must also end the loading state, or the screen would show it as loading for
  // ever.
  EXPECT_FALSE(player->isBuffering());
}

TEST_F(MpvPlayerTest, TracksAreConvertedAndSelectable) {
  Recorder rec(*player);
  test::await(
      player->openLocalFile(TestMedia::instance().multiTrackMkv().string(), std::nullopt, false));
  ASSERT_TRUE(test::processEventsUntil([&] { return rec.tracks.audio.size() == 2; }));
  // The fields are the id, title, language and default mark. Ids are text because they share their
  // place with words such as "auto" and "no".
  const UnifiedAudioTrack english{"1", "English", "eng", true};
  EXPECT_EQ(rec.tracks.audio[0], english);
  EXPECT_EQ(rec.tracks.audio[1].language, "deu");
  EXPECT_FALSE(rec.tracks.audio[1].isDefault);
  ASSERT_EQ(rec.tracks.subtitle.size(), 1u);
  EXPECT_EQ(rec.tracks.subtitle[0].language, "fre");
  EXPECT_EQ(rec.active.video.id, "auto");
  // The active audio track settles on a real id once the engine has chosen one, while the active
  // video track is still reported as "auto".
  EXPECT_TRUE(test::processEventsUntil([&] { return rec.active.audio.id == "1"; }));

  test::await(player->setAudioTrack(rec.tracks.audio[1]));
  // Setting a track and hearing of the change are two steps: the active track is updated by a
  // later signal, so each selection is followed by a wait.
  EXPECT_TRUE(test::processEventsUntil([&] { return rec.active.audio.id == "2"; }));
  test::await(player->setSubtitleTrack(rec.tracks.subtitle[0]));
  EXPECT_TRUE(test::processEventsUntil([&] { return rec.active.subtitle.id == "1"; }));
  // "no" is not a listed track but the id that turns subtitles off.
  test::await(player->setSubtitleTrack({"no", "Off", std::nullopt, false}));
  EXPECT_TRUE(test::processEventsUntil([&] { return rec.active.subtitle.id == "no"; }));
  // Unknown ids change nothing and do not fail.
  test::await(player->setSubtitleTrack({"42", std::nullopt, std::nullopt, false}));
  test::await(player->setAudioTrack({"42", std::nullopt, std::nullopt, false}));
  // The engine is asked directly, so this also shows that the two unknown ids did not reset the
  // earlier choices: audio track 2 and subtitles off.
  EXPECT_EQ(test::await(player->getProperty(mpv_names::kAudioId)), "2");
  EXPECT_EQ(test::await(player->getProperty(mpv_names::kSubtitleId)), "no");
}

TEST_F(MpvPlayerTest, ExternalSubtitlesFromAPathOrAWebAddress) {
  GuardedMediaServer media(TestMedia::instance().dir());
  Recorder rec(*player);
  test::await(
      player->openLocalFile(TestMedia::instance().transportStream().string(), std::nullopt, false));
  // The audio track shows that the file is loaded, and an external subtitle can be added only to a
  // loaded file.
  ASSERT_TRUE(test::processEventsUntil([&] { return rec.tracks.audio.size() == 1; }));

  test::await(player->loadExternalSubtitle(TestMedia::instance().srt().string(), "en", "Local"));
  ASSERT_TRUE(test::processEventsUntil([&] { return rec.tracks.subtitle.size() == 1; }));
  EXPECT_EQ(rec.tracks.subtitle[0].title, "Local");
  EXPECT_EQ(rec.tracks.subtitle[0].language, "en");
  // The new subtitle becomes the active one without a call to setSubtitleTrack.
  EXPECT_TRUE(test::processEventsUntil([&] { return rec.active.subtitle.id == "1"; }));

  // The web address gets the headers of the last open: none here, so the
  // guarded server refuses it; a failing subtitle is reported to the caller.
  EXPECT_THROW(test::await(player->loadExternalSubtitle(media.url("sub.vtt"))), MpvError);
  // The refused subtitle leaves no entry behind; the local one is still the single track.
  EXPECT_EQ(rec.tracks.subtitle.size(), 1u);
}

// Both clips run on the same player, each with a new recorder. The recorder starts empty, so
// labels cannot be built from values it noted for the clip before.
TEST_F(MpvPlayerTest, MediaInfoLabelsOfRealClips) {
  struct Case {
    std::filesystem::path file;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {TestMedia::instance().surround1080(), {"1080p", "5.1", "48kHz"}},
      {TestMedia::instance().uhd2160(), {"2160p", "Stereo", "44.1kHz"}},
  };
  for (const auto& c : cases) {
    Recorder rec(*player);
    test::await(player->openLocalFile(c.file.string(), std::nullopt, false));
    EXPECT_TRUE(test::processEventsUntil([&] {
      // Audio format, height and width come in separate signals. The labels are built again after
      // each round of events until they match, since an early list can lack some of its entries.
      return buildUnifiedPlayerMediaInfo(rec.audio, rec.height, rec.width) == c.labels;
    })) << c.file;
  }
}

// One unknown name and one invalid value sit among valid settings. The batch must not stop at
// either of them, and the valid ones must all take effect.
TEST_F(MpvPlayerTest, ConfigurationSkipsARejectedProperty) {
  MpvPropertyMap batch;
  batch[mpv_names::kCacheSecs] = "17";
  batch["no-such-property"] = "1";
  batch[mpv_names::kDemuxerReadaheadSecs] = "9";
  batch[mpv_names::kCachePause] = "not-a-flag";
  batch[mpv_names::kDemuxerMaxBytes] = "33MiB";
  test::await(player->applyConfiguration(batch));

  // Parsed as a number because the engine may print 17 with decimals.
  EXPECT_DOUBLE_EQ(std::stod(*test::await(player->getProperty(mpv_names::kCacheSecs))), 17);
  EXPECT_DOUBLE_EQ(std::stod(*test::await(player->getProperty(mpv_names::kDemuxerReadaheadSecs))),
                   9);
  // The invalid value was refused, so the flag still reads "yes".
  EXPECT_EQ(test::await(player->getProperty(mpv_names::kCachePause)), "yes");
  // 33 MiB is 33 * 1024 * 1024 = 34603008; the engine accepts the unit suffix but reports plain
  // bytes.
  EXPECT_EQ(test::await(player->getProperty(mpv_names::kDemuxerMaxBytes)), "34603008");
  EXPECT_EQ(test::await(player->getProperty("no-such-property")), std::nullopt);
}

// The test sets no rendering option itself, so the values read here come from the player's own
// configuration or the engine.
TEST_F(MpvPlayerTest, OpenAppliesTheRenderingDefaults) {
  test::await(
      player->openLocalFile(TestMedia::instance().transportStream().string(), std::nullopt, false));
  EXPECT_EQ(test::await(player->getProperty(mpv_names::kTargetPrim)), "bt.709");
  EXPECT_EQ(test::await(player->getProperty(mpv_names::kToneMapping)), "auto");
  EXPECT_EQ(test::await(player->getProperty(mpv_names::kDither)), "ordered");
  // "hwdec-software-fallback" is unknown to older libmpv: rejected and skipped.
}

TEST_F(MpvPlayerTest, DisposeIsIdempotentAndLaterCommandsDoNothing) {
  Recorder rec(*player);
  test::await(player->openLocalFile(TestMedia::instance().transportStream().string()));
  // Waits until playback is really under way, so that the engine is disposed while busy rather
  // than before it has started.
  ASSERT_TRUE(test::processEventsUntil([&] { return rec.position > 200ms; }));
  // A command in flight while the engine goes completes without an error.
  auto seeking = player->seek(2s);
  test::await(player->dispose());
  // The seek was started before the dispose and is awaited after it. Its result must still be
  // delivered, or a caller waiting for it would hang for good.
  test::await(std::move(seeking));
  test::await(player->dispose());
  EXPECT_TRUE(player->isDisposed());
  // The engine handle is gone, so every later call has to check for it before use. The calls below
  // must complete without throwing, and a property reads as empty.
  EXPECT_EQ(player->core(), nullptr);

  test::await(player->seek(1s));
  test::await(player->play());
  test::await(player->openLocalFile(TestMedia::instance().transportStream().string()));
  MpvPropertyMap batch;
  batch[mpv_names::kCacheSecs] = "5";
  test::await(player->applyConfiguration(batch));
  EXPECT_EQ(test::await(player->getProperty(mpv_names::kCacheSecs)), std::nullopt);
  EXPECT_FALSE(player->isBuffering());
}

// The scheme decides, in any letter case, and what is not listed is refused. "http:/h" and "http"
// fail although they begin like a web address, because the "://" is not there.
TEST(StreamUrlPolicy, OnlyNetworkStreamSchemesAreOpenedForSources) {
  for (const char* url :
       {"http://h/a.ts", "HTTPS://h/a.m3u8", "rtmp://h/live", "rtmps://h/x", "rtsp://h/cam",
        "udp://239.0.0.1:1234", "rtp://239.0.0.1:5004", "mms://h/x", "mmsh://h/x"}) {
    EXPECT_TRUE(isNetworkStreamUrl(url)) << url;
  }
  // Besides plain paths and file addresses, this list holds the engine's own schemes, such as edl
  // and lavfi, which do not name a network stream.
  for (const char* url : {"file:///etc/passwd", "FILE:///x.mp4", "/home/user/a.mkv", "av://lavfi:x",
                          "edl://a.mkv,0,10", "lavfi://sine", "memory://x", "http:/h", "http", "",
                          "fd://0", "ytdl://x", "data:text/plain,x", "relative/path.ts"}) {
    EXPECT_FALSE(isNetworkStreamUrl(url)) << url;
  }
}

TEST_F(MpvPlayerTest, AFileStreamAddressFailsAndIsNeverOpened) {
  Recorder rec(*player);
  const std::string local = TestMedia::instance().transportStream().string();
  // Three ways to name the same local file: as a file address, wrapped in an edl address, and as a
  // bare path.
  for (const std::string& url : {"file://" + local, "edl://" + local + ",0,1", local}) {
    try {
      test::await(player->open(url, {}));
      // Reached only if open() did not throw. An exception of another type is not caught and fails
      // the test as well.
      ADD_FAILURE() << url;
    } catch (const UnplayableStreamError& e) {
      // The message is a fixed sentence, so it does not repeat the refused address.
      EXPECT_STREQ(e.what(), "Playback unavailable, check your source");
    }
  }
  // The check of the address covers just what is passed to open(). The engine's own list of
  // allowed protocols has to leave out "file" too, since a playlist can name further addresses
  // that open() never sees.
  const auto allowList = test::await(player->getProperty(mpv_names::kStreamLavfOptions));
  ASSERT_TRUE(allowList);
  EXPECT_NE(allowList->find("protocol_whitelist"), std::string::npos) << *allowList;
  EXPECT_EQ(allowList->find("file"), std::string::npos) << *allowList;
  // Waits the full 500 ms and expects nothing to happen: the helper returns false when the time
  // runs out, which is the passing result here.
  EXPECT_FALSE(test::processEventsUntil([&] { return rec.position > 0ms; }, 500ms));
  // The application's own file plays.
  test::await(player->openLocalFile(local));
  // The same path that was refused above plays through openLocalFile, so the refusal depends on
  // the way in and not on the file.
  EXPECT_TRUE(test::processEventsUntil([&] { return rec.position > 100ms; }));
}

// The desktop's sound mixer lists the stream under the application's name.
TEST_F(MpvPlayerTest, TheSoundMixerNamesTheApplication) {
  // Read straight after creation with no file open, so the name is in place before any sound
  // starts.
  EXPECT_EQ(test::await(player->getProperty(mpv_names::kAudioClientName)), "Ombrix");
}

}  // namespace
}  // namespace ombrix
