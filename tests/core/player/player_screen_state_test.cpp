#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "base/async/async.h"
#include "base/async/shared_completion.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_engine_events.h"
#include "core/player/player_lifecycle.h"
#include "core/player/player_opening.h"
#include "core/player/player_screen_state.h"
#include "core/player/vod_alternatives.h"
#include "runtime/l10n/app_localizations.h"
#include "support/fake_unified_player.h"
#include "support/stream_slot_backend.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::FakeUnifiedPlayer;
using test::processEventsUntil;

// Builds an on-demand request with no episode values, so a test that needs an episode, series or
// live item adds just the key it is about.
PlaybackRequest film(std::string url = "http://panel.example/movie/1.mkv") {
  return PlaybackRequest(RouteExtraMap{{"streamUrl", std::move(url)},
                                       {"title", std::string("Film")},
                                       {"channelId", std::string("ch-1")}});
}

// One player screen shown by its own presentation, over a fake engine.
struct Screen {
  // Declared first and so destroyed last: the player state gets a raw pointer to this clock
  // through services(), and the presentation that holds the state must go before it.
  FakeClock clock;
  // Has to stay above the engine, whose initialiser takes this pointer. Service lambdas and the
  // engine append to the same vector, which is what makes their relative order comparable.
  std::shared_ptr<std::vector<std::string>> journal = std::make_shared<std::vector<std::string>>();
  PersistentPlayerPresentation presentation;
  std::shared_ptr<FakeUnifiedPlayer> engine = std::make_shared<FakeUnifiedPlayer>(journal);
  bool miniPlayer = true;
  std::vector<std::pair<QString, Millis>> messages;
  std::optional<LocalChannel> row;
  M3uPlaybackOptionsMap options;
  int rowReads = 0;
  // Gates of the local-row reads (each read waits for its gate when set).
  bool holdRowReads = false;
  // One gate for each held read, in the order the reads began. Completing a gate lets that read
  // return the row as it is at that moment, not as it was when the read started.
  std::vector<std::shared_ptr<SharedCompletion>> rowGates;
  // The slot check's services, unset unless a test gives them.
  std::shared_ptr<StreamConcurrencyService> streamSlots;
  std::function<QCoro::Task<nlohmann::json>(std::string)> identity;
  TitleCopies copies;

  // Takes a snapshot of streamSlots, identity and copies, so these must be set before open(). The
  // lambdas capture this and read row, options, miniPlayer and holdRowReads when called, so
  // changes to those take effect later too. The Screen must outlive the services.
  PlayerScreenServices services() {
    PlayerScreenServices s;
    s.clock = &clock;
    s.presentation = &presentation;
    // Each call hands out the same engine, so the opens of a retry or a second attempt add up in
    // one list.
    s.createPlayer = [this] { return std::static_pointer_cast<UnifiedPlayer>(engine); };
    s.releaseStreamSlot = [this]() -> QCoro::Task<void> {
      journal->push_back("release");
      co_return;
    };
    s.miniPlayerEnabled = [this]() -> QCoro::Task<bool> { co_return miniPlayer; };
    s.findChannel = [this](std::string) -> QCoro::Task<std::optional<LocalChannel>> {
      ++rowReads;
      if (holdRowReads) {
        auto gate = std::make_shared<SharedCompletion>();
        rowGates.push_back(gate);
        auto waiting = gate->wait();
        co_await std::move(waiting);
      }
      co_return std::optional<LocalChannel>(row);
    };
    s.playbackOptionsForSource = [this](std::string) -> QCoro::Task<M3uPlaybackOptionsMap> {
      co_return M3uPlaybackOptionsMap(options);
    };
    s.showMessage = [this](const QString& text, Millis d) { messages.emplace_back(text, d); };
    s.streamSlots = streamSlots;
    s.nativePlayerIdentity = identity;
    s.vodAlternatives = copies;
    return s;
  }

  // The state is built inside the presentation's callback and started before it is handed over, so
  // its first open may already be under way when this returns. Callers wait with waitForOpens()
  // before they look at the engine.
  PlayerScreenState* open(const PlaybackRequest& request) {
    PlayerScreen screen = PlayerScreen::fromRequest(request);
    auto opening = presentation.open([this, screen]() -> std::unique_ptr<QObject> {
      auto state = std::make_unique<PlayerScreenState>(screen, services());
      state->start();
      return state;
    });
    await(std::move(opening));
    return state();
  }
  PlayerScreenState* state() const {
    return qobject_cast<PlayerScreenState*>(presentation.player());
  }
  // Counts from the creation of the engine, not from the call: after a first open, waiting for a
  // second one needs n = 2.
  bool waitForOpens(size_t n) {
    return processEventsUntil([&] { return engine->opens.size() >= n; }, 5s);
  }
  size_t count(const std::string& entry) const {
    return static_cast<size_t>(std::count(journal->begin(), journal->end(), entry));
  }
};

