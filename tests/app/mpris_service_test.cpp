// The desktop's media controls over a private session bus: what the desktop
// reads of the player shown, the changes it is told of, and its commands
// reaching the player as the player's own keys do.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QObject>

#include "app/mpris_service.h"
#include "base/async/async.h"
#include "core/player/player_lifecycle.h"
#include "core/player/player_live_zapping.h"
#include "runtime/platform/application_id.h"
#include "support/desktop_player.h"
#include "support/mpris_desktop.h"
#include "support/private_session_bus.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using Kind = test::DesktopPlayer::Kind;

// MPRIS gives times in microseconds, so one second is 1,000,000. The 64-bit type matters: 90
// minutes come to 5,400,000,000, more than a 32-bit integer holds.
constexpr qlonglong kSecond = 1'000'000;

// The media controls of one player on a private bus, and the desktop's end.
class MprisBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so no test meets the null service_
    // and desktop_.
    if (!bus_.isRunning()) GTEST_SKIP() << "dbus-daemon is not available";
    // The service and the desktop get a connection each, so they talk over the bus as two separate
    // clients. The hooks only count, which lets a test see Raise and Quit without a window.
    service_ = std::make_unique<MprisService>(
        bus_.connect(QStringLiteral("ombrix")), player_.presentation,
        MprisService::WindowHooks{.raise = [this] { ++raises_; }, .quit = [this] { ++quits_; }});
    // The service must be on the bus before the desktop's end is created and starts asking it for
    // values.
    ASSERT_TRUE(service_->publish());
    desktop_ = std::make_unique<test::MprisDesktop>(bus_.connect(QStringLiteral("desktop")));
  }

  // The player is settled after the reply, so a check that follows directly sees the command's
  // effect, or the lack of one.
  QDBusMessage call(const char* interface, const char* method, const QVariantList& args = {}) {
    QDBusMessage reply = desktop_->call(interface, method, args);
    player_.settle();
    return reply;
  }
  QDBusMessage command(const char* method, const QVariantList& args = {}) {
    return call(MprisService::kPlayerInterface, method, args);
  }
  // This asks the service for the present value, whereas announced() looks at what the desktop was
  // last told. A property can be right in one and wrong in the other, so the tests use both.
  QVariant get(const char* property, const char* interface = MprisService::kPlayerInterface) {
    return desktop_->get(property, interface);
  }
  QVariantMap metadata() { return desktop_->metadata(); }
  // Waits for the desktop to be told `property` is `value`.
  bool announced(const char* property, const QVariant& value) {
    // Only the latest announcement counts, and one that already matches ends the wait at once. To
    // prove a new change, the value told before it must be different. An invalid variant means the
    // property has not been announced.
    return test::processEventsUntil([&] {
      const QVariant last = desktop_->last(QString::fromLatin1(property));
      return last.isValid() && last == value;
    });
  }
  // The title is one entry inside the metadata map, so it is picked out here instead of comparing
  // whole maps, which would also have to match on length, art and track.
  bool announcedTitle(const QString& title) {
    return test::processEventsUntil(
        [&] { return desktop_->lastMetadata("xesam:title").toString() == title; });
  }
  size_t seekCount() const { return player_.engine->seeks.size(); }

  // Members are destroyed in reverse order, so the desktop and the service go before the player
  // and the bus they work with. Keep bus_ first.
  test::PrivateSessionBus bus_;
  test::DesktopPlayer player_;
  std::unique_ptr<MprisService> service_;
  std::unique_ptr<test::MprisDesktop> desktop_;
  int raises_ = 0;
  int quits_ = 0;
};

