// The screen-saver lock follows the player shown: held while a film, an
// episode or a channel plays (full screen or minimised), never while it
// opens, pauses, fails or after it closed; once on the desktop's own
// ScreenSaver service over a private bus.
#include <gtest/gtest.h>

#include <functional>

#include "app/playback_screen_lock.h"
#include "base/async/async.h"
#include "core/player/player_lifecycle.h"
#include "core/player/player_session.h"
#include "support/desktop_player.h"
#include "support/fake_screen_saver.h"
#include "support/private_session_bus.h"

namespace ombrix {
namespace {

using Kind = test::DesktopPlayer::Kind;

// Drives a test player through a fixed table of states and compares the locks counted by a fake
// inhibitor with the answer expected for each state. The steps build on one another, so their
// order matters, and the same table serves films, episodes and channels. Further tests cover the
// lock's lifetime, when the player is discarded, when the lock itself goes and when it is built
// late, and the D-Bus path, where a fake ScreenSaver service records what it was asked to hold.
struct LockStep {
  const char* what;
  std::function<void(test::DesktopPlayer&)> act;
  bool held;
};

// One run through the player's states, in order.
const std::vector<LockStep>& lockSteps() {
  // Built once and reused for each kind; the steps keep no state, since they act only on the
  // player passed in.
  static const std::vector<LockStep> steps{
      {"opening", [](test::DesktopPlayer&) {}, false},
      {"playing", [](test::DesktopPlayer& p) { p.plays(); }, true},
      {"paused", [](test::DesktopPlayer& p) { p.plays(false); }, false},
      {"playing again", [](test::DesktopPlayer& p) { p.plays(); }, true},
      {"minimised, playing",
       [](test::DesktopPlayer& p) {
         test::await(p.presentation.minimize());
         p.settle();
       },
       true},
      {"minimised, paused", [](test::DesktopPlayer& p) { p.plays(false); }, false},
      {"restored, playing",
       [](test::DesktopPlayer& p) {
         test::await(p.presentation.restore());
         p.plays();
       },
       true},
      {"in error",
       [](test::DesktopPlayer& p) {
         p.state()->lifecycle().showTerminalPlaybackError(terminal_error::kVodPlaybackError);
       },
       false},
      {"retried, playing",
       [](test::DesktopPlayer& p) {
         test::await(p.state()->lifecycle().retryFromTerminalPlaybackError());
         // Goes through a pause first, so the lock seen after this step comes from the play that
         // follows it.
         p.plays(false);
         p.plays();
       },
       true},
      {"closed",
       [](test::DesktopPlayer& p) {
         test::await(p.presentation.close());
         p.settle();
       },
       false},
  };
  return steps;
}

TEST(PlaybackScreenLock, HeldExactlyWhileVideoPlaysForEveryKind) {
  for (const Kind kind : {Kind::film, Kind::episode, Kind::channel}) {
    SCOPED_TRACE(static_cast<int>(kind));
    test::DesktopPlayer player;
    auto inhibitor = std::make_shared<FakeSleepInhibitor>();
    // Starts watching before a player is open, so it has to pick up the one that open() brings.
    // Declared after the player, it is also destroyed first.
    PlaybackScreenLock lock(player.presentation, inhibitor);
    ASSERT_TRUE(player.open(kind));
    for (const LockStep& step : lockSteps()) {
      SCOPED_TRACE(step.what);
      step.act(player);
      // A count also catches a second lock taken on top of the first: "playing again" and
      // "minimised, playing" both expect a held lock, and the number must stay at 1 across the
      // two.
      EXPECT_EQ(inhibitor->activeLocks(), step.held ? 1 : 0);
      EXPECT_EQ(lock.holding(), step.held);
    }
    EXPECT_EQ(inhibitor->lastReason, QStringLiteral("Playing video"));
  }
}

TEST(PlaybackScreenLock, EndsWithThePlayerTornDownAndWithItself) {
  test::DesktopPlayer player;
  auto inhibitor = std::make_shared<FakeSleepInhibitor>();
  {
    // The inner scope destroys this lock while the channel is still playing, which is what the
    // count after the closing brace tests.
    PlaybackScreenLock lock(player.presentation, inhibitor);
    ASSERT_TRUE(player.open(Kind::film));
    player.plays();
    ASSERT_EQ(inhibitor->activeLocks(), 1);
    // The application content goes: the player is deleted without its exit.
    player.presentation.discard();
    EXPECT_EQ(inhibitor->activeLocks(), 0);

    // A player that plays when the lock starts watching, and the watcher goes.
    ASSERT_TRUE(player.open(Kind::channel));
    player.plays();
    EXPECT_EQ(inhibitor->activeLocks(), 1);
  }
  EXPECT_EQ(inhibitor->activeLocks(), 0);
  // Built while the channel still plays: no new play follows, so the lock must read the present
  // state in its constructor.
  PlaybackScreenLock late(player.presentation, inhibitor);
  EXPECT_EQ(inhibitor->activeLocks(), 1);
}

TEST(PlaybackScreenLock, InhibitsTheDesktopScreenSaverWhilePlaying) {
  test::PrivateSessionBus bus;
  if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon is not available";
  // The service and the lock use separate connections, so requests cross the bus as they would
  // between two applications.
  QDBusConnection desktop = bus.connect(QStringLiteral("desktop"));
  QDBusConnection client = bus.connect(QStringLiteral("ombrix"));
  test::FakeScreenSaver saver;
  ASSERT_TRUE(test::PrivateSessionBus::serve(desktop, saver, "org.freedesktop.ScreenSaver",
                                             "/org/freedesktop/ScreenSaver"));

  test::DesktopPlayer player;
  PlaybackScreenLock lock(player.presentation, std::make_shared<ScreenSaverSleepInhibitor>(client));
  ASSERT_TRUE(player.open(Kind::film));
  EXPECT_TRUE(saver.lastApp.isEmpty());
  player.plays();
  // A request takes effect only once it has crossed the bus, so the held set is polled while
  // events run instead of being read at once.
  ASSERT_TRUE(test::processEventsUntil([&] { return saver.held.size() == 1; }));
  EXPECT_EQ(saver.lastApp, QStringLiteral("Ombrix"));
  EXPECT_EQ(saver.lastReason, QStringLiteral("Playing video"));
  player.plays(false);
  EXPECT_TRUE(test::processEventsUntil([&] { return saver.held.empty(); }));
  player.plays();
  ASSERT_TRUE(test::processEventsUntil([&] { return saver.held.size() == 1; }));
  test::await(player.presentation.close());
  EXPECT_TRUE(test::processEventsUntil([&] { return saver.held.empty(); }));
}

}  // namespace
}  // namespace ombrix
