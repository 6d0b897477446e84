// Full catalogue sync of a large generated Xtream panel (60k live channels,
// 200k films, 40k series) from the stand-in panel on loopback into an empty
// database, then the re-sync of the unchanged panel. Reports the wall time of
// each and the process's peak RSS. Targets: under 15 s, under 3 s, under 400 MB.
// BM_ChangedResync re-syncs after the panel changed every item (the same panel
// with another seed on the same address): within 2x of the first sync, under
// 400 MiB.
// The first sync also reports its phases (download_ms, parse_ms: the lists
// staged after their downloads and the scratch file finished, upsert_ms: the
// publication).
// BM_BareSqliteFloor is what the first sync's writes cost at least: the same
// rows written by a bare SQLite loop with the same indexes and full-text table.
// BM_BareSqliteFloor/unjournalled:1 is the fastest such loop: into a scratch
// file without a journal or syncs and with a large page cache, which the
// catalogue, a WAL database that readers share, cannot be.
// The panel runs as a program of its own, as a real panel would: its generated
// catalogue is not counted in this process's memory. OMBRIX_BENCH_PANEL=
// "LIVE,MOVIES,SERIES" or --panel=LIVE,MOVIES,SERIES changes the sizes;
// --panel=app takes those of app_catalogue_sync_bench (100,000 live channels,
// 300,000 films, 100,000 series), so that the engine and the application's
// road are compared on the same catalogue.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/io/freed_memory.h"
#include "data/local/database_pragmas.h"
#include "data/local/db/connection.h"
#include "data/local/schema_migrations.h"
#include "panel_process.h"
#include "sync_bench_setup.h"

