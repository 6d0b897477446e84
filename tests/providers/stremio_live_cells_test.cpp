// Add-on live channels over add-on answers of a local server: which add-on a live
// source names and whether it is still on, the streams of one channel (type
// order, playable first), and the player's add-on live paths that read them
// through the live services: a switch to an add-on channel, its identity,
// and the native presentation's add-on request.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "core/player/live_player_services.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_live_identity.h"
#include "core/player/player_live_zapping.h"
#include "core/player/player_screen_state.h"
#include "providers/live_player_cells.h"
#include "providers/stremio_live_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "support/fake_unified_player.h"
#include "support/live_addon_world.h"
#include "support/player_screen_open.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

using test::addonChannel;
using test::liveAddon;
using test::LiveAddonWorld;
using test::liveStream;

TEST(StremioLiveSources, AddonIdAndDisabledSources) {
  EXPECT_EQ(stremioLiveAddonId("stremio-live:org.tv"), "org.tv");
  EXPECT_EQ(stremioLiveAddonId("stremio-live:"), "");
  EXPECT_EQ(stremioLiveAddonId("src-1"), std::nullopt);

  const std::vector<StremioAddonEntry> list{liveAddon("i1", "org.tv"),
                                            liveAddon("i2", "org.off", false)};
  struct Case {
    std::string source;
    std::optional<std::vector<StremioAddonEntry>> addons;
    std::optional<std::string> installation;
    bool disabled;
  } cases[] = {
      {"stremio-live:org.tv", list, std::nullopt, false},
      {"stremio-live:org.tv", list, "i1", false},
      {"stremio-live:org.tv", list, "i9", true},  // another installation
      {"stremio-live:org.off", list, std::nullopt, true},
      {"stremio-live:org.gone", list, std::nullopt, true},
      {"stremio-live:org.gone", std::nullopt, std::nullopt, false},  // not loaded yet
      {"src-1", list, std::nullopt, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isStremioLiveSourceDisabled(c.source, c.addons, c.installation), c.disabled)
        << c.source << " " << c.installation.value_or("-");
  }
}

TEST(StremioLiveStreams, TypesInOrderPlayableFirstElseFirstNonEmpty) {
  LiveAddonWorld world;
  const StremioAddonEntry tv = liveAddon("i1", "org.tv");
  const StremioAddonEntry twin = liveAddon("i2", "org.tv");
  world.addons = {tv, twin, liveAddon("i3", "org.off", false)};
  // "tv" has only a torrent, "live" fails, "direct" plays.
  StremioStreamEntry torrent = liveStream(tv, "");
  torrent.stream.infoHash = "abc";
  world.answers["i1/tv/news"] = {torrent};
  world.failing.insert("i1/live/news");
  world.answers["i1/direct/news"] = {liveStream(tv, "http://a.test/news.m3u8")};
  // Another channel with nothing playable anywhere: the first non-empty answer.
  world.answers["i1/live/sport"] = {torrent};
  world.answers["i2/tv/news"] = {liveStream(twin, "http://twin.test/news.m3u8")};
  auto c = world.container();

  auto streams =
      test::await(resolveStremioLiveStreams(*c, addonChannel("stremio:org.tv:news", "org.tv")));
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0].stream.url, "http://a.test/news.m3u8");
  EXPECT_EQ(world.requests(),
            (std::vector<std::string>{"i1/tv/news", "i1/live/news", "i1/direct/news"}));

  world.server.clearRequests();
  streams = test::await(resolveStremioLiveStreams(*c, addonChannel("sport", "org.tv")));
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_TRUE(streams[0].stream.needsDebrid());
  EXPECT_EQ(world.requests().size(), 3u);

  // The installation picks the twin; a switched-off or unknown add-on gives nothing.
  streams = test::await(resolveStremioLiveStreams(*c, addonChannel("news", "org.tv"), "i2"));
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0].stream.url, "http://twin.test/news.m3u8");
  world.server.clearRequests();
  EXPECT_TRUE(test::await(resolveStremioLiveStreams(*c, addonChannel("news", "org.off"))).empty());
  EXPECT_TRUE(test::await(resolveStremioLiveStreams(*c, addonChannel("news", "org.x"))).empty());
  Channel iptv = addonChannel("news", "org.tv");
  iptv.sourceId = "src-1";
  EXPECT_TRUE(test::await(resolveStremioLiveStreams(*c, iptv)).empty());
  EXPECT_TRUE(world.requests().empty());

  // The live services hand the first playable stream on, with its headers.
  StremioStreamEntry withHeaders = liveStream(tv, "http://a.test/h.m3u8");
  withHeaders.stream.behaviorHints.requestHeaders = {{"Referer", "http://a.test/"}};
  world.answers["i1/tv/h"] = {liveStream(tv, ""), withHeaders};
  const LivePlayerServices live = livePlayerServices(*c);
  const auto stream = test::await(live.resolveAddonLiveStream(addonChannel("h", "org.tv")));
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->url, "http://a.test/h.m3u8");
  EXPECT_EQ(stream->headers, withHeaders.stream.behaviorHints.requestHeaders);
  EXPECT_EQ(stream->installationId, "i1");
  EXPECT_FALSE(test::await(live.resolveAddonLiveStream(addonChannel("none", "org.tv"))));
  EXPECT_FALSE(live.addonInstallationDisabled("i1"));
  EXPECT_TRUE(live.addonInstallationDisabled("i3"));
  EXPECT_TRUE(live.addonInstallationDisabled("gone"));
}

