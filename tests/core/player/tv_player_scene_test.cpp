// The player's remote under the TV flag, in real QML scenes: Channel Up and
// Down (and the TV's Page keys) zap through a live list over the real
// engine, Escape hides the controls and then leaves as on the desktop; the
// OpenSubtitles connect dialog's buttons take the TV dialog style.
#include <gtest/gtest.h>

#include <QQmlEngine>

#include "app/settings/opensubtitles_settings_section.h"
#include "base/async/clock.h"
#include "core/player/mpv_player.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_controls.h"
#include "core/player/player_live_zapping.h"
#include "core/player/player_screen_state.h"
#include "fixtures/test_http_server.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/platform_utils.h"
#include "support/player_layer_scene.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_media.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

class TvPlayerScene : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformUtils::setTVOverride(true);
    AppLocalizations::instance().setLocale({"en", ""});
  }
  void TearDown() override { PlatformUtils::setTVOverride(std::nullopt); }
};

TEST_F(TvPlayerScene, ChannelKeysZapThroughTheListAndEscapeLeavesAsOnTheDesktop) {
  test::TestHttpServer media;
  for (int i = 0; i < 3; ++i) {
    media.file("/live/" + std::to_string(i) + ".ts",
               test::TestMedia::instance().longTransportStream(), "video/mp2t");
  }
  FakeClock clock;
  PersistentPlayerPresentation presentation;
  test::QmlEngine qml;
  test::PlayerLayerScene scene(qml, presentation);
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();

  std::vector<Channel> list;
  for (int i = 0; i < 3; ++i) {
    Channel c;
    c.id = "tv-" + std::to_string(i);
    c.sourceId = "s1";
    c.name = "Channel " + std::to_string(i);
    c.type = "live";
    c.streamUrl = media.url("/live/" + std::to_string(i) + ".ts");
    list.push_back(c);
  }
  PlayerScreen screen;
  screen.isLive = true;
  screen.liveChannels = list;
  screen.liveInitialIndex = 0;
  screen.streamUrl = list[0].streamUrl;
  screen.channelId = list[0].id;
  screen.sourceId = "s1";
  screen.title = list[0].name;

  PlayerScreenServices services;
  services.clock = &clock;
  services.presentation = &presentation;
  services.createPlayer = [] {
    return std::shared_ptr<UnifiedPlayer>(
        createPlayer({.videoOutput = false, .audioOutput = false, .logLevel = "warn"}));
  };
  std::vector<size_t> indexUpdates;
  services.live.updateLiveIndex = [&indexUpdates](size_t index) { indexUpdates.push_back(index); };
  PlayerScreenState* state = test::openPlayerScreen(presentation, screen, services);
  ASSERT_TRUE(state);
  ASSERT_TRUE(test::processEventsUntil([&] { return state->isPlaying(); }, 30s));
  scene.settle();
  // The opened player has the keys at once.
  EXPECT_EQ(scene.focusedName(), "playerRootFocus");

  // Each key waits the zapping pause, then switches; the list wraps.
  const struct {
    int key;
    size_t to;
  } zaps[] = {
      {Qt::Key_ChannelDown, 1},
      {Qt::Key_ChannelUp, 0},
      {Qt::Key_PageUp, 2},  // the TV's Page keys are the channel keys
      {Qt::Key_PageDown, 0},
  };
  for (const auto& zap : zaps) {
    scene.tap(zap.key);
    // The pause after the key, then the switch (a switch made while the
    // previous one still opens follows it). The index moves as the switch
    // begins; it ends once the new stream has opened, shown the controls and
    // settled, and only then do the next keys meet a player at rest.
    EXPECT_TRUE(test::processEventsUntil(
        [&] {
          clock.advance(50ms);
          return state->liveChannelIndex() == zap.to && state->isPlaying() &&
                 indexUpdates.size() == static_cast<size_t>(&zap - zaps + 1) &&
                 !state->liveZapping()->switchInFlight() &&
                 !state->liveZapping()->debouncePending();
        },
        20s))
        << zap.key << " gave " << state->liveChannelIndex();
    clock.advance(400ms);
    scene.settle();
  }
  EXPECT_EQ(indexUpdates, (std::vector<size_t>{1, 0, 2, 0}));

  // Escape hides shown controls first, then leaves the player.
  PlayerControls& controls = *state->controls();
  if (!controls.visible()) scene.tap(Qt::Key_Return);
  ASSERT_TRUE(controls.visible());
  scene.tap(Qt::Key_Escape);
  EXPECT_FALSE(controls.visible());
  EXPECT_TRUE(presentation.shown());
  scene.tap(Qt::Key_Escape);
  EXPECT_TRUE(test::processEventsUntil([&] { return !presentation.shown(); }, 10s));
}

const char* kTvConnectScene = R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Domain
import Ombrix.Settings
Item {
    id: root
    required property OpenSubtitlesConnectDialogModel dialogModel
    TVBackHandler {}
    OpenSubtitlesConnectDialog { model: root.dialogModel }
}
)";

TEST_F(TvPlayerScene, TheConnectDialogsButtonsTakeTheTvDialogStyle) {
  int connects = 0;
  OpenSubtitlesConnectDialogModel model([&connects](std::string, std::string) -> QCoro::Task<void> {
    ++connects;
    co_return;
  });
  test::QmlEngine qml;
  test::QuickScene scene(qml, QByteArray(kTvConnectScene),
                         QUrl::fromLocalFile(QStringLiteral(
                             OMBRIX_SOURCE_DIR "/tests/core/player/ConnectUnderTest.qml")),
                         1280, 720, QVariantMap{{"dialogModel", QVariant::fromValue(&model)}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  ASSERT_TRUE(test::processEventsUntil([&] {
    QQuickItem* dialog = scene.find("openSubtitlesConnectButton");
    return dialog && dialog->isVisible();
  }));
  // The TV frame shows on the focused button only; the Connect label takes
  // the accent colour while it has the focus.
  for (const char* name : {"openSubtitlesCancel", "openSubtitlesConnectButton"}) {
    QQuickItem* button = scene.find(name);
    ASSERT_TRUE(button) << name;
    button->forceActiveFocus(Qt::TabFocusReason);
    scene.settle();
    EXPECT_TRUE(test::QuickScene::findUnder(button, "tvDialogButtonStyle")->isVisible()) << name;
  }
  QQuickItem* connect = scene.find("openSubtitlesConnectButton");
  QQuickItem* cancel = scene.find("openSubtitlesCancel");
  EXPECT_FALSE(test::QuickScene::findUnder(cancel, "tvDialogButtonStyle")->isVisible());
  const QColor focusedLabel = connect->property("foreground").value<QColor>();
  cancel->forceActiveFocus(Qt::TabFocusReason);
  scene.settle();
  EXPECT_NE(connect->property("foreground").value<QColor>(), focusedLabel);
  EXPECT_EQ(connects, 0);
}

}  // namespace
}  // namespace ombrix
