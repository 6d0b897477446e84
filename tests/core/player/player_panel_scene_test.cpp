// The player layer in a real QML scene over a fake engine and the injected
// clock: the subtitle line clears the bottom bar while the controls show
// (the view's line and the engine's subtitle position), and the Select key
// presses the side panel's footer buttons as Enter does.
#include <gtest/gtest.h>

#include <QQmlEngine>

#include "base/async/async.h"
#include "core/player/mpv_names.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_controls.h"
#include "core/player/player_panels.h"
#include "core/player/player_screen_state.h"
#include "core/player/player_view_rules.h"
#include "runtime/l10n/app_localizations.h"
#include "support/fake_unified_player.h"
#include "support/player_layer_scene.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

class PlayerPanelScene : public ::testing::Test {
 protected:
  void SetUp() override {
    AppLocalizations::instance().setLocale({"en", ""});
    scene = std::make_unique<test::PlayerLayerScene>(qml, presentation);
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    PlayerScreenServices services;
    services.clock = &clock;
    services.presentation = &presentation;
    services.createPlayer = [this] { return std::static_pointer_cast<UnifiedPlayer>(engine); };
    services.miniPlayerEnabled = []() -> QCoro::Task<bool> { co_return true; };
    const PlayerScreen film = PlayerScreen::fromRequest(
        PlaybackRequest(RouteExtraMap{{"streamUrl", std::string("http://127.0.0.1:9/film.mkv")},
                                      {"title", std::string("Coast Road")}}));
    state = test::openPlayerScreen(presentation, film, services);
    ASSERT_TRUE(state);
    emit engine->durationChanged(10min);
    emit engine->playingChanged(true);
    scene->settle();
  }
  void TearDown() override {
    presentation.discard();
    scene.reset();
  }
  PlayerControls& controls() { return *state->controls(); }
  std::string enginePosition() {
    const auto it = engine->values.find(mpv_names::kSubPosition);
    return it == engine->values.end() ? std::string("unset") : it->second;
  }
  bool focusOn(const QString& name) {
    for (int i = 0; i < 12 && scene->focusedName() != name; ++i) scene->tap(Qt::Key_Tab);
    return scene->focusedName() == name;
  }

  FakeClock clock;
  std::shared_ptr<test::FakeUnifiedPlayer> engine = std::make_shared<test::FakeUnifiedPlayer>();
  PersistentPlayerPresentation presentation;
  test::QmlEngine qml;
  std::unique_ptr<test::PlayerLayerScene> scene;
  PlayerScreenState* state = nullptr;
};

TEST_F(PlayerPanelScene, TheSubtitleLineClearsTheBottomBarWhileTheControlsShow) {
  if (controls().visible()) scene->tap(Qt::Key_Escape);
  ASSERT_FALSE(controls().visible());
  QQuickItem* line = scene->find("subtitleLine");
  ASSERT_TRUE(line);
  const double restingBottom =
      line->parentItem()->property("y").toDouble() + line->parentItem()->height();
  // Hidden controls: the line and the engine's subtitles stay in place.
  EXPECT_EQ(controls().subtitleLift(), 0);
  EXPECT_TRUE(enginePosition() == "unset" || enginePosition() == "100") << enginePosition();

  scene->tap(Qt::Key_Tab);
  ASSERT_TRUE(controls().layerShown());
  scene->frame();
  QQuickItem* bar = scene->find("playerSeekBar");
  ASSERT_TRUE(bar);
  // The lift reaches the top of the bottom bar (its column starts at or
  // below the seek bar's top edge).
  const double barTop = bar->mapToScene(QPointF(0, 0)).y();
  const double lift = controls().subtitleLift();
  EXPECT_NEAR(720 - lift, barTop, 1.0);
  EXPECT_EQ(enginePosition(), std::to_string(subtitleEnginePosition(lift, 720)));
  EXPECT_LT(std::stoi(enginePosition()), 100);
  scene->settle();
  const double liftedBottom =
      line->parentItem()->property("y").toDouble() + line->parentItem()->height();
  EXPECT_NEAR(restingBottom - liftedBottom, lift, 0.5);

  // Hidden again: both come back down.
  scene->tap(Qt::Key_Escape);
  ASSERT_FALSE(controls().visible());
  EXPECT_EQ(controls().subtitleLift(), 0);
  EXPECT_EQ(enginePosition(), "100");
}

TEST_F(PlayerPanelScene, SelectPressesTheFooterButtonsAsEnterDoes) {
  struct Case {
    const char* button;
    int key;
    bool backs;
  } cases[] = {{"playerPanelOk", Qt::Key_Select, false},
               {"playerPanelOk", Qt::Key_Return, false},
               {"playerPanelBack", Qt::Key_Select, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " " + std::to_string(c.key));
    int backs = 0;
    PlayerPanels::Spec spec;
    spec.kind = PlayerPanels::Kind::Options;
    spec.title = QStringLiteral("Options");
    if (c.backs) spec.onBack = [&backs] { ++backs; };
    bool closed = false;
    detach(
        [](PlayerPanels& panels, PlayerPanels::Spec spec, bool& closed) -> QCoro::Task<void> {
          co_await panels.showPlayerPanel(std::move(spec));
          closed = true;
        }(*state->panels(), std::move(spec), closed),
        "panel under test");
    scene->settle();
    ASSERT_TRUE(state->panels()->open());
    ASSERT_TRUE(focusOn(c.button)) << scene->focusedName().toStdString();
    scene->tap(c.key);
    EXPECT_TRUE(test::processEventsUntil([&] { return closed; }, 2s));
    EXPECT_FALSE(state->panels()->open());
    EXPECT_EQ(backs, c.backs ? 1 : 0);
  }
}

}  // namespace
}  // namespace ombrix
