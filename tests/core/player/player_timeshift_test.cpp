/*
 * Drives timeshift on live channels over a fake engine and clock and checks which archive address
 * and start offset the engine is asked to open. A test opens a channel list through
 * TimeshiftScreen, moves by key, seek bar or direct call, then advances the clock. Entering the
 * archive stops the engine and opens the new address 80 ms later, so the result is there after
 * that advance. The programme runs from 12:00 to 13:00 and the clock starts at 12:03, which puts
 * the live edge at 180000 ms. The last test does the same through a real QML scene.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickItem>

#include "base/async/async.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_controls.h"
#include "core/player/player_input.h"
#include "core/player/player_live_recovery.h"
#include "core/player/player_live_zapping.h"
#include "core/player/player_screen_state.h"
#include "core/player/player_timeshift.h"
#include "runtime/l10n/app_localizations.h"
#include "support/fake_unified_player.h"
#include "support/local_date_stamp.h"
#include "support/player_layer_scene.h"
#include "support/qml_engine.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::FakeUnifiedPlayer;

// 12:03:00 UTC: three minutes into the 12:00–13:00 programme.
const DateTime kTimeshiftNow = DateTime::utc(2026, 3, 10, 12, 3, 0);
const DateTime kProgrammeStart = DateTime::utc(2026, 3, 10, 12, 0, 0);
const DateTime kProgrammeEnd = DateTime::utc(2026, 3, 10, 13, 0, 0);

// Builds a channel with an archive and one airing programme. The stream number 4700 + n is both in
// the live address and in xtreamId, and the archive addresses end in it: channel 1 gives 4701.ts.
Channel archiveChannel(int n, DateTime start = kProgrammeStart, DateTime end = kProgrammeEnd) {
  Channel c;
  c.id = "arc-" + std::to_string(n);
  c.sourceId = "s1";
  c.name = "Archive " + std::to_string(n);
  c.type = "live";
  c.streamUrl = "http://panel.test/live/us/pw/" + std::to_string(4700 + n) + ".ts";
  c.xtreamId = 4700 + n;
  c.tvArchive = true;
  EpgProgram now;
  now.title = "News " + std::to_string(n);
  now.startTime = start;
  now.endTime = end;
  c.epg = ChannelEpg{now, {}, {}};
  return c;
}

// A live list over the fake engine and clock, its source an Xtream account
// with the catch-up form `mode`.
struct TimeshiftScreen {
  FakeClock clock{kTimeshiftNow.toLocal()};
  // Shared with the engine, which writes its calls here; tests use it to see whether and how often
  // the engine was stopped.
  std::shared_ptr<std::vector<std::string>> journal = std::make_shared<std::vector<std::string>>();
  PersistentPlayerPresentation presentation;
  std::shared_ptr<FakeUnifiedPlayer> engine = std::make_shared<FakeUnifiedPlayer>(journal);
  std::vector<QString> messages;
  std::vector<std::string> logs;
  Source source;
  // The space, "@" and "/" must be percent-encoded in an address, and the server's closing slash
  // must not be doubled; kTimeshiftBase shows the result.
  std::optional<XtreamCredentials> credentials =
      XtreamCredentials{"http://panel.test/", "us er", "p@ss/1", ""};
  int credentialFetches = 0;
  bool failCredentials = false;

  TimeshiftScreen(std::string mode = "default") {
    source.id = "s1";
    source.sourceType = SourceKind::xtream;
    source.catchupUrlMode = std::move(mode);
  }

  PlayerScreenServices services() {
    PlayerScreenServices s;
    s.clock = &clock;
    s.presentation = &presentation;
    s.createPlayer = [this] { return std::static_pointer_cast<UnifiedPlayer>(engine); };
    s.showMessage = [this](const QString& text, Millis) { messages.push_back(text); };
    s.log = [this](const std::string& line) { logs.push_back(line); };
    s.presentProfileId = [] { return std::optional<std::string>("p1"); };
    // Counts the call before it can throw, so a failed fetch is counted too. Credentials and
    // failure flag are read at call time and can be set after construction.
    s.xtreamCredentials = [this](std::string) -> QCoro::Task<std::optional<XtreamCredentials>> {
      ++credentialFetches;
      if (failCredentials) throw std::runtime_error("backend down");
      std::optional<XtreamCredentials> answer = credentials;
      co_return answer;
    };
    s.live.findSource = [this](std::string id) -> QCoro::Task<std::optional<Source>> {
      std::optional<Source> found;
      if (id == source.id) found = source;
      co_return found;
    };
    return s;
  }

  // Opens the list at the given index and returns once the live stream has reached the engine.
  // That open is number one in engine->opens, so the first archive open is number two.
  PlayerScreenState* open(std::vector<Channel> list, size_t index = 0) {
    PlayerScreen screen;
    screen.isLive = true;
    screen.liveChannels = list;
    screen.liveInitialIndex = static_cast<int>(index);
    screen.streamUrl = list[index].streamUrl;
    screen.channelId = list[index].id;
    screen.sourceId = "s1";
    screen.title = list[index].name;
    auto opening = presentation.open([this, screen]() -> std::unique_ptr<QObject> {
      auto state = std::make_unique<PlayerScreenState>(screen, services());
      state->start();
      return state;
    });
    await(std::move(opening));
    // Waits in real time, up to 5 s, for the live open; a failure is reported here but does not
    // stop the test.
    EXPECT_TRUE(test::processEventsUntil([&] { return engine->opens.size() >= 1; }, 5s));
    settle();
    return qobject_cast<PlayerScreenState*>(presentation.player());
  }
  void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  // Timers fire by the fake clock, but the coroutines they resume need the event loop, so both
  // steps belong together.
  void advance(Millis d) {
    clock.advance(d);
    settle();
  }
  std::string lastOpen() const { return engine->opens.empty() ? "" : engine->opens.back().url; }
  bool logged(std::string_view prefix) const {
    for (const std::string& line : logs)
      if (line.starts_with(prefix)) return true;
    return false;
  }
};

// The user and password of TimeshiftScreen in encoded form. Length in minutes, start and stream
// number follow.
const std::string kTimeshiftBase = "http://panel.test/timeshift/us%20er/p%40ss%2F1/";

// ---- Entering, the archive address and the shown position ----

TEST(LiveTimeshift, RewindFromLiveOpensTheMinuteAlignedDateArchiveAndSkipsInIt) {
  TimeshiftScreen f;
  PlayerScreenState* s = f.open({archiveChannel(1), archiveChannel(2)});
  PlayerTimeshift* t = s->timeshift();
  ASSERT_TRUE(t->isTimeshiftCapable());
  // Three minutes since the programme start, taken from the clock while live.
  EXPECT_EQ(t->effectiveTimeshiftPositionMs(), 180000);
  EXPECT_FALSE(s->controls()->showSeekButtons());
  EXPECT_TRUE(s->controls()->showRestartPill());

  // One step left is 10 s: from 180 s back to 170 s.
  EXPECT_TRUE(s->input()->handleKeyPress(Qt::Key_Left, false));
  f.settle();
  EXPECT_TRUE(s->input()->arrowSeekHudShown());
  EXPECT_EQ(f.engine->opens.size(), 1u) << "the engine stops and waits 80 ms first";
  EXPECT_EQ(f.journal->back(), "stop");
  f.advance(80ms);
  ASSERT_EQ(f.engine->opens.size(), 2u);
  const FakeUnifiedPlayer::Open& open = f.engine->opens.back();
  // The date form names whole minutes, so 170 s is cut down to 120 s and the engine is told to
  // start 50 s in. The length runs to the programme end: (3600 - 120) / 60 = 58 minutes.
  const int64_t segmentStart = kProgrammeStart.secondsSinceEpoch() + 120;
  EXPECT_EQ(open.url, kTimeshiftBase + "58/" + test::localDateStamp(segmentStart) + "/4701.ts");
  EXPECT_EQ(open.headers.size(), 1u);
  EXPECT_EQ(open.headers.get("User-Agent"), std::optional<std::string>("TiviMate/5.1.0"));
  EXPECT_EQ(open.start, std::optional<Duration>(50s));
  // The position is the wanted moment at once, before the engine reports.
  EXPECT_TRUE(t->active());
  EXPECT_EQ(t->effectiveTimeshiftPositionMs(), 170000);
  EXPECT_EQ(s->controls()->timeText(), "02:50 / 1:00:00");
  EXPECT_EQ(s->controls()->effectiveTitle(), "Archive 1 - News 1");
  EXPECT_TRUE(s->controls()->showSeekButtons());
  EXPECT_TRUE(s->controls()->showBackToLivePill());
  EXPECT_FALSE(s->controls()->showRestartPill());
  EXPECT_TRUE(f.logged("[LiveTv] entering timeshift at 170000ms"));

  // The engine starts at the segment start: the skip stays the floor until
  // the engine has passed it by 1.5 s.
  emit f.engine->positionChanged(0s);
  EXPECT_EQ(t->effectiveTimeshiftPositionMs(), 170000);
  // The engine's position counts from the segment start: 120 + 51 = 171 s is less than 1.5 s past
  // the wanted 170 s, so the skip stays pending. At 52 s the sum is 172 s and the engine's own
  // position takes over.
  emit f.engine->positionChanged(51s);
  EXPECT_TRUE(t->pendingSkipMs().has_value());
  emit f.engine->positionChanged(52s);
  EXPECT_FALSE(t->pendingSkipMs().has_value());
  EXPECT_EQ(t->effectiveTimeshiftPositionMs(), 172000);

  // A rewind before the programme start enters at the start.
  detach(t->liveRewind(10min), "test");
  f.advance(80ms);
  EXPECT_EQ(f.lastOpen(), kTimeshiftBase + "60/" +
                              test::localDateStamp(kProgrammeStart.secondsSinceEpoch()) +
                              "/4701.ts");
  EXPECT_EQ(f.engine->opens.back().start, std::nullopt);
  EXPECT_EQ(t->effectiveTimeshiftPositionMs(), 0);
  await(f.presentation.close());
}

TEST(LiveTimeshift, AFailedDateFormOpenRetriesOnceInTheEpochFormAndKeepsIt) {
  TimeshiftScreen f;
  PlayerScreenState* s = f.open({archiveChannel(1)});
  PlayerTimeshift* t = s->timeshift();
  ASSERT_TRUE(t->isTimeshiftCapable());
  const int64_t segmentStart = kProgrammeStart.secondsSinceEpoch() + 120;
  // Set after the live stream has opened, so that the failure hits the first archive open.
  f.engine->failNextOpens = 1;
  detach(t->liveRewind(10s), "test");
  f.advance(80ms);
  ASSERT_EQ(f.engine->failedOpens.size(), 1u);
  EXPECT_EQ(f.engine->failedOpens[0].url,
            kTimeshiftBase + "58/" + test::localDateStamp(segmentStart) + "/4701.ts");
  // The epoch form starts on whole seconds: at the wanted moment itself.
  EXPECT_EQ(f.lastOpen(), kTimeshiftBase + "58/" + std::to_string(segmentStart + 50) + "/4701.ts");
  EXPECT_EQ(f.engine->opens.back().start, std::nullopt);
  EXPECT_EQ(t->effectiveTimeshiftPositionMs(), 170000);
  EXPECT_EQ(t->catchupUrlMode(), std::optional<std::string>("xtream_epoch"));
  // The retry did not stop the engine again.
  EXPECT_EQ(std::count(f.journal->begin(), f.journal->end(), "stop"), 1);

  // The next step keeps the epoch form.
  detach(t->liveRewind(60s), "test");
  f.advance(80ms);
  EXPECT_EQ(f.lastOpen(), kTimeshiftBase + "59/" +
                              std::to_string(kProgrammeStart.secondsSinceEpoch() + 110) +
                              "/4701.ts");
  await(f.presentation.close());
}

TEST(LiveTimeshift, ASecondFailureAsksLiveRecoveryWhichReentersTheArchive) {
  TimeshiftScreen f;
  PlayerScreenState* s = f.open({archiveChannel(1)});
  PlayerTimeshift* t = s->timeshift();
  ASSERT_TRUE(t->isTimeshiftCapable());
  // From here on each open fails, so the retry in the other form fails as well.
  f.engine->failOpens = true;
  detach(t->liveRewind(10s), "test");
  f.advance(80ms);
  ASSERT_EQ(f.engine->failedOpens.size(), 2u) << "the date form, then the epoch form";
  EXPECT_TRUE(f.logged("[LiveTv] enterTimeshift open failed: "));
  // The failed address holds the account, so neither its encoded password nor its encoded user
  // name may reach the log.
  for (const std::string& line : f.logs) {
    EXPECT_EQ(line.find("p%40ss"), std::string::npos) << line;
    EXPECT_EQ(line.find("us%20er"), std::string::npos) << line;
  }
  EXPECT_EQ(s->liveRecovery()->restartAttempts(), 0);
  // "restart-failed" waits the back-off (1 s), then the restart re-enters
  // the archive without stopping the engine.
  f.advance(999ms);
  EXPECT_EQ(f.engine->failedOpens.size(), 2u);
  f.advance(1ms);
  // Exactly one more open follows, and it still goes to the archive: recovery has kept the
  // timeshift state instead of falling back to the live address.
  ASSERT_EQ(f.engine->failedOpens.size(), 3u);
  EXPECT_EQ(s->liveRecovery()->restartAttempts(), 1);
  EXPECT_NE(f.engine->failedOpens.back().url.find("/timeshift/"), std::string::npos);
  EXPECT_TRUE(t->active());
  await(f.presentation.close());
}

TEST(LiveTimeshift, ForwardNearTheLiveEdgeReturnsToLiveElseItMovesTheArchive) {
  // behindMs is the distance from the live edge before a 10 s step forward. From 4 s behind the
  // step passes the edge and returns to live; from 20 s behind it goes from 160 s to 170 s and
  // stays in the archive.
  struct Case {
    int64_t behindMs;
    bool live;
  } cases[] = {{4000, true}, {20000, false}};
  for (const Case& c : cases) {
    TimeshiftScreen f;
    PlayerScreenState* s = f.open({archiveChannel(1)});
    PlayerTimeshift* t = s->timeshift();
    detach(t->enterTimeshift(180000 - c.behindMs), "test");
    f.advance(80ms);
    ASSERT_TRUE(t->active()) << c.behindMs;
    const size_t opens = f.engine->opens.size();
    s->input()->seekForward10();
    f.advance(80ms);
    // One open in both cases: a return to live must not open the archive first.
    ASSERT_EQ(f.engine->opens.size(), opens + 1) << c.behindMs;
    EXPECT_EQ(t->active(), !c.live) << c.behindMs;
    if (c.live) {
      EXPECT_EQ(f.lastOpen(), archiveChannel(1).streamUrl);
      EXPECT_EQ(s->activeStreamUrl(), archiveChannel(1).streamUrl);
      EXPECT_TRUE(f.logged("[LiveTv] returning to live"));
      // A watchdog left running would later force another return to live on a channel that is
      // already live.
      EXPECT_FALSE(t->watchdogArmed());
    } else {
      EXPECT_EQ(t->effectiveTimeshiftPositionMs(), 170000);
    }
    await(f.presentation.close());
  }
}

TEST(LiveTimeshift, TheWatchdogReturnsToLiveTwoSecondsAfterTheProgrammeEnd) {
  TimeshiftScreen f;
  PlayerScreenState* s = f.open({archiveChannel(1)});
  PlayerTimeshift* t = s->timeshift();
  // Restart of the programme: timeshift from its start (an hour behind at
  // its end).
  s->input()->restartPressed();
  f.advance(80ms);
  ASSERT_TRUE(t->active());
  EXPECT_EQ(t->effectiveTimeshiftPositionMs(), 0);
  ASSERT_TRUE(t->watchdogArmed());
  const size_t opens = f.engine->opens.size();
  // The end is 57 minutes after 12:03 and the watchdog adds 2 s. The 80 ms already spent on
  // entering are taken off, and stopping 1 ms short shows that it does not fire early.
  f.advance(57min + 2s - 80ms - 1ms);
  EXPECT_TRUE(t->active());
  f.advance(1ms);
  // The return to live has the same 80 ms wait between stopping the engine and opening the stream.
  f.advance(80ms);
  EXPECT_FALSE(t->active());
  ASSERT_EQ(f.engine->opens.size(), opens + 1);
  EXPECT_EQ(f.lastOpen(), archiveChannel(1).streamUrl);
  await(f.presentation.close());
}

// ---- Capability and addresses ----

TEST(LiveTimeshift, CapabilityFollowsTheTemplateTheAccountAndTheGuide) {
  // fetches counts the account lookups. A playlist address that carries a panel's user and
  // password is treated like an Xtream account, while a plain playlist is not asked about. Without
  // an airing programme the account is still fetched, but there is no span to move in. A template
  // needs no account, but one that asks for a catch-up id fails here because archiveChannel sets
  // none.
  struct Case {
    const char* name;
    std::optional<std::string> catchupTemplate;
    bool tvArchive;
    bool guide;
    SourceKind kind;
    std::string url;
    bool capable;
    int fetches;
  } cases[] = {
      {"xtream account", std::nullopt, true, true, SourceKind::xtream, "", true, 1},
      {"playlist export of a panel", std::nullopt, true, true, SourceKind::m3u,
       "http://panel.test/get.php?username=a&password=b&type=m3u_plus", true, 1},
      {"plain playlist", std::nullopt, true, true, SourceKind::m3u, "http://lists.test/a.m3u",
       false, 0},
      {"no archive", std::nullopt, false, true, SourceKind::xtream, "", false, 0},
      {"no programme airing", std::nullopt, true, false, SourceKind::xtream, "", false, 1},
      {"template", "http://tpl.test/{utc}/{duration}/x.ts", true, true, SourceKind::m3u, "", true,
       0},
      {"template with a catch-up id", "http://tpl.test/{catchup-id}.ts", true, true,
       SourceKind::m3u, "", false, 0},
  };
  for (const Case& c : cases) {
    TimeshiftScreen f;
    f.source.sourceType = c.kind;
    f.source.url = c.url;
    Channel channel = archiveChannel(1);
    channel.catchupUrlTemplate = c.catchupTemplate;
    channel.tvArchive = c.tvArchive;
    if (!c.guide) channel.epg.reset();
    PlayerScreenState* s = f.open({channel});
    EXPECT_EQ(s->timeshift()->isTimeshiftCapable(), c.capable) << c.name;
    EXPECT_EQ(s->controls()->showTimeText(), c.capable) << c.name;
    EXPECT_EQ(f.credentialFetches, c.fetches) << c.name;
    EXPECT_EQ(s->timeshift()->seekBarShown(), c.capable) << c.name;
    await(f.presentation.close());
  }
}

TEST(LiveTimeshift, ArchiveAddressesByModeAndLength) {
  const int64_t start = kProgrammeStart.secondsSinceEpoch();
  const std::string stamp = test::localDateStamp(start);
  // streaming_php puts the start into the query string, where the colon of the stamp is expected
  // encoded; the path forms keep it as it is.
  std::string encodedStamp = stamp;
  encodedStamp.replace(encodedStamp.find(':'), 1, "%3A");
  // Lengths are whole minutes, rounded up and held between 1 and 1440: 0 s gives 1, 61 s gives 2,
  // and 30 hours (1800 minutes) are cut to one day. A mode that is not known gives no address.
  struct Case {
    std::string mode;
    int64_t seconds;
    std::optional<std::string> url;
  } cases[] = {
      {"default", 0, kTimeshiftBase + "1/" + stamp + "/4701.ts"},
      {"xtream_path", 61, kTimeshiftBase + "2/" + stamp + "/4701.ts"},
      {"xtream_epoch", 30 * 3600, kTimeshiftBase + "1440/" + std::to_string(start) + "/4701.ts"},
      {"streaming_php", 3600,
       "http://panel.test/streaming/timeshift.php?username=us%20er&password=p%40ss%2F1&stream=4701"
       "&start=" +
           encodedStamp + "&duration=60"},
      {"bogus", 3600, std::nullopt},
  };
  for (const Case& c : cases) {
    TimeshiftScreen f(c.mode);
    PlayerScreenState* s = f.open({archiveChannel(1)});
    EXPECT_EQ(s->timeshift()->buildTimeshiftUrl(c.seconds, start), c.url) << c.mode;
    await(f.presentation.close());
  }
  // An unknown form: capable, but no address; playback stays as it was.
  TimeshiftScreen f("bogus");
  PlayerScreenState* s = f.open({archiveChannel(1)});
  ASSERT_TRUE(s->timeshift()->isTimeshiftCapable());
  // Taken after the live open, so any engine call made by the failed rewind would show as growth.
  const size_t journal = f.journal->size();
  detach(s->timeshift()->liveRewind(10s), "test");
  f.advance(80ms);
  EXPECT_TRUE(f.logged("[LiveTv] unknown catchupUrlMode: bogus"));
  ASSERT_EQ(f.messages.size(), 1u);
  EXPECT_EQ(f.messages[0], "Timeshift is unavailable for this channel");
  EXPECT_EQ(f.journal->size(), journal) << "the engine was not stopped";
  EXPECT_FALSE(s->timeshift()->active());
  await(f.presentation.close());
}

TEST(LiveTimeshift, ATemplateChannelOpensItsOwnArchiveAlignedAsTheTemplateSays) {
  TimeshiftScreen f;
  Channel channel = archiveChannel(1);
  channel.catchupUrlTemplate = "http://tpl.test/{utc}/{duration}/x.ts";
  PlayerScreenState* s = f.open({channel});
  detach(s->timeshift()->liveRewind(10s), "test");
  f.advance(80ms);
  // Whole seconds: the archive starts at the wanted moment, without a skip.
  const int64_t from = kProgrammeStart.secondsSinceEpoch() + 170;
  EXPECT_EQ(f.lastOpen(), "http://tpl.test/" + std::to_string(from) + "/" +
                              std::to_string(kProgrammeEnd.secondsSinceEpoch() - from) + "/x.ts");
  EXPECT_EQ(f.engine->opens.back().start, std::nullopt);
  EXPECT_EQ(s->timeshift()->effectiveTimeshiftPositionMs(), 170000);
  await(f.presentation.close());
}

TEST(LiveTimeshift, CredentialsAreFetchedOncePerSourceAndAFailureIsLogged) {
  TimeshiftScreen f;
  PlayerScreenState* s = f.open({archiveChannel(1), archiveChannel(2)});
  detach(s->timeshift()->enterTimeshift(60000), "test");
  f.advance(80ms);
  ASSERT_TRUE(s->timeshift()->active());
  // A channel switch leaves timeshift without reopening it and loads the
  // new channel's account (from the cache).
  s->liveZapping()->switchToChannelNow(1);
  f.settle();
  EXPECT_FALSE(s->timeshift()->active());
  EXPECT_FALSE(s->timeshift()->watchdogArmed());
  // Back on live the position follows the clock again: 180000 ms plus the 80 ms spent on entering.
  EXPECT_EQ(s->timeshift()->effectiveTimeshiftPositionMs(), 180080);
  EXPECT_EQ(f.lastOpen(), archiveChannel(2).streamUrl);
  f.advance(350ms);
  EXPECT_TRUE(s->timeshift()->isTimeshiftCapable());
  // Both channels belong to source s1, so the second one is served by the answer fetched for the
  // first.
  EXPECT_EQ(f.credentialFetches, 1);
  await(f.presentation.close());

  TimeshiftScreen g;
  g.failCredentials = true;
  PlayerScreenState* t = g.open({archiveChannel(1)});
  // The exception ends in the log and costs just the capability; the live channel has still
  // opened.
  EXPECT_FALSE(t->timeshift()->isTimeshiftCapable());
  EXPECT_TRUE(g.logged("[LiveTv] getXtreamCredentials failed for s1: backend down"));
  await(g.presentation.close());
}

// ---- The guide seek bar ----

TEST(LiveTimeshift, TheSeekBarEntersBeforeTheLiveEdgeAndReturnsAtItAndTicksEverySecond) {
  TimeshiftScreen f;
  PlayerScreenState* s = f.open({archiveChannel(1)});
  PlayerTimeshift* t = s->timeshift();
  ASSERT_TRUE(t->seekBarShown());
  EXPECT_DOUBLE_EQ(t->seekBarFraction(), 180000.0 / 3600000.0);

  int changes = 0;
  // Counts the change signals that make the bar redraw. The check below asks for at least three
  // because other causes may emit the signal too.
  QObject::connect(t, &PlayerTimeshift::changed, [&] { ++changes; });
  // The one-second refresh runs while a bar is attached, so attaching and detaching must come in
  // pairs or it goes on without a viewer.
  t->seekBarAttached(true);
  f.advance(3s);
  EXPECT_GE(changes, 3);
  t->seekBarAttached(false);
  EXPECT_FALSE(t->refreshRunning());

  // 1.5 minutes in: before the live edge, so timeshift starts there.
  t->dragTo(0.025);
  EXPECT_TRUE(t->dragging());
  EXPECT_DOUBLE_EQ(t->seekBarFraction(), 0.025);
  t->dragEnded();
  f.advance(80ms);
  ASSERT_TRUE(t->active());
  EXPECT_EQ(t->effectiveTimeshiftPositionMs(), 90000);
  // 90 s is cut down to the minute at 60 s, which leaves 30 s for the engine to skip.
  EXPECT_EQ(f.engine->opens.back().start, std::optional<Duration>(30s));

  // Released at the far right: back to live.
  t->dragTo(1.0);
  t->dragEnded();
  f.advance(80ms);
  EXPECT_FALSE(t->active());
  EXPECT_EQ(f.lastOpen(), archiveChannel(1).streamUrl);
  await(f.presentation.close());
}

TEST(LiveTimeshiftScene, TheSeekBarAndThePillsWorkByMouseAndTheArrowsByKeys) {
  AppLocalizations::instance().setLocale({"en", ""});
  TimeshiftScreen f;
  test::QmlEngine qml;
  test::PlayerLayerScene scene(qml, f.presentation);
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  PlayerScreenState* s = f.open({archiveChannel(1)});
  // The presentation owns the state. Without this, the QML engine could take a parentless object
  // for its own and delete it when collecting garbage.
  QQmlEngine::setObjectOwnership(s, QQmlEngine::CppOwnership);
  PlayerTimeshift* t = s->timeshift();
  // Brings up the controls, which carry the seek bar, before the scene is searched for it.
  s->controls()->showControlsAndResetTimer();
  scene.settle();
  QQuickItem* bar = scene.find("playerLiveEpgSeekBar");
  ASSERT_NE(bar, nullptr);
  // The bar has attached itself by being shown; no test code called seekBarAttached() here.
  EXPECT_TRUE(t->refreshRunning());

  // Left rewinds from live with the arrow-seek display; Right from 10 s
  // behind returns.
  QQuickItem* root = scene.find("playerRootFocus");
  ASSERT_NE(root, nullptr);
  // Gives the player's root the key focus, so that the arrows seek instead of moving between the
  // controls.
  root->forceActiveFocus();
  scene.press(Qt::Key_Left);
  scene.release(Qt::Key_Left);
  f.advance(80ms);
  EXPECT_TRUE(t->active());
  EXPECT_EQ(s->input()->arrowSeekTimeText(), "02:50 / 1:00:00");
  scene.press(Qt::Key_Right);
  scene.release(Qt::Key_Right);
  f.advance(80ms);
  EXPECT_FALSE(t->active());
  // A click a fortieth of the way in: 1:30 into the programme.
  scene.click(bar, Qt::LeftButton, QPointF(bar->width() * 0.025, bar->height() / 2));
  f.advance(80ms);
  ASSERT_TRUE(t->active());
  // One pixel stands for 3600000 / width ms, so the click may be off by two pixels' worth of time.
  EXPECT_NEAR(double(t->effectiveTimeshiftPositionMs()), 90000.0, 3600000.0 / bar->width() * 2);
  QQuickItem* back = scene.find("playerBackToLivePill");
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(back->isVisible());
  scene.click(back);
  f.advance(80ms);
  EXPECT_FALSE(t->active());
  EXPECT_EQ(f.lastOpen(), archiveChannel(1).streamUrl);

  // Closes the player while the scene still exists, then lets the scene handle its removal before
  // both are destroyed.
  await(f.presentation.close());
  scene.settle();
}

}  // namespace
}  // namespace ombrix
