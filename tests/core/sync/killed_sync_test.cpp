// A sync killed outright (SIGKILL) while it writes a large catalogue: the
// database comes back whole with the catalogue of the last finished sync,
// and the next sync runs as usual. The killed sync runs in a child process:
// this test binary again, running only the child test below.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <sqlite3.h>

#include "../../../tools/m3u_playlist_gen/playlist_generator.h"
#include "core/sync/sync_fixture.h"

namespace ombrix::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kChildDirectory = "OMBRIX_KILLED_SYNC_DIR";
constexpr const char* kChildStage = "OMBRIX_KILLED_SYNC_STAGE";
constexpr const char* kChildMode = "OMBRIX_KILLED_SYNC_MODE";
// "live,movies,series" to run the test on a larger panel by hand (the child
// inherits it), e.g. "100000,300000,100000".
constexpr const char* kPanelSizes = "OMBRIX_KILLED_SYNC_PANEL";

// Large enough for the bulk publication (indexes, full text and browse
// orders rebuilt whole), small enough for a test.
XtreamPanelOptions largePanel(uint64_t seed) {
  XtreamPanelOptions o;
  o.seed = seed;
  o.liveCount = 6000;
  o.movieCount = 16000;
  o.seriesCount = 4000;
  o.categoryCount = 40;
  if (const char* sizes = std::getenv(kPanelSizes)) {
    unsigned long long live = 0, movies = 0, series = 0;
    if (std::sscanf(sizes, "%llu,%llu,%llu", &live, &movies, &series) == 3) {
      o.liveCount = live;
      o.movieCount = movies;
      o.seriesCount = series;
    }
  }
  return o;
}

int64_t panelItems() {
  const XtreamPanelOptions o = largePanel(1);
  return static_cast<int64_t>(o.liveCount + o.movieCount + o.seriesCount);
}

// The sync engine over the database in `directory`.
struct Engine {
  explicit Engine(const fs::path& directory) {
    TokenStorage::resetForTesting();
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
    SourceShareAccess::instance().reset();
    AppDatabaseOptions options;
    options.documentsDirectory = directory / "data";
    options.temporaryDirectory = directory / "tmp";
    db = std::make_unique<AppDatabase>(options);
    channels = std::make_unique<LocalChannelRepository>(*db);
    categories = std::make_unique<LocalCategoryRepository>(*db);
    states = std::make_unique<LocalSourceSyncStateRepository>(*db);
    SyncOrchestratorSettings settings;
    settings.workspaceRoot = (directory / "work").string();
    orchestrator = std::make_unique<SyncOrchestrator>(*backend.client, *db, *channels, *categories,
                                                      *states, settings);
  }
  ~Engine() {
    orchestrator.reset();
    await(db->close());
    TokenStorage::resetForTesting();
  }
  SyncResult sync(SyncRunOptions options = {}) {
    CancelToken token;
    return await(orchestrator->syncSourceTypes("src", token, "p1", options));
  }

  SyncBackend backend;
  std::unique_ptr<AppDatabase> db;
  std::unique_ptr<LocalChannelRepository> channels;
  std::unique_ptr<LocalCategoryRepository> categories;
  std::unique_ptr<LocalSourceSyncStateRepository> states;
  std::unique_ptr<SyncOrchestrator> orchestrator;
};

// What the stored catalogue holds, in a form two catalogues compare by.
std::vector<std::string> catalogueOf(db::Connection& c) {
  std::vector<std::string> out;
  for (const char* sql :
       {"SELECT count(*) || ' ' || total(length(raw_name)) || ' ' || total(rowid) FROM "
        "local_channels WHERE source_id = 'src'",
        "SELECT count(*) || ' ' || total(length(name)) FROM local_categories WHERE source_id = "
        "'src'",
        "SELECT count(*) FROM local_channel_categories", "SELECT count(*) FROM local_channels_fts",
        "SELECT last_sync_items_count || ' ' || provider_payload_hash FROM "
        "local_source_sync_states WHERE source_id = 'src'"}) {
    const auto rows = c.select(sql);
    out.push_back(rows.empty() ? "" : rows[0][0].asText());
  }
  return out;
}

