// The live player's channel overlays in a real QML scene over a fake engine
// and the injected clock: a typed channel number, the channel list overlay
// and the channel row, each driven with keys and with the mouse.
#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QTest>

#include "base/async/async.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_channel_overlays.h"
#include "core/player/player_controls.h"
#include "core/player/player_live_zapping.h"
#include "core/player/player_panels.h"
#include "core/player/player_screen_state.h"
#include "runtime/l10n/app_localizations.h"
#include "support/fake_unified_player.h"
#include "support/player_layer_scene.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

class ChannelOverlaysScene : public ::testing::Test {
 protected:
  void SetUp() override {
    AppLocalizations::instance().setLocale({"en", ""});
    scene = std::make_unique<test::PlayerLayerScene>(qml, presentation);
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    PlayerScreenServices services;
    services.clock = &clock;
    services.presentation = &presentation;
    services.createPlayer = [this] { return std::static_pointer_cast<UnifiedPlayer>(engine); };
    PlayerScreen screen;
    screen.isLive = true;
    std::vector<Channel> list;
    for (int i = 0; i < 60; ++i) {
      Channel c;
      c.id = "scene-" + std::to_string(i);
      c.sourceId = "s1";
      c.type = "live";
      c.name = "Channel " + std::to_string(i + 1);
      c.streamUrl = "http://127.0.0.1:9/live/" + std::to_string(i) + ".ts";
      list.push_back(std::move(c));
    }
    screen.liveChannels = list;
    screen.liveInitialIndex = 0;
    screen.streamUrl = list[0].streamUrl;
    screen.title = list[0].name;
    state = test::openPlayerScreen(presentation, screen, services);
    ASSERT_TRUE(state);
    emit engine->playingChanged(true);
    scene->settle();
    // The first key takes the player's focus (and shows the controls).
    scene->tap(Qt::Key_Tab);
    state->controls()->hideControls();
    scene->settle();
  }
  void TearDown() override {
    presentation.discard();
    scene.reset();
  }
  PlayerChannelOverlays& overlays() { return *state->channelOverlays(); }
  // Moves the clock past the zapping wait and lets the switch open.
  bool switchesTo(size_t index) {
    clock.advance(PlayerLiveZapping::kSwitchDebounce);
    scene->settle();
    return test::processEventsUntil([&] { return state->liveChannelIndex() == index; }, 5s);
  }
  bool under(const QString& name) {
    for (QQuickItem* item = scene->focused(); item; item = item->parentItem()) {
      if (item->objectName() == name) return true;
    }
    return false;
  }
  // A mouse drag from `from` to `to` (scene coordinates). The pointer rests
  // before it lets go: the drag stops, nothing flicks on.
  void restingDrag(QPointF from, QPointF to) {
    QTest::mousePress(&scene->window(), Qt::LeftButton, Qt::NoModifier, from.toPoint());
    for (int i = 1; i <= 20; ++i) {
      QTest::mouseMove(&scene->window(), (from + (to - from) * (i / 20.0)).toPoint(), 16);
    }
    for (int i = 0; i < 6; ++i) QTest::mouseMove(&scene->window(), to.toPoint(), 50);
    QTest::mouseRelease(&scene->window(), Qt::LeftButton, Qt::NoModifier, to.toPoint(), 16);
  }
  // The row's scroll offset settles (no drag, flick or snap running).
  double settledRowOffset(QQuickItem* list) {
    double last = -1;
    (void)test::processEventsUntil(
        [&] {
          const double now = list->property("offset").toDouble();
          const bool still = !list->property("moving").toBool() && now == last;
          last = now;
          return still && std::fmod(now, 152.0) == 0.0;
        },
        5s);
    return list->property("offset").toDouble();
  }

  FakeClock clock;
  std::shared_ptr<test::FakeUnifiedPlayer> engine = std::make_shared<test::FakeUnifiedPlayer>();
  PersistentPlayerPresentation presentation;
  test::QmlEngine qml;
  std::unique_ptr<test::PlayerLayerScene> scene;
  PlayerScreenState* state = nullptr;
};

TEST_F(ChannelOverlaysScene, TypedDigitsShowInTheBoxAndZap) {
  scene->tap(Qt::Key_1);
  scene->tap(Qt::Key_2, Qt::KeypadModifier);
  QQuickItem* box = scene->find("playerNumberPad");
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->isVisible());
  QQuickItem* digits = scene->find("playerNumberPadDigits");
  ASSERT_TRUE(digits);
  EXPECT_EQ(digits->property("text").toString(), "12");
  clock.advance(PlayerChannelOverlays::kNumberPadCommit);
  scene->settle();
  EXPECT_FALSE(box->isVisible());
  EXPECT_TRUE(switchesTo(11));
}

