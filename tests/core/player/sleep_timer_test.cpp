// The sleep timer on the injected clock: the controller's choices and
// countdown label, and the player's picker, options entry, end-of-content
// stop and good-night stop over a fake engine.
#include <gtest/gtest.h>

#include "base/async/async.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_controls.h"
#include "core/player/player_lifecycle.h"
#include "core/player/player_panels.h"
#include "core/player/player_screen_state.h"
#include "core/player/player_sleep_timer.h"
#include "core/player/sleep_timer_controller.h"
#include "runtime/l10n/app_localizations.h"
#include "support/fake_unified_player.h"
#include "support/player_screen_open.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

// Runs several rounds because handling one queued event can post another. It does not wait for
// anything, so work that needs real time uses processEventsUntil instead.
void sleepSettle() {
  for (int i = 0; i < 8; ++i) QCoreApplication::processEvents();
}

// Matches on all three fields, since the "Off" and "End of content" rows both have zero minutes
// and differ only in their flags.
SleepTimerOption sleepOption(const std::vector<SleepTimerOption>& options, int minutes,
                             bool end = false, bool off = false) {
  for (const auto& o : options)
    if (o.minutes == minutes && o.endOfContent == end && o.off == off) return o;
  // ADD_FAILURE records the problem and carries on; a fatal assertion would need a function
  // returning void.
  ADD_FAILURE() << "no option";
  return {};
}

TEST(SleepTimerController, ChoicesRestartTheCountdownAndOffNotifiesOnlyWhenSomethingRan) {
  AppLocalizations::instance().setLocale({"en", ""});
  FakeClock clock;
  SleepTimerController timer(clock);
  int notified = 0;
  QObject::connect(&timer, &SleepTimerController::changed, [&] { ++notified; });
  int expired = 0;
  timer.onExpire = [&] { ++expired; };
  const auto options = SleepTimerOption::pickerOptions(false);
  const SleepTimerOption off = sleepOption(options, 0, false, true);

  // Choosing "Off" while nothing runs changes nothing, so no signal is sent, yet the row already
  // counts as the active one.
  timer.applyOption(off);
  EXPECT_EQ(notified, 0);
  EXPECT_TRUE(timer.isOptionActive(off));
  EXPECT_EQ(timer.label("Sleep timer"), "Sleep timer");

  timer.applyOption(sleepOption(options, 10));
  clock.advance(4min);
  EXPECT_EQ(timer.label("x"), "06:00");
  timer.applyOption(sleepOption(options, 30));
  const QString label = timer.label("x");
  // The clock has not moved since the choice, and either rendering of the full half hour is
  // accepted.
  EXPECT_TRUE(label == "30:00" || label == "29:59") << label.toStdString();
  EXPECT_TRUE(timer.isOptionActive(sleepOption(options, 30)));
  EXPECT_FALSE(timer.isOptionActive(sleepOption(options, 10)));
  // Two countdown choices gave two signals. The four minutes that ran between them added none, so
  // a display of the time left cannot rely on this signal alone.
  EXPECT_EQ(notified, 2);

  // End of content stops the countdown and shows the fallback.
  timer.applyOption(sleepOption(options, 0, true));
  EXPECT_TRUE(timer.endOfContentMode());
  EXPECT_EQ(timer.label("Sleep timer"), "Sleep timer");
  // Goes well past the moment the replaced 30 minute countdown would have ended, to show that it
  // was really cancelled.
  clock.advance(40min);
  EXPECT_EQ(expired, 0);

  timer.applyOption(sleepOption(options, 60));
  // Stops one second short of the hour, so the label shows the last second and the next step
  // triggers the expiry exactly once.
  clock.advance(59min + 59s);
  EXPECT_EQ(timer.label("x"), "00:01");
  clock.advance(1s);
  EXPECT_EQ(expired, 1);
  EXPECT_FALSE(timer.isActive());
  EXPECT_EQ(timer.label("x"), "x");

  // Disposed with a countdown running: it never fires.
  timer.applyOption(sleepOption(options, 15));
  timer.dispose();
  // 20 minutes is beyond the 15 chosen, and the count stays at the one expiry from before.
  clock.advance(20min);
  EXPECT_EQ(expired, 1);

  // The live picker has no end-of-content row.
  const auto live = SleepTimerOption::pickerOptions(true);
  // Six durations, then "End of content" at index 6 and "Off" at index 7. Without the
  // end-of-content row, "Off" moves up to index 6 in the live list.
  EXPECT_EQ(options.size(), 8u);
  EXPECT_EQ(live.size(), 7u);
  for (const auto& o : live) EXPECT_FALSE(o.endOfContent);
  EXPECT_EQ(options[6].label, "End of content");
  EXPECT_EQ(options[0].label, "10 min");
  EXPECT_EQ(options[5].label, "1 h");
}