// A string "true" or the integer 1 does not count as a bool, so those flags keep their false
// default. Numbers are less strict: the double 3.0 reads as episode 3. In the catalogue the string
// entry is dropped and the rest close up, which puts "b" at index 1 of two.
TEST(PlayerScreenInputs, RequestValuesOfAnotherTypeReadAsAbsent) {
  RouteExtraMap values{
      {"streamUrl", std::string("http://x/1.ts")},
      {"forceMpv", std::string("true")},
      {"startMinimized", int64_t{1}},
      {"skipResumeRestore", std::string("true")},
      {"episodeNumber", 3.0},
      {"episodeCatalog",
       std::vector<std::any>{RouteExtraMap{{"title", std::string("a")}}, std::string("junk"),
                             RouteExtraMap{{"title", std::string("b")}}}}};
  const PlayerScreen screen = PlayerScreen::fromRequest(PlaybackRequest(values));
  EXPECT_EQ(screen.title, "");
  EXPECT_FALSE(screen.forceMpv);
  EXPECT_FALSE(screen.startMinimized);
  EXPECT_FALSE(screen.skipResumeRestore);
  EXPECT_TRUE(screen.stremioSubtitles.empty());
  ASSERT_EQ(screen.episodeCatalog.size(), 2u);
  EXPECT_EQ(screen.episodeCatalog[1].title(), "b");
  const PlayerContent content = PlayerContent::fromExtra(PlaybackRequest(values));
  EXPECT_EQ(content.episodeNumber, 3);
  EXPECT_FALSE(content.skipResumeRestore);
}

// The order is resolved URL, then override, then content. An empty resolved URL counts as not
// resolved yet; it must not win merely because it is the first argument.
TEST(PlayerScreenInputs, ActiveUrlFallsBackFromAnEmptyResolvedUrl) {
  PlayerContent content;
  content.streamUrl = "http://content";
  EXPECT_EQ(activePlayerStreamUrl(std::string(), std::string("http://override"), content),
            "http://override");
  EXPECT_EQ(activePlayerStreamUrl(std::string(), std::nullopt, content), "http://content");
  EXPECT_EQ(activePlayerStreamUrl(std::string("http://live"), std::string("http://o"), content),
            "http://live");
}

// Each case changes one thing on a plain film. A single sign of an episode is enough, be it an id,
// a season, a neighbour, a catalogue or the series type, while a replay stays outside.
TEST(PlayerScreenInputs, OnDemandContentThatCanMoveToAnotherEpisodePlaysEpisodes) {
  const auto next = std::make_shared<const PlaybackRequest>(film("http://panel.example/e2.mkv"));
  struct Case {
    const char* what;
    std::function<void(PlaybackRequest&)> set;
    bool plays;
  } cases[] = {
      {"a film", [](PlaybackRequest&) {}, false},
      {"an episode", [](PlaybackRequest& r) { r.set("episodeId", std::string("ep-1")); }, true},
      {"a season and number", [](PlaybackRequest& r) { r.set("episodeSeason", int64_t{1}); }, true},
      {"a next episode", [&](PlaybackRequest& r) { r.setNextEpisode(next); }, true},
      {"a previous episode", [&](PlaybackRequest& r) { r.setPreviousEpisode(next); }, true},
      {"a catalogue",
       [&](PlaybackRequest& r) {
         r.setEpisodeCatalog(std::make_shared<const EpisodeCatalog>(EpisodeCatalog{*next}));
       },
       true},
      {"a series", [](PlaybackRequest& r) { r.set("playbackContentType", std::string("series")); },
       true},
      {"a replay", [](PlaybackRequest& r) { r.set("playbackContentType", std::string("replay")); },
       false},
      {"a live episode",
       [&](PlaybackRequest& r) {
         // Sets an episode id and a next episode as well, to show that the live flag overrules
         // both.
         r.set("isLive", true);
         r.set("episodeId", std::string("ep-1"));
         r.setNextEpisode(next);
       },
       false},
  };
  for (const Case& c : cases) {
    PlaybackRequest request = film();
    c.set(request);
    EXPECT_EQ(PlayerScreen::fromRequest(request).playsEpisodes(), c.plays) << c.what;
  }
}

