#include <gtest/gtest.h>

#include <thread>

#include "backend/routes.h"
#include "base/async/async.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_lifecycle.h"
#include "core/player/player_progress.h"
#include "core/player/player_screen_state.h"
#include "core/player/player_seek.h"
#include "core/player/stream_concurrency_service.h"
#include "providers/local_database_cells.h"
#include "providers/player_screen_cells.h"
#include "providers/profile_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/fake_unified_player.h"
#include "support/test_support.h"
#include "xtream_panel.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::await;
using test::FakeUnifiedPlayer;
using test::processEventsUntil;

// Player screens over the stand-in backend: the real watch history and
// stream slot services of one container on a fake clock, the profile Ana
// selected, and a fake engine whose position and duration tests set.
class PlayerOverStandin : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    const std::string owner = signUp("viewer@example.com");
    ana = standin::insertProfile(backend->db(), owner, {{"name", "Ana"}}, 1000);
    ben = standin::insertProfile(backend->db(), owner, {{"name", "Ben"}}, 1000);
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(standinClientOverride());
    overrides.push_back(test::appDatabaseIn(dir.path()));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides), clock);
    container->read(selectedProfileIdProvider.notifier()).select(ana);
    EXPECT_EQ(await(container->read(currentProfileProvider.future())).id, ana);
    backend->clearCalls();
  }
  void TearDown() override {
    presentation.discard();
    if (container) await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }

  PlayerScreenServices services() {
    PlayerScreenServices s = playerScreenServices(*container);
    s.clock = &clock;
    s.presentation = &presentation;
    s.createPlayer = [this] { return std::static_pointer_cast<UnifiedPlayer>(engine); };
    if (savedProgress) {
      s.channelProgress = [this](std::string) -> QCoro::Task<ChannelProgress> {
        ++historyReads;
        co_return ChannelProgress(*savedProgress);
      };
    }
    if (credentials) {
      s.xtreamCredentials =
          [this](std::string id) -> QCoro::Task<std::optional<XtreamCredentials>> {
        co_return credentials(id);
      };
    }
    if (alternatives) {
      // The film is a known TMDB title with these copies.
      s.nativePlayerIdentity = [](std::string) -> QCoro::Task<json> {
        co_return json{{"tmdb_id", 603}, {"content_type", "movie"}};
      };
      s.vodAlternatives = [this](Channel) -> QCoro::Task<std::vector<json>> {
        co_return std::vector<json>(*alternatives);
      };
      s.live.alternatives = [this](Channel) -> QCoro::Task<std::vector<json>> {
        co_return std::vector<json>(*alternatives);
      };
    }
    return s;
  }

  PlayerScreenState* open(RouteExtraMap extra) {
    const PlayerScreen screen = PlayerScreen::fromRequest(PlaybackRequest(std::move(extra)));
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
  bool opened() {
    return processEventsUntil([&] { return !engine->opens.empty(); }, 5s);
  }
  void play(Duration duration, Duration position) {
    emit engine->durationChanged(duration);
    emit engine->playingChanged(true);
    emit engine->positionChanged(position);
  }

  // The bodies of the history reports of a title for a profile, in order.
  std::vector<json> reports(const std::string& profile, const std::string& channel = "ch-1") const {
    std::vector<json> out;
    for (const auto& call : backend->calls()) {
      if (call.method == "POST" && call.path == "/profiles/" + profile + "/history/" + channel) {
        out.push_back(json::parse(call.body));
      }
    }
    return out;
  }
  bool reportsReach(size_t n, const std::string& profile) {
    return processEventsUntil([&] { return reports(profile).size() >= n; }, 5s);
  }
  bool gone() {
    return processEventsUntil([&] { return presentation.player() == nullptr; }, 5s);
  }
  // Waits until the stand-in's stored record of the title reads `seconds`. A
  // call is recorded as it arrives, before its handler writes, so waiting for
  // the call alone lets the next report race a write still under way.
  bool storedReaches(int64_t seconds, const std::string& profile) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    do {
      const json stored = await(api().get("/profiles/" + profile + "/history/ch-1")).json();
      if (stored["progress_seconds"] == seconds) return true;
      std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }

  test::TempDir dir;
  FakeClock clock;
  std::unique_ptr<state::ProviderContainer> container;
  PersistentPlayerPresentation presentation;
  std::shared_ptr<FakeUnifiedPlayer> engine = std::make_shared<FakeUnifiedPlayer>();
  std::string ana;
  std::string ben;
  // When set, the saved progress every restore reads.
  std::optional<ChannelProgress> savedProgress;
  int historyReads = 0;
  std::function<std::optional<XtreamCredentials>(const std::string&)> credentials;
  std::optional<std::vector<json>> alternatives;
};