// Opens a real player screen over a fake engine and a fake clock, and records what the screen asks
// of its surroundings: messages, icons and route pops.
class PlayerSleepTimerTest : public ::testing::Test {
 protected:
  // Rows and messages are matched by their English text, so the locale has to be fixed before a
  // screen opens.
  void SetUp() override { AppLocalizations::instance().setLocale({"en", ""}); }

  // The result is null if the presentation does not hold a PlayerScreenState, so callers assert on
  // it before use.
  PlayerScreenState* open(bool live) {
    RouteExtraMap request{{"streamUrl", std::string("http://127.0.0.1:9/f.mkv")},
                          {"title", std::string("Film")}};
    if (live) request["isLive"] = true;
    const PlayerScreen screen = PlayerScreen::fromRequest(PlaybackRequest(request));
    PlayerScreenServices s;
    s.clock = &clock;
    s.presentation = &presentation;
    // Each screen opened in a test gets this same engine, which lets the test emit engine signals
    // directly.
    s.createPlayer = [this] { return std::static_pointer_cast<UnifiedPlayer>(engine); };
    s.showMessage = [this](const QString& text, Millis d) { messages.emplace_back(text, d); };
    // Both message callbacks fill the messages list but only this one adds an icon, so comparing
    // the two sizes tells which was used.
    s.showIconMessage = [this](const QString& text, Millis d, const QString& icon) {
      messages.emplace_back(text, d);
      icons.push_back(icon);
    };
    s.popRoutesAbovePlayer = [this] { ++pops; };
    test::openPlayerScreen(presentation, screen, s);
    sleepSettle();
    return qobject_cast<PlayerScreenState*>(presentation.player());
  }
  // Opens the picker from the options panel and chooses the row.
  void choose(PlayerScreenState& state, const QString& label) {
    state.controls()->openPlayerOptions();
    sleepSettle();
    PlayerOptionsModel& options = *state.panels()->options();
    int entry = -1;
    // Looks the entry up by its id, so the test does not depend on where it stands among the
    // options.
    for (int i = 0; i < options.rowCount(); ++i)
      if (options.data(options.index(i), PlayerOptionsModel::IdRole) == "sleepTimer") entry = i;
    ASSERT_GE(entry, 0);
    state.panels()->activateOption(entry);
    sleepSettle();
    ASSERT_EQ(state.panels()->kind(), PlayerPanels::Kind::SleepTimer);
    PlayerChoiceRowsModel& rows = *state.sleepTimer()->rows();
    for (int i = 0; i < rows.rowCount(); ++i) {
      if (rows.data(rows.index(i), PlayerChoiceRowsModel::LabelRole) == label) {
        state.sleepTimer()->choose(i);
        sleepSettle();
        return;
      }
    }
    FAIL() << "no row " << label.toStdString();
  }

  // Declared before the presentation and so destroyed after it, because the services hand the
  // player a pointer to this clock.
  FakeClock clock;
  std::shared_ptr<test::FakeUnifiedPlayer> engine = std::make_shared<test::FakeUnifiedPlayer>();
  PersistentPlayerPresentation presentation;
  std::vector<std::pair<QString, Millis>> messages;
  std::vector<QString> icons;
  int pops = 0;
};