std::string integrityOf(db::Connection& c) {
  return c.select("PRAGMA integrity_check")[0][0].asText();
}

// The child: syncs the changed panel into the parent's database and tells
// the parent, through a file, when it has reached the stage to be killed at.
TEST(KilledSync, DISABLED_ChildSyncsUntilKilled) {
  const char* directory = std::getenv(kChildDirectory);
  ASSERT_NE(directory, nullptr);
  const std::string stage = std::getenv(kChildStage);
  const fs::path reached = fs::path(directory) / "reached";
  Engine engine(directory);
  XtreamPanel panel(largePanel(2));
  engine.backend.xtream(panel.baseUrl());
  SyncRunOptions options;
  options.execution = SyncExecutionContext{};
  options.execution->mode = std::string(std::getenv(kChildMode)) == "system"
                                ? SyncExecutionMode::system
                                : SyncExecutionMode::blocking;
  auto tell = [reached] { std::ofstream(reached) << "reached"; };
  auto events = engine.orchestrator->progress().listen({[&](const SyncProgressEvent& e) {
                                                          if (stage == "storing" &&
                                                              e.phase == SyncPhase::upsert)
                                                            tell();
                                                        },
                                                        {},
                                                        {}});
  // Inside the publication's transaction, every row written, before the commit.
  options.execution->beforePublish = [stage, tell]() -> QCoro::Task<void> {
    if (stage == "publishing") {
      tell();
      for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    co_return;
  };
  engine.sync(options);
  ADD_FAILURE() << "the sync ended before it was killed";
}

// Runs the child test `filter` over `directory` (with `stage` and `mode`
// when given) until it tells that it reached its place, then kills it
// (SIGKILL).
void killChildOnceItArrives(const fs::path& directory, const std::string& filter,
                            std::chrono::seconds limit, const char* stage = nullptr,
                            const char* mode = nullptr) {
  const fs::path reached = directory / "reached";
  fs::remove(reached);
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(kChildDirectory, QString::fromStdString(directory.string()));
  if (stage) environment.insert(kChildStage, stage);
  if (mode) environment.insert(kChildMode, mode);
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(),
              {QString::fromStdString("--gtest_filter=KilledSync." + filter),
               "--gtest_also_run_disabled_tests"});
  ASSERT_TRUE(child.waitForStarted());
  const bool arrived = processEventsUntil(
      [&] { return fs::exists(reached) || child.state() == QProcess::NotRunning; }, limit);
  EXPECT_TRUE(arrived && fs::exists(reached)) << child.readAllStandardOutput().toStdString();
  child.kill();
  child.waitForFinished();
}

// An M3U playlist large enough for the bulk write, served as a panel serves
// its export; another seed changes every entry.
constexpr long kPlaylistEntries = 20000;
void servePlaylist(TestHttpServer& server, unsigned long long seed) {
  std::string text;
  bench_data::generatePlaylist(text, kPlaylistEntries, seed);
  server.on("GET", "/get.m3u", Reply::text(std::move(text), 200, "audio/x-mpegurl"));
}

// Where the child tells that its writer waits inside the link step.
std::string gReachedFile;

// The child: re-syncs the changed playlist into the parent's database; the
// first new link its link step stores tells the parent and waits there.
TEST(KilledSync, DISABLED_M3uChildSyncsUntilKilledInItsLinkStep) {
  const char* directory = std::getenv(kChildDirectory);
  ASSERT_NE(directory, nullptr);
  gReachedFile = (fs::path(directory) / "reached").string();
  Engine engine(directory);
  TestHttpServer server;
  servePlaylist(server, 2);
  engine.backend.m3u(server.url("/get.m3u"));
  await(engine.db->write([](db::Connection& c) {
    const auto waitForKill = [](sqlite3_context*, int, sqlite3_value**) {
      std::ofstream(gReachedFile) << "reached";
      for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    };
    sqlite3_create_function(c.handle(), "wait_for_kill", 0, SQLITE_UTF8, nullptr, waitForKill,
                            nullptr, nullptr);
    c.execute(
        "CREATE TEMP TRIGGER wait_in_the_link_step AFTER INSERT ON main.local_channel_categories "
        "BEGIN SELECT wait_for_kill(); END");
  }));
  engine.sync();
  ADD_FAILURE() << "the sync ended before it was killed";
}

