/*
 * Checks how the observer finds a series' origins and collects episode keys from them: a panel's
 * series info, playlist row names, or add-on metadata and streams. ObserverWorld feeds it through
 * callbacks over its own fields, so a test changes a field and the next call sees it. Panel and
 * add-on requests go over HTTP to local servers, while time, leases and playlist syncs are faked.
 * The queue and the observer share one fake clock, so a pause set by one check still holds at the
 * next.
 */
#include "core/series_freshness/series_origin_observer.h"

#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "core/series_freshness/series_check_request_queue.h"
#include "core/sources/sync_failure.h"
#include "core/stremio/stremio_addon_client.h"
#include "fixtures/test_http_server.h"
#include "support/test_support.h"
#include "xtream_panel.h"

namespace ombrix {
namespace {

using nlohmann::json;
using std::chrono::seconds;
using test::await;

// Leases in memory, with the rules of the lease rows.
class MemoryLeaseStore final : public SeriesCheckRequestStore {
 public:
  QCoro::Task<std::optional<SeriesCheckReservation>> read(std::string host) override {
    const auto it = leases.find(host);
    if (it == leases.end()) co_return std::nullopt;
    co_return SeriesCheckReservation(it->second);
  }
  QCoro::Task<bool> reserve(std::string host, DateTime now,
                            SeriesCheckReservation reservation) override {
    const auto it = leases.find(host);
    // A lease blocks only while its end lies after now: one until 12:02 refuses at 12:01 and can
    // be replaced at 12:02. An unknown host is free.
    if (it != leases.end() && it->second.until > now) co_return false;
    leases[host] = std::move(reservation);
    co_return true;
  }
  QCoro::Task<void> finish(std::string host, SeriesCheckReservation expected,
                           SeriesCheckReservation replacement) override {
    // Compare and swap: the lease is replaced only while it is still the one the caller reserved,
    // so a late finish cannot overwrite a lease taken by another check since.
    if (leases[host] == expected) leases[host] = std::move(replacement);
    co_return;
  }
  std::map<std::string, SeriesCheckReservation> leases;
};

// No test here loads this URL: playlist syncs go to ObserverWorld::sync, and panel requests use
// the host from the credentials.
Source source(std::string id, SourceKind kind, bool active) {
  Source s;
  s.id = std::move(id);
  s.sourceType = kind;
  s.isActive = active;
  s.url = "http://127.0.0.1:9/playlist.m3u";
  return s;
}

// Panel rows carry an xtreamId, playlist rows none. The raw name matters to the playlist origin,
// which reads season and episode from it.
LocalChannel seriesRow(std::string sourceId, std::optional<int64_t> xtreamId, std::string ref,
                       std::string rawName = "Row") {
  LocalChannel row;
  row.sourceId = std::move(sourceId);
  row.xtreamId = xtreamId;
  row.sourceLocalRef = std::move(ref);
  row.rawName = std::move(rawName);
  return row;
}

// The resources decide the add-on's part, "stream" for playable episodes and "meta" for the
// episode list. Ids must begin with "tt", as the ones used in the tests do.
StremioAddonEntry addon(std::string id, std::string transportUrl,
                        std::vector<std::string> resources, bool enabled = true) {
  StremioAddonEntry entry;
  entry.id = std::move(id);
  entry.transportUrl = std::move(transportUrl);
  entry.manifest.types = {"series"};
  entry.manifest.resources = std::move(resources);
  entry.manifest.idPrefixes = {"tt"};
  entry.isEnabled = enabled;
  return entry;
}

// The observer over fake reads and real servers: the stand-in panel and a
// local add-on.
class ObserverWorld {
 public:
  ObserverWorld() {
    tools::XtreamPanelOptions panelOptions;
    panelOptions.liveCount = 1;
    panelOptions.movieCount = 1;
    panelOptions.seriesCount = 2;
    panelOptions.categoryCount = 1;
    panel = std::make_unique<tools::XtreamPanel>(panelOptions);
    // The queue's wait moves the fake clock on and returns at once, so spacing between requests
    // costs no real time while lease ends still come nearer.
    queue = std::make_shared<SeriesCheckRequestQueue>(
        store, clock, [this]() -> QCoro::Task<bool> { co_return enabled; },
        [this](Millis d) -> QCoro::Task<void> {
          clock.advance(d);
          co_return;
        });
  }