TEST_F(MprisBusTest, TheDesktopReadsTheApplicationAndThePlayerShown) {
  EXPECT_EQ(get("Identity", MprisService::kRootInterface).toString(), QStringLiteral("Ombrix"));
  EXPECT_EQ(get("DesktopEntry", MprisService::kRootInterface).toString(),
            QString::fromLatin1(kApplicationId));
  EXPECT_TRUE(get("CanRaise", MprisService::kRootInterface).toBool());
  call(MprisService::kRootInterface, "Raise");
  call(MprisService::kRootInterface, "Quit");
  EXPECT_EQ(raises_, 1);
  EXPECT_EQ(quits_, 1);

  // Nothing shown.
  EXPECT_EQ(get("PlaybackStatus").toString(), QStringLiteral("Stopped"));
  // A track id is a D-Bus object path, not a string, so it is unwrapped before comparing. With no
  // player shown it must be the fixed kNoTrack path.
  EXPECT_EQ(metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
            QString::fromLatin1(MprisService::kNoTrack));
  EXPECT_FALSE(get("CanPlay").toBool());

  Channel details;
  details.id = "film-1";
  details.coverUrl = "http://127.0.0.1:9/posters/film.jpg";
  // The details are in place before the film is opened, so the poster can follow the title. Its
  // address is only compared as text.
  player_.details = details;
  ASSERT_TRUE(player_.open(Kind::film));
  player_.plays(true, 5s);
  EXPECT_TRUE(announced("PlaybackStatus", QStringLiteral("Playing")));
  EXPECT_TRUE(announcedTitle(QStringLiteral("Film")));
  // The poster arrives with the title's details.
  EXPECT_TRUE(test::processEventsUntil([&] {
    return desktop_->lastMetadata("mpris:artUrl") ==
           QStringLiteral("http://127.0.0.1:9/posters/film.jpg");
  }));
  const QVariantMap film = metadata();
  // 90 minutes are 5,400 seconds, or 5,400,000,000 microseconds, hence toLongLong() and not
  // toInt().
  EXPECT_EQ(film.value(QStringLiteral("mpris:length")).toLongLong(), 90 * 60 * kSecond);
  EXPECT_NE(film.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
            QString::fromLatin1(MprisService::kNoTrack));
  // The 5 seconds given to plays() come back as 5,000,000.
  EXPECT_EQ(get("Position").toLongLong(), 5 * kSecond);
  EXPECT_TRUE(get("CanSeek").toBool());
  EXPECT_FALSE(get("CanGoNext").toBool());
  // Position moves on without a signal; a jump is told as one.
  emit player_.engine->positionChanged(6s);
  // Going from 5 to 6 seconds is ordinary playback. Settling first gives a signal sent by mistake
  // the chance to be recorded before the list is checked.
  player_.settle();
  EXPECT_TRUE(desktop_->seeks.empty());

  // A failure stops it.
  player_.state()->lifecycle().showTerminalPlaybackError(terminal_error::kVodPlaybackError);
  EXPECT_TRUE(announced("PlaybackStatus", QStringLiteral("Stopped")));
  EXPECT_TRUE(announced("CanPlay", false));
}

TEST_F(MprisBusTest, CommandsReachThePlayerAsItsOwnKeysDo) {
  ASSERT_TRUE(player_.open(Kind::film));
  player_.plays(true, 5s);
  // A reference, not a copy: the journal grows as commands reach the player, and back() is the
  // newest entry.
  const auto& journal = *player_.journal;

  command("PlayPause");
  ASSERT_TRUE(test::processEventsUntil([&] { return journal.back() == "pause"; }));
  // The journal shows only that a pause was asked for. The test then reports the paused state
  // itself, and that is what the desktop must be told.
  player_.plays(false, 5s);
  EXPECT_TRUE(announced("PlaybackStatus", QStringLiteral("Paused")));
  // Pause while paused does nothing; Play plays.
  const size_t before = journal.size();
  command("Pause");
  // The journal's length is compared, not its last entry, because that is "pause" already and a
  // second one would go unnoticed.
  EXPECT_EQ(journal.size(), before);
  command("Play");
  ASSERT_TRUE(test::processEventsUntil([&] { return journal.back() == "play"; }));
  player_.plays(true, 5s);

  // Seek by an offset, then to a place of the same track.
  command("Seek", {qlonglong{60 * kSecond}});
  ASSERT_TRUE(test::processEventsUntil([&] { return seekCount() == 1; }));
  // Seek is relative: 5 seconds played plus the 60 asked for gives 65.
  EXPECT_EQ(player_.engine->seeks.back(), 65s);
  emit player_.engine->positionChanged(65s);
  // The desktop hears of the jump once the engine reports the new position, as 65,000,000
  // microseconds.
  ASSERT_TRUE(test::processEventsUntil([&] { return desktop_->seeks.size() == 1; }));
  EXPECT_EQ(desktop_->seeks.back(), 65 * kSecond);

  // The id is kept as the desktop received it and sent back unchanged, since SetPosition has to
  // name the track being played.
  const QVariant track = metadata().value(QStringLiteral("mpris:trackid"));
  command("SetPosition", {track, qlonglong{600 * kSecond}});
  ASSERT_TRUE(test::processEventsUntil([&] { return seekCount() == 2; }));
  // SetPosition is absolute: the result is 600 seconds, not 65 + 600.
  EXPECT_EQ(player_.engine->seeks.back(), 600s);
  // Another track's position, or one past the end, is not taken.
  command("SetPosition", {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/elsewhere/1"))),
                          qlonglong{10 * kSecond}});
  // The film lasts 90 minutes, so minute 91 lies past its end. The count stays at the two seeks
  // made before.
  command("SetPosition", {track, qlonglong{91 * 60 * kSecond}});
  EXPECT_EQ(seekCount(), 2u);

  command("Stop");
  // Stop does more than pause: the player is no longer shown, and the desktop sees the same status
  // as before anything was opened.
  ASSERT_TRUE(test::processEventsUntil([&] { return !player_.presentation.shown(); }));
  EXPECT_TRUE(announced("PlaybackStatus", QStringLiteral("Stopped")));
}

