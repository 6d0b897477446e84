/*
 * Drives a player screen through channel switching, recovery, buffering supervision, the overlay
 * guide and channel identity, and checks what it asks of the engine, the servers and the viewer. A
 * harness struct supplies callbacks that read and write its own members, so a test scripts the
 * inputs by setting fields and reads the effects back from recorded opens, messages and logs.
 * Screen time is a fake clock that moves when a test advances it, while HTTP and libmpv run in
 * real time; steps therefore alternate between moving the clock and pumping the Qt event loop
 * until a condition holds. Many cases emit the signals of a fake engine by hand, and those named
 * for the real engine run headless libmpv against a local server. Fields that shape the opening
 * must be set before an open helper runs, since the screen starts inside it.
 */
#include <gtest/gtest.h>

#include <atomic>

#include <QCoreApplication>

#include "backend/standin_backend.h"
#include "base/async/async.h"
#include "core/player/addon_subtitle_tracks_model.h"
#include "core/player/mpv_player.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_buffer_supervisor.h"
#include "core/player/player_controls.h"
#include "core/player/player_engine_events.h"
#include "core/player/player_input.h"
#include "core/player/player_live_identity.h"
#include "core/player/player_live_overlay_guide.h"
#include "core/player/player_live_recovery.h"
#include "core/player/player_live_zapping.h"
#include "core/player/player_screen_state.h"
#include "core/player/player_source_fallback.h"
#include "core/player/player_tracks.h"
#include "core/player/stream_concurrency_service.h"
#include "fixtures/test_http_server.h"
#include "runtime/http/http_client.h"
#include "runtime/l10n/app_localizations.h"
#include "support/backend_fixture.h"
#include "support/fake_unified_player.h"
#include "support/stream_slot_backend.h"
#include "support/test_media.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::FakeUnifiedPlayer;

// Id, name and address derive from `n`: 2 gives "ch-2", "Channel 2" and an address ending in
// "/live/2.ts". Tests compare an open with `liveEntry(2).streamUrl` instead of spelling the
// address out.
Channel liveEntry(int n, std::string source = "s1") {
  Channel c;
  c.id = "ch-" + std::to_string(n);
  c.sourceId = std::move(source);
  c.name = "Channel " + std::to_string(n);
  c.type = "live";
  c.streamUrl = "http://panel.test/live/" + std::to_string(n) + ".ts";
  return c;
}

// A player screen over a fake engine and the fake clock: a live list of
// `count` channels, or a film. Stand-in services record what they are told.
struct LiveTvScreen {
  // The services hold its address. It stands ahead of `presentation` because members are destroyed
  // in reverse order, so the clock still exists while the presentation is torn down.
  FakeClock clock;
  // Shared with the fake engine, whose initialiser below reads this pointer, so the declaration
  // order of the two matters.
  std::shared_ptr<std::vector<std::string>> journal = std::make_shared<std::vector<std::string>>();
  PersistentPlayerPresentation presentation;
  std::shared_ptr<FakeUnifiedPlayer> engine = std::make_shared<FakeUnifiedPlayer>(journal);
  std::vector<std::pair<QString, Millis>> messages;
  // "medium" leads to a fixed buffer plan and an empty value to an adaptive one; the buffering
  // tests assert which of the two they got before relying on it.
  std::optional<std::string> bufferLevel = std::string("medium");
  // Versions of the title in the order they are to be tried. The recovery tests put the playing
  // entry in the list too, recognisable by its channel id.
  std::vector<QualityVariant> copies;
  std::vector<std::string> recorded;  // "source/channel"
  std::vector<size_t> indexUpdates;
  // Null unless a test sets it. `services()` copies the pointer, so a value set after opening does
  // not reach the screen.
  std::shared_ptr<StreamConcurrencyService> slotService;
  // A real engine in place of the fake one, when set.
  std::function<std::shared_ptr<UnifiedPlayer>()> realEngine;
  // Headless libmpv as that engine; the errors it reported.
  size_t engineErrors = 0;
  // Call it before opening. Besides swapping the engine, a set `realEngine` makes `open` skip its
  // wait, because the fake engine's list of opens stays empty then.
  void useHeadlessEngine() {
    realEngine = [this] {
      auto mpv = std::shared_ptr<UnifiedPlayer>(
          createPlayer({.videoOutput = false, .audioOutput = false, .logLevel = "warn"}));
      // The engine is its own context object, so the connection ends with it. The lambda captures
      // the harness and not the shared pointer, which would keep the engine alive through its own
      // connection.
      QObject::connect(mpv.get(), &UnifiedPlayer::errorOccurred, mpv.get(),
                       [this](const std::string&) { ++engineErrors; });
      return mpv;
    };
  }
  // An id missing here gets a made-up address built from the id, so "b-0" resolves to one ending
  // in "/b-0.ts". Tests with a real server enter an address that can be reached.
  std::map<std::string, std::string> copyUrls;  // by channel id
  // Stored per-stream options by source, and the reads of them.
  std::map<std::string, M3uPlaybackOptionsMap> storedOptions;
  // Counts reads per source id, which lets a test show that two entries of one source cost a
  // single read.
  std::map<std::string, int> optionReads;
  // The guide attaches "On <id> #<read>" as the programme on air.
  int guideReads = 0;
  // Makes the guide read throw. It may be flipped in mid-test, because the callback looks at it on
  // each call.
  bool guideFails = false;
  // The seasons of every series, and the screen's debug lines.
  std::vector<EpisodeSeason> seasons;
  std::vector<std::string> logs;
  // What the add-on gives for its live channels.
  std::optional<AddonLiveStream> addonStream;
  // `open` waits for the first engine open.
  bool opensAtOnce = true;

  // Most callbacks capture `this`, so the harness must stay where it is and outlive the screen.
  // Fields read inside a callback can change during a test; `slotService` is the exception, taken
  // once here.
  PlayerScreenServices services() {
    PlayerScreenServices s;
    s.clock = &clock;
    s.presentation = &presentation;
    s.createPlayer = [this] {
      // With a real engine a call builds a new player, while the fake is the same shared object
      // each time, so its list of opens runs on through the whole test.
      return realEngine ? realEngine() : std::static_pointer_cast<UnifiedPlayer>(engine);
    };
    // Each answer is a copy: the task moves what it is given.
    s.bufferLevel = [this](bool) -> QCoro::Task<std::optional<std::string>> {
      std::optional<std::string> level = bufferLevel;
      co_return level;
    };
    s.showMessage = [this](const QString& text, Millis d) { messages.emplace_back(text, d); };
    s.presentProfileId = [] { return std::optional<std::string>("p1"); };
    s.currentProfileId = []() -> QCoro::Task<std::optional<std::string>> {
      co_return std::string("p1");
    };
    s.deviceName = []() -> QCoro::Task<std::string> { co_return std::string("Desk"); };
    s.streamSlots = slotService;
    // The id is ignored: the list in `copies` answers for whichever channel or film is asked
    // about.
    s.live.prioritisedVariants = [this](std::string) -> QCoro::Task<std::vector<QualityVariant>> {
      std::vector<QualityVariant> versions = copies;
      co_return versions;
    };
    s.live.resolveByChannelId = [this](std::string id) -> QCoro::Task<std::optional<std::string>> {
      auto it = copyUrls.find(id);
      std::string url = it != copyUrls.end() ? it->second : "http://copy.test/" + id + ".ts";
      co_return url;
    };
    s.live.updateLiveIndex = [this](size_t index) { indexUpdates.push_back(index); };
    s.series.episodeSeasons = [this](std::string) -> QCoro::Task<std::vector<EpisodeSeason>> {
      std::vector<EpisodeSeason> out = seasons;
      co_return out;
    };
    s.log = [this](const std::string& line) { logs.push_back(line); };
    s.live.resolveAddonLiveStream = [this](Channel) -> QCoro::Task<std::optional<AddonLiveStream>> {
      std::optional<AddonLiveStream> stream = addonStream;
      co_return stream;
    };
    s.playbackOptionsForSource = [this](std::string id) -> QCoro::Task<M3uPlaybackOptionsMap> {
      ++optionReads[id];
      // Indexing adds an empty map for a source that has nothing stored, so the answer is then "no
      // options" and not a failure.
      M3uPlaybackOptionsMap map = storedOptions[id];
      co_return map;
    };
    s.live.hydrateLiveEpg =
        [this](std::vector<Channel> channels) -> QCoro::Task<std::vector<Channel>> {
      // Counted before the failure check, so a read that throws still shows in the count. The
      // overlay test depends on this when it expects four reads with the third title still
      // displayed.
      ++guideReads;
      // Thrown inside a coroutine, so the exception reaches the screen where it awaits the task
      // and not at the call itself.
      if (guideFails) throw std::runtime_error("guide unreadable");
      for (Channel& channel : channels) {
        EpgProgram now;
        now.title = "On " + channel.id + " #" + std::to_string(guideReads);
        channel.epg = ChannelEpg{now, {}, {}};
      }
      co_return channels;
    };
    s.live.recordRecentChannel = [this](std::string channel, std::string profile,
                                        std::string source) -> QCoro::Task<void> {
      // A recording under another profile is dropped, and the comparison in the test then fails
      // for want of an entry.
      if (profile == "p1") recorded.push_back(source + "/" + channel);
      co_return;
    };
    return s;
  }