// The replay agent depends on the path and the live flag together: the same timeshift URL gets it
// when live is false and the default agent when live is true. The last case names the header in
// lower case and is still found as "User-Agent", so header names compare without case.
TEST(PlayerScreenInputs, BaseHeadersCarryTheDefaultAgentUnlessTheItemNamesOne) {
  struct Case {
    std::string url;
    bool live;
    std::optional<std::map<std::string, std::string>> item;
    std::string agent;
  } cases[] = {
      {"http://p/movie/u/p/1.mkv", false, std::nullopt, "VLC/3.0.20"},
      {"http://p/timeshift/u/p/60/2026-01-01:10-00/7.ts", false, std::nullopt, "TiviMate/5.1.0"},
      {"http://p/timeshift/u/p/60/2026-01-01:10-00/7.ts", true, std::nullopt, "VLC/3.0.20"},
      {"http://p/movie/1.mkv", false, std::map<std::string, std::string>{{"user-agent", "Mine"}},
       "Mine"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(playerBaseHeaders(c.url, c.live, c.item).get("User-Agent"), c.agent) << c.url;
  }
}

// Three headers tell the layers apart. Referer is set by the row alone, Origin by row and options,
// Cookie by row, options and the request's own pipe suffix. The values that arrive, "row",
// "options" and "pipe", give the order from weakest to strongest, with the default agent below
// them. The suffix is also cut from the URL that the engine opens.
TEST(PlayerOpening, LaterHeaderLayersWin) {
  Screen t;
  LocalChannel row;
  row.id = "ch-1";
  row.sourceId = "src";
  row.sourceLocalRef = "77";
  row.type = "movie";
  row.streamUrl = "http://panel.example/movie/1.mkv|Referer=row&Origin=row&Cookie=row";
  t.row = row;
  M3uPlaybackOptions options;
  options.headers.set("Origin", "options");
  options.headers.set("Cookie", "options");
  // The key is made of the row's type and sourceLocalRef, not its id, so "movie" and "77" must
  // match the row above or the options layer is not found.
  t.options[m3uPlaybackKey("movie", "77")] = options;
  PlayerScreenState* state = t.open(film("http://panel.example/movie/1.mkv|Cookie=pipe"));
  ASSERT_TRUE(t.waitForOpens(1));
  const FakeUnifiedPlayer::Open& open = t.engine->opens.front();
  EXPECT_EQ(open.url, "http://panel.example/movie/1.mkv");
  EXPECT_EQ(open.headers.get("User-Agent"), "VLC/3.0.20");
  EXPECT_EQ(open.headers.get("Referer"), "row");
  EXPECT_EQ(open.headers.get("Origin"), "options");
  EXPECT_EQ(open.headers.get("Cookie"), "pipe");
  EXPECT_EQ(state->openGeneration(), 1u);
}

TEST(PlayerOpening, OtherSchemesSkipTheLocalRow) {
  Screen t;
  PlayerScreenState* state = t.open(film("http://panel.example/a.mkv"));
  ASSERT_TRUE(t.waitForOpens(1));
  // Taken after the film's own open, which may read the row itself; only reads made by the rtmp
  // request would raise the count past this value.
  const int reads = t.rowReads;
  auto building =
      state->opening().playbackRequest("rtmp://host/live|Referer=pipe", state->streamHeaders());
  const M3uPlaybackRequest request = await(std::move(building));
  EXPECT_EQ(request.url, "rtmp://host/live");
  EXPECT_EQ(request.headers.get("Referer"), "pipe");
  EXPECT_EQ(t.rowReads, reads);
}

// The film's start, a.mkv and b.mkv each take a generation, which gives 3 at the end. An open that
// resumes from its row read with an older generation than the current one must give up before it
// touches the engine.
TEST(PlayerOpening, OfTwoOpensOnlyTheLaterReachesTheEngine) {
  Screen t;
  t.holdRowReads = true;
  PlayerScreenState* state = t.open(film());
  ASSERT_TRUE(processEventsUntil([&] { return t.rowGates.size() == 1; }, 5s));
  detach(state->opening().openPlayer("http://panel.example/a.mkv", {}), "test");
  detach(state->opening().openPlayer("http://panel.example/b.mkv", {}), "test");
  // No events were processed since the two calls, so openPlayer runs up to its row read at once
  // and the generations are taken in call order.
  ASSERT_EQ(t.rowGates.size(), 3u);
  // Oldest first, so the two outdated opens get the chance to reach the engine before the valid
  // one does.
  for (auto& gate : t.rowGates) gate->complete();
  ASSERT_TRUE(t.waitForOpens(1));
  // Gives an outdated open one more turn of the event loop, so that the count of 1 below is not
  // just taken too early.
  QCoreApplication::processEvents();
  ASSERT_EQ(t.engine->opens.size(), 1u);
  EXPECT_EQ(t.engine->opens.front().url, "http://panel.example/b.mkv");
  EXPECT_EQ(state->openGeneration(), 3u);
}

// The probe size is given in bytes and the analysis time in seconds, so the second value is "50"
// and not a count of microseconds. The options are on the engine by the time the open is recorded.
TEST(PlayerOpening, ReplayAddressesProbeInTheEnginesUnits) {
  Screen t;
  t.open(film("http://panel.example/timeshift/u/p/60/2026-01-01:10-00/7.ts"));
  ASSERT_TRUE(t.waitForOpens(1));
  EXPECT_EQ(t.engine->values["demuxer-lavf-probesize"], "50000000");
  EXPECT_EQ(t.engine->values["demuxer-lavf-analyzeduration"], "50");
  EXPECT_EQ(t.engine->opens.front().headers.get("User-Agent"), "TiviMate/5.1.0");
}

// Releasing first frees the slot without waiting for the engine to wind down. The journal must
// read release, stop, dispose, with release and stop there once although exit() is called twice.
TEST(PlayerLifecycle, ExitReleasesTheSlotBeforeTheEngineStopsAndRunsOnce) {
  Screen t;
  PlayerScreenState* state = t.open(film());
  ASSERT_TRUE(t.waitForOpens(1));
  QPointer<PlayerScreenState> guard(state);
  auto first = state->lifecycle().exit();
  // Called while the first exit is still unawaited, so the two may overlap. Awaiting the second
  // one first shows that it completes without the test driving the first.
  auto second = state->lifecycle().exit();
  await(std::move(second));
  await(std::move(first));
  const auto& j = *t.journal;
  auto at = [&](const std::string& e) { return std::find(j.begin(), j.end(), e) - j.begin(); };
  EXPECT_LT(at("release"), at("stop"));
  EXPECT_LT(at("stop"), at("dispose"));
  EXPECT_EQ(t.count("release"), 1u);
  EXPECT_EQ(t.count("stop"), 1u);
  EXPECT_FALSE(t.presentation.shown());
  // Delivers pending deferred deletions now, so the state's destructor runs inside the test.
  // Without this the guard could still point to a live object and the last count would not cover
  // the dispose.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());
  EXPECT_EQ(t.count("release"), 1u) << "dispose after an exit releases nothing again";
}

// A history identity held until its gate opens, and the copies asked.
struct HeldIdentity {
  std::shared_ptr<SharedCompletion> gate = std::make_shared<SharedCompletion>();
  int asked = 0;
  int copiesAsked = 0;
};

// Takes the shared pointer by value, so the coroutine frame keeps the gate and counters alive
// while it is suspended, even after the screen that asked has been deleted.
QCoro::Task<nlohmann::json> heldIdentity(std::shared_ptr<HeldIdentity> held) {
  ++held->asked;
  auto waiting = held->gate->wait();
  co_await std::move(waiting);
  co_return nlohmann::json{{"tmdb_id", 603}, {"content_type", "movie"}, {"source_id", "s1"}};
}

QCoro::Task<std::vector<nlohmann::json>> countedCopies(std::shared_ptr<HeldIdentity> held) {
  ++held->copiesAsked;
  co_return std::vector<nlohmann::json>{};
}

// The slot check is suspended in the identity read when the screen goes away. Once the gate opens,
// the continuation must notice this and end: no copies are asked for, no slot is recorded and
// nothing is opened.
TEST(PlayerLifecycle, AnIdentityAnsweringAfterTheScreenIsGoneReadsNothingOfIt) {
  test::StreamSlotBackend slotBackend("gone@example.com");
  Screen t;
  t.streamSlots = slotBackend.service(t.clock);
  auto held = std::make_shared<HeldIdentity>();
  // The lambda is not a coroutine itself but forwards to one that has its own copy of held, so a
  // suspended read does not depend on the lambda's captures.
  t.identity = [held](std::string) { return heldIdentity(held); };
  t.copies = [held](Channel) { return countedCopies(held); };
  t.open(film());
  ASSERT_TRUE(processEventsUntil([&] { return held->asked == 1; }, 5s));
  QPointer<PlayerScreenState> screen(t.state());
  await(t.presentation.dismiss());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(screen.isNull());

  held->gate->complete();
  // Several turns, since a resumed chain of coroutines may need more than one; the checks that
  // nothing happened mean little before it has run out.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(held->copiesAsked, 0);
  EXPECT_TRUE(slotBackend.slotRecord().empty());
  EXPECT_TRUE(t.engine->opens.empty());
}

// Dismissing the presentation skips exit(), so the state's own disposal has to give back the slot
// and the engine. The engine's part ends later, hence the wait.
TEST(PlayerLifecycle, DisposeWithoutExitReleasesSlotAndEngine) {
  Screen t;
  t.open(film());
  ASSERT_TRUE(t.waitForOpens(1));
  await(t.presentation.dismiss());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(processEventsUntil([&] { return t.engine->disposed(); }, 5s));
  EXPECT_EQ(t.count("release"), 1u);
}

// The grace lasts 4000 ms: at 3900 ms the error is still held back, and the next 100 ms bring it
// up. The error code is shown as part of the message.
TEST(PlayerEngineEvents, FilmThatFailsShowsTheTerminalErrorAfterTheGrace) {
  Screen t;
  PlayerScreenState* state = t.open(film());
  ASSERT_TRUE(t.waitForOpens(1));
  emit state->engine()->errorOccurred("Playback failed: loading failed");
  t.clock.advance(3900ms);
  EXPECT_FALSE(state->terminalErrorShown());
  t.clock.advance(100ms);
  ASSERT_TRUE(processEventsUntil([&] { return state->terminalErrorShown(); }, 5s));
  EXPECT_EQ(state->terminalErrorCode(), "vod-playback-error");
  EXPECT_EQ(state->terminalErrorTitle(), "Playback stopped");
  EXPECT_EQ(state->terminalErrorMessage(),
            "Ombrix couldn't play this stream after several attempts.\n\n"
            "Error code: vod-playback-error");
  EXPECT_EQ(state->exitLabel(), AppLocalizations::instance().playerErrorExit());

  // Retry reopens the same URL; no slot is asked for or released.
  await(state->lifecycle().retryFromTerminalPlaybackError());
  ASSERT_EQ(t.engine->opens.size(), 2u);
  EXPECT_EQ(t.engine->opens[1].url, t.engine->opens[0].url);
  EXPECT_FALSE(state->terminalErrorShown());
  EXPECT_EQ(t.count("release"), 0u);
}

// Playback that starts during the grace cancels the pending error. The 5 s advance goes well past
// the 4 s limit, so an error that was still pending would show.
TEST(PlayerEngineEvents, PlaybackStartingWithinTheGraceKeepsPlaying) {
  Screen t;
  PlayerScreenState* state = t.open(film());
  ASSERT_TRUE(t.waitForOpens(1));
  emit state->engine()->errorOccurred("Playback failed");
  emit state->engine()->playingChanged(true);
  t.clock.advance(5s);
  QCoreApplication::processEvents();
  EXPECT_FALSE(state->terminalErrorShown());
  EXPECT_TRUE(state->hasStartedPlayback());
}

// The number must follow a status wording and end there: 5200 begins with 520 but is refused, and
// a bare "error 520" lacks the HTTP prefix. "status=520" and "Response code: 520" need no such
// prefix.
TEST(PlayerEngineEvents, Http520PatternMatchesStatusTextsOnly) {
  struct Case {
    const char* text;
    bool matches;
  } cases[] = {
      {"Playback failed; ffmpeg: http: HTTP error 520 Origin Error", true},
      {"Response code: 520", true},
      {"status=520", true},
      {"Status Code 520", true},
      {"HTTP error 5200", false},
      {"error 520", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlayerEngineEvents::isSourceHttp520(c.text), c.matches) << c.text;
  }
}

// The second error on the same URL adds no message. Once playback has started the notice is armed
// again, so the third error brings the total to 2.
TEST(PlayerEngineEvents, The520NoticeShowsOncePerUrlUntilPlaybackStarts) {
  Screen t;
  PlayerScreenState* state = t.open(film());
  ASSERT_TRUE(t.waitForOpens(1));
  const QString notice = AppLocalizations::instance().sourceHttp520();
  emit state->engine()->errorOccurred("HTTP error 520");
  emit state->engine()->errorOccurred("HTTP error 520");
  ASSERT_EQ(t.messages.size(), 1u);
  EXPECT_EQ(t.messages[0].first, notice);
  EXPECT_EQ(t.messages[0].second, 6000ms);
  emit state->engine()->playingChanged(true);
  emit state->engine()->playingChanged(false);
  emit state->engine()->errorOccurred("HTTP error 520");
  EXPECT_EQ(t.messages.size(), 2u);
  // The terminal error names the 520 answer of the URL.
  state->lifecycle().showTerminalPlaybackError("vod-playback-error");
  EXPECT_TRUE(state->terminalErrorMessage().startsWith(notice));
}

// The size must rest for 200 ms: nothing at 199, "1080p" at 200. After that the result is fixed
// and a later height is ignored until subscribeMediaInfo() begins a new round, in which 720 has to
// be reported again to count.
TEST(PlayerEngineEvents, MediaInfoSettlesOnceThePictureSizeIsKnown) {
  Screen t;
  PlayerScreenState* state = t.open(film());
  ASSERT_TRUE(t.waitForOpens(1));
  emit state->engine()->widthChanged(1920);
  emit state->engine()->heightChanged(1080);
  t.clock.advance(199ms);
  EXPECT_TRUE(state->mediaInfo().isEmpty());
  t.clock.advance(1ms);
  EXPECT_EQ(state->mediaInfo(), QStringList{"1080p"});
  emit state->engine()->heightChanged(720);
  t.clock.advance(1s);
  EXPECT_EQ(state->mediaInfo(), QStringList{"1080p"});
  state->events().subscribeMediaInfo();
  emit state->engine()->heightChanged(720);
  t.clock.advance(1s);
  EXPECT_EQ(state->mediaInfo(), QStringList{"720p"});
}

// A minimised player still counts as shown and an exited one is neither, so one expected value
// serves both checks. A terminal error forces the exit even with the mini player enabled.
TEST(PlayerLifecycle, LeavingMinimisesOnlyWithTheMiniPlayerAndNoTerminalError) {
  struct Case {
    bool miniPlayer;
    bool terminalError;
    bool minimized;
  } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
  for (const auto& c : cases) {
    Screen t;
    t.miniPlayer = c.miniPlayer;
    PlayerScreenState* state = t.open(film());
    ASSERT_TRUE(t.waitForOpens(1));
    if (c.terminalError) state->lifecycle().showTerminalPlaybackError("vod-playback-error");
    // Held rather than awaited here, because an exit completes only after the clock has moved;
    // awaiting at once would leave nobody to advance it.
    auto leaving = state->lifecycle().leavePlayer();
    // An exit plays the close animation: the view (here the clock) ends it.
    QCoreApplication::processEvents();
    t.clock.advance(1s);
    await(std::move(leaving));
    EXPECT_EQ(t.presentation.isMinimized(), c.minimized) << c.miniPlayer << c.terminalError;
    EXPECT_EQ(t.presentation.shown(), c.minimized) << c.miniPlayer << c.terminalError;
  }
}

// A full-size player gets no pause call when the app goes to the background; the same event pauses
// a minimised one exactly once.
TEST(PlayerLifecycle, BackgroundPausesOnlyTheMiniPlayer) {
  for (bool minimized : {false, true}) {
    Screen t;
    PlayerScreenState* state = t.open(film());
    ASSERT_TRUE(t.waitForOpens(1));
    if (minimized) await(t.presentation.minimize());
    state->lifecycle().didChangeAppLifecycleState(AppLifecycleState::paused);
    QCoreApplication::processEvents();
    EXPECT_EQ(t.count("pause"), minimized ? 1u : 0u) << minimized;
  }
}

TEST(PlayerLifecycle, BackWithATerminalErrorExits) {
  Screen t;
  PlayerScreenState* state = t.open(film());
  ASSERT_TRUE(t.waitForOpens(1));
  state->lifecycle().showTerminalPlaybackError("live-recovery-loop");
  // True means the presentation has taken the back press. The exit itself goes on asynchronously,
  // so its end is waited for before the release is counted.
  EXPECT_TRUE(t.presentation.handleBack());
  ASSERT_TRUE(processEventsUntil([&] { return !t.presentation.shown(); }, 5s));
  EXPECT_EQ(t.count("release"), 1u);
}

}  // namespace
}  // namespace ombrix