RouteExtraMap film(std::string url = "http://127.0.0.1:9/movie/demo/demo/1.mkv") {
  return RouteExtraMap{{"streamUrl", std::move(url)},
                       {"title", std::string("Film")},
                       {"channelId", std::string("ch-1")}};
}

// A live list of one channel of a source.
RouteExtraMap liveList(const std::string& sourceId) {
  Channel channel;
  channel.id = "live-1";
  channel.sourceId = sourceId;
  channel.name = "News";
  channel.type = "live";
  channel.streamUrl = "http://127.0.0.1:9/live/demo/demo/1.ts";
  return RouteExtraMap{{"streamUrl", channel.streamUrl},
                       {"title", channel.name},
                       {"channelId", channel.id},
                       {"sourceId", sourceId},
                       {"isLive", true},
                       {"liveChannels", std::vector<Channel>{channel}},
                       {"liveInitialIndex", int64_t{0}}};
}

RouteExtraMap episode(int64_t season, int64_t number) {
  RouteExtraMap extra = film("http://127.0.0.1:9/series/demo/demo/41.mkv");
  extra["title"] = std::string("Pilot");
  extra["episodeId"] = std::string("41");
  extra["episodeSeason"] = season;
  extra["episodeNumber"] = number;
  return extra;
}

// ---- Progress

TEST_F(PlayerOverStandin, AFilmReportsEvery15SecondsFrom30SecondsAndCompletesAt90Percent) {
  open(film());
  ASSERT_TRUE(opened());
  play(100s, 29'900ms);
  clock.advance(15s);  // 29 whole seconds: nothing
  emit engine->positionChanged(30s);
  clock.advance(15s);
  ASSERT_TRUE(reportsReach(1, ana));
  ASSERT_TRUE(storedReaches(30, ana));
  emit engine->positionChanged(89s);
  clock.advance(15s);
  ASSERT_TRUE(reportsReach(2, ana));
  ASSERT_TRUE(storedReaches(89, ana));
  emit engine->positionChanged(90s);
  clock.advance(15s);
  ASSERT_TRUE(reportsReach(3, ana));
  ASSERT_TRUE(storedReaches(90, ana));
  // The application going to the background forces a report, and so does exit.
  emit engine->positionChanged(91s);
  state()->lifecycle().didChangeAppLifecycleState(AppLifecycleState::paused);
  ASSERT_TRUE(reportsReach(4, ana));
  state()->exitPlayer();
  ASSERT_TRUE(gone());
  const std::vector<json> sent = reports(ana);
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[0], (json{{"progress_seconds", 30}, {"duration_seconds", 100}}));
  EXPECT_EQ(sent[1], (json{{"progress_seconds", 89}, {"duration_seconds", 100}}));
  EXPECT_EQ(
      sent[2],
      (json{{"progress_seconds", 90}, {"duration_seconds", 100}, {"manually_watched", true}}));
  EXPECT_EQ(sent[3], (json{{"progress_seconds", 91},
                           {"duration_seconds", 100},
                           {"force", true},
                           {"manually_watched", true}}));
  EXPECT_EQ(sent[4], sent[3]);
  // The stored record reads back through the history.
  EXPECT_TRUE(storedReaches(91, ana));
}