  // The callbacks read the fields when called, not when built, so a test may change sources,
  // add-ons or flags after making its observer. They hold this, so the world must outlive the
  // observer and must not move.
  SeriesOriginServices services() {
    SeriesOriginServices s;
    s.sources = [this]() -> QCoro::Task<std::vector<Source>> {
      co_return std::vector<Source>(sources);
    };
    s.currentProfileId = []() -> QCoro::Task<std::string> { co_return std::string("profile"); };
    s.xtreamCredentials =
        [this](std::string, std::string sourceId) -> QCoro::Task<std::optional<XtreamCredentials>> {
      // Credentials exist for the id "panel" alone; any other panel source, such as "nocreds", is
      // known but cannot be asked.
      if (sourceId != "panel") co_return std::nullopt;
      // The added slash makes the request URL depend on the observer coping with a host that ends
      // in one.
      co_return XtreamCredentials{panel->baseUrl() + "/", "demo", "demo", ""};
    };
    // Ignores the series asked for and returns all rows, so a test should fill in rows of one
    // series only.
    s.seriesRows = [this](int64_t) -> QCoro::Task<std::vector<LocalChannel>> {
      co_return std::vector<LocalChannel>(rows);
    };
    s.addons = [this]() -> QCoro::Task<std::vector<StremioAddonEntry>> {
      co_return std::vector<StremioAddonEntry>(addons);
    };
    s.imdbId = [this](int64_t) -> QCoro::Task<std::string> {
      // Counted so that a test can prove that no lookup was made.
      ++imdbLookups;
      co_return std::string(imdbId);
    };
    s.syncSeries = [this](std::string sourceId, const std::string&, CancelToken token) {
      return sync(std::move(sourceId), std::move(token));
    };
    s.isEnabled = [this]() -> QCoro::Task<bool> { co_return enabled; };
    s.addonClient = std::make_shared<StremioAddonClient>();
    s.queue = queue;
    s.clock = &clock;
    return s;
  }

  QCoro::Task<void> sync(std::string sourceId, CancelToken token) {
    // Recorded before the sync can hang or fail, so an entry in synced also tells that a sync has
    // begun.
    synced.push_back(sourceId);
    if (syncHangs) {
      // An hour of fake time, longer than the observer's limit; the token is what can end it
      // sooner.
      auto waiting = clock.delay(std::chrono::hours(1), token);
      co_await std::move(waiting);
    }
    if (syncFails)
      throw SyncFailure("provider", "Provider returned an unexpected HTTP status.", 500);
  }

  SeriesFreshness series(int64_t tmdbId) const {
    SeriesFreshness s;
    s.tmdbId = tmdbId;
    return s;
  }