  // Makes ids "ch-0" up to `count` - 1, all of source "s1". `index` is the channel that plays
  // first and must lie below `count`.
  PlayerScreenState* openLive(int count, int index = 0) {
    std::vector<Channel> list;
    list.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) list.push_back(liveEntry(i));
    return openList(std::move(list), index);
  }
  // One channel, served at `url`.
  PlayerScreenState* openChannelAt(const std::string& url) {
    Channel channel = liveEntry(0);
    channel.streamUrl = url;
    return openList({channel});
  }
  // `index` is used unchecked, so it has to be inside the list. The screen's own source is fixed
  // at "s1" whatever the entry says; the lists used here start on an entry of that source.
  PlayerScreenState* openList(std::vector<Channel> list, int index = 0) {
    PlayerScreen screen;
    screen.isLive = true;
    screen.liveChannels = list;
    screen.liveInitialIndex = index;
    screen.streamUrl = list[index].streamUrl;
    screen.channelId = list[index].id;
    screen.sourceId = "s1";
    screen.title = list[index].name;
    return open(screen);
  }
  // Leaves `isLive` unset, which is what selects the film rules. Copies meant to include the
  // playing film use the id "film-1".
  PlayerScreenState* openFilm() {
    PlayerScreen screen;
    screen.streamUrl = "http://panel.test/movie/1.mkv";
    screen.channelId = "film-1";
    screen.title = "Film";
    return open(screen);
  }
  // Returns once the presentation's opening task is done and, with the fake engine, after the
  // first engine open. The result is null when the screen has closed itself meanwhile.
  PlayerScreenState* open(const PlayerScreen& screen) {
    // The factory takes its own copy of `screen`, so it does not depend on the caller's object
    // when the presentation runs it.
    auto opening = presentation.open([this, screen]() -> std::unique_ptr<QObject> {
      auto state = std::make_unique<PlayerScreenState>(screen, services());
      state->start();
      return state;
    });
    await(std::move(opening));
    if (!realEngine && opensAtOnce) {
      // An EXPECT, because gtest's ASSERT macros return nothing and would not compile in a
      // function that returns a pointer.
      EXPECT_TRUE(waitForOpens(1));
    }
    return state();
  }
  // Gives null both when there is no player and when the presented object is of another type.
  PlayerScreenState* state() const {
    return qobject_cast<PlayerScreenState*>(presentation.player());
  }
  // Waits up to 5 s of real time with the fake clock standing still. The test is "at least n", so
  // a surplus open passes here; where the exact number matters, the tests compare the size
  // separately.
  bool waitForOpens(size_t n) {
    return test::processEventsUntil([&] { return engine->opens.size() >= n; }, 5s);
  }
  // Lets queued resumptions run (work that waits on other work).
  void settle() {
    // A resumed coroutine may queue another one, so a single pass is not enough; twenty passes
    // cover a chain of them. `processEvents` does not wait for new events, hence work still under
    // way on a server needs `processEventsUntil`.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  // Settling afterwards lets the work started by due timers finish, so a check on the next line
  // sees its results.
  void advance(Millis d) {
    clock.advance(d);
    settle();
  }
  std::string lastOpen() const { return engine->opens.empty() ? "" : engine->opens.back().url; }
  // The engine plays the live stream: two position reports 1 s apart.
  void plays(Duration from = 1s) {
    // Two different positions show that playback moves, where the playing signal alone would not.
    // `plays(600s)` reports 600 s and then 601 s.
    emit engine->playingChanged(true);
    emit engine->positionChanged(from);
    emit engine->positionChanged(from + 1s);
    settle();
  }
};

// ---- Switching ----

TEST(LiveZapping, KeyBurstsMoveOneChannelAndTheListWrapsBothWays) {
  LiveTvScreen f;
  PlayerScreenState* s = f.openLive(5);
  // The presses fall at 0, 100 and 200 ms, with no advance after the third. The wait therefore
  // counts from 200 ms and the switch comes at 450 ms.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(s->input()->handleKeyPress(Qt::Key_Down, false));
    if (i < 2) f.advance(100ms);
  }
  f.advance(249ms);
  EXPECT_EQ(f.engine->opens.size(), 1u) << "the burst waits 250 ms after its last press";
  f.advance(1ms);
  ASSERT_TRUE(f.waitForOpens(2));
  EXPECT_EQ(f.lastOpen(), liveEntry(1).streamUrl);
  EXPECT_EQ(f.engine->opens.size(), 2u);
  // Three presses moved from channel 0 to 1 and not to 3: a burst counts as one step.
  EXPECT_EQ(s->liveChannelIndex(), 1u);
  EXPECT_EQ(f.indexUpdates, (std::vector<size_t>{1}));
  f.advance(350ms);

  // In a list of five, Up from 0 lands on 4 and Down from 4 lands on 0. A new harness per case
  // starts the index and the count of opens afresh.
  struct Case {
    int from;
    int key;
    size_t to;
  } cases[] = {{0, Qt::Key_Up, 4}, {4, Qt::Key_Down, 0}};
  for (const Case& c : cases) {
    LiveTvScreen g;
    PlayerScreenState* t = g.openLive(5, c.from);
    t->input()->handleKeyPress(c.key, false);
    g.advance(250ms);
    ASSERT_TRUE(g.waitForOpens(2)) << c.from;
    EXPECT_EQ(t->liveChannelIndex(), c.to) << c.from;
    EXPECT_EQ(g.lastOpen(), liveEntry(static_cast<int>(c.to)).streamUrl);
  }
}

// While the switch to 2 is held, requests for 5, 7 and 9 replace one another, so a single
// follow-up remains. The engine opens 0, 2 and 9, and nothing for 5 or 7.
TEST(LiveZapping, RequestsDuringASwitchGiveOneFurtherSwitchToTheLatest) {
  LiveTvScreen f;
  PlayerScreenState* s = f.openLive(12);
  // Set after the screen has opened, so the first open goes through. It stays on for the rest of
  // the test, which is why later switches need a release of their own.
  f.engine->holdOpens = true;
  s->liveZapping()->switchToChannelNow(2);
  f.settle();
  ASSERT_TRUE(s->liveZapping()->switchInFlight());
  // Detached so that the loop can place its three requests back to back without waiting for the
  // held switch.
  for (size_t index : {5u, 7u, 9u}) detach(s->liveZapping()->performLiveChannelSwitch(index), "t");
  f.engine->releaseOpens();
  ASSERT_TRUE(f.waitForOpens(2));
  EXPECT_EQ(f.lastOpen(), liveEntry(2).streamUrl);
  f.advance(350ms);  // the settle time of the first switch
  f.engine->releaseOpens();
  ASSERT_TRUE(f.waitForOpens(3));
  f.advance(350ms);
  EXPECT_EQ(f.lastOpen(), liveEntry(9).streamUrl);
  EXPECT_EQ(s->liveChannelIndex(), 9u);

  // The index shown, asked for directly or queued behind a switch, does nothing.
  detach(s->liveZapping()->performLiveChannelSwitch(9), "t");
  // The switch to 3 is held while 3 is asked for again. When it completes, the queued target
  // equals the channel shown and is dropped, which leaves four opens: 0, 2, 9 and 3.
  s->liveZapping()->switchToChannelNow(3);
  f.settle();
  detach(s->liveZapping()->performLiveChannelSwitch(3), "t");
  f.engine->releaseOpens();
  ASSERT_TRUE(f.waitForOpens(4));
  f.advance(350ms);
  // Frees an open that a repeated switch would have left held, so the count of four below would
  // catch it.
  f.engine->releaseOpens();
  f.advance(350ms);
  EXPECT_EQ(f.engine->opens.size(), 4u);
  EXPECT_FALSE(s->liveZapping()->switchInFlight());
}

