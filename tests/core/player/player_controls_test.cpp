// The player's controls and input over a fake engine and the injected
// clock: the view rules, the root key table, the auto-hide and pointer
// timers, panels, pointer clicks, scale modes, full screen and volume.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QStyleHints>

#include "core/player/persistent_player_presentation.h"
#include "core/player/player_controls.h"
#include "core/player/player_input.h"
#include "core/player/player_panels.h"
#include "core/player/player_screen_state.h"
#include "core/player/player_view_rules.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/platform_settings.h"
#include "support/fake_unified_player.h"
#include "support/player_screen_open.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::FakeUnifiedPlayer;

// Lets queued calls and resumed coroutines run.
void settle() {
  // One pass is not enough, because a handler may post another event or resume a coroutine that
  // does. Five passes cover such chains without waiting for real time.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// The hour part appears only from one hour up, and it alone is not padded: 3723 s gives "1:02:03",
// while 0 s still gives "00:00".
TEST(PlayerViewRules, ClockTextsTitlesAndCompactLayout) {
  EXPECT_EQ(formatPlayerDuration(59min + 59s), "59:59");
  EXPECT_EQ(formatPlayerDuration(1h + 2min + 3s), "1:02:03");
  EXPECT_EQ(formatPlayerDuration(10h), "10:00:00");
  EXPECT_EQ(formatPlayerDuration(0s), "00:00");

  // The SxxEyy prefix needs the episode id and the season as well as the number; without either of
  // the first two the bare title is left. The title is trimmed first, so a title of spaces leaves
  // the code alone. Two digits are a minimum width, not a limit: 105 stays "E105".
  const std::optional<std::string> episode = std::string("e5");
  EXPECT_EQ(episodeTitleLine(episode, 1, 5, "Pilot"), "S01E05 - Pilot");
  EXPECT_EQ(episodeTitleLine(episode, 1, 5, "   "), "S01E05");
  EXPECT_EQ(episodeTitleLine(episode, std::nullopt, 5, "Pilot"), "Pilot");
  EXPECT_EQ(episodeTitleLine(std::nullopt, 1, 5, "Pilot"), "Pilot");
  EXPECT_EQ(episodeTitleLine(episode, 12, 105, " Finale "), "S12E105 - Finale");

  // Either side can make the centre compact: a width below 875 or a height below 375. 875 by 375
  // is the first size that is not.
  EXPECT_TRUE(playerCenterCompact(874, 800));
  EXPECT_TRUE(playerCenterCompact(1280, 374));
  EXPECT_FALSE(playerCenterCompact(875, 375));
  // The bottom bar also looks at the text scale. At the same 875 by 375, 1.3 still fits and 1.31
  // does not.
  EXPECT_FALSE(playerBottomCompact(875, 375, 1.3));
  EXPECT_TRUE(playerBottomCompact(875, 375, 1.31));
  EXPECT_TRUE(playerBottomCompact(800, 450, 1.0));
}

// The factors are relative to the fitted picture. A 1920x800 video in a 1600x900 view fits at 1600
// by 666.67, so filling the height takes 900 / 666.67 = 1.35, and zoom adds a further 1.33, giving
// 1.7955. For force4x3 the 16:9 picture is narrowed by (4/3) / (16/9) = 0.75. An unknown video
// size or an empty view gives 1, not a division by zero.
TEST(PlayerViewRules, VideoScaleFactorsFollowTheMode) {
  struct Case {
    VideoScaleMode mode;
    // The view size comes first, then the size of the video.
    double w, h, vw, vh;
    double horizontal, vertical;
  } cases[] = {
      {VideoScaleMode::fit, 1600, 900, 1920, 800, 1, 1},
      {VideoScaleMode::fill, 1600, 900, 1920, 800, 1.35, 1.35},
      {VideoScaleMode::zoom, 1600, 900, 1920, 800, 1.7955, 1.7955},
      {VideoScaleMode::fixedHeight, 1600, 900, 1920, 800, 1.35, 1.35},
      {VideoScaleMode::fixedWidth, 1600, 900, 1920, 800, 1, 1},
      {VideoScaleMode::force4x3, 1600, 900, 1920, 1080, 0.75, 1},
      {VideoScaleMode::zoom, 1600, 900, 0, 0, 1, 1},
      {VideoScaleMode::fill, 0, 900, 1920, 800, 1, 1},
  };
  for (const Case& c : cases) {
    const VideoScaleFactors f = videoScaleFactors(c.mode, c.w, c.h, c.vw, c.vh);
    // The factors are quotients, so they are compared with a tolerance. The mode is printed
    // because a failing row would otherwise not be known.
    EXPECT_NEAR(f.horizontal, c.horizontal, 1e-4) << toString(c.mode);
    EXPECT_NEAR(f.vertical, c.vertical, 1e-4) << toString(c.mode);
  }
}

TEST(PlayerViewRules, PanelErrorViewVolumeAndSeekMeasures) {
  // The height leaves 32 free, is capped at 560 and never goes below 0: 400 gives 368, 1080 gives
  // 560, and 20 gives 0 instead of -12.
  EXPECT_EQ(playerPanelHeight(400), 368);
  EXPECT_EQ(playerPanelHeight(1080), 560);
  EXPECT_EQ(playerPanelHeight(20), 0);
  // Both measures switch at a width of exactly 600.
  EXPECT_EQ(playerErrorViewMetrics(599).sideMargin, 24);
  EXPECT_EQ(playerErrorViewMetrics(599).symbolSize, 48);
  EXPECT_EQ(playerErrorViewMetrics(600).sideMargin, 48);
  EXPECT_EQ(playerErrorViewMetrics(600).symbolSize, 56);

  // The first argument is the distance from the top of the track, so a larger value is quieter: 40
  // of 160 gives 1 - 40/160 = 0.75. A drag beyond either end is held at 1 or 0.
  EXPECT_EQ(volumeLevelAt(0, 160), 1);
  EXPECT_EQ(volumeLevelAt(160, 160), 0);
  EXPECT_EQ(volumeLevelAt(-40, 160), 1);
  EXPECT_EQ(volumeLevelAt(400, 160), 0);
  EXPECT_EQ(volumeLevelAt(40, 160), 0.75);
  // The label rounds to whole percent, but muted means exactly 0. A level of 0.004 therefore reads
  // "0%" without counting as muted.
  EXPECT_EQ(volumeLevelLabel(0.005), "1%");
  EXPECT_EQ(volumeLevelLabel(0.004), "0%");
  EXPECT_FALSE(volumeLevelMuted(0.004));
  EXPECT_TRUE(volumeLevelMuted(0));

  // An unknown duration gives 0 rather than a division by zero, and a target past the end stops at
  // 1.
  EXPECT_EQ(arrowSeekProgress(30s, 0s), 0);
  EXPECT_EQ(arrowSeekProgress(30s, 60s), 0.5);
  EXPECT_EQ(arrowSeekProgress(90s, 60s), 1);
  // The dot's left edge travels 290 of the 300, which keeps a dot 10 wide inside the bar at full
  // progress. Half way is 145, not 150.
  EXPECT_EQ(arrowSeekDotX(0, 300), 0);
  EXPECT_EQ(arrowSeekDotX(1, 300), 290);
  EXPECT_EQ(arrowSeekDotX(0.5, 300), 145);

  EXPECT_EQ(seekFeedbackText(20), "+20 s");
  EXPECT_EQ(seekFeedbackText(-30), "-30 s");
  // With no known duration the range becomes 0 to 1 with the value at 0, so the bar never has an
  // empty range. Otherwise the values are milliseconds: 5 s is 5000.
  EXPECT_EQ(seekBarRange(5s, 0s).maximum, 1);
  EXPECT_EQ(seekBarRange(5s, 0s).value, 0);
  EXPECT_EQ(seekBarRange(5s, 10s).value, 5000);
}

TEST(PlayerViewRules, SubtitleLiftAndEnginePosition) {
  // The lift counts only while the flag is set, and a negative one is treated as none.
  EXPECT_EQ(subtitleLift(false, 120), 0);
  EXPECT_EQ(subtitleLift(true, 120), 120);
  EXPECT_EQ(subtitleLift(true, -4), 0);
  struct Case {
    double lift, height;
    int position;
  } cases[] = {{0, 720, 100}, {144, 720, 80}, {100, 720, 86}, {900, 720, 0}, {120, 0, 100}};
  // The position is a percentage from the top, with 100 as the normal place at the bottom. A lift
  // of 144 in 720 is 20 percent, so 80; 100 in 720 is 13.9 percent, which rounds to 86. A lift
  // above the height stops at 0, and a height of 0 leaves 100.
  for (const Case& c : cases) {
    EXPECT_EQ(subtitleEnginePosition(c.lift, c.height), c.position) << c.lift << " of " << c.height;
  }
}

// One player screen over a fake engine, on the injected clock.
class PlayerControlsTest : public ::testing::Test {
 protected:
  // The tests compare English texts, and the localisation instance is shared by the whole process,
  // so each test sets the locale itself.
  void SetUp() override { AppLocalizations::instance().setLocale({"en", ""}); }

  // Opens a screen and returns its state. The address and title are filled in only when the
  // request lacks them, so a test passes just the extras it is about.
  PlayerScreenState* open(RouteExtraMap request = {}) {
    if (!request.count("streamUrl")) request["streamUrl"] = std::string("http://127.0.0.1:9/f.mkv");
    if (!request.count("title")) request["title"] = std::string("Film");
    const PlayerScreen screen = PlayerScreen::fromRequest(PlaybackRequest(request));
    PlayerScreenServices s;
    s.clock = &clock;
    s.presentation = &presentation;
    // The lambda reads the engine member when it is called, not when it is made. A test that opens
    // a second screen must put a new fake in that member before calling open().
    s.createPlayer = [this] { return std::static_pointer_cast<UnifiedPlayer>(engine); };
    s.miniPlayerEnabled = []() -> QCoro::Task<bool> { co_return true; };
    s.showMessage = [this](const QString& text, Millis d) { messages.emplace_back(text, d); };
    s.log = [this](const std::string& line) { logs.push_back(line); };
    s.platformSettings = &platform;
    s.arrowSeekSeconds = [this]() -> QCoro::Task<int> { co_return storedStep; };
    // The choice is made while opening, so the flag must be set before open(); changing it later
    // does not affect a screen already open.
    if (fullscreenFails) {
      s.setFullscreen = [](bool) -> QCoro::Task<void> {
        throw std::runtime_error("window refused");
        // Never reached, but it makes the lambda a coroutine. The exception is then kept in the
        // task and thrown where the task is awaited, not at the call itself.
        co_return;
      };
    } else {
      s.setFullscreen = [this](bool enter) -> QCoro::Task<void> {
        fullscreenRequests.push_back(enter);
        co_return;
      };
    }
    test::openPlayerScreen(presentation, screen, s);
    // Lets the remaining steps of the opening finish, so callers can check the state straight
    // away.
    settle();
    return state();
  }
  PlayerScreenState* state() const {
    // Null when no player screen is there. The controls() and input() helpers dereference this
    // result, so they may be used only between open() and the end of the close.
    return qobject_cast<PlayerScreenState*>(presentation.player());
  }
  PlayerControls& controls() const { return *state()->controls(); }
  PlayerInput& input() const { return *state()->input(); }
  // The engine reports a film of `duration` playing at `position`.
  void playing(Duration duration, Duration position) {
    // These signals are all the screen learns of playback here. Live cases pass a duration of 0.
    emit engine->durationChanged(duration);
    emit engine->positionChanged(position);
    emit engine->playingChanged(true);
    settle();
  }
  // Returns whether the player consumed the key. The queue is run before returning, so the effects
  // of the key can be checked on the next line.
  bool key(int qtKey, PlayerKeyPhase phase = PlayerKeyPhase::down) {
    const bool handled = input().handlePlayerKey(qtKey, phase);
    settle();
    return handled;
  }
  void advance(Millis d) {
    // Only the injected clock moves, so a wait of 60 s costs no real time. Settling afterwards
    // lets whatever became due take effect before the checks.
    clock.advance(d);
    settle();
  }
  size_t count(const std::string& what) const {
    // Counts exact matches over the whole journal, which outlives a replaced engine. Clear the
    // journal first to count one step alone.
    return static_cast<size_t>(std::count(journal->begin(), journal->end(), what));
  }

  // The open screen holds the addresses of the clock and the platform settings, so both stand
  // above the presentation and are destroyed after it.
  FakeClock clock;
  PlatformSettings platform;
  // Must stay above the engine: members are initialised in declaration order, and the engine's
  // initialiser is given this pointer.
  std::shared_ptr<std::vector<std::string>> journal = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<FakeUnifiedPlayer> engine = std::make_shared<FakeUnifiedPlayer>(journal);
  PersistentPlayerPresentation presentation;
  std::vector<std::pair<QString, Millis>> messages;
  std::vector<std::string> logs;
  std::vector<bool> fullscreenRequests;
  // Read by open() alone, when it picks the full screen service.
  bool fullscreenFails = false;
  // Seconds for one arrow press, as if the user had stored them.
  int storedStep = 10;
};

TEST_F(PlayerControlsTest, HoldingArrowRightSeeksQuietlyWithTheDisplay) {
  open();
  playing(600s, 100s);
  // The checks below mean something only if the controls start hidden, so the test stops here
  // otherwise.
  ASSERT_FALSE(controls().visible());
  EXPECT_TRUE(key(Qt::Key_Right));
  for (int i = 0; i < 3; ++i) {
    advance(300ms);
    EXPECT_TRUE(key(Qt::Key_Right, PlayerKeyPhase::repeat));
  }
  // One press and three repeats make four seeks of 10 s each, from 100 s to 140 s.
  ASSERT_EQ(engine->seeks.size(), 4u);
  EXPECT_EQ(engine->seeks.back(), 140s);
  EXPECT_FALSE(controls().visible());
  EXPECT_TRUE(input().arrowSeekHudShown());
  // The display shows the target of the seek, 140 s, against the 600 s of the film.
  EXPECT_EQ(input().arrowSeekTimeText(), "02:20 / 10:00");
  // Buffering within 2 s of the last repeat keeps the controls down.
  emit engine->bufferingChanged(true);
  settle();
  EXPECT_FALSE(controls().visible());
  emit engine->bufferingChanged(false);
  // The display lasts 1800 ms from the last repeat. The buffering signals above take no time on
  // the injected clock, so the whole span is still ahead.
  advance(1799ms);
  EXPECT_TRUE(input().arrowSeekHudShown());
  advance(1ms);
  EXPECT_FALSE(input().arrowSeekHudShown());
  // Later buffering of the film brings them up.
  advance(500ms);
  // By now 1800 + 500 = 2300 ms have passed since the last repeat, which is outside the 2 s of
  // quiet.
  emit engine->bufferingChanged(true);
  settle();
  EXPECT_TRUE(controls().visible());
}

TEST_F(PlayerControlsTest, ArrowSeeksStopAtTheEnds) {
  // Targets are held within the film: 5 - 10 stops at 0, and 595 + 10 stops at 600. With a
  // duration of 0 there is no upper end to hold to, so 50 + 10 goes through.
  struct Case {
    Duration duration, position;
    int key;
    int step;
    Duration target;
  } cases[] = {
      {600s, 5s, Qt::Key_Left, 10, 0s},
      {600s, 595s, Qt::Key_Right, 10, 600s},
      {0s, 50s, Qt::Key_Right, 10, 60s},  // not yet known: not capped
      {600s, 100s, Qt::Key_Left, 30, 70s},
      {600s, 100s, Qt::Key_Right, 45, 110s},  // an unknown stored step is 10
  };
  for (const Case& c : cases) {
    // Set before opening, so the new screen cannot pick up the step of the previous row.
    storedStep = c.step;
    open();
    playing(c.duration, c.position);
    EXPECT_TRUE(key(c.key));
    // Asserted, because back() on an empty list is undefined.
    ASSERT_FALSE(engine->seeks.empty());
    EXPECT_EQ(engine->seeks.back(), c.target) << c.position.count() << " step " << c.step;
    // Each row closes its screen and takes a new engine, so the seeks seen in one row cannot come
    // from another.
    await(presentation.close());
    engine = std::make_shared<FakeUnifiedPlayer>(journal);
  }
}

TEST_F(PlayerControlsTest, TheRootKeyTable) {
  // The value none is also checked: the visibility must stay as it was, with no play, no pause and
  // no seek.
  enum class Effect { none, controlsShown, controlsHidden, paused, played, closing };
  struct Case {
    const char* name;
    bool live;
    // The state before the key is pressed, unlike the effect of the same name.
    bool controlsShown;
    bool playingNow;
    int key;
    PlayerKeyPhase phase;
    // The expected return value. False leaves the key to others, such as Tab moving the focus.
    // True with no effect means the key is swallowed, as with the left arrow on live content,
    // which must not seek.
    bool handled;
    Effect effect;
  } cases[] = {
      {"key up", false, false, true, Qt::Key_Return, PlayerKeyPhase::up, false, Effect::none},
      {"space repeat", false, false, true, Qt::Key_Space, PlayerKeyPhase::repeat, false,
       Effect::none},
      {"space pauses", false, false, true, Qt::Key_Space, PlayerKeyPhase::down, true,
       Effect::paused},
      {"media key plays", false, true, false, Qt::Key_MediaTogglePlayPause, PlayerKeyPhase::down,
       true, Effect::played},
      {"enter hidden pauses", false, false, true, Qt::Key_Return, PlayerKeyPhase::down, true,
       Effect::paused},
      {"keypad enter hidden", false, false, true, Qt::Key_Enter, PlayerKeyPhase::down, true,
       Effect::paused},
      {"escape shown hides", false, true, true, Qt::Key_Escape, PlayerKeyPhase::down, true,
       Effect::controlsHidden},
      {"back hidden leaves", false, false, true, Qt::Key_Back, PlayerKeyPhase::down, true,
       Effect::closing},
      {"other key hidden shows", false, false, true, Qt::Key_M, PlayerKeyPhase::down, true,
       Effect::controlsShown},
      {"tab shown moves focus", false, true, true, Qt::Key_Tab, PlayerKeyPhase::down, false,
       Effect::none},
      {"up shown moves focus", false, true, true, Qt::Key_Up, PlayerKeyPhase::down, false,
       Effect::none},
      {"live arrow left", true, false, true, Qt::Key_Left, PlayerKeyPhase::down, true,
       Effect::none},
      {"live enter hidden", true, false, true, Qt::Key_Return, PlayerKeyPhase::down, true,
       Effect::paused},
  };
  for (const Case& c : cases) {
    RouteExtraMap request;
    if (c.live) request["isLive"] = true;
    open(request);
    playing(c.live ? 0s : 600s, 100s);
    // The playing() helper always reports a running film, so paused rows need this second signal.
    if (!c.playingNow) {
      emit engine->playingChanged(false);
      settle();
    }
    if (c.controlsShown) controls().showControlsAndResetTimer();
    // Opening and the preparation above may have left entries, and the counts below must hold only
    // what the key caused.
    journal->clear();
    engine->seeks.clear();
    EXPECT_EQ(key(c.key, c.phase), c.handled) << c.name;
    switch (c.effect) {
      case Effect::none:
        EXPECT_EQ(controls().visible(), c.controlsShown) << c.name;
        EXPECT_EQ(count("pause") + count("play"), 0u) << c.name;
        EXPECT_TRUE(engine->seeks.empty()) << c.name;
        break;
      case Effect::controlsShown:
        EXPECT_TRUE(controls().visible()) << c.name;
        break;
      case Effect::controlsHidden:
        EXPECT_FALSE(controls().visible()) << c.name;
        EXPECT_FALSE(state()->isClosing()) << c.name;
        break;
      case Effect::paused:
        EXPECT_EQ(count("pause"), 1u) << c.name;
        // The controls come up even in the rows that start with them hidden, so the user sees that
        // the film is paused.
        EXPECT_TRUE(controls().visible()) << c.name;
        break;
      case Effect::played:
        EXPECT_EQ(count("play"), 1u) << c.name;
        break;
      case Effect::closing:
        EXPECT_TRUE(state()->isClosing()) << c.name;
        break;
    }
    // A leaving screen finishes by itself: the clock is moved past its animation, then real events
    // run until it is gone. Other rows must be closed here, or the next open() would meet a screen
    // still showing.
    if (state()->isClosing()) {
      advance(1s);
      ASSERT_TRUE(test::processEventsUntil([&] { return !presentation.shown(); }, 5s)) << c.name;
    } else {
      await(presentation.close());
    }
    engine = std::make_shared<FakeUnifiedPlayer>(journal);
  }
}

TEST_F(PlayerControlsTest, EscapeHidesTheControlsThenLeavesWithTheAnimation) {
  open();
  playing(600s, 10s);
  controls().showControlsAndResetTimer();
  EXPECT_TRUE(key(Qt::Key_Escape));
  EXPECT_FALSE(controls().visible());
  // The first Escape is used up by hiding the controls; the player itself stays.
  EXPECT_TRUE(presentation.shown());
  EXPECT_TRUE(key(Qt::Key_Escape));
  EXPECT_TRUE(state()->closeTransitionStarted());
  // The mini player is enabled in these services, so this shows that Escape leaves the player
  // instead of shrinking it.
  EXPECT_FALSE(presentation.isMinimized());
  advance(1s);
  EXPECT_TRUE(test::processEventsUntil([&] { return !presentation.shown(); }, 5s));
}

TEST_F(PlayerControlsTest, PanelsStopTheAutoHideUntilTheLastCloses) {
  open();
  playing(600s, 10s);
  controls().showControlsAndResetTimer();
  EXPECT_TRUE(controls().hideTimerRunning());
  int chosen = 0;
  // The entries are added out of order to show that the list sorts by the order value and not by
  // insertion.
  state()->panels()->options()->addEntry({.id = "later",
                                          .order = PlayerOptionsModel::kStatisticsOrder,
                                          .label = [] { return QString("Later"); },
                                          .activate = [&] { ++chosen; }});
  state()->panels()->options()->addEntry({.id = "first",
                                          .order = PlayerOptionsModel::kEpisodesOrder,
                                          .label = [] { return QString("First"); }});
  state()->panels()->options()->addEntry({.id = "hidden",
                                          .order = PlayerOptionsModel::kEpisodesOrder,
                                          .applies = [] { return false; }});
  controls().openPlayerOptions();
  settle();
  EXPECT_TRUE(state()->panels()->open());
  EXPECT_EQ(state()->panels()->title(), "Options");
  EXPECT_EQ(controls().openPanelCount(), 1);
  EXPECT_FALSE(controls().hideTimerRunning());
  // Beside the player's own sleep-timer and statistics entries.
  ASSERT_EQ(state()->panels()->options()->rowCount(), 4);
  EXPECT_EQ(state()->panels()->options()->shown()[0]->id, "first");
  EXPECT_EQ(state()->panels()->options()->shown()[1]->id, "sleepTimer");
  EXPECT_EQ(state()->panels()->options()->shown()[2]->id, "statistics");
  // Far longer than the 4 s auto-hide, so a timer still running would have hidden the controls.
  advance(10s);
  EXPECT_TRUE(controls().visible());
  // Choosing an entry closes the panel, then runs it.
  state()->panels()->activateOption(3);
  settle();
  EXPECT_EQ(chosen, 1);
  EXPECT_FALSE(state()->panels()->open());
  EXPECT_EQ(controls().openPanelCount(), 0);
  // Closing the last panel starts a full 4000 ms again; the 10 s spent in the panel do not count
  // towards it.
  advance(3999ms);
  EXPECT_TRUE(controls().visible());
  advance(1ms);
  EXPECT_FALSE(controls().visible());
  // The pointer disappears together with the controls.
  EXPECT_FALSE(controls().cursorVisible());
}

TEST_F(PlayerControlsTest, NothingHidesTheControlsWhilePausedOrWithAccessibleNavigation) {
  open();
  playing(600s, 10s);
  platform.setAccessibleNavigation(true);
  controls().showControlsAndResetTimer();
  // Fifteen times the usual delay, while the film plays, so only the accessibility setting can be
  // holding the controls.
  advance(60s);
  EXPECT_TRUE(controls().visible());
  platform.setAccessibleNavigation(false);
  // With the setting off this starts the hide timer again. The pause that follows must then keep
  // the controls up past the 4 s.
  controls().showControlsAndResetTimer();
  emit engine->playingChanged(false);
  settle();
  advance(5s);
  EXPECT_TRUE(controls().visible());
  // The pointer goes 3 s after it last showed.
  EXPECT_FALSE(controls().cursorVisible());
  // Moving the pointer shows it at once, without a timer.
  input().pointerMoved();
  EXPECT_TRUE(controls().cursorVisible());
}

TEST_F(PlayerControlsTest, ClicksToggleAndDoubleClicksSeekOnFilmsOnly) {
  // A single click on a film waits this long for a second one. The length is a platform setting,
  // so the test asks Qt for it instead of fixing a number.
  const Millis interval(QGuiApplication::styleHints()->mouseDoubleClickInterval());
  open();
  playing(600s, 100s);
  input().pointerMoved();
  EXPECT_TRUE(controls().visible());
  input().pointerTap();
  EXPECT_TRUE(controls().visible());  // it may be the first of a double click
  advance(interval);
  EXPECT_FALSE(controls().visible());

  // Two double clicks on the right within 700 ms add up.
  input().pointerTap();
  // A double click arrives as a tap followed by a double tap. The side is taken from x against the
  // width: 900 of 1280 is past the middle at 640, so it goes forward.
  input().pointerDoubleTap(900, 1280);
  // The engine reports 105 s although 110 s was asked for. The second seek must build on the
  // earlier target, 110 + 10 = 120, and not on the reported position, which would give 115.
  emit engine->positionChanged(105s);
  advance(300ms);
  input().pointerTap();
  input().pointerDoubleTap(900, 1280);
  settle();
  // The double click cancels the waiting tap; otherwise the controls would toggle as well.
  EXPECT_FALSE(input().tapPending());
  ASSERT_EQ(engine->seeks.size(), 2u);
  EXPECT_EQ(engine->seeks[0], 110s);
  EXPECT_EQ(engine->seeks[1], 120s);
  EXPECT_EQ(input().seekFeedbackSeconds(), 20);
  EXPECT_EQ(input().seekFeedbackText(), "+20 s");
  EXPECT_EQ(input().seekFeedbackLabel(), "Forward 20 seconds");
  // The feedback goes 700 ms after the last double click, and its sum starts again from 0.
  advance(700ms);
  EXPECT_EQ(input().seekFeedbackSeconds(), 0);
  // The left half goes back.
  emit engine->positionChanged(120s);
  input().pointerDoubleTap(100, 1280);
  settle();
  EXPECT_EQ(engine->seeks.back(), 110s);
  EXPECT_EQ(input().seekFeedbackLabel(), "Backward 10 seconds");
  await(presentation.close());

  // Live content ignores double clicks; a click toggles at once.
  engine = std::make_shared<FakeUnifiedPlayer>(journal);
  open({{"isLive", true}});
  playing(0s, 10s);
  input().pointerDoubleTap(900, 1280);
  EXPECT_TRUE(engine->seeks.empty());
  // No clock step is needed here: a double click does nothing on live content, so there is nothing
  // to wait for.
  input().pointerTap();
  EXPECT_TRUE(controls().visible());
}

TEST_F(PlayerControlsTest, ScaleModesCycleWithTheFormatMessage) {
  open();
  // The fifth step reaches force4x3 and the sixth comes round to fit. Each step also announces the
  // new mode, which is why the last message is compared.
  for (int i = 0; i < 5; ++i) controls().cycleVideoScaleMode();
  EXPECT_EQ(controls().scaleMode(), VideoScaleMode::force4x3);
  EXPECT_EQ(messages.back().first, "Format · 4/3");
  controls().cycleVideoScaleMode();
  EXPECT_EQ(controls().scaleMode(), VideoScaleMode::fit);
  EXPECT_EQ(messages.back().first, "Format · Fit");
  EXPECT_EQ(messages.back().second, 1000ms);
  EXPECT_EQ(controls().formatTooltip(), "Format · Fit");
  EXPECT_TRUE(controls().visible());
}

TEST_F(PlayerControlsTest, FullScreenIsEnteredLeftAndGivenBackOnExit) {
  open();
  await(controls().toggleFullscreen());
  EXPECT_TRUE(controls().fullscreen());
  EXPECT_EQ(controls().fullscreenTooltip(), "Exit Full Screen");
  await(controls().toggleFullscreen());
  EXPECT_FALSE(controls().fullscreen());
  await(controls().toggleFullscreen());
  // Closed while still in full screen, so the player must send one more request to leave it. That
  // is the final false in the list below.
  await(presentation.close());
  EXPECT_EQ(fullscreenRequests, (std::vector<bool>{true, false, true, false}));

  // A refusal is logged and changes nothing.
  fullscreenFails = true;
  engine = std::make_shared<FakeUnifiedPlayer>(journal);
  open();
  await(controls().toggleFullscreen());
  // The error does not come out of the awaited toggle. It ends in the log, and the recorded state
  // stays as it was.
  EXPECT_FALSE(controls().fullscreen());
  EXPECT_EQ(logs.back(), "[Player] fullscreen toggle failed: window refused");
  EXPECT_TRUE(controls().visible());
}

TEST_F(PlayerControlsTest, TheVolumeSliderShowsTheEnginesLevel) {
  open();
  EXPECT_EQ(input().volumeLevel(), 1);
  input().setVolumeLevel(0.3);
  // The slider runs from 0 to 1 and the engine from 0 to 100, so 0.3 becomes 30. Values outside
  // the slider's range are clamped before they reach the engine.
  EXPECT_DOUBLE_EQ(engine->volume(), 30);
  input().setVolumeLevel(-2);
  EXPECT_EQ(engine->volume(), 0);
  input().setVolumeLevel(0.4);
  // Minimised and back: the slider still shows the engine's level.
  await(presentation.minimize());
  await(presentation.restore());
  EXPECT_DOUBLE_EQ(input().volumeLevel(), 0.4);
}

TEST_F(PlayerControlsTest, TitleLineAndPillsFollowTheContent) {
  RouteExtraMap episode{{"episodeId", std::string("e5")},
                        {"episodeSeason", int64_t{1}},
                        {"episodeNumber", int64_t{5}},
                        {"title", std::string("Pilot")}};
  open(episode);
  // The request has an episode id, a season and a number, so the title gets its prefix.
  EXPECT_EQ(controls().effectiveTitle(), "S01E05 - Pilot");
  EXPECT_TRUE(controls().showSeekBar());
  EXPECT_TRUE(controls().showRestartPill());
  EXPECT_FALSE(controls().showChannelsPill());
  playing(3723s, 61s);
  // 3723 s is 1 h 2 min 3 s. The position keeps its own short form and does not gain an hour part
  // to match the duration.
  EXPECT_EQ(controls().timeText(), "01:01 / 1:02:03");
  EXPECT_EQ(controls().seekBarLabel(), "Seek bar, 01:01 of 1:02:03");
  await(presentation.close());

  engine = std::make_shared<FakeUnifiedPlayer>(journal);
  open({{"isLive", true}, {"title", std::string("News")}});
  EXPECT_EQ(controls().effectiveTitle(), "News");
  // Live content has no position to seek to, so the seek bar, the seek buttons, the restart pill
  // and the time text all go. The request carries no channel list, and the channels pill is off
  // too.
  EXPECT_FALSE(controls().showSeekBar());
  EXPECT_FALSE(controls().showSeekButtons());
  EXPECT_FALSE(controls().showRestartPill());
  EXPECT_FALSE(controls().showChannelsPill());
  EXPECT_FALSE(controls().showTimeText());
}

}  // namespace
}  // namespace ombrix
