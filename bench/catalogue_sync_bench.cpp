// Full catalogue sync of a large generated Xtream panel (60k live channels,
// 200k films, 40k series) from the stand-in panel on loopback into an empty
// database, then the re-sync of the unchanged panel. Reports the wall time of
// each and the process's peak RSS. Targets: under 15 s, under 3 s, under 400 MB.
// BM_ChangedResync re-syncs after the panel changed every item (the same panel
// with another seed on the same address): within 2x of the first sync, under
// 400 MiB.
// BM_BareSqliteFloor is what the first sync's writes cost at least: the same
// rows written by a bare SQLite loop with the same indexes and full-text table.
// The panel runs as a program of its own, as a real panel would: its generated
// catalogue is not counted in this process's memory. OMBRIX_BENCH_PANEL=
// "LIVE,MOVIES,SERIES" changes the sizes.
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

void BM_FullSyncIntoEmptyDatabase(benchmark::State& state) {
  int64_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto setup = std::make_unique<Setup>();
    bench::resetPeakRss();
    state.ResumeTiming();
    rows = setup->sync().items;
    state.PauseTiming();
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

// The items, categories and links of a first sync, copied from its database
// into an empty file of the same tables by a loop of prepared inserts (one
// transaction, the app's pragmas), then the same secondary indexes built and
// the full-text table filled with the same bulk buffer. No triggers, no browse
// orders, no comparison with stored rows: what writing the rows costs at least.
// Stepping over the stored rows is part of the timed loop.
void BM_BareSqliteFloor(benchmark::State& state) {
  Setup setup;
  setup.sync();
  if (!setup.settle()) state.SkipWithError("the first sync's deferred work did not end");
  const std::string stored = setup.db->databaseFile().string();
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
    applyPragmasWith(c, PragmaOptions{});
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
BENCHMARK(BM_BareSqliteFloor)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// NOLINTNEXTLINE(bugprone-exception-escape): a failing set-up ends the benchmark
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  PanelProcess panelProcess(panelArguments());
  gPanel = &panelProcess;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
