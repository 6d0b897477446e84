#include <gtest/gtest.h>

#include "app/player/player_route.h"
#include "app/routes/routes.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_screen_state.h"
#include "runtime/router/router.h"
#include "support/fake_unified_player.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;

Router makeRouter() {
  RouterConfig config;
  config.routes = ombrixRouteTable();
  config.initialLocation = "/home";
  config.errorPage = kRouteErrorPage;
  return Router(std::move(config));
}

Channel channel(const std::string& id) {
  return Channel{.id = id,
                 .sourceId = "src",
                 .name = id,
                 .streamUrl = "http://127.0.0.1:9/" + id + ".ts",
                 .type = "live",
                 .createdAt = DateTime()};
}

struct RouteFixture {
  FakeClock clock;
  Router router = makeRouter();
  PersistentPlayerPresentation presentation;
  QObject page;

  std::function<PlayerScreenServices()> services() {
    return [this] {
      PlayerScreenServices s;
      s.clock = &clock;
      s.presentation = &presentation;
      s.createPlayer = [] { return std::make_shared<test::FakeUnifiedPlayer>(); };
      return s;
    };
  }
  // Pushes "/player" and launches its page's player, as the page does.
  bool launch(RouteExtraMap request) {
    router.push("/player", std::move(request));
    if (router.state().name != "player") return false;
    launchPersistentPlayer(router, router.state().pageKey, &page, presentation, services());
    return test::processEventsUntil([&] { return presentation.shown(); });
  }
  PlayerScreenState* player() const {
    return qobject_cast<PlayerScreenState*>(presentation.player());
  }
};

TEST(PlayerRoute, ABlankUrlPlaysOnlyFromALiveList) {
  const std::vector<Channel> two{channel("a"), channel("b")};
  {
    RouteFixture f;
    ASSERT_TRUE(f.launch({{"streamUrl", std::string("   ")},
                          {"isLive", true},
                          {"liveChannels", two},
                          {"liveInitialIndex", int64_t{1}}}));
    ASSERT_NE(f.player(), nullptr);
    EXPECT_TRUE(f.player()->screen().hasLiveList());
    const auto identity = await(f.player()->readLivePlaybackIdentity());
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->channelId, "b");
  }
  for (RouteExtraMap request :
       {RouteExtraMap{{"streamUrl", std::string("   ")}, {"isLive", false}, {"liveChannels", two}},
        RouteExtraMap{{"isLive", true}, {"liveChannels", two}}}) {
    RouteFixture f;
    f.router.push("/player", request);
    EXPECT_EQ(f.router.state().location, "/home");
    EXPECT_FALSE(f.presentation.shown());
  }
}

TEST(PlayerRoute, MinimisingTakesThePlayerPageOffTheStack) {
  RouteFixture f;
  f.router.push("/settings");
  ASSERT_TRUE(f.launch({{"streamUrl", std::string("http://127.0.0.1:9/film.mkv")}}));
  EXPECT_EQ(f.router.state().name, "player");
  await(f.presentation.minimize());
  EXPECT_EQ(f.router.state().location, "/settings");
  EXPECT_TRUE(f.presentation.shown());
  // The player page was the only page: its removal goes home.
  Router alone = makeRouter();
  alone.go("/player", RouteExtraMap{{"streamUrl", std::string("http://127.0.0.1:9/a.ts")}});
  closePlayerRoute(alone, alone.state().pageKey);
  EXPECT_EQ(alone.state().location, "/home");
}

TEST(PlayerRoute, SourceChangesCloseThePlayerOfAGoneSource) {
  using Sources = std::optional<std::vector<PlayerSourceState>>;
  struct Case {
    const char* what;
    std::optional<std::string> slotSource;
    Sources sources;
    bool shared;
    bool closes;
  } cases[] = {
      {"source removed", std::string("src"),
       Sources(std::vector<PlayerSourceState>{{"other", true}}), true, true},
      {"source deactivated", std::string("src"),
       Sources(std::vector<PlayerSourceState>{{"src", false}}), true, true},
      {"share ended", std::string("src"), Sources(std::vector<PlayerSourceState>{{"src", true}}),
       false, true},
      {"source still there", std::string("src"),
       Sources(std::vector<PlayerSourceState>{{"src", true}}), true, false},
      {"list not loaded", std::string("src"), std::nullopt, true, false},
      {"add-on live source", std::string("stremio-live:addon"),
       Sources(std::vector<PlayerSourceState>{}), true, false},
      {"live item without a slot", std::nullopt,
       Sources(std::vector<PlayerSourceState>{{"other", true}}), true, true},
  };
  for (const auto& c : cases) {
    RouteFixture f;
    ASSERT_TRUE(f.launch({{"streamUrl", std::string("http://127.0.0.1:9/live.ts")},
                          {"isLive", true},
                          {"sourceId", std::string("src")},
                          {"channelId", std::string("ch")}}));
    const bool shared = c.shared;
    await(reconcilePersistentPlayerSources(c.slotSource, c.sources, f.presentation,
                                           [shared](const std::string&) { return shared; }));
    (void)test::processEventsUntil([&] { return !f.presentation.shown(); },
                                   std::chrono::milliseconds(200));
    EXPECT_EQ(!f.presentation.shown(), c.closes) << c.what;
  }
}

}  // namespace
}  // namespace ombrix
