/*
 * Runs the sync engine against two local servers: a backend that holds accounts, sources and share
 * leases, and a panel that serves channels, films and series. A test typically adds a source row
 * on the backend that points at a panel, builds the orchestrator with useStandin, syncs, then
 * checks the local database, the requests the servers counted and the printed log lines. Follow-up
 * work can go on after a sync returns, so tests pump events until a line or request shows up.
 * Tests of the backfill loop move a fake clock instead of waiting.
 */
#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "core/sync/source_access_check.h"
#include "support/backend_fixture.h"
#include "sync_fixture.h"

namespace ombrix::test {
namespace {

// End to end: the stand-in backend gives the connection data, resolves
// titles and receives the pushes; the stand-in panel serves the catalogue.
class SyncWithStandinBackend : public SyncFixture {
 protected:
  // The server has to be up before signUp, which registers over its base URL.
  void SetUp() override {
    SyncFixture::SetUp();
    server = test::startStandinBackend(test::standinTestOptions("secret"));
    userId = signUp("ada@example.com", client);
  }

  // A new account; `out` becomes a client signed in as it.
  std::string signUp(const std::string& email, std::unique_ptr<http::HttpClient>& out) {
    const test::RegisteredAccount account = test::registerAccount(server->baseUrl(), email);
    http::HttpClientOptions authed{server->baseUrl()};
    authed.headers.set("Authorization", "Bearer " + account.accessToken);
    // The token sits in the client's default headers, so whoever uses this client acts as the new
    // account. userId is left alone: a later sign-up does not change who owns the sources that
    // xtreamSource inserts.
    out = std::make_unique<http::HttpClient>(authed);
    return account.userId;
  }

  std::string xtreamSource(const tools::XtreamPanel& panel) {
    return standin::insertSource(server->db(), userId,
                                 {{"xtream_host", panel.baseUrl()},
                                  {"xtream_username", "demo"},
                                  {"xtream_password", "demo"}});
  }

  void useStandin(Clock* clock = nullptr) {
    SyncOrchestratorSettings settings;
    settings.clock = clock;
    settings.workspaceRoot = (dbFixture.dir.path() / "work").string();
    settings.debugPrint = [this](const std::string& l) {
      std::lock_guard lock(linesMutex);
      lines.push_back(l);
    };
    // Dropped first, because the assignment below would otherwise build the new engine while the
    // old one is still alive on the same database and client. The catch-up mode test gets here
    // once per case.
    orchestrator.reset();
    orchestrator =
        std::make_unique<SyncOrchestrator>(*client, *db, *channels, *categories, *states, settings);
  }

  SyncResult syncOn(const std::string& sourceId, SyncRunOptions options = {}) {
    CancelToken token;
    return await(orchestrator->syncSourceTypes(sourceId, token, "p1", options));
  }

  void waitForEnrichment() {
    ASSERT_TRUE(processEventsUntil([&] {
      // An idle queue is not enough, since it is also idle before the enrichment has been queued;
      // the tmdb-resolve line shows that it ran. A failed ASSERT leaves this helper but not the
      // calling test.
      auto& q = orchestrator->foregroundQueue();
      return q.running() == 0 && q.waiting() == 0 && printed("tmdb-resolve");
    }));
  }

  // A panel of 150 films whose titles the backend cannot match yet: after the
  // first sync the reactive backfill loop is armed on the fake clock.
  static tools::XtreamPanelOptions unmatchedFilmsPanel() {
    tools::XtreamPanelOptions o;
    o.liveCount = 10;
    // More than the backfill threshold of 100, and with no series the rows lacking an id are these
    // films.
    o.movieCount = 150;
    o.seriesCount = 0;
    return o;
  }

  std::string syncedWithEnrichment(const tools::XtreamPanel& panel) {
    const std::string sourceId = xtreamSource(panel);
    useStandin(&clock);
    syncOn(sourceId);
    waitForEnrichment();
    return sourceId;
  }