TEST(LiveZapping, AnEntryWithoutAPlayableAddressClosesThePlayerSilently) {
  LiveTvScreen f;
  // No engine open will come, and without this `open` would wait for one and record a failure.
  f.opensAtOnce = false;
  Channel bare = liveEntry(0);
  bare.streamUrl.clear();
  // The returned pointer is ignored on purpose: the screen closes itself, so it may be gone
  // already.
  f.openList({bare});
  ASSERT_TRUE(test::processEventsUntil([&] { return f.presentation.player() == nullptr; }, 5s));
  EXPECT_TRUE(f.engine->opens.empty());
  EXPECT_TRUE(f.messages.empty());
}

using LiveSlotBackend = test::StreamSlotBackend;

TEST(LiveZapping, ASwitchRefusedForNoFreeSourceKeepsThePreviousChannelAndItsSlot) {
  LiveSlotBackend b;
  LiveTvScreen f;
  // Must come before `openLive`, which hands this pointer to the screen.
  f.slotService = b.service(f.clock);
  PlayerScreenState* s = f.openLive(3);
  // The slot of ch-0 has to be on record before the refusal is scripted, or the fault could strike
  // that first start instead of the switch.
  ASSERT_TRUE(test::processEventsUntil([&] { return b.slotRecord().size() == 1; }));
  b.backend->script("POST", "/streams/start",
                    standin::Fault{.status = 409, .body = {{"no_source_free", true}}, .times = 2});
  s->liveZapping()->switchToChannelNow(1);
  ASSERT_TRUE(test::processEventsUntil([&] { return b.slotRecord().size() == 4; }));
  f.settle();
  // The old slot is given up before the new one is asked for. After the refusal the screen asks
  // for ch-0 again, hence the second "start ch-0" at the end.
  EXPECT_EQ(b.slotRecord(),
            (std::vector<std::string>{"start ch-0", "stop", "start ch-1", "start ch-0"}));
  ASSERT_FALSE(f.messages.empty());
  EXPECT_EQ(f.messages.back().first, "No stream available. All sources are currently in use.");
  EXPECT_EQ(s->liveChannelIndex(), 0u);
  // The count is still that of the opening: the refusal came before the engine was told anything,
  // so ch-0 was not interrupted.
  EXPECT_EQ(f.engine->opens.size(), 1u);
  EXPECT_FALSE(s->liveZapping()->switchInFlight());
  // Ended by hand while the clock and the backend that the service was built on still exist.
  await(f.slotService->stopStream());
  f.slotService->dispose();
}

// ---- Recovery ----

TEST(LiveRecovery, RestartsBackOffAndTheSixthRecoveryGivesUpUntilRetry) {
  LiveTvScreen f;
  PlayerScreenState* s = f.openLive(3);
  // The wait doubles from 1 s and stops growing at 8 s, so the fourth and fifth restarts wait
  // equally long.
  struct Step {
    Millis wait;
  } steps[] = {{1000ms}, {2000ms}, {4000ms}, {8000ms}, {8000ms}};
  size_t opens = 1;
  for (const Step& step : steps) {
    s->liveRecovery()->scheduleLivePlaybackRecovery("restart-failed");
    f.settle();
    // Stopping 1 ms short and then taking that last millisecond pins the wait from both sides.
    f.advance(step.wait - 1ms);
    EXPECT_EQ(f.engine->opens.size(), opens) << step.wait.count();
    f.advance(1ms);
    ASSERT_TRUE(f.waitForOpens(++opens)) << step.wait.count();
    EXPECT_EQ(f.lastOpen(), liveEntry(0).streamUrl);
  }
  EXPECT_FALSE(s->terminalErrorShown());
  // The five waits add up to 23 s, so the earlier recoveries still count for the loop guard and
  // this sixth one ends in the error.
  s->liveRecovery()->scheduleLivePlaybackRecovery("restart-failed");
  f.settle();
  ASSERT_TRUE(s->terminalErrorShown());
  EXPECT_EQ(s->terminalErrorCode(), "live-recovery-loop");
  EXPECT_EQ(f.journal->back(), "stop");
  EXPECT_EQ(s->terminalErrorTitle(), "Playback stopped");
  EXPECT_TRUE(s->terminalErrorMessage().contains(
      "Ombrix couldn't play this stream after several attempts."));
  EXPECT_TRUE(s->terminalErrorMessage().contains("Error code: live-recovery-loop"));
  // Longer than the 8 s ceiling of the back-off, so a restart left pending would show as another
  // open.
  f.advance(10s);
  EXPECT_EQ(f.engine->opens.size(), opens);

  s->retry();
  ASSERT_TRUE(f.waitForOpens(opens + 1));
  EXPECT_EQ(f.lastOpen(), liveEntry(0).streamUrl);
  // Retry also clears the restart count. Without that, the next failure would carry on from the
  // exhausted run.
  EXPECT_EQ(s->liveRecovery()->restartAttempts(), 0);
  EXPECT_FALSE(s->terminalErrorShown());

  // After an engine error the restart waits 300 ms.
  emit f.engine->errorOccurred("demuxer: stream ended");
  f.advance(299ms);
  EXPECT_EQ(f.engine->opens.size(), opens + 1);
  f.advance(1ms);
  EXPECT_TRUE(f.waitForOpens(opens + 2));
}

// A failure first restarts the source that plays, and a second one in a row moves to the next
// copy. The streak returns to 0 on the move, so the new copy gets a restart of its own before it
// is left.
TEST(LiveRecovery, SecondRecoveryInARowMovesThroughTheCopiesByPriority) {
  LiveTvScreen f;
  // The first entry is the playing channel itself. The fallback has to pass over it, which is why
  // the first move goes to Source B.
  f.copies = {{.channelId = "ch-0", .sourceId = "s1", .sourceName = "Source A"},
              {.channelId = "b-0", .sourceId = "s2", .sourceName = "Source B"},
              {.channelId = "c-0", .sourceId = "s3", .sourceName = "Source C"}};
  PlayerScreenState* s = f.openLive(3);
  auto fail = [&] {
    emit f.engine->errorOccurred("HTTP error 404");
    f.settle();
    f.advance(300ms);
  };
  fail();  // 1: the current source restarts
  EXPECT_EQ(f.lastOpen(), liveEntry(0).streamUrl);
  fail();  // 2: B
  ASSERT_EQ(f.lastOpen(), "http://copy.test/b-0.ts");
  ASSERT_FALSE(f.messages.empty());
  EXPECT_EQ(f.messages.back(), std::make_pair(QString("Switched to Source B"), Millis(3000)));
  EXPECT_EQ(s->activeSourceName(), "Source B");
  EXPECT_EQ(s->sourceFallback().streak(), 0);
  const size_t afterB = f.engine->opens.size();
  fail();  // 3: B restarts
  EXPECT_EQ(f.engine->opens.size(), afterB + 1);
  EXPECT_EQ(f.lastOpen(), "http://copy.test/b-0.ts");
  fail();  // 4: C
  EXPECT_EQ(f.lastOpen(), "http://copy.test/c-0.ts");
  EXPECT_EQ(f.messages.back().first, "Switched to Source C");
  // Four recoveries have happened and two more follow. Without the pause the sixth would trip the
  // loop guard and show the terminal error instead of restarting C.
  f.advance(181s);  // the loop guard forgets these four
  const size_t afterC = f.engine->opens.size();
  fail();  // 5: C restarts
  fail();  // 6: no copy is left to try: C, the copy that plays, restarts
  // Two failures and two opens, both of C. With the list used up, the screen stays on the last
  // copy and does not go back to A.
  EXPECT_EQ(f.engine->opens.size(), afterC + 2);
  EXPECT_EQ(f.lastOpen(), "http://copy.test/c-0.ts");
  EXPECT_EQ(s->activeStreamUrl(), "http://copy.test/c-0.ts");
  EXPECT_EQ(s->activeChannelId(), "c-0");
  EXPECT_EQ(f.messages.back().first, "Switched to Source C");
  EXPECT_FALSE(s->terminalErrorShown());
}