TEST_F(PlayerOverStandin, TheLastSecondEndsThePlayerWithTheFinishedRecord) {
  struct Case {
    const char* name;
    RouteExtraMap extra;
    json expected;
  } cases[] = {
      {"film",
       film(),
       {{"progress_seconds", 0},
        {"duration_seconds", 100},
        {"force", true},
        {"manually_watched", true}}},
      {"last episode",
       episode(1, 4),
       {{"progress_seconds", 100},
        {"duration_seconds", 100},
        {"episode_id", "41"},
        {"episode_season", 1},
        {"episode_number", 4},
        {"episode_title", "Pilot"},
        {"episode_stream_url", "http://127.0.0.1:9/series/demo/demo/41.mkv"},
        {"force", true}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    backend->clearCalls();
    engine = std::make_shared<FakeUnifiedPlayer>();
    open(c.extra);
    ASSERT_TRUE(opened());
    play(100s, 98'500ms);
    clock.advance(500ms);
    EXPECT_NE(state(), nullptr) << "1.5 s before the end is not the end";
    emit engine->positionChanged(99'500ms);
    clock.advance(500ms);
    ASSERT_TRUE(gone());
    const std::vector<json> sent = reports(ana);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], c.expected);
    EXPECT_TRUE(engine->disposed());
  }
}

TEST_F(PlayerOverStandin, ReportsAfterAProfileSwitchKeepTheOldScopeAndAreDropped) {
  open(film());
  ASSERT_TRUE(opened());
  play(100s, 40s);
  container->read(selectedProfileIdProvider.notifier()).select(ben);
  clock.advance(15s);
  state()->exitPlayer();
  ASSERT_TRUE(gone());
  for (const auto& call : backend->calls()) {
    if (call.method != "POST") continue;
    EXPECT_EQ(call.path.find("/history/"), std::string::npos) << call.path;
  }
}

TEST_F(PlayerOverStandin, APlayerRemovedWithoutExitReportsOnceWithForce) {
  open(film());
  ASSERT_TRUE(opened());
  play(100s, 30s);
  await(presentation.dismiss());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(reportsReach(1, ana));
  ASSERT_TRUE(processEventsUntil([&] { return backend->count("DELETE", "/streams/stop") == 1; }));
  const std::vector<json> sent = reports(ana);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (json{{"progress_seconds", 30}, {"duration_seconds", 100}, {"force", true}}));
}

TEST_F(PlayerOverStandin, TheExpectedDurationCapsTheEnginesExceptForReplays) {
  RouteExtraMap extra = film();
  extra["expectedDurationSeconds"] = int64_t(2700);
  open(extra);
  ASSERT_TRUE(opened());
  PlayerProgress& progress = state()->progress();
  struct Case {
    Duration engine;
    Duration effective;
  } cases[] = {{3000s, 2700s}, {2400s, 2400s}, {0s, 2700s}};
  for (const auto& c : cases) {
    emit engine->durationChanged(c.engine);
    EXPECT_EQ(progress.effectiveDuration(), c.effective);
  }
  emit engine->durationChanged(3000s);
  emit engine->positionChanged(2800s);
  EXPECT_EQ(progress.effectivePosition(), 2700s);
  EXPECT_TRUE(progress.hasReachedPlaybackEnd());
}

// ---- Resume

TEST_F(PlayerOverStandin, TheStartPositionComesFromTheRequestOrTheHistory) {
  auto saved = [](int64_t seconds, std::optional<int64_t> season = std::nullopt,
                  std::optional<int64_t> number = std::nullopt) {
    ChannelProgress p;
    p.progressSeconds = seconds;
    p.lastSeason = season;
    p.lastEpisode = number;
    return p;
  };
  auto with = [](RouteExtraMap extra, const char* key, std::any value) {
    extra[key] = std::move(value);
    return extra;
  };
  struct Case {
    const char* name;
    RouteExtraMap extra;
    ChannelProgress history;
    Duration duration;
    std::vector<Duration> seeks;
  } cases[] = {
      {"resume 5 reads the history",
       with(film(), "resumeSeconds", int64_t(5)),
       saved(40),
       100s,
       {40s}},
      {"resume 6 wins over the history",
       with(film(), "resumeSeconds", int64_t(6)),
       saved(40),
       100s,
       {6s}},
      {"20 s of 28 is too close to the end", film(), saved(20), 28s, {}},
      {"17 s of 28", film(), saved(17), 28s, {17s}},
      {"the history names another episode", episode(1, 4), saved(40, 1, 3), 100s, {}},
      {"the same episode", episode(1, 4), saved(40, 1, 4), 100s, {40s}},
      {"restore skipped", with(film(), "skipResumeRestore", true), saved(40), 100s, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine = std::make_shared<FakeUnifiedPlayer>();
    savedProgress = c.history;
    historyReads = 0;
    open(c.extra);
    ASSERT_TRUE(opened());
    emit engine->playingChanged(true);
    clock.advance(2s);  // no duration yet: nothing restores
    EXPECT_TRUE(engine->seeks.empty());
    emit engine->durationChanged(c.duration);
    clock.advance(2s);
    QCoreApplication::processEvents();
    EXPECT_EQ(engine->seeks, c.seeks);
    const bool explicitResume = std::string(c.name).starts_with("resume 6");
    const bool skipped = std::string(c.name) == "restore skipped";
    EXPECT_EQ(historyReads, explicitResume || skipped ? 0 : 1);
    presentation.discard();
  }
}

// ---- Replays

TEST_F(PlayerOverStandin, AQueryReplaySeeksByReopeningAtTheNewStart) {
  RouteExtraMap replay{
      {"streamUrl",
       std::string("http://127.0.0.1:9/streaming/timeshift.php?username=demo&password=demo"
                   "&stream=7&start=2024-03-05:20-00&duration=90")},
      {"title", std::string("News")},
      {"channelId", std::string("ch-1")},
      {"playbackContentType", std::string("replay")},
      {"expectedDurationSeconds", int64_t(90 * 60)}};
  savedProgress = ChannelProgress{};
  open(replay);
  ASSERT_TRUE(opened());
  play(90min, 5s);
  await(state()->seek().seekToPosition(10min + 30s));
  ASSERT_EQ(engine->opens.size(), 2u);
  EXPECT_EQ(engine->opens[1].url,
            "http://127.0.0.1:9/streaming/timeshift.php?username=demo&password=demo&stream=7"
            "&start=2024-03-05%3A20-10-30&duration=80");
  EXPECT_TRUE(engine->seeks.empty());
  EXPECT_EQ(state()->progress().effectivePosition(), 10min + 30s);
  emit engine->positionChanged(2s);
  EXPECT_EQ(state()->progress().effectivePosition(), 10min + 32s);
  // The last tenth of a second still asks for a minute.
  await(state()->seek().seekToPosition(89min + 59'900ms));
  EXPECT_NE(engine->opens.back().url.find("&duration=1"), std::string::npos);
}

// ---- Stream slots

TEST_F(PlayerOverStandin, TheSlotAnswerDecidesWhetherThePlayerOpens) {
  const AppLocalizations& l = AppLocalizations::instance();
  struct Case {
    const char* name;
    RouteExtraMap extra;
    std::optional<standin::Fault> answer;
    bool asksForASlot;
    std::optional<QString> blocked;  // the dialog's text; none: it plays
  } cases[] = {
      {"no free source", film(),
       standin::Fault{.status = 409,
                      .body = {{"no_source_free", true},
                               {"active_profile_name", "Ben"},
                               {"active_device_name", "Desk"}}},
       true, l.noSourceAvailable()},
      {"a profile on an unnamed device", film(),
       standin::Fault{.status = 409,
                      .body = {{"active_profile_name", "Ben"}, {"active_device_name", ""}}},
       true, QString("Source already in use by Ben on another device")},
      {"share ended", film(),
       standin::Fault{.status = 403, .body = {{"code", "source_share_ended"}}}, true,
       l.streamBlockedOtherDevice()},
      {"server error plays", film(), standin::Fault{.status = 500, .body = {{"error", "boom"}}},
       true, std::nullopt},
      {"granted", film(), std::nullopt, true, std::nullopt},
      {"local file", film("/tmp/film.mkv"), std::nullopt, false, std::nullopt},
      {"add-on stream",
       [] {
         RouteExtraMap extra = film("http://127.0.0.1:9/addon/film.mkv");
         extra["stremioStream"] = true;
         return extra;
       }(),
       std::nullopt, false, std::nullopt},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    backend->clearCalls();
    backend->clearScripts();
    if (c.answer) backend->script("POST", "/streams/start", *c.answer);
    engine = std::make_shared<FakeUnifiedPlayer>();
    PlayerScreenState* screen = open(c.extra);
    if (c.blocked) {
      ASSERT_TRUE(processEventsUntil([&] { return screen->streamBlockedDialog()->visible(); }));
      EXPECT_EQ(screen->streamBlockedDialog()->message(), *c.blocked);
      screen->streamBlockedDialog()->close();
      ASSERT_TRUE(gone());
      EXPECT_TRUE(engine->opens.empty());
    } else {
      ASSERT_TRUE(opened());
      EXPECT_FALSE(screen->streamBlockedDialog()->visible());
      presentation.discard();
    }
    EXPECT_EQ(backend->count("POST", "/streams/start"), c.asksForASlot ? 1u : 0u);
  }
}

TEST_F(PlayerOverStandin, AnAccountInUseElsewhereAsksFirstUnlessAFreeCopyExists) {
  tools::XtreamPanelOptions busyOptions;
  busyOptions.activeConnections = 2;
  tools::XtreamPanel busy(busyOptions);
  tools::XtreamPanel spare;
  await(TokenStorage::saveExternalUseDetection(true));
  await(TokenStorage::saveAutoSourceSwitch(true));
  credentials = [&](const std::string& id) -> std::optional<XtreamCredentials> {
    const tools::XtreamPanel& panel = id == "s-busy" ? busy : spare;
    return XtreamCredentials{panel.baseUrl(), "demo", "demo", panel.baseUrl()};
  };
  RouteExtraMap busyFilm = film();
  busyFilm["sourceId"] = std::string("s-busy");

  // Declined: the player closes without a slot request.
  PlayerScreenState* screen = open(busyFilm);
  ASSERT_TRUE(processEventsUntil([&] { return screen->externalUseDialog()->visible(); }));
  screen->externalUseDialog()->dismiss();
  ASSERT_TRUE(gone());
  EXPECT_EQ(backend->count("POST", "/streams/start"), 0u);
  EXPECT_TRUE(engine->opens.empty());

  // Continued: the slot is taken anyway.
  engine = std::make_shared<FakeUnifiedPlayer>();
  screen = open(busyFilm);
  ASSERT_TRUE(processEventsUntil([&] { return screen->externalUseDialog()->visible(); }));
  screen->externalUseDialog()->answer(true);
  ASSERT_TRUE(opened());
  EXPECT_EQ(backend->count("POST", "/streams/start"), 1u);
  presentation.discard();

  // A free copy on another source plays without asking (once our own
  // released connection no longer counts as ours).
  clock.advance(StreamConcurrencyService::kOwnReleaseGrace + 1s);
  backend->clearCalls();
  engine = std::make_shared<FakeUnifiedPlayer>();
  alternatives =
      std::vector<json>{json{{"channel_id", "ch-9"},
                             {"source_id", "s-free"},
                             {"stream_url", "http://127.0.0.1:9/movie/demo/demo/9.mkv"}}};
  screen = open(busyFilm);
  ASSERT_TRUE(opened());
  EXPECT_FALSE(screen->externalUseDialog()->visible());
  EXPECT_EQ(engine->opens[0].url, "http://127.0.0.1:9/movie/demo/demo/9.mkv");
  const auto starts = backend->calls();
  ASSERT_EQ(backend->count("POST", "/streams/start"), 1u);
  for (const auto& call : starts) {
    if (call.path == "/streams/start") {
      EXPECT_EQ(json::parse(call.body)["source_id"], "s-free");
    }
  }
}

TEST_F(PlayerOverStandin, ALiveListInUseElsewherePlaysAFreeCopyBeforeAsking) {
  tools::XtreamPanelOptions busyOptions;
  busyOptions.activeConnections = 2;
  tools::XtreamPanel busy(busyOptions);
  tools::XtreamPanel spare;
  await(TokenStorage::saveExternalUseDetection(true));
  await(TokenStorage::saveAutoSourceSwitch(true));
  credentials = [&](const std::string& id) -> std::optional<XtreamCredentials> {
    const tools::XtreamPanel& panel = id == "s-busy" ? busy : spare;
    return XtreamCredentials{panel.baseUrl(), "demo", "demo", panel.baseUrl()};
  };
  alternatives = std::vector<json>{json{{"channel_id", "live-9"},
                                        {"source_id", "s-free"},
                                        {"stream_url", "http://127.0.0.1:9/live/demo/demo/9.ts"}}};
  PlayerScreenState* screen = open(liveList("s-busy"));
  ASSERT_TRUE(opened());
  EXPECT_FALSE(screen->externalUseDialog()->visible());
  EXPECT_EQ(engine->opens[0].url, "http://127.0.0.1:9/live/demo/demo/9.ts");
  EXPECT_EQ(screen->activeChannelId(), "live-9");
  ASSERT_EQ(backend->count("POST", "/streams/start"), 1u);
  for (const auto& call : backend->calls()) {
    if (call.path == "/streams/start") {
      EXPECT_EQ(json::parse(call.body)["source_id"], "s-free");
    }
  }
}

TEST(StreamBlockedDialogModel, TheReasonFollowsWhatTheRefusalNames) {
  const AppLocalizations& l = AppLocalizations::instance();
  struct Case {
    bool noSourceFree;
    std::optional<std::string> profile;
    std::optional<std::string> device;
    QString text;
  } cases[] = {
      {true, "Ben", "Desk", l.noSourceAvailable()},
      {false, "Ben", "Desk", "Source already in use by Ben on Desk"},
      {false, "Ben", "", "Source already in use by Ben on another device"},
      {false, "Ben", std::nullopt, "Source already in use by Ben on another device"},
      {false, std::nullopt, "Desk", l.streamBlockedOtherDevice()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StreamBlockedDialogModel::messageFor(c.noSourceFree, c.profile, c.device), c.text);
  }
}

}  // namespace
}  // namespace ombrix