  FakeClock clock{DateTime::utc(2026, 5, 10, 12).toLocal()};
  std::unique_ptr<tools::XtreamPanel> panel;
  test::TestHttpServer addonServer;
  std::shared_ptr<MemoryLeaseStore> store = std::make_shared<MemoryLeaseStore>();
  std::shared_ptr<SeriesCheckRequestQueue> queue;
  bool enabled = true;
  std::vector<Source> sources;
  std::vector<LocalChannel> rows;
  std::vector<StremioAddonEntry> addons;
  std::string imdbId;
  int imdbLookups = 0;
  std::vector<std::string> synced;
  bool syncHangs = false;
  bool syncFails = false;
};

TEST(ParseXtreamEpisodeKeys, ReadsSeasonListsAndRefusesMissingOrEmptyInventories) {
  // Keys are "season:episode", and numbers written as text count like plain ones: "1" and "2" give
  // 1:2. The empty season 2 adds nothing and is accepted because season 1 has episodes.
  EXPECT_EQ(parseXtreamEpisodeKeys(
                json::parse(R"({"episodes":{"1":[{"season":"1","episode_num":"2","id":"55"},)"
                            R"({"season":1,"episode_num":3,"id":"56"}],"2":[]}})")),
            (std::set<std::string>{"1:2", "1:3"}));
  // A list of seasons (and loose episodes); "episode_number" only when
  // "episode_num" is absent or null; episodes without an id are left out.
  EXPECT_EQ(parseXtreamEpisodeKeys(json::parse(
                R"({"episodes":[[{"season":2,"episode_num":null,"episode_number":4,"id":9}],)"
                R"({"season":3,"episode_num":1,"episode_number":8,"id":"x"},)"
                R"({"season":3,"episode_num":2}]})")),
            (std::set<std::string>{"2:4", "3:1"}));
  struct Case {
    const char* body;
    const char* message;
  };
  // "Missing" covers a body that is no object and an "episodes" value that is absent or plain
  // text. "Empty" means that no usable key is left, so a lone episode of season 0 counts as empty
  // too. Both throw, which keeps a bad reply from passing for a series without episodes.
  for (const Case& c : std::vector<Case>{
           {R"({"info":{}})", "Xtream episode inventory is missing"},
           {R"({"episodes":"none"})", "Xtream episode inventory is missing"},
           {R"([])", "Xtream episode inventory is missing"},
           {R"({"episodes":{"1":[],"2":[]}})", "Xtream episode inventory is empty"},
           {R"({"episodes":{"1":[{"season":0,"episode_num":1,"id":"1"}]}})",
            "Xtream episode inventory is empty"},
       }) {
    try {
      parseXtreamEpisodeKeys(json::parse(c.body));
      ADD_FAILURE() << c.body;
    } catch (const FormatException& e) {
      EXPECT_STREQ(e.what(), c.message) << c.body;
    }
  }
}

TEST(SeriesOriginObserver, ResolvesOneOriginPerPanelSeriesPlaylistAndAddon) {
  ObserverWorld world;
  world.sources = {source("panel", SourceKind::xtream, true), source("off", SourceKind::m3u, false),
                   source("list", SourceKind::m3u, true)};
  // The two panel rows share id 41 and fold into one origin, as do the two rows of "list". The row
  // of "off" falls away because its source is inactive, and that of "gone" because no source has
  // that id.
  world.rows = {seriesRow("panel", 41, "a"),          seriesRow("panel", 41, "b"),
                seriesRow("off", std::nullopt, "c"),  seriesRow("list", std::nullopt, "d"),
                seriesRow("list", std::nullopt, "e"), seriesRow("gone", 5, "f")};
  SeriesOriginObserver observer(world.services());

  // No enabled add-on: no IMDb lookup.
  world.addons = {addon("a1", "http://x/manifest.json", {"stream"}, false)};
  auto origins = await(observer.resolveLocalOrigins(world.series(1399)));
  ASSERT_EQ(origins.size(), 2u);
  EXPECT_EQ(origins[0].identity(), "xtream:panel:41");
  EXPECT_EQ(origins[1].identity(), "m3u:list:1399");  // the TMDB id, not the episode rows
  EXPECT_EQ(world.imdbLookups, 0);

  // An unknown IMDb id makes no add-on origin; a known one one per add-on
  // that streams series for it.
  world.addons = {addon("a1", "http://x/manifest.json", {"stream"}),
                  addon("a2", "http://y/manifest.json", {"meta"})};
  EXPECT_EQ(await(observer.resolveLocalOrigins(world.series(1399))).size(), 2u);
  // With the id known, a1 gives the third origin; a2 offers metadata but no streams and gives
  // none.
  world.imdbId = "tt0944947";
  origins = await(observer.resolveLocalOrigins(world.series(1399)));
  ASSERT_EQ(origins.size(), 3u);
  EXPECT_EQ(origins[2].identity(), "stremio:a1:tt0944947");
}

TEST(SeriesOriginObserver, XtreamOriginAsksThePanelOnceAndPausesOnARateLimit) {
  ObserverWorld world;
  world.sources = {source("panel", SourceKind::xtream, true),
                   source("list", SourceKind::m3u, true)};
  SeriesOriginObserver observer(world.services());
  // The id is taken from the panel's own catalogue, so the request below names a series that the
  // panel knows.
  const std::string seriesId = std::to_string(world.panel->catalogue().series(0).id);
  const SeriesOrigin origin{"xtream", "panel", seriesId, {}};
  // Two seasons of three episodes come back from a single request.
  EXPECT_EQ(await(observer.observeOrigin(world.series(1), origin, std::nullopt, {})),
            (std::set<std::string>{"1:1", "1:2", "1:3", "2:1", "2:2", "2:3"}));
  EXPECT_EQ(world.panel->requestCount("get_series_info"), 1u);

  // A 429 reaches the queue with its Retry-After: the host is paused and the
  // next check fails at once without a request.
  world.panel->rateLimit("get_series_info", 120);
  // The rate-limited check itself fails as a SyncFailure, since its request did go out; the one
  // after it is held back by the queue and fails with another type.
  EXPECT_THROW(await(observer.observeOrigin(world.series(1), origin, std::nullopt, {})),
               SyncFailure);
  EXPECT_THROW(await(observer.observeOrigin(world.series(1), origin, std::nullopt, {})),
               SeriesCheckDeferred);
  // One request for the good check and one for the 429; the deferred check adds none.
  EXPECT_EQ(world.panel->requestCount("get_series_info"), 2u);

  // "list" exists but is a playlist, and "missing" is no source at all. Both end in the same
  // message, before any credentials matter.
  for (const auto& [origin, message] : std::vector<std::pair<SeriesOrigin, std::string>>{
           {{"xtream", "list", "1", {}}, "Xtream source unavailable"},
           {{"xtream", "missing", "1", {}}, "Xtream source unavailable"},
       }) {
    try {
      await(observer.observeOrigin(world.series(1), origin, std::nullopt, {}));
      ADD_FAILURE() << message;
    } catch (const StateError& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
  // This source is an active panel and passes the source check, so the failure comes from the
  // credentials callback finding none.
  world.sources.push_back(source("nocreds", SourceKind::xtream, true));
  EXPECT_THROW(await(observer.observeOrigin(world.series(1), {"xtream", "nocreds", "1", {}},
                                            std::nullopt, {})),
               StateError);
  // A kind the observer has no way to read ends in a std::logic_error, not in an empty set.
  EXPECT_THROW(
      await(observer.observeOrigin(world.series(1), {"web", "x", "1", {}}, std::nullopt, {})),
      std::logic_error);
}

TEST(SeriesOriginObserver, PlaylistOriginReadsItsOwnRowsNames) {
  ObserverWorld world;
  // "S01E02" gives 1:2 and "s2e10" gives 2:10, so letter case and leading zeros do not matter.
  // Season 0 is left out, and the last row belongs to another source. No source is registered,
  // which shows that this path needs the rows alone.
  world.rows = {seriesRow("list", std::nullopt, "a", "Show S01E02"),
                seriesRow("list", std::nullopt, "b", "Show s2e10"),
                seriesRow("list", std::nullopt, "c", "Show S00E01"),
                seriesRow("other", std::nullopt, "d", "Show S03E01")};
  SeriesOriginObserver observer(world.services());
  EXPECT_EQ(
      await(observer.observeOrigin(world.series(7), {"m3u", "list", "7", {}}, std::nullopt, {})),
      (std::set<std::string>{"1:2", "2:10"}));
}

TEST(SeriesOriginObserver, AddonOriginCountsReleasedEpisodesWithPlayableStreams) {
  ObserverWorld world;
  // Against the clock's 10 May at noon UTC: 1:1 has a stream and counts, 1:2 counts as already
  // known, and 1:3 has an empty stream list and does not. 1:4 has no id, so its stream is asked
  // for as tt1:1:4, built from the series id. 1:5 comes out the next day, and the season 0 entry
  // is skipped.
  const json meta = {
      {"meta",
       {{"id", "tt1"},
        {"videos",
         {{{"id", "tt1:1:1"}, {"season", 1}, {"episode", 1}},
          {{"id", "tt1:1:2"}, {"season", 1}, {"episode", 2}},
          {{"id", "tt1:1:3"}, {"season", 1}, {"episode", 3}},
          {{"season", 1}, {"episode", 4}, {"released", "2026-05-01T00:00:00Z"}},
          {{"id", "tt1:1:5"}, {"season", 1}, {"episode", 5}, {"released", "2026-05-11T00:00:00Z"}},
          {{"id", "tt1:0:1"}, {"season", 0}, {"episode", 1}}}}}}};
  world.addonServer.json("/meta/series/tt1.json", meta);
  const json playable = {{"streams", {{{"url", "http://media/1.mp4"}}}}};
  const json none = {{"streams", json::array()}};
  world.addonServer.json("/stream/series/tt1:1:1.json", playable);
  world.addonServer.json("/stream/series/tt1:1:3.json", none);
  world.addonServer.json("/stream/series/tt1:1:4.json", playable);
  // The origin's own add-on serves streams only; another one the metadata.
  world.addons = {addon("own", world.addonServer.url("/manifest.json"), {"stream"}),
                  addon("meta", world.addonServer.url("/manifest.json"), {"meta"})};
  SeriesOriginObserver observer(world.services());
  SeriesOrigin origin{"stremio", "own", "tt1", {"1:2"}};  // 1:2 the backend knows

  std::vector<std::map<std::string, bool>> saved;
  std::optional<json> savedMeta;
  // Keeps what the observer hands over as it goes; the metadata and the last map together are the
  // progress that the retry below starts from.
  SeriesFreshnessSaveProgress save = [&](std::optional<json> metadata,
                                         std::map<std::string, bool> checked) -> QCoro::Task<void> {
    savedMeta = metadata;
    saved.push_back(checked);
    co_return;
  };
  EXPECT_EQ(await(observer.observeOrigin(world.series(1), origin, std::nullopt, save)),
            (std::set<std::string>{"1:1", "1:2", "1:4"}));
  EXPECT_EQ(world.addonServer.requests("/meta/series/tt1.json").size(), 1u);
  // The key comes from the origin, so asking for its stream would be a wasted request.
  EXPECT_TRUE(world.addonServer.requests("/stream/series/tt1:1:2.json").empty());
  EXPECT_TRUE(world.addonServer.requests("/stream/series/tt1:1:5.json").empty());  // tomorrow
  ASSERT_FALSE(saved.empty());
  // An episode with an id is stored under that id, one without under "season:episode". The false
  // result is kept too, or a retry would ask for tt1:1:3 again. Known and unreleased episodes have
  // no entry, as they were not checked.
  EXPECT_EQ(saved.back(),
            (std::map<std::string, bool>{{"1:4", true}, {"tt1:1:1", true}, {"tt1:1:3", false}}));

  // A retry with the saved progress asks for nothing again.
  world.addonServer.clearRequests();
  SeriesFreshnessPendingRetry progress;
  // Both parts are needed for a silent retry: the metadata replaces the /meta/ request and the
  // checked episodes replace the /stream/ requests.
  progress.metadata = savedMeta;
  progress.checkedEpisodes = saved.back();
  EXPECT_EQ(await(observer.observeOrigin(world.series(1), origin, progress, save)),
            (std::set<std::string>{"1:1", "1:2", "1:4"}));
  EXPECT_EQ(world.addonServer.requestCount(), 0u);

  // Without metadata anywhere: a failure of its own.
  world.addons = {addon("own", world.addonServer.url("/manifest.json"), {"stream"})};
  try {
    await(observer.observeOrigin(world.series(1), origin, std::nullopt, save));
    ADD_FAILURE();
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "Series metadata unavailable");
  }
  // With no add-ons left, the origin's own one is gone as well, which is also a StateError.
  world.addons = {};
  EXPECT_THROW(await(observer.observeOrigin(world.series(1), origin, std::nullopt, save)),
               StateError);
}

TEST(SeriesOriginObserver, PlaylistRefreshMarksFailuresAndTimesOutAfterTenMinutes) {
  ObserverWorld world;
  world.sources = {source("list", SourceKind::m3u, true), source("slow", SourceKind::m3u, true)};
  SeriesOriginObserver observer(world.services());
  const std::vector<SeriesOrigin> origins = {
      {"xtream", "panel", "1", {}}, {"m3u", "list", "1", {}}, {"m3u", "missing", "1", {}}};
  // Only playlist origins take part, so the panel one is neither synced nor reported. The result
  // names failed playlists by kind and source id, without the series: "missing" has no source and
  // fails before any sync.
  EXPECT_EQ(await(observer.refreshM3uOrigins("profile", origins)),
            (std::set<std::string>{"m3u:missing"}));
  EXPECT_EQ(world.synced, (std::vector<std::string>{"list"}));

  world.syncFails = true;
  // The provider's error is turned into an entry of the set and does not reach the caller, so one
  // bad playlist does not end the refresh.
  EXPECT_EQ(await(observer.refreshM3uOrigins("profile", {{"m3u", "list", "1", {}}})),
            (std::set<std::string>{"m3u:list"}));

  // Switched off: every playlist fails without a sync.
  world.syncFails = false;
  world.synced.clear();
  world.enabled = false;
  EXPECT_EQ(await(observer.refreshM3uOrigins("profile", {{"m3u", "list", "1", {}}})),
            (std::set<std::string>{"m3u:list"}));
  EXPECT_TRUE(world.synced.empty());

  // A sync still running after 600 s is cancelled.
  world.enabled = true;
  world.syncHangs = true;
  // The task is kept and not awaited yet, because awaiting it here would block before the clock
  // can be moved.
  auto refreshing = observer.refreshM3uOrigins("profile", {{"m3u", "slow", "1", {}}});
  // Makes sure that the sync is under way before time moves, so the 600 s are spent on a running
  // sync.
  ASSERT_TRUE(test::processEventsUntil([&] { return !world.synced.empty(); }));
  // The hanging sync needs an hour, so at 600 s only the time limit can have ended it.
  world.clock.advance(std::chrono::seconds(600));
  EXPECT_EQ(await(std::move(refreshing)), (std::set<std::string>{"m3u:slow"}));
}

}  // namespace
}  // namespace ombrix