  // Outlives the orchestrator: TearDown drops it before members go.
  FakeClock clock{DateTime::fromMillisecondsSinceEpoch(1'800'000'000'000)};
  // Members are destroyed in reverse order, so the client goes before the server it talks to.
  std::unique_ptr<standin::StandinBackend> server;
  std::unique_ptr<http::HttpClient> client;
  std::string userId;
};

TEST_F(SyncWithStandinBackend, XtreamSyncPublishesAndPushes) {
  tools::XtreamPanelOptions o;
  o.liveCount = 30;
  o.movieCount = 30;
  o.seriesCount = 10;
  tools::XtreamPanel panel(o);
  const std::string sourceId = xtreamSource(panel);
  useStandin();

  SyncResult result = syncOn(sourceId);

  EXPECT_EQ(result.items, 70);
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels"), 70);
  const std::string push = "/profiles/p1/sources/" + sourceId + "/user_catalog/sync_v3";
  EXPECT_TRUE(processEventsUntil([&] { return server->count("POST", push) == 1; }));
  EXPECT_EQ(server->count("GET", "/profiles/p1/hidden-categories"), 1u);
  EXPECT_EQ(countPrinted("SYNC_METRIC "), 1u);
}

TEST_F(SyncWithStandinBackend, CatchupModeIsDetectedAndStoredOnce) {
  struct Case {
    int failingTimeshiftProbes;
    std::string mode;
  };
  // Ten minutes into a programme, on the clock of both the panel and the
  // engine: the probe picks a programme that has started whatever the time
  // of day.
  clock.advance(std::chrono::minutes(10));
  // With the timeshift probe working the path form is chosen; after two failed probes detection
  // settles on the PHP form.
  for (const Case& c : {Case{0, "xtream_path"}, Case{2, "streaming_php"}}) {
    SCOPED_TRACE(c.mode);
    tools::XtreamPanelOptions o;
    o.liveCount = 6;
    o.movieCount = 0;
    o.seriesCount = 0;
    o.clock = &clock;
    tools::XtreamPanel panel(o);
    const std::string sourceId = xtreamSource(panel);
    useStandin(&clock);
    syncOn(sourceId);
    for (int i = 0; i < c.failingTimeshiftProbes; ++i)
      panel.fail("timeshift", Reply::withStatus(404));

    // True means a mode was found and stored in this call; the second call below returns false
    // because there is nothing left to detect.
    EXPECT_TRUE(await(orchestrator->detectCatchupModeForSource("p1", sourceId)));

    const auto stored =
        server->db().query("SELECT catchup_url_mode FROM sources WHERE id = ?", {sourceId});
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0][0].text, c.mode);
    EXPECT_TRUE(printed(sourceId + ": detected catchup mode=" + c.mode + " (persisted)"));
    // The credentials now carry the mode: the panel is not probed again.
    const size_t listings = panel.requestCount("get_simple_data_table");
    EXPECT_FALSE(await(orchestrator->detectCatchupModeForSource("p1", sourceId)));
    EXPECT_EQ(panel.requestCount("get_simple_data_table"), listings);
  }
}

TEST_F(SyncWithStandinBackend, CatchupDetectionSkipsSourcesItCannotProbe) {
  tools::XtreamPanel panel;
  const std::string m3u = standin::insertSource(
      server->db(), userId, {{"source_type", "m3u"}, {"url", panel.baseUrl() + "/get.php"}});
  const std::string noRef = xtreamSource(panel);
  useStandin();
  auto archived = [&](const std::string& sourceId, const std::string& ref) {
    auto row =
        LocalChannelsRowPatch::insert(sourceId + "-1", sourceId, ref, "live", "News", "news", 1);
    row.tvArchive = true;
    std::vector<LocalChannelsRowPatch> rows{row};
    await(channels->diffApply(std::move(rows), sourceId));
  };
  archived(m3u, "101");
  archived(noRef, "");
  struct Case {
    std::string sourceId;
    size_t credentialCalls;
  };
  // The m3u source has a channel with a reference, so its credentials are read once before its
  // type rules it out. The empty reference ends the other case before a credential call is made.
  for (const Case& c : {Case{m3u, 1}, Case{noRef, 0}}) {
    server->clearCalls();
    EXPECT_FALSE(await(orchestrator->detectCatchupModeForSource("p1", c.sourceId)));
    EXPECT_EQ(server->count("GET", "/profiles/p1/sources/" + c.sourceId + "/credentials"),
              c.credentialCalls);
  }
  EXPECT_EQ(panel.requestCount("get_simple_data_table"), 0u);
}

TEST_F(SyncWithStandinBackend, ReactiveBackfillRetriesWhileManyTitlesLackTmdbIds) {
  tools::XtreamPanel panel(unmatchedFilmsPanel());
  const std::string sourceId = syncedWithEnrichment(panel);
  EXPECT_TRUE(printed(sourceId + ": tmdb-resolve — 0 cache hits this sync"));

  // Every 300 s the loop looks at the rows still without a TMDB id.
  auto advanceUntil = [&](const std::string& line) {
    // A step wakes a loop that is waiting 300 s, then allows 500 ms of real time for its line. A
    // step taken before the loop has armed its next wait wakes nothing, so up to six are tried.
    for (int i = 0; i < 6 && !printed(line); ++i) {
      clock.advance(std::chrono::seconds(300));
      if (processEventsUntil([&] { return printed(line); }, std::chrono::milliseconds(500))) break;
    }
    return printed(line);
  };
  ASSERT_TRUE(
      advanceUntil(sourceId + ": reactive backfill iteration 1/5 — 150 null-tmdb rows remaining"));

  // The server's cache learns 100 of the titles once this pass has ended; the
  // next pass applies them.
  ASSERT_TRUE(processEventsUntil([&] {
    // Two lines with 0 cache hits mean the sync's own pass and the first backfill pass are over.
    // Titles added earlier could be matched by that first pass and upset the iteration counts.
    auto& q = orchestrator->foregroundQueue();
    return q.running() == 0 && q.waiting() == 0 && countPrinted("0 cache hits") == 2;
  }));
  auto rows = await(channels->nullTmdbChannels(sourceId));
  ASSERT_EQ(rows.size(), 150u);
  for (size_t i = 0; i < 100; ++i) {
    std::string name = rows[i].name;
    // Titles are stored in lower case; unsigned char keeps tolower defined for bytes above 127. A
    // film without a year is stored with 0.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char ch) { return std::tolower(ch); });
    server->db().run(
        "INSERT OR IGNORE INTO tmdb_titles (type, name, year, tmdb_id) VALUES (?, ?, ?, ?)",
        {rows[i].type, name, rows[i].year.value_or(0), int64_t(1000 + i)});
  }
  ASSERT_TRUE(advanceUntil(sourceId + ": reactive backfill iteration 2/5"));
  // About 50 of the 150 rows are left after the second pass. The third look finds that below 100
  // and ends the loop, so it counts as an iteration but prints no 3/5 line.
  ASSERT_TRUE(advanceUntil(sourceId + ": reactive backfill done — "));
  EXPECT_LE(scalar("SELECT count(*) FROM local_channels WHERE type = 'movie' AND tmdb_id IS NULL"),
            100);
  EXPECT_TRUE(printed("null-tmdb rows remaining (below threshold 100) after 3 iterations"));
  EXPECT_FALSE(printed("reactive backfill iteration 3/5"));
}

