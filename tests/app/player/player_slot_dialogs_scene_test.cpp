// The stream slot dialogs over a player with the real engine, in a QML
// scene driven with keys: a refused slot shows its dialog and Enter closes
// it with the player; the external-use question answers Tab, Enter and
// Escape.
#include <gtest/gtest.h>

#include <QQmlEngine>

#include "core/player/mpv_player.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_screen_state.h"
#include "core/player/stream_concurrency_service.h"
#include "runtime/http/http_exception.h"
#include "runtime/l10n/app_localizations.h"
#include "support/backend_fixture.h"
#include "support/player_layer_scene.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "xtream_panel.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

class PlayerSlotDialogsScene : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    signUp("viewer@example.com");
    AppLocalizations::instance().setLocale({"en", ""});
    StreamConcurrencyDependencies deps;
    // The service's last release waits for its turn and may run after this
    // test (the player's close and the service's end send it without
    // waiting): it then finds the test gone and fails, as against a backend
    // out of reach, rather than calling into the ended test.
    const std::weak_ptr<bool> alive = alive_;
    deps.post = [this, alive](std::string path, nlohmann::json body) {
      if (alive.expired()) throw http::HttpException(http::HttpErrorKind::connectionError, "ended");
      return api().post(std::move(path), std::move(body));
    };
    deps.del = [this, alive](std::string path, nlohmann::json body) {
      if (alive.expired()) throw http::HttpException(http::HttpErrorKind::connectionError, "ended");
      return api().del(std::move(path), std::move(body));
    };
    deps.clock = &clock;
    deps.externalUseDetection = []() -> QCoro::Task<bool> { co_return true; };
    deps.autoSourceSwitch = []() -> QCoro::Task<bool> { co_return false; };
    slotService = StreamConcurrencyService::create(deps);
    scene = std::make_unique<test::PlayerLayerScene>(qml, presentation, 1280, 800);
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
  }
  void TearDown() override {
    presentation.discard();
    scene.reset();
    slotService->dispose();
    alive_.reset();
    BackendTest::TearDown();
  }

  PlayerScreenState* open(const std::string& sourceId) {
    PlayerScreenServices services;
    services.clock = &clock;
    services.presentation = &presentation;
    services.createPlayer = [] { return std::shared_ptr<UnifiedPlayer>(createPlayer()); };
    services.streamSlots = slotService;
    services.externalUseDetection = []() -> QCoro::Task<bool> { co_return true; };
    services.xtreamCredentials =
        [this](std::string) -> QCoro::Task<std::optional<XtreamCredentials>> {
      co_return XtreamCredentials{busy.baseUrl(), "demo", "demo", busy.baseUrl()};
    };
    RouteExtraMap extra{{"streamUrl", busy.baseUrl() + "/movie/demo/demo/1.mkv"},
                        {"title", std::string("Film")},
                        {"channelId", std::string("ch-1")}};
    if (!sourceId.empty()) extra["sourceId"] = sourceId;
    const PlayerScreen film = PlayerScreen::fromRequest(PlaybackRequest(extra));
    return test::openPlayerScreen(presentation, film, services);
  }
  bool showing(const char* name) {
    return test::processEventsUntil(
        [&] {
          scene->settle();
          QQuickItem* item = scene->find(name);
          return item && item->isVisible() && item->hasActiveFocus();
        },
        5s);
  }
  bool gone() {
    return test::processEventsUntil([&] { return presentation.player() == nullptr; }, 5s);
  }

  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  FakeClock clock;
  tools::XtreamPanel busy{[] {
    tools::XtreamPanelOptions o;
    o.activeConnections = 2;
    return o;
  }()};
  std::shared_ptr<StreamConcurrencyService> slotService;
  PersistentPlayerPresentation presentation;
  test::QmlEngine qml;
  std::unique_ptr<test::PlayerLayerScene> scene;
};

TEST_F(PlayerSlotDialogsScene, EnterOnTheRefusalClosesItAndThePlayer) {
  backend->script("POST", "/streams/start",
                  standin::Fault{.status = 409, .body = {{"no_source_free", true}}});
  PlayerScreenState* state = open("");
  ASSERT_TRUE(showing("streamBlockedOk"));
  EXPECT_EQ(state->streamBlockedDialog()->message(),
            AppLocalizations::instance().noSourceAvailable());
  scene->tap(Qt::Key_Return);
  ASSERT_TRUE(gone());
  scene->settle();
  EXPECT_FALSE(scene->find("streamBlockedOk"));
}

TEST_F(PlayerSlotDialogsScene, TheExternalUseQuestionAnswersTabEnterAndEscape) {
  // Continue has the focus; Tab moves it to the declining button.
  open("s-busy");
  ASSERT_TRUE(showing("externalUseContinue"));
  scene->tap(Qt::Key_Tab);
  ASSERT_TRUE(showing("externalUseDecline"));
  scene->tap(Qt::Key_Return);
  ASSERT_TRUE(gone());

  // Escape declines.
  slotService->clearExternalUseCache();
  open("s-busy");
  ASSERT_TRUE(showing("externalUseContinue"));
  scene->tap(Qt::Key_Escape);
  ASSERT_TRUE(gone());
  EXPECT_EQ(backend->count("POST", "/streams/start"), 0u);

  // Enter continues: the slot is asked for and the player stays.
  slotService->clearExternalUseCache();
  open("s-busy");
  ASSERT_TRUE(showing("externalUseContinue"));
  scene->tap(Qt::Key_Return);
  ASSERT_TRUE(
      test::processEventsUntil([&] { return backend->count("POST", "/streams/start") == 1; }, 5s));
  EXPECT_NE(presentation.player(), nullptr);
}

}  // namespace
}  // namespace ombrix