// A live list of an IPTV channel and add-on channels over a fake engine,
// with the live services of a container of stand-in add-on answers.
class AddonLivePlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    AppLocalizations::instance().setLocale({"en", ""});
    tv = liveAddon("i1", "org.tv");
    world.addons = {tv};
    StremioStreamEntry hd = liveStream(tv, "http://a.test/news-hd.m3u8", "1080p");
    hd.stream.behaviorHints.requestHeaders = {{"Referer", "http://a.test/"}};
    world.answers["i1/tv/news"] = {liveStream(tv, ""), hd, hd,
                                   liveStream(tv, "http://a.test/news-sd.m3u8", "SD 480p")};
    container = world.container();
  }

  PlayerScreenState* open() {
    Channel iptv;
    iptv.id = "ch-0";
    iptv.sourceId = "s1";
    iptv.name = "Channel 0";
    iptv.type = "live";
    iptv.streamUrl = "http://panel.test/live/0.ts";
    PlayerScreen screen;
    screen.isLive = true;
    screen.liveChannels =
        std::vector<Channel>{iptv, addonChannel("news", "org.tv"), addonChannel("gone", "org.tv"),
                             addonChannel("silent", "org.tv")};
    screen.liveInitialIndex = 0;
    screen.streamUrl = iptv.streamUrl;
    screen.channelId = iptv.id;
    screen.sourceId = "s1";
    screen.title = iptv.name;
    PlayerScreenServices s;
    s.clock = &clock;
    s.presentation = &presentation;
    s.createPlayer = [this] { return std::static_pointer_cast<UnifiedPlayer>(engine); };
    s.showMessage = [this](const QString& text, Millis) { messages.push_back(text); };
    s.findChannel = [this](std::string id) -> QCoro::Task<std::optional<LocalChannel>> {
      lookups.push_back(id);
      co_return std::nullopt;
    };
    const LivePlayerServices cells = livePlayerServices(*container);
    s.live.resolveAddonLiveStream = cells.resolveAddonLiveStream;
    s.live.addonInstallationDisabled = cells.addonInstallationDisabled;
    s.live.addonLiveStreams = cells.addonLiveStreams;
    test::openPlayerScreen(presentation, screen, s);
    EXPECT_TRUE(test::processEventsUntil([&] { return engine->opens.size() >= 1; }, 5s));
    return qobject_cast<PlayerScreenState*>(presentation.player());
  }
  // Switches at once and lets the new stream settle: the add-on answers
  // over loopback, so the switch ends in a new open or a notice.
  void switchTo(PlayerScreenState& state, size_t index) {
    const size_t opened = engine->opens.size();
    const size_t told = messages.size();
    state.liveZapping()->switchToChannelNow(index);
    EXPECT_TRUE(test::processEventsUntil(
        [&] { return engine->opens.size() > opened || messages.size() > told; }, 5s));
    clock.advance(400ms);
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  }

  LiveAddonWorld world;
  StremioAddonEntry tv;
  std::unique_ptr<state::ProviderContainer> container;
  FakeClock clock;
  PersistentPlayerPresentation presentation;
  std::shared_ptr<test::FakeUnifiedPlayer> engine = std::make_shared<test::FakeUnifiedPlayer>();
  std::vector<QString> messages;
  std::vector<std::string> lookups;
};