// The counter needs both moving playback and distance from the last restart: played right after
// the restart it stays at 1, and played 61 s later it goes to 0.
TEST(LiveRecovery, StablePlayStartsTheCountersAfreshOnlyAMinuteAfterARestart) {
  LiveTvScreen f;
  PlayerScreenState* s = f.openLive(2);
  // The explicit zero delay takes the place of the back-off, so 1 ms on the clock is enough to run
  // the restart.
  s->liveRecovery()->scheduleLivePlaybackRecovery("stalled-position", 0ms);
  f.advance(1ms);
  ASSERT_TRUE(f.waitForOpens(2));
  EXPECT_EQ(s->liveRecovery()->restartAttempts(), 1);
  f.plays();
  EXPECT_EQ(s->liveRecovery()->restartAttempts(), 1) << "within 60 s of the restart";
  emit f.engine->playingChanged(false);
  f.advance(61s);
  f.plays();
  EXPECT_EQ(s->liveRecovery()->restartAttempts(), 0);

  // Paused by the user: never restarted.
  emit f.engine->playingChanged(true);
  // Playing was reported just before, so this press means pause. Without that signal the same key
  // could mean resume.
  s->input()->playPausePressed();
  f.settle();
  const size_t opens = f.engine->opens.size();
  emit f.engine->errorOccurred("boom");
  // Outlasts both the 300 ms after an engine error and the longest back-off, so silence here shows
  // that no restart is pending.
  f.advance(10s);
  EXPECT_EQ(f.engine->opens.size(), opens);
}

// Two failures are needed before the copy is used: the first 520 leads to a restart of the same
// address, and the 520 of that restart leads to Source B.
TEST(LiveRecovery, OnTheRealEngineAChannelAnswering520FallsBackToItsCopy) {
  test::TestHttpServer server;
  server.on("GET", "/live/a.ts", test::Reply::withStatus(520));
  const std::filesystem::path ts = test::TestMedia::instance().transportStream();
  server.on("GET", "/live/b.ts", [ts](const test::RecordedRequest&) {
    return test::Reply::bytes(test::BodySource::file(ts), "video/mp2t");
  });
  LiveTvScreen f;
  f.useHeadlessEngine();
  f.copies = {{.channelId = "ch-0", .sourceId = "s1", .sourceName = "Source A"},
              {.channelId = "b-0", .sourceId = "s2", .sourceName = "Source B"}};
  // Points the copy at the local server; the default address for "b-0" is made up and would give
  // the engine nothing to play.
  f.copyUrls["b-0"] = server.url("/live/b.ts");
  PlayerScreenState* s = f.openChannelAt(server.url("/live/a.ts"));
  ASSERT_TRUE(test::processEventsUntil([&] { return f.engineErrors >= 1; }));
  // The error counter can rise before the screen has finished its own handling, so queued work
  // runs before the messages are read.
  f.settle();
  ASSERT_FALSE(f.messages.empty());
  EXPECT_EQ(f.messages.front().first, AppLocalizations::instance().sourceHttp520());
  f.advance(300ms);  // the current source restarts, and fails again
  ASSERT_TRUE(test::processEventsUntil([&] { return f.engineErrors >= 2; }));
  f.settle();
  // The clock stands still from here on, so the move to the copy does not hang on a delay.
  ASSERT_TRUE(test::processEventsUntil([&] { return s->hasStartedPlayback(); }));
  EXPECT_EQ(s->activeStreamUrl(), server.url("/live/b.ts"));
  EXPECT_EQ(f.messages.back().first, "Switched to Source B");
  EXPECT_FALSE(s->terminalErrorShown());
  // Awaited so that the screen and its engine finish closing while the harness their callbacks use
  // is still whole.
  await(f.presentation.close());
}

// A live stream whose server closes the connection, on the real engine: the
// screen shows its recovery (the ring, "Pause" on the control) and
// reconnects by itself; a stream that keeps failing ends, once the loop
// guard gives up, in the terminal error, whose Retry plays it again.
TEST(LiveRecovery, OnTheRealEngineAStreamTheServerClosesReconnectsThenGivesUpUntilRetry) {
  const std::filesystem::path ts = test::TestMedia::instance().transportStream();
  // Atomic, so the test can flip it without a data race whichever thread runs the handler.
  std::atomic<bool> cut{false};
  test::TestHttpServer server;
  // The reference captures hold because `ts` and `cut` are declared before the server and so
  // outlive it.
  server.on("GET", "/live/a.ts", [&ts, &cut](const test::RecordedRequest&) {
    // The stream as far as the server sends it, then the connection ends.
    return test::Reply::streamThenClose(
        cut ? test::BodySource::text("") : test::BodySource::file(ts), "video/mp2t",
        size_t{32} * 1024);
  });
  LiveTvScreen f;
  f.useHeadlessEngine();
  PlayerScreenState* s = f.openChannelAt(server.url("/live/a.ts"));
  ASSERT_TRUE(test::processEventsUntil([&] { return s->hasStartedPlayback(); }, 20s));
  EXPECT_FALSE(s->bufferingShown());

  // The server closed the stream: the recovery shows while it waits.
  ASSERT_TRUE(test::processEventsUntil([&] { return s->liveRecovery()->recovering(); }, 20s));
  EXPECT_TRUE(s->bufferingShown());
  EXPECT_TRUE(s->controls()->playbackRunning());
  EXPECT_EQ(s->controls()->playPauseLabel(), "Pause");
  // Still the first request: the recovery waits on the fake clock, which has not moved yet.
  EXPECT_EQ(server.requests("/live/a.ts").size(), 1u);
  f.advance(300ms);
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return !s->liveRecovery()->recovering() && s->isPlaying(); }, 20s));
  EXPECT_EQ(server.requests("/live/a.ts").size(), 2u) << "reconnected by itself";
  EXPECT_FALSE(s->bufferingShown());

  // From now on every connection ends at once: the restarts fail until the
  // loop guard gives up.
  cut = true;
  ASSERT_TRUE(test::processEventsUntil(
      [&] {
        // The predicate doubles as the clock's motor. Time moves in 100 ms steps while a recovery
        // is under way and stands still otherwise.
        if (s->liveRecovery()->recovering()) f.advance(100ms);
        return s->terminalErrorShown();
      },
      60s));
  EXPECT_EQ(s->terminalErrorCode(), "live-recovery-loop");
  EXPECT_FALSE(s->bufferingShown());
  EXPECT_FALSE(s->controls()->playbackRunning());
  // The opening and five restarts make six requests before a sixth recovery gives up. It is a
  // lower bound, leaving room for more connections.
  EXPECT_GE(server.requests("/live/a.ts").size(), 6u);
  const size_t gaveUpAfter = server.requests("/live/a.ts").size();
  f.advance(10s);
  EXPECT_EQ(server.requests("/live/a.ts").size(), gaveUpAfter) << "nothing more once given up";

  // The server must deliver again before Retry, or the new run would fail like the last.
  cut = false;
  s->retry();
  ASSERT_TRUE(test::processEventsUntil([&] { return s->isPlaying(); }, 20s));
  EXPECT_FALSE(s->terminalErrorShown());
  await(f.presentation.close());
}