TEST_F(MprisBusTest, NextAndPreviousZapAlongTheChannelList) {
  ASSERT_TRUE(player_.open(Kind::channel));
  player_.plays(true, 5s);
  EXPECT_TRUE(announcedTitle(QStringLiteral("Channel 0")));
  QVariantMap live = metadata();
  EXPECT_EQ(live.value(QStringLiteral("mpris:artUrl")).toString(),
            QStringLiteral("http://127.0.0.1:9/logos/0.png"));
  // A live channel has no length, so the key must be missing altogether and not present as zero.
  EXPECT_FALSE(live.contains(QStringLiteral("mpris:length")));
  EXPECT_FALSE(get("CanSeek").toBool());
  EXPECT_TRUE(get("CanGoNext").toBool());
  EXPECT_TRUE(get("CanGoPrevious").toBool());

  // Next is the next channel (Channel Down); the zap waits for more presses.
  command("Next");
  // The player's clock is moved by hand, so the debounce runs out without the test waiting in real
  // time.
  player_.clock.advance(PlayerLiveZapping::kSwitchDebounce);
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return player_.engine->opens.back().url == "http://127.0.0.1:9/live/1.ts"; }));
  EXPECT_TRUE(announcedTitle(QStringLiteral("Channel 1")));
  EXPECT_EQ(metadata().value(QStringLiteral("mpris:artUrl")).toString(),
            QStringLiteral("http://127.0.0.1:9/logos/1.png"));

  // Previous twice wraps round to the last channel.
  for (const char* url : {"http://127.0.0.1:9/live/0.ts", "http://127.0.0.1:9/live/2.ts"}) {
    // Starting on channel 1, the first Previous opens 0 and the second wraps round to 2, the last
    // in the list.
    command("Previous");
    // The clock passes the settle time as well as the debounce, so each press counts as a zap of
    // its own before the next one is sent.
    player_.clock.advance(PlayerLiveZapping::kSwitchDebounce + PlayerLiveZapping::kSwitchSettle);
    ASSERT_TRUE(test::processEventsUntil([&] { return player_.engine->opens.back().url == url; }));
  }
  // Seeking a live channel does nothing.
  command("Seek", {qlonglong{60 * kSecond}});
  // No seek has reached the engine in the whole test, so the expected count is zero.
  EXPECT_EQ(seekCount(), 0u);
}

TEST_F(MprisBusTest, NextAndPreviousMoveToTheNeighbouringEpisodes) {
  // Looks at the newest address opened, so it may be used only after an open() has put at least
  // one entry in the list.
  const auto opened = [&](const std::string& url) {
    return test::processEventsUntil([&] { return player_.engine->opens.back().url == url; });
  };
  ASSERT_TRUE(player_.open(Kind::episode));
  player_.plays(true, 5s);
  // The player opens on the middle episode, so there is a neighbour on either side.
  EXPECT_TRUE(announcedTitle(QStringLiteral("Episode 2")));
  EXPECT_TRUE(get("CanGoNext").toBool());
  EXPECT_TRUE(get("CanGoPrevious").toBool());
  command("Next");
  ASSERT_TRUE(opened("http://127.0.0.1:9/series/e3.mkv"));
  EXPECT_TRUE(announcedTitle(QStringLiteral("Episode 3")));
  // The last episode has none after it.
  EXPECT_TRUE(announced("CanGoNext", false));

  // Opening again returns to episode 2. From episode 3, Previous would lead to episode 2 and the
  // first episode would not be reached.
  ASSERT_TRUE(player_.open(Kind::episode));
  player_.plays(true, 5s);
  command("Previous");
  ASSERT_TRUE(opened("http://127.0.0.1:9/series/e1.mkv"));
  EXPECT_TRUE(announcedTitle(QStringLiteral("Episode 1")));
}

}  // namespace
}  // namespace ombrix
