/*
 * Checks how a player screen moves between versions of one title: by itself when the network
 * stalls, by a picked row, and through add-on streams. QualityScreen supplies the services from
 * its own fields; a test fills those fields, opens a live channel or a film, then drives it with
 * engine signals and a fake clock. Results are read from the recorded opens, seeks, messages,
 * add-on queries and stream-slot calls. Preferences live in the static TokenStorage, which each
 * QualityScreen resets, so they have to be written after the screen object is built. One ladder
 * test swaps the fake engine for libmpv fed by a local HTTP server.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "backend/standin_backend.h"
#include "base/async/async.h"
#include "core/player/mpv_player.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_addon_streams.h"
#include "core/player/player_panels.h"
#include "core/player/player_quality_ladder.h"
#include "core/player/player_quality_switch.h"
#include "core/player/player_screen_state.h"
#include "core/player/player_versions.h"
#include "core/player/stream_concurrency_service.h"
#include "core/preferences/token_storage.h"
#include "fixtures/test_http_server.h"
#include "models/quality_rank.h"
#include "runtime/http/http_client.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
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

// The source name is derived from the source id, so "s2" gives "Source s2", the text later
// expected in picker labels and as the active source name.
QualityVariant qualityCopy(std::string id, std::string quality, std::string source = "s1",
                           std::string name = "News") {
  QualityVariant v;
  v.channelId = std::move(id);
  v.quality = std::move(quality);
  v.sourceId = std::move(source);
  // Reads `v.sourceId`, not `source`, which was moved from on the line above.
  v.sourceName = "Source " + v.sourceId;
  v.name = std::move(name);
  return v;
}

std::string qualityCopyUrl(const std::string& id) { return "http://copy.test/" + id + ".m3u8"; }

// A player screen over a fake engine and the fake clock, whose title has
// the versions `versions`; the URL of a version is qualityCopyUrl(id) unless
// `urls` says otherwise ("" for none).
struct QualityScreen {
  // Declared before `presentation` and so destroyed after it, because the player screen keeps a
  // pointer to this clock.
  FakeClock clock;
  PersistentPlayerPresentation presentation;
  std::shared_ptr<FakeUnifiedPlayer> engine = std::make_shared<FakeUnifiedPlayer>();
  std::vector<QualityVariant> versions;
  std::map<std::string, std::string> urls;
  // Source id to priority; a lower number sorts first in the picker.
  std::map<std::string, int64_t> priorities;
  // Each message shown, with the time it was asked to stay up.
  std::vector<std::pair<QString, Millis>> messages;
  // Null unless a test sets it. services() copies it while the screen opens, so it must be
  // assigned before openLive() or openFilm().
  std::shared_ptr<StreamConcurrencyService> slotService;
  // The one answer to both the film and the episode lookup, whatever id is asked for;
  // `addonQueries` tells which lookup was made.
  std::vector<StremioStreamEntry> addonEntries;
  std::vector<std::string> addonQueries;  // "movie tt1", "episode tt2 1 3", "imdb 42"
  // Empty by default. Tests that need a TMDB id put "tmdb_id" and "content_type" here.
  nlohmann::json identity = nlohmann::json::object();
  bool tvMode = false;
  bool realEngine = false;     // libmpv in place of the fake engine
  bool xtreamSources = false;  // every source has Xtream credentials
  // Filled when the screen asks for a player and `realEngine` is set; null otherwise.
  std::shared_ptr<UnifiedPlayer> real;

  // TokenStorage is static, so the previous test's preferences are dropped and fresh in-memory
  // stores put in place. Anything written before this constructor runs is lost.
  QualityScreen() {
    TokenStorage::resetForTesting();
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
  }
  // The order matters: the player closes while the slot service and the storage still exist, then
  // the slot is given up and the service disposed, and the storage is reset last.
  ~QualityScreen() {
    await(presentation.close());
    if (slotService) {
      await(slotService->stopStream());
      slotService->dispose();
    }
    TokenStorage::resetForTesting();
  }

  // Most lambdas capture this object and read its fields when called, so `versions`, `urls` or
  // `addonEntries` may change after the screen is open. `slotService` and `xtreamSources` are read
  // right here and are fixed for a screen once it is opened.
  PlayerScreenServices services() {
    PlayerScreenServices s;
    s.clock = &clock;
    s.presentation = &presentation;
    s.createPlayer = [this]() -> std::shared_ptr<UnifiedPlayer> {
      if (!realEngine) return engine;
      // Without video and audio output libmpv needs neither a window nor a sound device to run the
      // test.
      real = std::shared_ptr<UnifiedPlayer>(
          createPlayer({.videoOutput = false, .audioOutput = false, .logLevel = "warn"}));
      return real;
    };
    s.showMessage = [this](const QString& text, Millis d) { messages.emplace_back(text, d); };
    s.presentProfileId = [] { return std::optional<std::string>("p1"); };
    s.currentProfileId = []() -> QCoro::Task<std::optional<std::string>> {
      co_return std::string("p1");
    };
    s.deviceName = []() -> QCoro::Task<std::string> { co_return std::string("Desk"); };
    s.streamSlots = slotService;
    // Left unset otherwise, so tests without Xtream sources have no credentials to offer. The user
    // name carries the source id, as in "user-s2", which keeps the accounts of two sources apart.
    if (xtreamSources) {
      s.xtreamCredentials =
          [](std::string source) -> QCoro::Task<std::optional<XtreamCredentials>> {
        co_return XtreamCredentials{"127.0.0.1", "user-" + source, "pass", "http://127.0.0.1:9"};
      };
    }
    s.nativePlayerIdentity = [this](std::string) -> QCoro::Task<nlohmann::json> {
      nlohmann::json answer = identity;
      co_return answer;
    };
    s.live.resolveByChannelId = [this](std::string id) -> QCoro::Task<std::optional<std::string>> {
      // An entry holding "" is found and returned as an empty URL, which differs from having no
      // entry: without one, "ch-hd" resolves to its qualityCopyUrl().
      auto it = urls.find(id);
      std::string url = it != urls.end() ? it->second : qualityCopyUrl(id);
      co_return url;
    };
    s.quality.variants = [this](std::string) -> QCoro::Task<std::vector<QualityVariant>> {
      std::vector<QualityVariant> answer = versions;
      co_return answer;
    };
    s.quality.sourcePriorities = [this]() -> QCoro::Task<std::map<std::string, int64_t>> {
      std::map<std::string, int64_t> answer = priorities;
      co_return answer;
    };
    s.quality.addonStreams =
        [this](std::string id, std::string type) -> QCoro::Task<std::vector<StremioStreamEntry>> {
      // The type comes first, so a film lookup for tt1 is recorded as "movie tt1".
      addonQueries.push_back(type + " " + id);
      std::vector<StremioStreamEntry> answer = addonEntries;
      co_return answer;
    };
    s.quality.addonEpisodeStreams =
        [this](std::string item, int season,
               int episode) -> QCoro::Task<std::vector<StremioStreamEntry>> {
      addonQueries.push_back("episode " + item + " " + std::to_string(season) + " " +
                             std::to_string(episode));
      std::vector<StremioStreamEntry> answer = addonEntries;
      co_return answer;
    };
    s.quality.imdbId = [this](int64_t tmdb,
                              std::string) -> QCoro::Task<std::optional<std::string>> {
      addonQueries.push_back("imdb " + std::to_string(tmdb));
      // The made-up id repeats the number, so 42 becomes "tt42" and can be recognised in the
      // stream query that follows it.
      co_return std::string("tt" + std::to_string(tmdb));
    };
    s.quality.tvMode = [this] { return tvMode; };
    return s;
  }

  // A live list of one channel playing `playing` of the versions.
  PlayerScreenState* openLive(const std::string& playing, std::string groupKey = "news") {
    Channel c;
    c.id = playing;
    c.sourceId = "s1";
    c.name = "News";
    c.type = "live";
    // The group key names the preference a manual live switch stores: "news" ends up under
    // "live_quality_news".
    c.liveGroupKey = std::move(groupKey);
    // contains() guards the operator[], which would otherwise insert an empty URL for the id and
    // make the resolver answer "" from then on.
    c.streamUrl = urls.contains(playing) ? urls[playing] : qualityCopyUrl(playing);
    PlayerScreen screen;
    screen.isLive = true;
    screen.liveChannels = std::vector<Channel>{c};
    screen.liveInitialIndex = 0;
    screen.streamUrl = c.streamUrl;
    screen.channelId = c.id;
    screen.sourceId = "s1";
    screen.title = c.name;
    return open(screen);
  }
  // `isLive` is left alone here, and the screen gets no channel list. A film opened this way has
  // no quality ladder and seeks back to its position after a switch.
  PlayerScreenState* openFilm(const std::string& id = "film-a") {
    PlayerScreen screen;
    screen.streamUrl = qualityCopyUrl(id);
    screen.channelId = id;
    screen.sourceId = "s1";
    screen.title = "Film";
    return open(screen);
  }
  // The state is created and started inside the callback and handed over to the presentation, so
  // the returned pointer is borrowed and must not be used after the presentation closes.
  PlayerScreenState* open(const PlayerScreen& screen) {
    await(presentation.open([this, screen]() -> std::unique_ptr<QObject> {
      auto state = std::make_unique<PlayerScreenState>(screen, services());
      state->start();
      return state;
    }));
    // Only the fake engine records its opens; with libmpv the test itself has to wait for
    // playback.
    if (!realEngine) {
      EXPECT_TRUE(test::processEventsUntil([&] { return !engine->opens.empty(); }, 5s));
    }
    settle();
    return qobject_cast<PlayerScreenState*>(presentation.player());
  }
  // Several passes, because one finished task may queue the next. The fake clock does not move
  // here, so no timer comes due by settling alone.
  void settle() {
    for (int i = 0; i < 30; ++i) QCoreApplication::processEvents();
  }
  void advance(Millis d) {
    // In steps, so that work started by a timer runs before the next one.
    for (Millis step = 0ms; step < d;) {
      // Steps are at most one second and the last one takes the rest: 2500 ms runs as 1000, 1000
      // and 500, so the total is exact.
      const Millis next = std::min<Millis>(1000ms, d - step);
      clock.advance(next);
      step += next;
      settle();
    }
  }
  void buffering(bool on) {
    emit engine->bufferingChanged(on);
    settle();
  }
  // Empty before the first open, so that a comparison fails instead of reading back() of an empty
  // list.
  std::string lastOpen() const { return engine->opens.empty() ? "" : engine->opens.back().url; }
  QString lastMessage() const { return messages.empty() ? QString() : messages.back().first; }
};

// Takes the raw text, not a bool, so that a test can store values the ladder must not accept, such
// as "TRUE". Call it after building the QualityScreen, whose constructor clears the storage.
void enableAutoQuality(const char* text) {
  await(TokenStorage::setPref("auto_quality_switch", text));
}

// ---- The automatic ladder ----

TEST(QualityLadder, LongStallsStepDownAndSmoothPlayClimbsBackNeverAboveTheOrigin) {
  // The messages are compared word for word, so the language is fixed first.
  AppLocalizations::instance().setLocale({"en", ""});
  QualityScreen f;
  f.versions = {qualityCopy("ch-fhd", "FHD"), qualityCopy("ch-hd", "720p"),
                qualityCopy("ch-sd", "SD")};
  f.versions[0].quality = "1080p";
  enableAutoQuality("true");
  // Starts on the middle version: there is one rung below to fall to and one above that must stay
  // out of reach.
  PlayerScreenState* s = f.openLive("ch-hd");
  ASSERT_TRUE(s->qualityLadder()->autoQualitySwitch());
  emit f.engine->playingChanged(true);

  // 45 s of continuous buffering step down once.
  f.buffering(true);
  // 44 s and then 1 s pin the limit: nothing may happen before 45 s, and the step down must come
  // exactly then.
  f.advance(44s);
  EXPECT_NE(f.lastOpen(), qualityCopyUrl("ch-sd"));
  f.advance(1s);
  EXPECT_EQ(f.lastOpen(), qualityCopyUrl("ch-sd"));
  EXPECT_EQ(f.lastMessage(), "Network slow, switched to SD");
  EXPECT_EQ(f.messages.back().second, 3000ms);
  // The origin stays the version the viewer started on, not the one now playing; it is the ceiling
  // for climbing back.
  EXPECT_EQ(s->qualityLadder()->origin(), "ch-hd");
  EXPECT_EQ(s->activeChannelId(), "ch-sd");
  EXPECT_TRUE(f.engine->seeks.empty()) << "a live switch does not seek";

  // 120 s without buffering climb one rung, to the origin and not above.
  f.buffering(false);
  // The same split for the way up: 119 s of smooth play are not enough, the 120th second is.
  f.advance(119s);
  EXPECT_EQ(f.lastOpen(), qualityCopyUrl("ch-sd"));
  f.advance(1s);
  EXPECT_EQ(f.lastOpen(), qualityCopyUrl("ch-hd"));
  EXPECT_EQ(f.lastMessage(), "Network recovered, switched to 720p");
  // A short stall and its end begin a new smooth stretch. The 125 s after it are longer than the
  // 120 s a climb takes, so only the origin can be what holds the ladder back.
  f.buffering(true);
  f.buffering(false);
  f.advance(125s);
  EXPECT_EQ(f.lastOpen(), qualityCopyUrl("ch-hd")) << "never above the origin";

  // Back at a version it left, the ladder finds nothing lower until reset.
  const size_t opens = f.engine->opens.size();
  // This stall lasts past the 45 s limit, yet the count of opens must not change, since ch-sd was
  // already tried.
  f.buffering(true);
  f.advance(46s);
  EXPECT_EQ(f.engine->opens.size(), opens);
  s->qualityLadder()->resetQualityLadder();
  EXPECT_FALSE(s->qualityLadder()->origin());
  EXPECT_TRUE(s->qualityLadder()->tried().empty());
  EXPECT_FALSE(s->qualityLadder()->downgradeArmed());
  // The reset came in the middle of a stall. Ending it and starting another gives the ladder a new
  // stall to time, and ch-sd can be chosen again.
  f.buffering(false);
  f.buffering(true);
  f.advance(45s);
  EXPECT_EQ(f.lastOpen(), qualityCopyUrl("ch-sd"));
}

TEST(QualityLadder, StartsFromTheTopAndSkipsALowerCopyWithoutAUrl) {
  AppLocalizations::instance().setLocale({"en", ""});
  QualityScreen f;
  f.versions = {qualityCopy("ch-fhd", "1080p"), qualityCopy("ch-hd", "720p"),
                qualityCopy("ch-sd", "SD")};
  // An empty URL stands for a version that cannot be resolved, so the ladder has to pass 720p and
  // go on to SD.
  f.urls["ch-hd"] = "";
  enableAutoQuality("true");
  PlayerScreenState* s = f.openLive("ch-fhd");
  f.buffering(true);
  f.advance(45s);
  EXPECT_EQ(f.lastOpen(), qualityCopyUrl("ch-sd"));
  EXPECT_EQ(f.lastMessage(), "Network slow, switched to SD");
  // The skipped version counts as tried as well, so it is not picked again before a reset.
  EXPECT_TRUE(s->qualityLadder()->tried().contains("ch-hd"));
  EXPECT_TRUE(s->qualityLadder()->downgradedRecently());
  // Within 30 s of a downgrade no new 45 s wait starts.
  f.buffering(false);
  // Still inside those 30 s, because the fake clock has not moved since the downgrade.
  f.buffering(true);
  EXPECT_FALSE(s->qualityLadder()->downgradeArmed());
}

TEST(QualityLadder, OnLibmpvAThrottledTopCopyStepsDownToOneThatPlays) {
  AppLocalizations::instance().setLocale({"en", ""});
  auto& media = test::TestMedia::instance();
  // The top copy arrives at about 12 kB a second, below its bitrate: it
  // keeps running dry. The lower copy arrives at full speed.
  test::TestHttpServer server;
  const std::filesystem::path top = media.longTransportStream();
  server.on("GET", "/fhd.ts", [top](const test::RecordedRequest&) {
    test::Reply reply = test::Reply::bytes(test::BodySource::file(top));
    reply.chunked = true;
    // 6 × 1024 bytes every 500 ms make 12288 bytes a second.
    reply.chunkSize = size_t{6} * 1024;
    reply.chunkDelay = 500ms;
    return reply;
  });
  server.file("/hd.ts", media.transportStream(), "video/mp2t");
  QualityScreen f;
  // Has to be set before the screen opens, since the player is created on opening.
  f.realEngine = true;
  f.versions = {qualityCopy("ch-fhd", "1080p"), qualityCopy("ch-hd", "720p")};
  f.urls = {{"ch-fhd", server.url("/fhd.ts")}, {"ch-hd", server.url("/hd.ts")}};
  enableAutoQuality("true");
  PlayerScreenState* s = f.openLive("ch-fhd");
  // Both conditions are needed: buffering before playback has started is the normal first load,
  // not a stall. The 60 s are real time, as libmpv does not follow the fake clock.
  ASSERT_TRUE(
      test::processEventsUntil([&] { return s->hasStartedPlayback() && s->isBuffering(); }, 60s))
      << "the throttled copy stalls";
  // 45 s of buffering on the screen's clock.
  f.clock.advance(45s);
  // An active id alone would only show that a switch was made; playing without buffering shows
  // that the lower copy really runs.
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return s->activeChannelId() == "ch-hd" && s->isPlaying() && !s->isBuffering(); }, 30s));
  EXPECT_EQ(s->activeStreamUrl(), server.url("/hd.ts"));
  EXPECT_EQ(f.lastMessage(), "Network slow, switched to 720p");
  EXPECT_EQ(s->qualityLadder()->origin(), "ch-fhd");
}

TEST(QualityLadder, NothingSwitchesWithoutTheExactPreferenceOrForAFilm) {
  // The preference must be exactly "true": an unset value, another word and another case all leave
  // the ladder off. The last case has the right value but is a film.
  struct Case {
    const char* preference;  // nullptr: unset
    bool film;
  } cases[] = {{nullptr, false}, {"yes", false}, {"TRUE", false}, {"true", true}};
  for (const Case& c : cases) {
    // A new screen for each case clears the storage, so the unset case really is unset and no
    // value carries over to the next one.
    QualityScreen f;
    f.versions = {qualityCopy("ch-fhd", "1080p"), qualityCopy("ch-hd", "720p")};
    if (c.preference) enableAutoQuality(c.preference);
    PlayerScreenState* s = c.film ? f.openFilm("ch-fhd") : f.openLive("ch-fhd");
    const size_t opens = f.engine->opens.size();
    f.buffering(true);
    f.advance(50s);
    // A film has no ladder at all.
    const PlayerQualityLadder* ladder = s->qualityLadder();
    EXPECT_FALSE(ladder && ladder->autoQualitySwitch()) << (c.preference ? c.preference : "unset");
    EXPECT_FALSE(ladder && ladder->origin());
    // Looks at the opens made after the first one. Opening the same copy again is allowed during a
    // long stall; opening the lower one is not.
    for (size_t i = opens; i < f.engine->opens.size(); ++i) {
      EXPECT_NE(f.engine->opens[i].url, qualityCopyUrl("ch-hd"));
    }
  }
}

// ---- The picker ----

TEST(QualityPicker, OrdersByQualityThenSourcePriorityThenName) {
  struct Case {
    std::vector<QualityVariant> in;
    // In the second case s2 has priority 1, so "b" leads. s1 and s3 share priority 2 and fall back
    // to the names, "B" before "Y", giving "c" then "d". s9 has no priority and comes last
    // although its name is "A".
    std::map<std::string, int64_t> order;
    std::vector<std::string> ids;
  } cases[] = {
      {{qualityCopy("sd", "SD"), qualityCopy("other", "Radio"), qualityCopy("720", "720p"),
        qualityCopy("hd", "HD"), qualityCopy("1080", "1080p"), qualityCopy("fhd", "FHD"),
        qualityCopy("hevc", "HEVC"), qualityCopy("4k", "4K"), qualityCopy("4khdr", "4K HDR")},
       {},
       {"4khdr", "4k", "hevc", "1080", "fhd", "720", "hd", "sd", "other"}},
      // Equal qualities: source priority, sources without one last, then name.
      {{qualityCopy("c", "HD", "s3", "B"), qualityCopy("a", "HD", "s9", "A"),
        qualityCopy("b", "HD", "s2", "Z"), qualityCopy("d", "HD", "s1", "Y")},
       {{"s1", 2}, {"s2", 1}, {"s3", 2}},
       {"b", "c", "d", "a"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> ids;
    for (const QualityVariant& v : PlayerQualitySwitch::sortForPicker(c.in, c.order)) {
      ids.push_back(v.channelId);
    }
    EXPECT_EQ(ids, c.ids);
  }
  // Lower-case text is ranked too, and ranks can be fractions: kept as an integer, 0.25 would
  // become 0.
  EXPECT_EQ(pickerQualityRank("4k hdr10+"), 0.25);
}

// ---- Switching ----

TEST(QualitySwitch, AFilmSwitchKeepsItsPositionAndChoosingTheCurrentRowDoesNothing) {
  QualityScreen f;
  f.versions = {qualityCopy("film-a", "720p", "s1", "Film"),
                qualityCopy("film-b", "1080p", "s2", "Film")};
  // The last-watched version is stored under this id and type, the pair the final two checks ask
  // for.
  f.identity = {{"tmdb_id", 603}, {"content_type", "movie"}};
  PlayerScreenState* s = f.openFilm("film-a");
  emit f.engine->durationChanged(std::chrono::duration_cast<Duration>(7200s));
  // This position has to be known before the switch, as it is where the new copy must resume.
  emit f.engine->positionChanged(std::chrono::duration_cast<Duration>(600s));
  f.settle();
  s->qualitySwitch()->loadVariants();
  f.settle();
  EXPECT_TRUE(s->qualitySwitch()->hasQualityVariants());

  // The picker: 1080p first, the playing copy marked.
  detach(s->qualitySwitch()->showQualityPicker(), "t");
  f.settle();
  ASSERT_EQ(s->panels()->kind(), PlayerPanels::Kind::Quality);
  ASSERT_EQ(s->qualitySwitch()->rows()->count(), 2);
  EXPECT_EQ(s->qualitySwitch()->rows()->rows()[0].label, "1080p · Source s2");
  // The 720p copy is playing and sorts below 1080p, so the marked row is 1, and focus starts there
  // too.
  EXPECT_EQ(s->qualitySwitch()->rows()->selectedRow(), 1);
  EXPECT_EQ(s->qualitySwitch()->initialFocusRow(), 1);
  const size_t opens = f.engine->opens.size();
  // Row 1 is the copy already playing: the panel closes, but nothing is opened again.
  s->qualitySwitch()->choose(1);
  f.settle();
  EXPECT_FALSE(s->panels()->open());
  EXPECT_EQ(f.engine->opens.size(), opens) << "the current row changes nothing";

  detach(s->qualitySwitch()->showQualityPicker(), "t");
  f.settle();
  s->qualitySwitch()->choose(0);
  f.settle();
  ASSERT_EQ(f.lastOpen(), qualityCopyUrl("film-b"));
  // The switched stream must carry the player's User-Agent header, not just the new URL.
  EXPECT_EQ(f.engine->opens.back().headers.get("User-Agent"), "VLC/3.0.20");
  EXPECT_EQ(s->activeChannelId(), "film-b");
  EXPECT_EQ(s->activeSourceName(), "Source s2");
  EXPECT_EQ(s->versions().activeQualityLabel(), "1080p");
  // 799 ms and then 1 ms show that the seek comes at 800 ms after the switch, not earlier, and
  // that it happens once.
  f.advance(799ms);
  EXPECT_TRUE(f.engine->seeks.empty());
  f.advance(1ms);
  ASSERT_EQ(f.engine->seeks.size(), 1u);
  EXPECT_EQ(f.engine->seeks[0], std::chrono::duration_cast<Duration>(600s));
  EXPECT_EQ(await(TokenStorage::getLastWatchedVariantForTmdb(603, "movie")), "film-b");
  EXPECT_EQ(await(TokenStorage::getLastWatchedQualityForTmdb(603, "movie")), "1080p");
}

using QualitySlotBackend = test::StreamSlotBackend;

TEST(QualitySwitch, ALiveSwitchMovesTheSlotStoresTheChoiceAndDoesNotSeek) {
  // Declared before the screen, whose destructor still stops the stream through the service built
  // on this backend.
  QualitySlotBackend b;
  QualityScreen f;
  f.slotService = b.service(f.clock);
  f.versions = {qualityCopy("ch-fhd", "FHD", "s1"), qualityCopy("ch-hd", "HD", "s2")};
  PlayerScreenState* s = f.openLive("ch-fhd");
  // The first slot must be registered before the switch begins; otherwise the order of the
  // recorded calls would depend on timing.
  ASSERT_TRUE(test::processEventsUntil([&] { return b.slotRecord().size() == 1; }));
  detach(s->qualitySwitch()->switchLiveQualityVariant(f.versions[1]), "t");
  ASSERT_TRUE(test::processEventsUntil([&] { return f.lastOpen() == qualityCopyUrl("ch-hd"); }));
  f.settle();
  // The old slot is stopped before the new one is started, so the two copies do not hold slots at
  // the same time.
  EXPECT_EQ(b.slotRecord(), (std::vector<std::string>{"start ch-fhd", "stop", "start ch-hd"}));
  // The last call is the start for ch-hd. Its source must be the new version's s2, although the
  // screen was opened on s1.
  const nlohmann::json start = nlohmann::json::parse(b.backend->calls().back().body);
  EXPECT_EQ(start.value("source_id", ""), "s2");
  EXPECT_EQ(s->activeChannelId(), "ch-hd");
  f.advance(1s);
  EXPECT_TRUE(f.engine->seeks.empty());
  const std::optional<LiveQualityPreference> stored =
      await(TokenStorage::getLiveQualityPreference("news"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->quality, "HD");
  EXPECT_EQ(stored->sourceId, "s2");
  // The stored form is the quality and the source id joined by "|".
  EXPECT_EQ(await(TokenStorage::getPref("live_quality_news")), "HD|s2");
}

TEST(QualitySwitch, ARefusedSwitchKeepsTheOldCopyPlayingWithItsSlotRegisteredAgain) {
  QualitySlotBackend b;
  QualityScreen f;
  f.slotService = b.service(f.clock);
  f.versions = {qualityCopy("film-a", "720p", "s1", "Film"),
                qualityCopy("film-b", "1080p", "s2", "Film")};
  PlayerScreenState* s = f.openFilm("film-a");
  ASSERT_TRUE(test::processEventsUntil([&] { return b.slotRecord().size() == 1; }));
  // The fault applies once: it refuses the start for film-b, while the start that registers film-a
  // again goes through.
  b.backend->script("POST", "/streams/start",
                    standin::Fault{.status = 409, .body = {{"no_source_free", true}}, .times = 1});
  const size_t opens = f.engine->opens.size();
  detach(s->qualitySwitch()->switchQualityVariant(f.versions[1]), "t");
  // Four records: the first start, the stop, the refused start and the renewed one. Waiting for
  // fewer would check the result before the old slot is back.
  ASSERT_TRUE(test::processEventsUntil([&] { return b.slotRecord().size() == 4; }));
  f.settle();
  EXPECT_EQ(b.slotRecord(),
            (std::vector<std::string>{"start film-a", "stop", "start film-b", "start film-a"}));
  EXPECT_EQ(f.engine->opens.size(), opens);
  EXPECT_EQ(s->activeChannelId(), "film-a");
  // The heartbeat runs for a held slot, so it tells a renewed registration from a start that was
  // merely attempted.
  EXPECT_TRUE(test::processEventsUntil([&] { return f.slotService->heartbeatRunning(); }))
      << "the copy that plays holds its slot again";
}

TEST(QualitySwitch, ADeclinedExternalUseQuestionKeepsTheOldCopyWithItsSlotRegisteredAgain) {
  QualitySlotBackend b;
  QualityScreen f;
  f.slotService = b.service(f.clock);
  // Set before opening, because services() decides then whether to offer credentials.
  f.xtreamSources = true;
  f.versions = {qualityCopy("film-a", "720p", "s1", "Film"),
                qualityCopy("film-b", "1080p", "s2", "Film")};
  PlayerScreenState* s = f.openFilm("film-a");
  ASSERT_TRUE(test::processEventsUntil([&] { return b.slotRecord().size() == 1; }));
  // Turned on after film-a has its slot, so the question is raised by the switch and not by the
  // first open.
  b.accountInUse = true;
  const size_t opens = f.engine->opens.size();
  detach(s->qualitySwitch()->switchQualityVariant(f.versions[1]), "t");
  ASSERT_TRUE(test::processEventsUntil([&] { return s->externalUseDialog()->visible(); }));
  s->externalUseDialog()->answer(false);
  // Three records here, not four: after the answer "no", film-b never asks for a slot and film-a
  // is registered again straight away.
  ASSERT_TRUE(test::processEventsUntil([&] { return b.slotRecord().size() == 3; }));
  f.settle();
  EXPECT_EQ(b.slotRecord(), (std::vector<std::string>{"start film-a", "stop", "start film-a"}));
  EXPECT_EQ(f.engine->opens.size(), opens);
  EXPECT_EQ(s->activeChannelId(), "film-a");
  EXPECT_TRUE(test::processEventsUntil([&] { return f.slotService->heartbeatRunning(); }));
}

// ---- Add-on streams ----

StremioStreamEntry qualityAddonStream(std::string url, std::string name,
                                      std::optional<std::string> infoHash = std::nullopt) {
  StremioStreamEntry e;
  // This id becomes the middle part of the version's channel id, as in "stremio:inst-1:abc".
  e.addonEntryId = "inst-1";
  // Also the label of last resort: a stream with neither name, title nor description is shown as
  // "Streams".
  e.addonName = "Streams";
  // An empty URL makes a stream that cannot be played directly; such entries usually come with an
  // info hash here.
  e.stream.url = std::move(url);
  e.stream.name = std::move(name);
  e.stream.infoHash = std::move(infoHash);
  return e;
}

TEST(AddonStreams, VersionsFromStreamTexts) {
  struct Case {
    // Quality is read from all three texts together: "Film" with the title "UHD HDR10+" gives "4K
    // HDR10+". When no quality is found, the label falls back to the name, so "Film HDR" stays
    // "Film HDR" with an empty quality.
    std::optional<std::string> name, title, description;
    // The label is the quality followed by feature tags in a fixed order, not that of the text:
    // "480p REMASTERED TrueHD" gives "SD · TrueHD · Remastered".
    std::string quality, label;
  } cases[] = {
      {"[RD+] Torrentio 4K", std::nullopt, "2160p HDR10 Dolby Vision Atmos", "4K DV",
       "4K DV · DV · HDR · Atmos"},
      {"Film", std::nullopt, "DVD rip", "", "Film"},
      {"Film HDR", std::nullopt, std::nullopt, "", "Film HDR"},
      {std::nullopt, std::nullopt, std::nullopt, "", "Streams"},
      {"Web 1080p", std::nullopt, "WEB-DL", "1080p", "1080p"},
      {"[RD] Film 4K", std::nullopt, "2160p HDR10 Dolby Vision Atmos", "4K DV",
       "4K DV · DV · HDR · Atmos"},
      {"Film", "UHD HDR10+", std::nullopt, "4K HDR10+", "4K HDR10+"},
      {"[A] [B] Film", std::nullopt, "480p REMASTERED TrueHD", "SD", "SD · TrueHD · Remastered"},
      {std::nullopt, "Film", "BluRay Remastered", "BluRay", "BluRay · Remastered"},
      // "HD" after a dash is a lone "HD": the 720p rule answers first.
      {"Film", std::nullopt, "DTS-HD", "720p", "720p · DTS-HD"},
      {"HDTV", std::nullopt, std::nullopt, "", "HDTV"},
      {"Film HD", std::nullopt, std::nullopt, "720p", "720p"},
  };
  for (const Case& c : cases) {
    StremioStreamEntry e = qualityAddonStream("http://a.test/1.mkv", "");
    // Overwrites the helper's name, because a case may need it to be absent and not just empty.
    e.stream.name = c.name;
    e.stream.title = c.title;
    e.stream.description = c.description;
    const QualityVariant v = QualityVariant::fromStremio(e);
    EXPECT_EQ(v.quality, c.quality) << c.label;
    EXPECT_EQ(v.name, c.label);
    EXPECT_EQ(v.kind, "stremio");
  }
  // Without a URL the info hash identifies the stream, so two names for the same hash share one
  // channel id.
  const QualityVariant a = QualityVariant::fromStremio(qualityAddonStream("", "A", "abc"));
  const QualityVariant b = QualityVariant::fromStremio(qualityAddonStream("", "B", "abc"));
  EXPECT_EQ(a.channelId, "stremio:inst-1:abc");
  EXPECT_EQ(a.channelId, b.channelId);
  EXPECT_TRUE(a.needsDebrid);
}

TEST(AddonStreams, ThePickerNeedsTwoPlayableStreamsAndIdsAreReadWithoutNeedlessLookups) {
  QualityScreen f;
  // Two entries but one URL: the title is offered as having versions, yet the picker must stay
  // closed because the hash-only stream does not count as playable.
  f.addonEntries = {qualityAddonStream("http://a.test/1.mkv", "1080p"),
                    qualityAddonStream("", "4K", "hash")};
  PlayerScreen film;
  film.streamUrl = "http://a.test/0.mkv";
  // The IMDb id is already in the channel id, so the recorded queries hold one stream lookup and
  // no "imdb" lookup before it.
  film.channelId = "imdb:tt0133093";
  film.title = "Film";
  film.stremioStream = true;
  PlayerScreenState* s = f.open(film);
  EXPECT_TRUE(s->qualitySwitch()->hasQualityVariants());
  await(s->addonStreams()->showStremioQualityPicker());
  EXPECT_FALSE(s->panels()->open()) << "one playable stream";
  EXPECT_EQ(f.addonQueries, (std::vector<std::string>{"movie tt0133093"}));

  // Two playable streams: the picker opens with no current row.
  f.addonEntries.push_back(qualityAddonStream("http://a.test/2.mkv", "720p"));
  detach(s->addonStreams()->showStremioQualityPicker(), "t");
  f.settle();
  ASSERT_EQ(s->panels()->kind(), PlayerPanels::Kind::Quality);
  // Three entries give two rows, as the hash-only one is left out: 1080p in row 0 and 720p in row
  // 1.
  EXPECT_EQ(s->qualitySwitch()->rows()->count(), 2);
  // The film plays 0.mkv, which is none of the listed streams, so no row is marked.
  EXPECT_EQ(s->qualitySwitch()->rows()->selectedRow(), -1);
  s->qualitySwitch()->choose(1);
  f.settle();
  EXPECT_EQ(f.lastOpen(), "http://a.test/2.mkv");

  // Episode ids: five parts with whole numbers, else no streams and no lookup.
  EXPECT_FALSE(PlayerAddonStreams::parseEpisodeId("stremio:ep:tt1:2"));
  EXPECT_FALSE(PlayerAddonStreams::parseEpisodeId("stremio:ep:tt1:x:3"));
  // Parts after the fifth are ignored: this reads as item tt1, season 2, episode 3.
  const auto ref = PlayerAddonStreams::parseEpisodeId("stremio:ep:tt1:2:3:extra");
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->itemId, "tt1");
  EXPECT_EQ(ref->episode, 3);
  struct Case {
    // "film-42" carries no IMDb id, so the TMDB id 42 is looked up first and its answer, tt42, is
    // used for the streams. The incomplete episode id must not fall back to a film lookup.
    std::string channelId;
    std::vector<std::string> queries;
  } cases[] = {{"stremio:ep:tt9:1", {}},
               {"stremio:ep:tt9:1:4", {"episode tt9 1 4"}},
               {"stremio:tt7", {"movie tt7"}},
               {"film-42", {"imdb 42", "movie tt42"}}};
  for (const Case& c : cases) {
    QualityScreen g;
    // Given to all cases, so that a needless "imdb" lookup would show up in those whose channel id
    // already has the answer.
    g.identity = {{"tmdb_id", 42}, {"content_type", "movie"}};
    PlayerScreen screen;
    screen.streamUrl = "http://a.test/0.mkv";
    screen.channelId = c.channelId;
    screen.stremioStream = true;
    PlayerScreenState* t = g.open(screen);
    const std::vector<StremioStreamEntry> entries =
        await(t->addonStreams()->resolveStremioQualityStreams());
    EXPECT_EQ(g.addonQueries, c.queries) << c.channelId;
  }
}

TEST(AddonStreams, TheSheetFocusesItsFirstRowInTvModeOnlyAndAnswersAPlayableChoice) {
  for (bool tv : {false, true}) {
    QualityScreen f;
    f.tvMode = tv;
    PlayerScreenState* s = f.openFilm();
    std::optional<StremioStreamEntry> answer;
    // Kept apart from `answer`, which is also empty while the sheet is still waiting.
    bool done = false;
    std::vector<StremioStreamEntry> entries{qualityAddonStream("", "Cached", "h"),
                                            qualityAddonStream("http://a.test/1.mkv", "Direct")};
    // The lambda captures nothing and takes everything as parameters: these are kept in the
    // coroutine's frame, whereas captures would live in the lambda object. The two pointers refer
    // to locals of this loop pass, so the task has to finish within it.
    auto run = [](PlayerAddonStreams* streams, std::vector<StremioStreamEntry> entries,
                  std::optional<StremioStreamEntry>* answer, bool* done) -> QCoro::Task<void> {
      auto showing = streams->showStremioQualitySheet(std::move(entries));
      *answer = co_await std::move(showing);
      *done = true;
    };
    detach(run(s->addonStreams(), entries, &answer, &done), "t");
    f.settle();
    ASSERT_TRUE(s->addonStreams()->sheetOpen());
    StremioStreamPickerModel* picker = s->addonStreams()->picker();
    // -1 means that no row takes the focus when the sheet opens.
    EXPECT_EQ(picker->initialFocusRow(), tv ? 0 : -1);
    ASSERT_EQ(picker->rowCount(), 2);
    EXPECT_FALSE(picker->data(picker->index(0), StremioStreamPickerModel::PlayableRole).toBool());
    EXPECT_EQ(picker->data(picker->index(1), StremioStreamPickerModel::NameRole).toString(),
              "Direct");
    // Row 0 has only a hash, so the choice is ignored and the task goes on waiting; the choice of
    // row 1 is what ends it.
    s->addonStreams()->chooseSheetRow(0);
    EXPECT_TRUE(s->addonStreams()->sheetOpen()) << "a stream without a URL cannot be chosen";
    s->addonStreams()->chooseSheetRow(1);
    f.settle();
    ASSERT_TRUE(done);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->stream.url, "http://a.test/1.mkv");
  }
}

}  // namespace
}  // namespace ombrix