// A live channel whose playlist names itself as its stream, on the real
// engine: each open is refused after one look at it, the recovery restarts
// it with its back-off, and the loop guard gives up with the terminal error
// after a bounded few requests (the engine alone asked twenty times a second
// for as long as the player stayed open).
TEST(LiveRecovery, OnTheRealEngineAPlaylistNamingItselfEndsInTheErrorViewAfterFewRequests) {
  test::TestHttpServer server;
  // The one variant in the playlist is the relative name of the playlist itself, so following it
  // leads back to the same address.
  server.on("GET", "/live/self.m3u8",
            test::Reply::text("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000\nself.m3u8\n", 200,
                              "application/vnd.apple.mpegurl"));
  LiveTvScreen f;
  f.useHeadlessEngine();
  PlayerScreenState* s = f.openChannelAt(server.url("/live/self.m3u8"));
  // The player's time runs while it waits for a restart, not while one opens.
  ASSERT_TRUE(test::processEventsUntil(
      [&] {
        if (s->liveRecovery()->recovering() && !s->liveRecovery()->restartInFlight()) {
          f.advance(100ms);
        }
        return s->terminalErrorShown();
      },
      60s))
      << s->liveRecovery()->restartAttempts() << " restarts, "
      << server.requests("/live/self.m3u8").size() << " requests";
  EXPECT_EQ(s->terminalErrorCode(), "live-recovery-loop");
  const size_t asked = server.requests("/live/self.m3u8").size();
  // Leaves room for two requests per recovery that the guard counts. The point is that the number
  // is bounded, not its exact value.
  EXPECT_LE(asked, 2 * PlayerLiveRecovery::kLoopLimit);
  // The fake 30 s would bring out a leftover restart. The real second after it, spent on a
  // condition that stays false, would bring out a request made by the engine on its own.
  f.advance(30s);
  (void)test::processEventsUntil([] { return false; }, 1s);
  EXPECT_EQ(server.requests("/live/self.m3u8").size(), asked) << "nothing more once given up";
  await(f.presentation.close());
}

// The engine may fail a reopen before the restart's open returns (its error
// arrives while the restart is in flight, and is not counted): the restart
// counts as failed, and another follows after the back-off where the stream
// stayed dead.
TEST(LiveRecovery, AReopenTheEngineFailsBeforeTheOpenReturnsIsRetried) {
  LiveTvScreen f;
  PlayerScreenState* s = f.openLive(2);
  f.plays();
  f.engine->holdOpens = true;
  emit f.engine->errorOccurred("HTTP error 404");
  f.advance(300ms);
  ASSERT_TRUE(s->liveRecovery()->restartInFlight());
  // Arrives while the restart's open is still held, so it must neither start a second restart nor
  // be forgotten once the open returns.
  emit f.engine->errorOccurred("HTTP error 404");
  // Cleared before the release, so the retry that follows goes through without being held.
  f.engine->holdOpens = false;
  f.engine->releaseOpens();
  ASSERT_TRUE(f.waitForOpens(2));
  f.settle();
  EXPECT_TRUE(s->liveRecovery()->recovering());
  // The failed reopen used up the first attempt, so the next wait is the second step of the
  // back-off, 2 s, checked at 1999 ms and at 2000 ms.
  f.advance(1999ms);
  EXPECT_EQ(f.engine->opens.size(), 2u);
  f.advance(1ms);
  EXPECT_TRUE(f.waitForOpens(3)) << "the failed reopen was not retried";
}

// ---- Buffering supervision ----

TEST(BufferSupervision, LiveBufferingOnAFixedPlanJumpsToTheLiveEdgeThenRestarts) {
  LiveTvScreen f;
  PlayerScreenState* s = f.openLive(2);
  ASSERT_FALSE(s->bufferPlan().adaptive);
  // The watch allows the start-up delay plus a minute: a delay of 3 s, for instance, would give
  // 63,000 ms.
  const Millis timeout = bufferingRecoveryPlan(true, s->bufferPlan().startupDelaySecs).timeout;
  EXPECT_EQ(timeout, Millis(s->bufferPlan().startupDelaySecs * 1000 + 60000));
  f.plays();
  emit f.engine->bufferingChanged(true);
  f.advance(timeout - 1ms);
  EXPECT_EQ(f.engine->opens.size(), 1u);
  f.advance(1ms);
  ASSERT_TRUE(f.waitForOpens(2));
  // The edge is a fresh open of the live URL, never a seek to the oldest
  // cached point.
  EXPECT_EQ(f.lastOpen(), liveEntry(0).streamUrl);
  EXPECT_TRUE(f.engine->seeks.empty());
  // The jump to the live edge reopens the stream but is not counted as a restart; the recovery 30
  // s later is the first that counts.
  EXPECT_EQ(s->liveRecovery()->restartAttempts(), 0);
  f.advance(29999ms);
  EXPECT_EQ(f.engine->opens.size(), 2u);
  // This millisecond completes the 30 s. The recovery scheduled at that moment has a timer of its
  // own and needs a further step of the clock to run.
  f.advance(1ms);
  f.advance(1ms);
  ASSERT_TRUE(f.waitForOpens(3));
  EXPECT_EQ(s->liveRecovery()->restartAttempts(), 1);

  // Buffering that ends cancels the supervision.
  emit f.engine->bufferingChanged(false);
  emit f.engine->bufferingChanged(true);
  emit f.engine->bufferingChanged(false);
  // Covers the wait for the live edge and the 30 s follow-up together, so a watch that survived in
  // either stage would cause a fourth open.
  f.advance(timeout + 31s);
  EXPECT_EQ(f.engine->opens.size(), 3u);
}

TEST(BufferSupervision, AFilmOnAFixedPlanIsReopenedAtItsPositionAfter20s) {
  LiveTvScreen f;
  PlayerScreenState* s = f.openFilm();
  ASSERT_FALSE(s->bufferPlan().adaptive);
  EXPECT_EQ(s->bufferSupervisor().controller(), nullptr);
  // Length and position reach the screen through the engine's signals. The 600 s reported here is
  // the place the reopened film has to return to.
  emit f.engine->durationChanged(7200s);
  emit f.engine->playingChanged(true);
  emit f.engine->positionChanged(600s);
  emit f.engine->bufferingChanged(true);
  f.advance(19999ms);
  EXPECT_EQ(f.engine->opens.size(), 1u);
  f.advance(1ms);
  ASSERT_TRUE(f.waitForOpens(2));
  EXPECT_EQ(f.lastOpen(), "http://panel.test/movie/1.mkv");
  // The seek back comes 500 ms after the reopen: nothing at 499 ms, one seek to 600 s a
  // millisecond later.
  f.advance(499ms);
  EXPECT_TRUE(f.engine->seeks.empty());
  f.advance(1ms);
  ASSERT_TRUE(test::processEventsUntil([&] { return !f.engine->seeks.empty(); }));
  EXPECT_EQ(f.engine->seeks.front(), Duration(600s));
}

TEST(BufferSupervision, AnAdaptiveFilmWhoseReserveGrowsIsReopenedOnlyAt60s) {
  LiveTvScreen f;
  f.bufferLevel.reset();  // adaptive
  PlayerScreenState* s = f.openFilm();
  ASSERT_TRUE(s->bufferPlan().adaptive);
  ASSERT_NE(s->bufferSupervisor().controller(), nullptr);
  emit f.engine->playingChanged(true);
  emit f.engine->positionChanged(300s);
  f.settle();
  // Set before buffering is reported, so the supervisor's first sample already finds a reserve of
  // 1.0 s to measure growth against.
  f.engine->values["demuxer-cache-duration"] = "1.0";
  emit f.engine->bufferingChanged(true);
  double reserve = 1.0;
  for (int tick = 1; tick <= 5; ++tick) {
    // The reserve gains half a second per 10 s, reaching 3.5 at 50 s. That growth holds off the
    // restart due at 20 s for a frozen film, but not the one at 60 s.
    reserve += 0.5;
    f.engine->values["demuxer-cache-duration"] = std::to_string(reserve);
    f.advance(10s);
    EXPECT_EQ(f.engine->opens.size(), 1u) << tick * 10 << " s";
  }
  reserve += 0.5;
  f.engine->values["demuxer-cache-duration"] = std::to_string(reserve);
  f.advance(10s);
  EXPECT_TRUE(f.waitForOpens(2)) << "60 s";
}

