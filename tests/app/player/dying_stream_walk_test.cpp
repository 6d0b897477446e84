// A live channel whose stream dies, in the real application over the
// stand-in backend and a stand-in panel whose live feeds play in libmpv: the
// panel's fault switch cuts the channel's stream while it plays. The player
// shows its recovery (the buffering ring, "pause" on its control) and comes
// back by itself once the stream returns; a stream that stays cut ends, once
// the loop guard gives up, in the error view, whose Retry (Enter, or a
// click) plays it again, and whose Back leaves the player. The player's
// delays run on a clock the walk moves while the player waits for its next
// restart, so the walk waits for the engine in real time and never for the
// player's timers.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/live/live_tab_model.h"
#include "core/player/mpv_video_item.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_live_recovery.h"
#include "core/player/player_screen_state.h"
#include "providers/player_screen_cells.h"
#include "support/app_walk.h"
#include "support/xtream_panels.h"
#include "support/xvfb_handover.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::processEventsUntil;

class DyingStreamWalk : public test::AppWalk {
 protected:
  DyingStreamWalk() : AppWalk(test::smallDemoPanel()) {
    contentOverrides.push_back(playerClockProvider.overrideWithValue(&playerClock));
  }

  PlayerScreenState* screen() const {
    return qobject_cast<PlayerScreenState*>(content()->playerPresentation()->player());
  }
  // The panel's stream id of the channel playing (the address's last part).
  int64_t playingStreamId() const {
    const std::string url = screen() ? screen()->activeStreamUrl() : std::string();
    const size_t slash = url.find_last_of('/');
    return slash == std::string::npos ? 0 : std::atoll(url.c_str() + slash + 1);
  }
  // The video view draws new frames: a few more than it had drawn so far.
  bool drawsFrames(std::chrono::milliseconds within = 20s) {
    int before = -1;
    return processEventsUntil(
        [&] {
          auto* video = qobject_cast<MpvVideoItem*>(visible("playerVideo"));
          if (!video) return false;
          if (before < 0) before = video->framesRendered();
          return video->framesRendered() >= before + 3;
        },
        within);
  }
  // Waits for `done` while the player's clock runs whenever the player waits
  // for its next restart (never while the engine opens a stream: that takes
  // real time, and a restart has its own allowance of the player's time).
  bool recoverUntil(const std::function<bool()>& done, std::chrono::milliseconds within = 30s) {
    return processEventsUntil(
        [&] {
          PlayerScreenState* s = screen();
          if (s && s->liveRecovery()->recovering() && !s->isBuffering()) {
            playerClock.advance(100ms);
          }
          return done();
        },
        within);
  }
  bool shows(const QString& name) const { return visible(name) != nullptr; }
  // Where the recovery stands, for a failure's message.
  std::string recoveryState() const {
    PlayerScreenState* s = screen();
    if (!s) return "no player";
    return std::string("recovering ") + (s->liveRecovery()->recovering() ? "yes" : "no") +
           ", buffering " + (s->isBuffering() ? "yes" : "no") + ", restart in flight " +
           (s->liveRecovery()->restartInFlight() ? "yes" : "no") + ", restarts " +
           std::to_string(s->liveRecovery()->restartAttempts()) + ", panel asked " +
           std::to_string(panel.requestCount("live"));
  }
  void cut() { panel.faultLiveChannel(stream, {.dropAfter = 0ms}); }
  void restore() { panel.clearLiveChannelFaults(); }
  // The stream stays cut: the player gives up with its error view, and the
  // panel was asked again and again on the way there, then no more.
  void expectTheErrorViewWhileCut() {
    const size_t before = panel.requestCount("live");
    cut();
    ASSERT_TRUE(recoverUntil([&] { return shows("playerErrorOverlay"); })) << recoveryState();
    EXPECT_GE(panel.requestCount("live"), before + 2) << "the restarts reached the panel";
    EXPECT_FALSE(shows("playerBuffering"));
    QQuickItem* message = visible("playerErrorMessage");
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->property("text").toString().contains("Error code: live-recovery-loop"));
    QQuickItem* retry = visible("playerErrorRetry");
    ASSERT_TRUE(retry);
    EXPECT_TRUE(processEventsUntil([&] { return retry->hasActiveFocus(); }, 30s))
        << focusedName().toStdString();
    const size_t gaveUp = panel.requestCount("live");
    playerClock.advance(30s);
    (void)processEventsUntil([] { return false; }, 300ms);
    EXPECT_EQ(panel.requestCount("live"), gaveUp) << "nothing more once it gave up";
  }

  FakeClock playerClock{DateTime::systemNow()};
  int64_t stream = 0;
};