// A changed M3U re-sync killed inside its link step (the source's stale
// links gone, the new ones going in): the previous catalogue stays whole,
// and the re-sync runs afterwards.
TEST(KilledSync, AnM3uReSyncKilledInItsLinkStepLeavesTheLastCatalogueWhole) {
  TempDir dir;
  std::vector<std::string> before;
  {
    Engine engine(dir.path());
    TestHttpServer server;
    servePlaylist(server, 1);
    engine.backend.m3u(server.url("/get.m3u"));
    EXPECT_GT(engine.sync().items, kPlaylistEntries / 2);
  }
  {
    db::Connection c((dir.path() / "data" / kLocalDatabaseFileName).string());
    before = catalogueOf(c);
  }
  ASSERT_NO_FATAL_FAILURE(killChildOnceItArrives(
      dir.path(), "DISABLED_M3uChildSyncsUntilKilledInItsLinkStep", std::chrono::seconds(180)));
  {
    db::Connection c((dir.path() / "data" / kLocalDatabaseFileName).string());
    EXPECT_EQ(integrityOf(c), "ok");
    EXPECT_EQ(catalogueOf(c), before);
  }

  Engine engine(dir.path());
  TestHttpServer server;
  servePlaylist(server, 2);
  engine.backend.m3u(server.url("/get.m3u"));
  EXPECT_GT(engine.sync().items, kPlaylistEntries / 2);
  db::Connection c((dir.path() / "data" / kLocalDatabaseFileName).string());
  EXPECT_EQ(integrityOf(c), "ok");
  EXPECT_NE(catalogueOf(c), before);
}

TEST(KilledSync, LeavesTheLastCatalogueWholeAndTheNextSyncRuns) {
  TempDir dir;
  std::vector<std::string> before;
  {
    Engine engine(dir.path());
    XtreamPanel panel(largePanel(1));
    engine.backend.xtream(panel.baseUrl());
    EXPECT_EQ(engine.sync().items, panelItems());
  }
  {
    db::Connection c((dir.path() / "data" / kLocalDatabaseFileName).string());
    before = catalogueOf(c);
  }

  struct Case {
    const char* stage;  // storing: while the rows are written; publishing: before the commit
    const char* mode;   // blocking: written from memory; system: through the scratch file
  };
  for (const Case& k : {Case{"storing", "blocking"}, Case{"publishing", "blocking"},
                        Case{"storing", "system"}, Case{"publishing", "system"}}) {
    SCOPED_TRACE(std::string(k.stage) + " " + k.mode);
    ASSERT_NO_FATAL_FAILURE(killChildOnceItArrives(
        dir.path(), "DISABLED_ChildSyncsUntilKilled",
        std::chrono::seconds(std::getenv(kPanelSizes) ? 900 : 120), k.stage, k.mode));

    db::Connection c((dir.path() / "data" / kLocalDatabaseFileName).string());
    EXPECT_EQ(integrityOf(c), "ok");
    EXPECT_EQ(catalogueOf(c), before);
  }

  // The next sync, of the changed panel, runs as any other.
  Engine engine(dir.path());
  XtreamPanel panel(largePanel(2));
  engine.backend.xtream(panel.baseUrl());
  const SyncResult next = engine.sync();
  EXPECT_EQ(next.items, panelItems());
  db::Connection c((dir.path() / "data" / kLocalDatabaseFileName).string());
  EXPECT_EQ(integrityOf(c), "ok");
  const std::vector<std::string> after = catalogueOf(c);
  EXPECT_NE(after, before);
  EXPECT_EQ(after[0].substr(0, after[0].find(' ')), std::to_string(panelItems()));
}

}  // namespace
}  // namespace ombrix::test