// A live channel on a server that accepts and never answers, on the real
// engine: the buffering watch runs from the opening (the plan's start-up
// delay and 60 s to the live edge, 30 s more to the first recovery), then
// each restart that still does not play fails after its allowance, until
// the loop guard gives up with the terminal error. The start-up logo stays
// the indication meanwhile (playback never started).
TEST(BufferSupervision, OnTheRealEngineALiveServerThatNeverAnswersEndsInTheErrorView) {
  test::TestHttpServer server;
  server.on("GET", "/live/silent.ts", test::Reply::hanging());
  LiveTvScreen f;
  f.useHeadlessEngine();
  PlayerScreenState* s = f.openChannelAt(server.url("/live/silent.ts"));
  // Waits for both the buffering state and the request, so the clock does not move before the
  // watch has begun and the server has been reached.
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return s->isBuffering() && server.requests("/live/silent.ts").size() == 1; }, 20s));
  const Millis timeout = bufferingRecoveryPlan(true, s->bufferPlan().startupDelaySecs).timeout;
  f.advance(timeout - 1ms);
  EXPECT_EQ(server.requests("/live/silent.ts").size(), 1u);
  f.advance(1ms);
  ASSERT_TRUE(
      test::processEventsUntil([&] { return server.requests("/live/silent.ts").size() == 2; }, 20s))
      << "the live edge";
  f.advance(PlayerLiveRecovery::kLiveEdgeFollowUp);
  ASSERT_TRUE(
      test::processEventsUntil([&] { return server.requests("/live/silent.ts").size() == 3; }, 20s))
      << "the first recovery";
  EXPECT_EQ(s->liveRecovery()->restartAttempts(), 1);
  EXPECT_FALSE(s->terminalErrorShown());

  // Five more recoveries, each after a restart's allowance and its back-off.
  const Millis allowance =
      Millis(s->bufferPlan().startupDelaySecs * 1000) + PlayerLiveRecovery::kRestartAllowance;
  // Five rounds, each of one allowance and the longest back-off of 8 s. Once this much time is
  // spent the clock stops, and a screen that does not give up fails the test.
  const Millis bound = 5 * (allowance + 8s);
  Millis waited{0};
  const bool gaveUp = test::processEventsUntil(
      [&] {
        // The player's time runs while it waits, not while the engine opens.
        if (!s->liveRecovery()->restartInFlight() && waited < bound) {
          f.advance(500ms);
          waited += 500ms;
        }
        return s->terminalErrorShown();
      },
      30s);
  ASSERT_TRUE(gaveUp) << waited.count() << " ms, " << s->liveRecovery()->restartAttempts()
                      << " restarts";
  EXPECT_EQ(s->terminalErrorCode(), "live-recovery-loop");
  // More than four allowances passed, so the restarts were given their time to play and were not
  // abandoned early.
  EXPECT_GT(waited, 4 * allowance) << "each restart had its allowance";
  EXPECT_FALSE(s->hasStartedPlayback());
  await(f.presentation.close());
}

// A film on a server that accepts and never answers, on the real engine:
// reopened after 20 s of buffering as before, and given up with the
// terminal error once it has shown no picture 30 s after its open (there is
// no other copy to fall back to).
TEST(BufferSupervision, OnTheRealEngineAFilmFromAServerThatNeverAnswersEndsInTheErrorView) {
  test::TestHttpServer server;
  server.on("GET", "/movie/1.mkv", test::Reply::hanging());
  LiveTvScreen f;
  f.useHeadlessEngine();
  PlayerScreen screen;
  screen.streamUrl = server.url("/movie/1.mkv");
  screen.channelId = "film-1";
  screen.title = "Film";
  PlayerScreenState* s = f.open(screen);
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return s->isBuffering() && server.requests("/movie/1.mkv").size() == 1; }, 20s));
  f.advance(20s);
  ASSERT_TRUE(
      test::processEventsUntil([&] { return server.requests("/movie/1.mkv").size() == 2; }, 20s))
      << "the buffering reopen";
  // The deadline runs from the first open and the reopen does not extend it, so the 20 s already
  // spent are taken off. One millisecond is kept back to check that the error does not come early.
  f.advance(PlayerEngineEvents::kVodOpeningDeadline - 20s - 1ms);
  EXPECT_FALSE(s->terminalErrorShown());
  f.advance(1ms);
  ASSERT_TRUE(test::processEventsUntil([&] { return s->terminalErrorShown(); }, 10s));
  EXPECT_EQ(s->terminalErrorCode(), "vod-open-timeout");
  EXPECT_TRUE(s->terminalErrorMessage().contains("Error code: vod-open-timeout"));
  await(f.presentation.close());
}

// A film whose copy fails (an engine error past its grace, or no picture
// 30 s after its open) moves to its next copy, which has a run of its own;
// once that fails too it ends in the terminal error, never back at the first
// copy, and Retry opens it again under a fresh deadline that a picture in
// time stops.
TEST(BufferSupervision, AFilmWhoseCopiesFailInTurnEndsInTheErrorViewUntilRetry) {
  struct Case {
    const char* name;
    bool engineError;  // else no picture
    Millis wait;
    const char* code;
  } cases[] = {
      {"engine error", true, PlayerEngineEvents::kVodErrorGrace, "vod-playback-error"},
      {"no picture", false, PlayerEngineEvents::kVodOpeningDeadline, "vod-open-timeout"},
  };
  // Both ways of failing must lead through the same steps; they differ in how long the failure
  // takes to count and in the code shown at the end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LiveTvScreen f;
    f.copies = {{.channelId = "film-1", .sourceId = "s1", .sourceName = "Source A"},
                {.channelId = "film-2", .sourceId = "s2", .sourceName = "Source B"}};
    PlayerScreenState* s = f.openFilm();
    auto fails = [&] {
      // In the "no picture" case nothing is emitted, and the passing of the clock is the whole
      // failure.
      if (c.engineError) emit f.engine->errorOccurred("HTTP error 404");
      f.advance(c.wait - 1ms);
      EXPECT_FALSE(s->terminalErrorShown());
      f.advance(1ms);
    };
    fails();
    ASSERT_TRUE(f.waitForOpens(2));
    EXPECT_EQ(f.lastOpen(), "http://copy.test/film-2.ts");
    ASSERT_FALSE(f.messages.empty());
    EXPECT_EQ(f.messages.back().first, "Switched to Source B");
    EXPECT_FALSE(s->terminalErrorShown());

    fails();
    ASSERT_TRUE(test::processEventsUntil([&] { return s->terminalErrorShown(); }));
    EXPECT_EQ(s->terminalErrorCode(), c.code);
    EXPECT_EQ(f.engine->opens.size(), 2u) << "the first copy opened again";

    s->retry();
    ASSERT_TRUE(f.waitForOpens(3));
    // Retry opens the copy that was current when the film gave up, not the one it started with.
    EXPECT_EQ(f.lastOpen(), "http://copy.test/film-2.ts");
    EXPECT_FALSE(s->terminalErrorShown());
    // The picture comes 1 s before the new deadline. A full deadline then passes without an error,
    // which shows that the timer was stopped and not merely late.
    f.advance(PlayerEngineEvents::kVodOpeningDeadline - 1s);
    f.plays();
    ASSERT_TRUE(s->hasStartedPlayback());
    f.advance(PlayerEngineEvents::kVodOpeningDeadline);
    EXPECT_FALSE(s->terminalErrorShown());
    EXPECT_EQ(f.engine->opens.size(), 3u);
  }
}