TEST_F(DyingStreamWalk, ACutStreamRecoversByItselfAndOnceGivenUpByRetry) {
  // The player draws (and so decodes) only with a display that has OpenGL.
  if (test::handOverToXvfb("DyingStreamWalk.ACutStreamRecoversByItselfAndOnceGivenUpByRetry",
                           "1280x800x24"))
    return;
  launch();
  signUpAndOnboard("dying.stream@example.com", panel);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(uncovered());

  // A channel of the Live tab's first category (its chip clicked), played
  // with Enter on its tile.
  auto liveTab = [&]() -> LiveTabModel* {
    QQuickItem* view = visible("liveTabView");
    return view ? view->property("model").value<LiveTabModel*>() : nullptr;
  };
  ASSERT_TRUE(processEventsUntil(
      [&] {
        if (!liveTab() && visible("side-navigation-live")) click(visible("side-navigation-live"));
        return liveTab() && liveTab()->status() == LiveTabModel::Status::content;
      },
      20s));
  ASSERT_GT(liveTab()->entries()->count(), 2);
  const QString category = QString::fromStdString(liveTab()->entries()->ids()[2]);
  ASSERT_TRUE(processEventsUntil([&] { return shows("liveChip-" + category); }));
  click(visible("liveChip-" + category));
  QQuickItem* tile = nullptr;
  ASSERT_TRUE(processEventsUntil(
      [&] {
        QQuickItem* feed = visible("liveTabFeed-" + category);
        QQuickItem* list = feed ? visibleUnder(feed, "liveTabList") : nullptr;
        if (!list || list->property("count").toInt() == 0) return false;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, tile),
                                  Q_ARG(int, 0));
        return tile != nullptr;
      },
      20s));
  tile->forceActiveFocus(Qt::TabFocusReason);
  tap(Qt::Key_Return);
  ASSERT_TRUE(at("/player"));
  ASSERT_TRUE(processEventsUntil([&] { return screen() && screen()->hasStartedPlayback(); }, 30s));
  ASSERT_TRUE(drawsFrames()) << "the channel plays";
  stream = playingStreamId();
  ASSERT_GT(stream, 0) << screen()->activeStreamUrl();
  EXPECT_GE(panel.requestCount("live"), 1u);
  EXPECT_FALSE(shows("playerBuffering"));

  // The panel cuts the stream: the ring shows, the control shows "pause"
  // (nobody paused), the restarts reach the panel and are cut as well.
  size_t asked = panel.requestCount("live");
  cut();
  ASSERT_TRUE(processEventsUntil([&] { return shows("playerBuffering"); }, 20s))
      << "no recovery shown";
  // The pointer moved over the picture brings the controls: their centre
  // button shows pause, since nobody paused.
  QTest::mouseMove(window, QPoint(window->width() / 2 + 40, window->height() / 3));
  ASSERT_TRUE(processEventsUntil([&] { return shows("playerPlayPause"); }, 10s));
  EXPECT_EQ(visible("playerPlayPause")->property("symbol").toInt(), 2)
      << "the control shows play, as if paused";
  ASSERT_TRUE(recoverUntil([&] { return panel.requestCount("live") >= asked + 2; }))
      << recoveryState();
  EXPECT_FALSE(shows("playerErrorOverlay"));

  // The stream comes back: the next restart plays it, without a key or a
  // click, and the ring goes.
  asked = panel.requestCount("live");
  restore();
  ASSERT_TRUE(recoverUntil([&] { return !screen()->liveRecovery()->recovering(); }))
      << recoveryState();
  EXPECT_TRUE(drawsFrames()) << "no picture after the stream came back";
  EXPECT_FALSE(shows("playerBuffering"));
  EXPECT_FALSE(shows("playerErrorOverlay"));
  EXPECT_GT(panel.requestCount("live"), asked);

  // Cut for good: the error view with Retry (focused); the stream back,
  // Enter retries and it plays.
  ASSERT_NO_FATAL_FAILURE(expectTheErrorViewWhileCut());
  restore();
  tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return !shows("playerErrorOverlay"); }, 30s));
  EXPECT_TRUE(drawsFrames()) << "no picture after Retry by key";

  // Again, and Retry clicked.
  ASSERT_NO_FATAL_FAILURE(expectTheErrorViewWhileCut());
  restore();
  click(visible("playerErrorRetry"));
  ASSERT_TRUE(processEventsUntil([&] { return !shows("playerErrorOverlay"); }, 30s));
  EXPECT_TRUE(drawsFrames()) << "no picture after Retry by click";

  // Again, and Back leaves the player for the Live tab.
  ASSERT_NO_FATAL_FAILURE(expectTheErrorViewWhileCut());
  tap(Qt::Key_Escape);
  ASSERT_TRUE(processEventsUntil([&] { return location() != "/player"; }, 10s))
      << "Back kept the error view";
  EXPECT_TRUE(processEventsUntil([&] { return !content()->playerPresentation()->player(); }, 10s));
  EXPECT_TRUE(processEventsUntil([&] { return shows("liveTabView"); }, 10s))
      << location().toStdString();
  restore();
}

}  // namespace
}  // namespace ombrix