namespace {

using namespace ombrix;

using bench::PanelProcess;

PanelProcess* gPanel = nullptr;

PanelProcess& panel() { return *gPanel; }

QStringList panelArguments() {
  const QStringList sizes = bench::panelSizes({"60000", "200000", "40000"});
  return {"--live", sizes[0], "--movies", sizes[1], "--series", sizes[2], "--categories", "40"};
}

struct Setup : bench::SyncBenchSetup {
  Setup()
      : SyncBenchSetup(nlohmann::json::object({{"xtream_host", panel().baseUrl()},
                                               {"xtream_username", "demo"},
                                               {"xtream_password", "demo"}})) {}
};

using bench::peakRssMiB;

// The sync's phases as its metric line gives them (download, parse, upsert),
// beside the application benchmark's phases on the same sizes.
void reportPhases(benchmark::State& state, const nlohmann::json& metric) {
  if (!metric.is_object() || !metric.contains("phase_ms")) return;
  for (const char* phase : {"download", "parse", "upsert"}) {
    const auto& value = metric["phase_ms"].value(phase, nlohmann::json());
    if (value.is_number()) state.counters[std::string(phase) + "_ms"] = value.get<double>();
  }
}

void BM_FullSyncIntoEmptyDatabase(benchmark::State& state) {
  int64_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto setup = std::make_unique<Setup>();
    bench::resetPeakRss();
    state.ResumeTiming();
    rows = setup->sync().items;
    state.PauseTiming();
    reportPhases(state, setup->lastMetric);
    setup.reset();
    // The torn-down database's page caches stay resident in the allocator:
    // handed back, so that the re-sync benchmark after this one starts from
    // its own first sync, as a re-sync in a fresh process does.
    giveBackFreedMemory();
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["peak_rss_MiB"] = peakRssMiB();
}
BENCHMARK(BM_FullSyncIntoEmptyDatabase)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_UnchangedResync(benchmark::State& state) {
  // The process's peak so far is an earlier benchmark's (the full sync's when
  // both run): this benchmark's own starts here.
  bench::resetPeakRss();
  Setup setup;
  setup.sync();
  // The first sync's deferred TMDB work ends before the re-sync is timed.
  if (!setup.settle()) state.SkipWithError("the first sync's deferred work did not end");
  // The peak so far is the first sync's; the re-sync's own is measured from
  // here.
  const double beforeMiB = peakRssMiB();
  bench::resetPeakRss();
  int64_t rows = 0;
  for (auto _ : state) rows = setup.sync().items;
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["resync_peak_rss_MiB"] = peakRssMiB();
  state.counters["peak_rss_MiB"] = std::max(beforeMiB, peakRssMiB());
}
BENCHMARK(BM_UnchangedResync)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChangedResync(benchmark::State& state) {
  // A panel of its own: the shared one stays as the other benchmarks use it.
  auto changing = std::make_unique<PanelProcess>(panelArguments());
  const std::string baseUrl = changing->baseUrl();
  bench::SyncBenchSetup setup(nlohmann::json::object(
      {{"xtream_host", baseUrl}, {"xtream_username", "demo"}, {"xtream_password", "demo"}}));
  setup.sync();
  if (!setup.settle()) state.SkipWithError("the first sync's deferred work did not end");
  changing.reset();
  changing = std::make_unique<PanelProcess>(
      panelArguments() << "--seed"
                       << "2"
                       << "--port"
                       << QString::fromStdString(baseUrl.substr(baseUrl.rfind(':') + 1)));
  giveBackFreedMemory();
  bench::resetPeakRss();
  int64_t rows = 0;
  for (auto _ : state) rows = setup.sync().items;
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["peak_rss_MiB"] = peakRssMiB();
}
BENCHMARK(BM_ChangedResync)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The catalogue the floor copies: one first sync, shared by its variants.
std::unique_ptr<Setup> gFloorSource;

// The items, categories and links of a first sync, copied from its database
// into an empty file of the same tables by a loop of prepared inserts (one
// transaction, the app's pragmas), then the same secondary indexes built and
// the full-text table filled with the same bulk buffer. No triggers, no browse
// orders, no comparison with stored rows: what writing the rows costs at least.
// Stepping over the stored rows is part of the timed loop. With the argument
// 1 the file has no journal, no syncs and a 256 MiB page cache.
void BM_BareSqliteFloor(benchmark::State& state) {
  const bool unjournalled = state.range(0) != 0;
  if (!gFloorSource) {
    gFloorSource = std::make_unique<Setup>();
    gFloorSource->sync();
    if (!gFloorSource->settle()) state.SkipWithError("the first sync's deferred work did not end");
  }
  const std::string stored = gFloorSource->db->databaseFile().string();
  const std::vector<std::string> tables{"local_categories", "local_channels",
                                        "local_channel_categories"};
  test::TempDir dir;
  int64_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::filesystem::path file = dir / "floor.db";
    for (const char* suffix : {"", "-wal", "-shm"}) {
      std::filesystem::remove(file.string() + suffix);
    }
    db::Connection c(file.string());
    if (unjournalled) {
      c.executeScript("PRAGMA page_size = " + std::to_string(kDatabasePageSize));
      c.executeScript("PRAGMA journal_mode = OFF");
      c.executeScript("PRAGMA synchronous = OFF");
      c.executeScript("PRAGMA cache_size = -262144");
    } else {
      applyPragmasWith(c, PragmaOptions{});
    }
    c.execute("ATTACH DATABASE ? AS src", db::args(stored));
    const auto schema = c.select(
        "SELECT type, sql FROM src.sqlite_master WHERE sql IS NOT NULL AND tbl_name IN "
        "('local_categories', 'local_channels', 'local_channel_categories', "
        "'local_channels_fts') AND type IN ('table', 'index') ORDER BY type DESC");
    std::vector<std::string> indexes;
    for (size_t i = 0; i < schema.size(); ++i) {
      if (schema[i][0].asText() == "table") {
        c.executeScript(schema[i][1].asText());
      } else {
        indexes.push_back(schema[i][1].asText());
      }
    }
    rows = 0;
    state.ResumeTiming();
    c.execute("BEGIN");
    for (const std::string& table : tables) {
      db::Statement read = c.prepareUncached("SELECT * FROM src." + table);
      const int columns = read.columnCount();
      std::string insert = "INSERT INTO main." + table + " VALUES (";
      for (int i = 0; i < columns; ++i) insert += i == 0 ? "?" : ",?";
      db::Statement write = c.prepareUncached(insert + ")");
      while (read.step()) {
        for (int i = 0; i < columns; ++i) {
          sqlite3_bind_value(write.handle(), i + 1, sqlite3_column_value(read.handle(), i));
        }
        write.run();
        ++rows;
      }
    }
    for (const std::string& sql : indexes) c.execute(sql);
    SchemaMigrations::setFts5HashSize(c, SchemaMigrations::kFts5BulkHashSize);
    c.execute(
        "INSERT INTO local_channels_fts(rowid, channel_id, search_name) SELECT rowid, id, "
        "search_name FROM main.local_channels WHERE search_name IS NOT NULL");
    c.execute("COMMIT");
    state.PauseTiming();
    c.execute("DETACH DATABASE src");
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_BareSqliteFloor)
    ->ArgName("unjournalled")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Takes "--panel=LIVE,MOVIES,SERIES" (or "--panel=app") out of the arguments
// into OMBRIX_BENCH_PANEL, which the panel's sizes are read from.
void takePanelArgument(int& argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind("--panel=", 0) != 0) {
      argv[kept++] = argv[i];
      continue;
    }
    const std::string sizes = argument.substr(8);
    qputenv("OMBRIX_BENCH_PANEL", sizes == "app" ? "100000,300000,100000" : sizes.c_str());
  }
  argc = kept;
}

}  // namespace

// NOLINTNEXTLINE(bugprone-exception-escape): a failing set-up ends the benchmark
int main(int argc, char** argv) {
  takePanelArgument(argc, argv);
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  const QStringList sizes = panelArguments();
  benchmark::AddCustomContext("panel", sizes.join(' ').toStdString());
  PanelProcess panelProcess(sizes);
  gPanel = &panelProcess;
  benchmark::RunSpecifiedBenchmarks();
  gFloorSource.reset();
  benchmark::Shutdown();
  return 0;
}