TEST_F(AddonLivePlayer, ASwitchPlaysTheAddonsFirstStreamWithItsHeadersAndAnIdentityAtOnce) {
  PlayerScreenState* state = open();
  ASSERT_TRUE(state);
  switchTo(*state, 1);
  ASSERT_EQ(engine->opens.size(), 2u);
  EXPECT_EQ(engine->opens[1].url, "http://a.test/news-hd.m3u8");
  EXPECT_EQ(engine->opens[1].headers.get("Referer"), "http://a.test/");
  EXPECT_EQ(state->liveChannelIndex(), 1u);
  EXPECT_EQ(state->activeStreamUrl(), "http://a.test/news-hd.m3u8");

  lookups.clear();
  const auto identity = test::await(state->readLivePlaybackIdentity());
  ASSERT_TRUE(identity);
  EXPECT_EQ(identity->sourceId, "stremio-live:org.tv");
  EXPECT_EQ(identity->channelId, "news");
  EXPECT_TRUE(lookups.empty()) << "an add-on channel needs no catalogue lookup";

  // The native presentation's request: the current variant with all of them.
  const json answer =
      test::await(state->liveIdentity()->resolveNativeLiveAddon("stremio-live:org.tv", "news"));
  ASSERT_TRUE(answer.is_object()) << answer.dump();
  EXPECT_EQ(answer["stream_url"], "http://a.test/news-hd.m3u8");
  EXPECT_EQ(answer["is_current"], true);
  EXPECT_EQ(answer["installation_id"], "i1");
  EXPECT_EQ(answer["stream_headers"]["Referer"], "http://a.test/");
  ASSERT_EQ(answer["quality_variants"].size(), 2u) << "the repeated stream counts once";
  EXPECT_EQ(answer["quality_variants"][1]["quality"], "SD");
  EXPECT_EQ(answer["channel_id"], "stremio-quality:0");

  // Not an add-on channel, not in the list, or an add-on without streams: null.
  EXPECT_TRUE(test::await(state->liveIdentity()->resolveNativeLiveAddon("s1", "ch-0")).is_null());
  EXPECT_TRUE(test::await(state->liveIdentity()->resolveNativeLiveAddon("stremio-live:org.tv", "x"))
                  .is_null());
  EXPECT_TRUE(
      test::await(state->liveIdentity()->resolveNativeLiveAddon("stremio-live:org.tv", "silent"))
          .is_null());
  test::await(presentation.close());
}

TEST_F(AddonLivePlayer, NoStreamKeepsTheChannelPlaying) {
  PlayerScreenState* state = open();
  ASSERT_TRUE(state);
  // No stream: the notice, and channel 0 plays on.
  switchTo(*state, 3);
  EXPECT_EQ(engine->opens.size(), 1u);
  EXPECT_EQ(state->liveChannelIndex(), 0u);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], AppLocalizations::instance().playbackUnavailableCheckSource());

  test::await(presentation.close());
}

}  // namespace
}  // namespace ombrix
