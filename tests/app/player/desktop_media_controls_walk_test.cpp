// A film watched with the desktop's media controls and screen saver, in
// the real application over the stand-in backend and a stand-in panel, on a
// private session bus that carries a ScreenSaver service: the screen stays
// on while the film plays, the desktop reads what plays, its play/pause key
// pauses and resumes the film (and the screen may sleep while it is
// paused), and its Stop closes the player and lets the screen sleep.
#include <gtest/gtest.h>

#include <memory>

#include "app/mpris_service.h"
#include "app/playback_screen_lock.h"
#include "core/player/persistent_player_presentation.h"
#include "runtime/platform/sleep_lock.h"
#include "support/fake_screen_saver.h"
#include "support/mpris_desktop.h"
#include "support/private_session_bus.h"
#include "support/resume_walk.h"
#include "support/xvfb_handover.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::processEventsUntil;

class DesktopMediaControlsWalk : public test::ResumeWalk {};

TEST_F(DesktopMediaControlsWalk, TheDesktopsKeysPauseAndStopAFilmAndTheScreenSleepsOnlyThen) {
  // The player draws (and so decodes) only with a display that has OpenGL.
  if (test::handOverToXvfb(
          "DesktopMediaControlsWalk.TheDesktopsKeysPauseAndStopAFilmAndTheScreenSleepsOnlyThen",
          "1280x800x24"))
    return;
  test::PrivateSessionBus bus;
  if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon is not available";
  QDBusConnection desktopBus = bus.connect(QStringLiteral("desktop"));
  test::FakeScreenSaver saver;
  ASSERT_TRUE(test::PrivateSessionBus::serve(desktopBus, saver, "org.freedesktop.ScreenSaver",
                                             "/org/freedesktop/ScreenSaver"));
  // The application's side, as its start makes it.
  QDBusConnection appBus = bus.connect(QStringLiteral("application"));
  PersistentPlayerPresentation& presentation = PersistentPlayerPresentation::instance();
  PlaybackScreenLock screenLock(presentation, std::make_shared<ScreenSaverSleepInhibitor>(appBus));
  MprisService mediaControls(appBus, presentation, {});
  ASSERT_TRUE(mediaControls.publish());
  test::MprisDesktop desktop(desktopBus);

  const QString page = signUpAndOpenFromHome("media.keys@example.com", "recentMovies");
  ASSERT_FALSE(page.isEmpty());
  EXPECT_EQ(desktop.get("PlaybackStatus").toString(), QStringLiteral("Stopped"));
  EXPECT_TRUE(saver.held.empty());
  ASSERT_TRUE(playReads("Play"));
  ASSERT_TRUE(tabTo("detailPlayButton"));
  tap(Qt::Key_Return);
  ASSERT_TRUE(at("/player"));
  PlayerScreenState* screen = playing(test::kRealFilmSeconds);
  ASSERT_TRUE(screen);
  ASSERT_TRUE(processEventsUntil([&] { return saver.held.size() == 1; }, 10s));
  EXPECT_EQ(desktop.get("PlaybackStatus").toString(), QStringLiteral("Playing"));
  const QVariantMap playing = desktop.metadata();
  EXPECT_EQ(playing.value(QStringLiteral("xesam:title")).toString(), screen->title());
  EXPECT_NEAR(playing.value(QStringLiteral("mpris:length")).toLongLong() / 1e6,
              test::kRealFilmSeconds, 5);

  // The desktop's play/pause key, twice.
  desktop.command("PlayPause");
  ASSERT_TRUE(processEventsUntil([&] { return !screen->isPlaying(); }, 10s));
  EXPECT_TRUE(processEventsUntil([&] { return saver.held.empty(); }, 10s));
  EXPECT_EQ(desktop.get("PlaybackStatus").toString(), QStringLiteral("Paused"));
  desktop.command("PlayPause");
  ASSERT_TRUE(processEventsUntil([&] { return screen->isPlaying(); }, 10s));
  EXPECT_TRUE(processEventsUntil([&] { return saver.held.size() == 1; }, 10s));

  // Stop leaves the player for the title's page.
  desktop.command("Stop");
  EXPECT_TRUE(at(page, 10s));
  EXPECT_TRUE(processEventsUntil([&] { return saver.held.empty(); }, 10s));
  EXPECT_EQ(desktop.get("PlaybackStatus").toString(), QStringLiteral("Stopped"));
}

}  // namespace
}  // namespace ombrix