TEST_F(ChannelOverlaysScene, TheChannelListZapsByKeysAndByMouse) {
  // From the options panel, by keys.
  state->controls()->openPlayerOptions();
  scene->settle();
  ASSERT_TRUE(state->panels()->open());
  for (int i = 0; i < 8 && scene->focusedName() != "playerOption_channelList"; ++i)
    scene->tap(Qt::Key_Down);
  scene->tap(Qt::Key_Return);
  ASSERT_TRUE(overlays().channelListShown()) << scene->focusedName().toStdString();
  scene->settle();
  ASSERT_TRUE(under("liveChannelList")) << scene->focusedName().toStdString();
  QQuickItem* count = scene->find("liveChannelListCount");
  ASSERT_TRUE(count);
  EXPECT_EQ(count->property("text").toString(), "60");
  scene->tap(Qt::Key_Down);
  scene->tap(Qt::Key_Down);
  scene->tap(Qt::Key_Return);
  EXPECT_FALSE(overlays().channelListShown());
  EXPECT_TRUE(test::processEventsUntil([&] { return state->liveChannelIndex() == 2; }, 5s))
      << "at once, without the zapping wait";
  clock.advance(PlayerLiveZapping::kSwitchSettle);
  scene->settle();
  EXPECT_TRUE(under("playerRootFocus") || scene->focusedName() == "playerRootFocus");

  // By mouse: a click on a row switches; a click outside closes.
  overlays().toggleChannelList();
  scene->frame();
  QQuickItem* row = scene->find("liveChannelListRow5");
  ASSERT_TRUE(row);
  scene->click(row);
  EXPECT_TRUE(test::processEventsUntil([&] { return state->liveChannelIndex() == 5; }, 5s));
  overlays().toggleChannelList();
  scene->frame();
  scene->click(scene->find("playerChannelOverlayOutside"), Qt::LeftButton, QPointF(1000, 300));
  EXPECT_FALSE(overlays().channelListShown());
  overlays().toggleChannelList();
  scene->tap(Qt::Key_Escape);
  EXPECT_FALSE(overlays().channelListShown());
  EXPECT_EQ(state->liveChannelIndex(), 5u);
}

TEST_F(ChannelOverlaysScene, TheChannelRowCentresDragsSnapsAndZapsOnAClickOrEnter) {
  // Opened from the Channels pill with the 40th channel playing.
  overlays().selectFromChannelList(39);
  ASSERT_TRUE(test::processEventsUntil([&] { return state->liveChannelIndex() == 39; }, 5s));
  clock.advance(PlayerLiveZapping::kSwitchSettle);
  state->controls()->showControlsAndResetTimer();
  scene->settle();
  QQuickItem* pill = scene->find("playerChannelsPill");
  ASSERT_TRUE(pill);
  scene->click(pill);
  ASSERT_TRUE(overlays().channelRowShown());
  scene->frame();
  QQuickItem* list = scene->find("playerChannelRowList");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->property("offset").toDouble(), 39 * 152.0) << "centred at once";
  QQuickItem* card = scene->find("playerChannelCard39");
  ASSERT_TRUE(card);
  EXPECT_NEAR(card->mapToScene(QPointF(card->width() / 2, 0)).x(), 640, 0.5);

  // A drag that stops between two cards centres the nearer; nothing switches.
  const QPointF from(640, 720 - 12 - 70);
  const QPointF to = from - QPointF(152 * 2 + 40, 0);
  restingDrag(from, to);
  const double offset = settledRowOffset(list);
  EXPECT_EQ(offset, 41 * 152.0) << "41.26 cards along: the nearer is the 42nd";
  clock.advance(1s);
  scene->settle();
  EXPECT_EQ(state->liveChannelIndex(), 39u);
  EXPECT_TRUE(overlays().channelRowShown());

  // A click on a card switches after the zapping wait; the row closes.
  QQuickItem* target = scene->find("playerChannelCard41");
  ASSERT_TRUE(target);
  scene->click(target);
  EXPECT_FALSE(overlays().channelRowShown());
  EXPECT_TRUE(switchesTo(41));
  clock.advance(PlayerLiveZapping::kSwitchSettle);
  scene->settle();

  // By keys: Right, Enter; Escape closes without switching.
  overlays().toggleSwipeChannelRow();
  scene->frame();
  ASSERT_TRUE(under("playerChannelRow")) << scene->focusedName().toStdString();
  scene->tap(Qt::Key_Right);
  scene->tap(Qt::Key_Return);
  EXPECT_TRUE(switchesTo(42));
  clock.advance(PlayerLiveZapping::kSwitchSettle);
  overlays().toggleSwipeChannelRow();
  scene->frame();
  scene->tap(Qt::Key_Escape);
  EXPECT_FALSE(overlays().channelRowShown());
  EXPECT_EQ(state->liveChannelIndex(), 42u);
}

TEST_F(ChannelOverlaysScene, AClickBesideTheRowsCardsClosesItADragFromThereDoesNot) {
  // The first card stands in the middle: its slot spans 564..716, the card
  // itself 570..710; everything left of it is the row's side space.
  const double rowY = 720 - 12 - 70;
  auto open = [&] {
    overlays().toggleSwipeChannelRow();
    scene->frame();
    QQuickItem* list = scene->find("playerChannelRowList");
    return list && list->property("offset").toDouble() == 0.0;
  };
  struct Spot {
    const char* where;
    double x;
  };
  for (const Spot& spot : {Spot{"the side space", 200}, Spot{"the gap between two cards", 716}}) {
    ASSERT_TRUE(open()) << spot.where;
    QQuickItem* list = scene->find("playerChannelRowList");
    scene->click(list, Qt::LeftButton, list->mapFromScene(QPointF(spot.x, rowY)));
    EXPECT_FALSE(overlays().channelRowShown()) << spot.where;
    scene->settle();
  }

  // A drag that starts in a gap scrolls the row and leaves it open.
  ASSERT_TRUE(open());
  QQuickItem* list = scene->find("playerChannelRowList");
  const QPointF from(716, rowY);
  const QPointF to = from - QPointF(152 * 3, 0);
  restingDrag(from, to);
  EXPECT_EQ(settledRowOffset(list), 3 * 152.0);
  EXPECT_TRUE(overlays().channelRowShown());
  EXPECT_EQ(state->liveChannelIndex(), 0u);
}

}  // namespace
}  // namespace ombrix