TEST_F(SyncWithStandinBackend, ClosingTheEngineEndsAWaitingReactiveBackfill) {
  tools::XtreamPanel panel(unmatchedFilmsPanel());
  const std::string sourceId = syncedWithEnrichment(panel);
  // The loop waits 300 s before its first look; closing the engine ends that
  // wait instead of leaving it (and the loop) behind.
  ASSERT_TRUE(processEventsUntil([&] { return clock.pendingTimers() > 0; }));
  // The timer must exist before this point, or the zero below would prove nothing.
  orchestrator.reset();
  EXPECT_EQ(clock.pendingTimers(), 0u);
  EXPECT_FALSE(printed("reactive backfill"));
}

TEST_F(SyncWithStandinBackend, FilmOnlySyncStartsNoReactiveBackfill) {
  tools::XtreamPanelOptions o;
  o.liveCount = 10;
  o.movieCount = 150;
  o.seriesCount = 0;
  tools::XtreamPanel panel(o);
  const std::string sourceId = xtreamSource(panel);
  useStandin(&clock);
  SyncRunOptions films;
  // The panel has the same 150 films as in the backfill tests; what differs is the narrowed
  // content set, which is not a full catalogue. Enrichment still runs, as the wait below shows.
  films.contentTypes = CatalogueContentTypeSet{CatalogueContentType::movie};
  syncOn(sourceId, films);
  waitForEnrichment();
  for (int i = 0; i < 3; ++i) {
    clock.advance(std::chrono::seconds(300));
    ASSERT_FALSE(processEventsUntil([&] { return printed("reactive backfill"); },
                                    std::chrono::milliseconds(100)));
  }
}

TEST_F(SyncWithStandinBackend, AccessCheckFollowsActivityAndShareLeases) {
  tools::XtreamPanel panel;
  const std::string own = xtreamSource(panel);
  const std::string inactive = xtreamSource(panel);
  // The source row itself stays as it was; being listed in inactive_sources is enough to have
  // access refused.
  server->db().run("INSERT INTO inactive_sources (source_id) VALUES (?)", {inactive});
  const std::string lent = xtreamSource(panel);
  const std::string expired = xtreamSource(panel);
  std::unique_ptr<http::HttpClient> friendClient;
  const std::string friendId = signUp("bob@example.com", friendClient);
  standin::shareSource(server->db(), lent, friendId, "2999-01-01T00:00:00Z");
  standin::shareSource(server->db(), expired, friendId, "2000-01-01T00:00:00Z");

  struct Case {
    http::HttpClient* as;
    std::string sourceId;
    bool allowed;
  };
  const std::vector<Case> cases{{client.get(), own, true},
                                {client.get(), inactive, false},
                                {client.get(), "no-such-source", false},
                                {friendClient.get(), lent, true},
                                {friendClient.get(), expired, false},
                                {friendClient.get(), own, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sourceId);
    try {
      await(checkSourceSyncAccess(*c.as, c.sourceId));
      EXPECT_TRUE(c.allowed);
    } catch (const http::HttpException& e) {
      EXPECT_FALSE(c.allowed);
      // An inactive, unknown, expired or unshared source gives the same 403 and the same body, so
      // a caller cannot tell the reasons apart.
      EXPECT_EQ(e.kind(), http::HttpErrorKind::badResponse);
      ASSERT_TRUE(e.response());
      EXPECT_EQ(e.status(), 403);
      EXPECT_EQ(e.response()->json(),
                nlohmann::json({{"error", "source is inactive or unavailable"}}));
    }
  }
  // The leases of received shares are registered with the share access.
  EXPECT_TRUE(SourceShareAccess::instance().canUse(lent));
  // The registry is one instance for the whole process; it refuses the expired lease just as the
  // server did.
  EXPECT_FALSE(SourceShareAccess::instance().canUse(expired));
  // Always asked of the network.
  EXPECT_EQ(server->count("GET", "/users/me/sources"), cases.size());
}

}  // namespace
}  // namespace ombrix::test