TEST_F(PlayerSleepTimerTest, ExpiryShowsGoodNightForFiveSecondsAndExits) {
  PlayerScreenState* state = open(false);
  ASSERT_TRUE(state);
  choose(*state, "20 min");
  EXPECT_FALSE(state->panels()->open());
  // The options entry shows the time left.
  state->panels()->options()->rebuild();
  PlayerOptionsModel& options = *state->panels()->options();
  // The rows were rebuilt before this step and are read after it, so the 15:00 shows that the
  // detail follows the countdown without a further rebuild.
  clock.advance(5min);
  QString detail;
  for (int i = 0; i < options.rowCount(); ++i)
    if (options.data(options.index(i), PlayerOptionsModel::IdRole) == "sleepTimer")
      detail = options.data(options.index(i), PlayerOptionsModel::DetailRole).toString();
  EXPECT_EQ(detail, "15:00");

  // 5 + 15 minutes reach the chosen 20, so the timer expires in this step.
  clock.advance(15min);
  sleepSettle();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].first, "Good night! Sleep timer stopped playback.");
  EXPECT_EQ(messages[0].second, 5000ms);
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_FALSE(icons[0].isEmpty());
  EXPECT_EQ(pops, 1);
  // The player closes asynchronously, hence the polling instead of a direct check.
  EXPECT_TRUE(test::processEventsUntil([&] { return !presentation.shown(); }));
}

TEST_F(PlayerSleepTimerTest, APlayerClosedFirstNeverShowsTheGoodNight) {
  PlayerScreenState* state = open(false);
  ASSERT_TRUE(state);
  choose(*state, "10 min");
  test::await(presentation.close());
  sleepSettle();
  EXPECT_FALSE(presentation.shown());
  // Passes the 10 minute mark with the player already closed. A countdown left running would show
  // its message and pop routes here.
  clock.advance(11min);
  sleepSettle();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(pops, 0);
}

TEST_F(PlayerSleepTimerTest, EndOfContentClosesAFilmAtItsLastSecondAndLivePickersLackIt) {
  PlayerScreenState* state = open(false);
  ASSERT_TRUE(state);
  choose(*state, "End of content");
  EXPECT_TRUE(state->sleepTimer()->controller().endOfContentMode());
  emit engine->durationChanged(600s);
  emit engine->positionChanged(500s);
  emit engine->playingChanged(true);
  // With 100 s still to play, a second on the clock must not close the film.
  sleepSettle();
  clock.advance(1s);
  EXPECT_TRUE(presentation.shown());
  // Half a second is left, which is inside the last second, so the next clock step ends the
  // playback.
  emit engine->positionChanged(599s + 500ms);
  clock.advance(1s);
  sleepSettle();
  EXPECT_TRUE(test::processEventsUntil([&] { return !presentation.shown(); }));
  // Ending with the content is silent; the good-night message belongs to an expired countdown.
  EXPECT_TRUE(messages.empty());

  PlayerScreenState* live = open(true);
  ASSERT_TRUE(live);
  // Started without waiting for its result, so the rows can be read while the picker is open. The
  // panel is closed at the end of the test.
  detach(live->sleepTimer()->showSleepTimerPicker(), "test");
  sleepSettle();
  PlayerChoiceRowsModel& rows = *live->sleepTimer()->rows();
  EXPECT_EQ(rows.rowCount(), 7);
  for (int i = 0; i < rows.rowCount(); ++i)
    EXPECT_NE(rows.data(rows.index(i), PlayerChoiceRowsModel::IconRole).toInt(),
              static_cast<int>(PlayerChoiceRowsModel::Icon::EndOfContent));
  // Nothing runs: "Off" is the chosen row and takes the focus.
  EXPECT_EQ(rows.selectedRow(), 6);
  EXPECT_EQ(live->sleepTimer()->initialFocusRow(), 6);
  live->panels()->close();
  sleepSettle();
}

}  // namespace
}  // namespace ombrix