// A film that played and then stalls (its server stopped answering): the
// reopen after 20 s of buffering has 30 s to show a picture, then the
// terminal error, where it reopened every 20 s for good. A reopen that
// plays, or a film the user pauses meanwhile, is left alone.
TEST(BufferSupervision, AFilmWhoseReopenShowsNoPictureEndsInTheErrorView) {
  // `meanwhile` acts 1 s after the reopen, and `gaveUp` tells whether the deadline should still
  // end the film after that.
  struct Case {
    const char* name;
    std::function<void(LiveTvScreen&)> meanwhile;
    bool gaveUp;
  } cases[] = {
      {"no picture", [](LiveTvScreen&) {}, true},
      {"a picture",
       [](LiveTvScreen& f) {
         emit f.engine->bufferingChanged(false);
         emit f.engine->playingChanged(true);
       },
       false},
      {"paused",
       [](LiveTvScreen& f) {
         emit f.engine->playingChanged(true);  // started, still filling its cache
         f.state()->input()->playPausePressed();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LiveTvScreen f;
    PlayerScreenState* s = f.openFilm();
    emit f.engine->durationChanged(7200s);
    // The film has to have started, because the deadline under test belongs to the reopen and not
    // to a first open that showed nothing.
    f.plays(600s);
    ASSERT_TRUE(s->hasStartedPlayback());
    emit f.engine->bufferingChanged(true);
    f.advance(PlayerBufferSupervisor::kVodBufferingTimeout);
    ASSERT_TRUE(f.waitForOpens(2));
    emit f.engine->playingChanged(false);  // the engine starts the file afresh
    f.advance(1s);
    c.meanwhile(f);
    f.settle();
    // Takes off the second already spent, so the two advances together end exactly at the deadline
    // counted from the reopen.
    f.advance(PlayerEngineEvents::kVodOpeningDeadline - 1s - 1ms);
    EXPECT_FALSE(s->terminalErrorShown());
    f.advance(1ms);
    if (c.gaveUp) {
      ASSERT_TRUE(test::processEventsUntil([&] { return s->terminalErrorShown(); }));
    }
    // No error means no code, which is compared as an empty string so that one line serves the
    // three cases.
    EXPECT_EQ(s->terminalErrorCode().value_or(""), c.gaveUp ? "vod-open-timeout" : "");
  }
}

TEST(BufferSupervision, VodBufferRecoveryRules) {
  // One tick of the supervision: `reserve` is empty when the engine gave no figure, `active` is
  // false during a pause, and `restart` is the expected answer.
  struct Sample {
    int at;  // s
    int position;
    std::optional<double> reserve;
    bool active;
    bool restart;
  };
  // In the first case the reserve gains just 0.1, which does not count as growth, so 20 s is
  // enough. In the second it gains 1.0 per tick and holds out until 60 s. The jump from 5 to 9
  // restarts the count at 15 s, so only 15 s have passed at 30 s. The pause at 15 s likewise wipes
  // the earlier stall.
  struct Case {
    const char* name;
    std::vector<Sample> samples;
  } cases[] = {
      {"frozen without a growing reserve: the first tick at 20 s",
       {{10, 5, 1.0, true, false}, {20, 5, 1.1, true, true}}},
      {"growing reserve: only at 60 s",
       {{0, 5, 1.0, true, false},
        {20, 5, 2.0, true, false},
        {50, 5, 3.0, true, false},
        {60, 5, 4.0, true, true}}},
      {"a jump of more than 1 s starts the count again",
       {{0, 5, 1.0, true, false}, {15, 9, 1.0, true, false}, {30, 9, 1.0, true, false}}},
      {"a pause clears it",
       {{0, 5, 1.0, true, false}, {15, 5, 1.0, false, false}, {30, 5, 1.0, true, false}}},
      {"no reserve at 20 s restarts",
       {{0, 5, std::nullopt, true, false}, {20, 5, 1.0, true, true}}},
  };
  for (const Case& c : cases) {
    VodBufferRecovery r;
    // The stall is set up as already running since 0 at position 5. The rule object remembers
    // earlier ticks, so the samples of a case must run in order of time and a new object is used
    // for the next case.
    r.stalledSince = Millis(0);
    r.lastPosition = 5s;
    for (const Sample& x : c.samples) {
      EXPECT_EQ(r.shouldRestart(Millis(x.at * 1000), std::chrono::seconds(x.position), x.reserve,
                                x.active),
                x.restart)
          << c.name << " at " << x.at;
    }
  }
  // The first sample sets the mark at 1.0. At 6 s the gain of 0.2 is under a quarter second, and
  // at 12 s it still is, which counts as stalled. The 1.5 at 14 s clears it, and a missing figure
  // is not taken for a stall.
  LiveBufferProgress p;
  EXPECT_FALSE(p.isStalled(0ms, 1.0));
  EXPECT_FALSE(p.isStalled(6000ms, 1.2));
  EXPECT_TRUE(p.isStalled(12000ms, 1.2));
  EXPECT_FALSE(p.isStalled(14000ms, 1.5)) << "a quarter second more starts it again";
  EXPECT_FALSE(p.isStalled(30000ms, std::nullopt));
}

// ---- Identity and recently watched channels ----

TEST(LiveIdentity, RecentChannelsAreRecordedOncePerChannelInARowAndNoneDuringASwitch) {
  LiveTvScreen f;
  PlayerScreenState* s = f.openLive(3);
  f.plays();
  ASSERT_EQ(f.recorded, (std::vector<std::string>{"s1/ch-0"}));
  // A restart of the same channel records nothing new.
  s->liveRecovery()->scheduleLivePlaybackRecovery("stalled-position", 0ms);
  f.advance(1ms);
  ASSERT_TRUE(f.waitForOpens(2));
  f.plays(5s);
  EXPECT_EQ(f.recorded.size(), 1u);

  f.engine->holdOpens = true;
  s->liveZapping()->switchToChannelNow(1);
  f.settle();
  // In the middle of a switch neither channel may be credited with the playback, so the identity
  // is empty until the new one has opened.
  EXPECT_EQ(await(s->readLivePlaybackIdentity()), std::nullopt);
  f.engine->releaseOpens();
  ASSERT_TRUE(f.waitForOpens(3));
  f.advance(350ms);
  f.engine->holdOpens = false;
  f.plays();
  const auto identity = await(s->readLivePlaybackIdentity());
  ASSERT_TRUE(identity);
  EXPECT_EQ(identity->channelId, "ch-1");
  s->liveZapping()->switchToChannelNow(0);
  ASSERT_TRUE(f.waitForOpens(4));
  f.advance(350ms);
  f.plays();
  // ch-0 appears twice because ch-1 came between. A repeat is left out when it directly follows
  // the same channel, as after the restart above.
  EXPECT_EQ(f.recorded, (std::vector<std::string>{"s1/ch-0", "s1/ch-1", "s1/ch-0"}));
}

TEST(LiveOverlayGuide, RefreshesAtOpenAndEvery10sWhileTheControlsShow) {
  LiveTvScreen f;
  PlayerScreenState* s = f.openLive(3);
  // Gives "none" without an overlay channel and an empty string without a title, so a failed check
  // tells the two apart.
  auto shown = [&] {
    const auto& channel = s->liveOverlayGuide()->overlayEpgChannel();
    return channel ? channel->currentProgramTitle().value_or("") : std::string("none");
  };
  ASSERT_EQ(f.guideReads, 1);
  EXPECT_EQ(shown(), "On ch-0 #1");
  f.advance(10s);
  EXPECT_EQ(f.guideReads, 1) << "hidden controls wait for their next showing";
  // Showing the controls brings the second read at once, without the clock moving; the third
  // follows 10 s later.
  s->controls()->toggleControls();
  f.settle();
  EXPECT_EQ(shown(), "On ch-0 #2");
  f.advance(10s);
  EXPECT_EQ(shown(), "On ch-0 #3");
  // A failed read keeps the guide shown.
  f.guideFails = true;
  f.advance(10s);
  EXPECT_EQ(f.guideReads, 4);
  EXPECT_EQ(shown(), "On ch-0 #3");
  f.guideFails = false;
  s->liveZapping()->switchToChannelNow(2);
  ASSERT_TRUE(f.waitForOpens(2));
  f.settle();
  // Compares the eight characters of "On ch-2 " and leaves the read number open, since how many
  // reads a switch costs is not the point here.
  EXPECT_EQ(shown().substr(0, 8), "On ch-2 ");
}

TEST(LiveZapping, StoredPlaybackOptionsJoinTheListOnceEachSource) {
  LiveTvScreen f;
  M3uPlaybackOptions catchup;
  catchup.headers = StreamHeaders{{"Referer", "http://options.test/"}, {"X-Option", "1"}};
  catchup.catchup = "http://panel.test/archive/{utc}.ts";
  catchup.correction = 30;
  catchup.days = 2;
  M3uPlaybackOptions bare;
  bare.headers = StreamHeaders{{"Origin", "http://two.test"}};
  // The two sources use different kinds of key: s1 is matched through the entry's local reference
  // "r0", s2 through the guide id "tvg-2".
  f.storedOptions["s1"] = {{m3uPlaybackKey("live", "r0"), catchup}};
  f.storedOptions["s2"] = {{"tvg-2", bare}};
  std::vector<Channel> list{liveEntry(0), liveEntry(1), liveEntry(2, "s2"), liveEntry(3)};
  list[0].sourceLocalRef = "r0";
  // Headers can ride on the address after a bar. This Referer competes with the stored one, while
  // the stored X-Option has no rival and is kept.
  list[0].streamUrl += "|Referer=http://pipe.test/";
  list[2].tvgId = "tvg-2";
  list[3].sourceId = "stremio-live:addon";
  list[3].streamUrl = "http://addon.test/3.m3u8|Referer=http://kept.test/";
  PlayerScreenState* s = f.openList(list);

  const auto& merged = s->liveChannels();
  EXPECT_EQ(merged[0].catchupUrlTemplate, catchup.catchup);
  EXPECT_EQ(merged[0].catchupCorrectionSeconds, 30);
  // The URL's own headers win over the stored ones.
  EXPECT_EQ(merged[0].streamHeaders, (std::map<std::string, std::string>{
                                         {"Referer", "http://pipe.test/"}, {"X-Option", "1"}}));
  // Belongs to s1 like entry 0 but has neither a matching reference nor a guide id, so the options
  // of its source must not spill over to it.
  EXPECT_TRUE(merged[1].streamHeaders.empty());
  EXPECT_FALSE(merged[1].catchupUrlTemplate);
  EXPECT_EQ(merged[2].streamHeaders,
            (std::map<std::string, std::string>{{"Origin", "http://two.test"}}));
  EXPECT_TRUE(merged[3].streamHeaders.empty()) << "add-on entries stay as they are";
  EXPECT_EQ(f.engine->opens.back().headers.get("Referer"), "http://pipe.test/");
  s->liveZapping()->switchToChannelNow(1);
  ASSERT_TRUE(f.waitForOpens(2));
  // The exact map proves two things: s1 was read once despite having two entries and a later
  // switch, and the add-on source was not asked at all.
  EXPECT_EQ(f.optionReads, (std::map<std::string, int>{{"s1", 1}, {"s2", 1}}));
}

TEST(LiveZapping, AnAddonChannelBringsItsSubtitlesAndAPanelChannelNone) {
  LiveTvScreen f;
  // Two of the three subtitles share an address, so the model must end up with two.
  f.addonStream =
      AddonLiveStream{"http://addon.test/live/1.m3u8",
                      {{"Referer", "http://addon.test/"}},
                      std::string("inst-1"),
                      {StremioSubtitle{.url = "http://subs.test/en.srt", .lang = "en"},
                       StremioSubtitle{.url = "http://subs.test/en.srt", .lang = "en"},
                       StremioSubtitle{.url = "http://subs.test/fr.srt", .lang = "fr"}}};
  // The second entry is marked as an add-on channel by its source id. Its listed address is not
  // the one opened: the switch takes the address, headers and subtitles from the resolved stream.
  std::vector<Channel> list{liveEntry(0), liveEntry(1, "stremio-live:addon")};
  PlayerScreenState* s = f.openList(list);
  s->liveZapping()->switchToChannelNow(1);
  ASSERT_TRUE(f.waitForOpens(2));
  EXPECT_EQ(f.lastOpen(), "http://addon.test/live/1.m3u8");
  EXPECT_EQ(f.engine->opens.back().headers.get("Referer"), "http://addon.test/");
  EXPECT_EQ(s->tracks()->addonSubtitles()->count(), 2) << "each address once";
  f.advance(350ms);
  s->liveZapping()->switchToChannelNow(0);
  ASSERT_TRUE(f.waitForOpens(3));
  // Going back to a panel channel must empty the model, or the add-on's subtitles would be offered
  // for a stream they do not belong to.
  EXPECT_EQ(s->tracks()->addonSubtitles()->count(), 0);
}

TEST(LiveRecovery, ABackendSwitchWithoutAddressFindsTheSameEpisodeOfTheCopy) {
  LiveTvScreen f;
  // Both seasons have an episode 4, so the number alone cannot decide. The second one also has no
  // address.
  f.seasons = {
      EpisodeSeason{1,
                    {EpisodeDetail{.id = "e1",
                                   .episodeNumber = 4,
                                   .seasonNumber = 1,
                                   .streamUrl = "http://copy.test/s1e4.mkv"}}},
      EpisodeSeason{
          2, {EpisodeDetail{.id = "e2", .episodeNumber = 4, .seasonNumber = 2, .streamUrl = ""}}}};
  PlayerScreen screen;
  screen.streamUrl = "http://panel.test/series/1.mkv";
  screen.channelId = "series-1";
  screen.title = "Series";
  screen.episodeId = "ep-4";
  screen.episodeSeason = 1;
  screen.episodeNumber = 4;
  PlayerScreenState* s = f.open(screen);
  PlayerSourceFallback& recovery = s->sourceFallback();
  using Url = std::optional<std::string>;
  // A given address is used as it is. An empty one counts as missing and leads to the lookup by
  // season and episode, and without a channel id there is nothing to look up.
  EXPECT_EQ(await(recovery.resolveAlternativeStreamUrl("copy", Url("http://given.test/"))),
            Url("http://given.test/"));
  EXPECT_EQ(await(recovery.resolveAlternativeStreamUrl("copy", Url(""))),
            Url("http://copy.test/s1e4.mkv"));
  EXPECT_EQ(await(recovery.resolveAlternativeStreamUrl(std::nullopt, std::nullopt)), Url());
  // Leaves season 2, whose episode 4 has the right number but the wrong season. The lookup must
  // answer with nothing and log it, not settle for a near match.
  f.seasons.erase(f.seasons.begin());
  EXPECT_EQ(await(recovery.resolveAlternativeStreamUrl("copy", std::nullopt)), Url());
  EXPECT_EQ(f.logs.back(),
            "[Player] Auto-source-switch: no matching alternative episode for channel copy S1 E4");
}

TEST(LiveIdentity, MatchesBySourceAndChannelOrGroupKey) {
  // The third value is the group key, which lets another entry of the same source count as the
  // same channel. An empty key matches nothing here, and a different source rules out a match even
  // when the channel id is equal.
  const LivePlaybackIdentity identity{"s1", "ch-1", std::string("news")};
  EXPECT_TRUE(identity.matches("ch-1", std::nullopt, "s1"));
  EXPECT_TRUE(identity.matches("ch-9", std::string("news"), "s1"));
  EXPECT_FALSE(identity.matches("ch-9", std::string(""), "s1"));
  EXPECT_FALSE(identity.matches("ch-1", std::nullopt, "s2"));
}

}  // namespace
}  // namespace ombrix
