// Catalogue writes: publication of a staged 200k-item scratch file (first load
// and unchanged re-publication) and the write by difference of 30k rows.
// Peak RSS is the process high-water mark over the timed part (reset before it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <sys/resource.h>

#include <QCoreApplication>
#include <QEventLoop>

#include "base/crypto/digest.h"
#include "bench_support.h"
#include "bench_timing.h"
#include "data/local/app_database.h"
#include "data/local/db/connection.h"
#include "data/local/repositories/local_catalogue_sync_writer.h"
#include "data/local/repositories/local_channel_repository.h"

namespace {

using ombrix::bench::freshDir;
using ombrix::bench::runToEnd;

using namespace ombrix;

// User and system seconds of every thread of the process (the writes run on
// the database's worker thread, which the benchmark's own CPU column misses).
double processCpuSeconds() {
  // RUSAGE_SELF sums the threads of the process, and ru_utime and ru_stime each hold whole seconds
  // plus microseconds. 1 s 250,000 µs of user time and 0 s 500,000 µs of system time give 1.75.
  // The total counts from process start, so callers subtract an earlier reading.
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Writing 5 to clear_refs makes Linux lower VmHWM to the current resident size. The temporary
// stream is flushed and closed at the end of the statement, so the reset is done on return. A
// failed open or write goes unreported, and the peak then still includes earlier work.
void resetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// VmHWM is given in kB: stod skips the padding after the six-character label and stops at the
// unit, so 2048000 kB returns 2000. Without such a line the result is 0.
double peakRssMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

// 120k films, 30k series and 50k live channels in 300 categories, one link each.
// Parser ids are random UUIDs, as the parsers make them.
void writeScratch(const std::string& path, int items) {
  db::Connection c(path);
  c.executeScript(
      "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"
      "CREATE TABLE channels(run_id TEXT NOT NULL, parser_id TEXT PRIMARY KEY, source_id TEXT "
      "NOT NULL, source_local_ref TEXT NOT NULL, xtream_id INTEGER, type TEXT NOT NULL, raw_name "
      "TEXT NOT NULL, cleaned_name TEXT NOT NULL, search_name TEXT, live_group_key TEXT, year "
      "INTEGER, quality TEXT NOT NULL, source_poster_url TEXT, source_rating REAL, tmdb_id "
      "INTEGER, source_order INTEGER NOT NULL, tvg_id TEXT, stream_url TEXT, container_extension "
      "TEXT, tv_archive INTEGER NOT NULL, tv_archive_duration INTEGER NOT NULL, added_at INTEGER, "
      "category_order INTEGER NOT NULL, wire_order INTEGER NOT NULL, content_hash TEXT) WITHOUT "
      "ROWID;"
      "CREATE TABLE categories(run_id TEXT NOT NULL, id TEXT PRIMARY KEY, source_id TEXT NOT "
      "NULL, name TEXT NOT NULL, type TEXT NOT NULL, display_order INTEGER NOT NULL) WITHOUT ROWID;"
      "CREATE TABLE links(run_id TEXT NOT NULL, parser_channel_id TEXT NOT NULL, category_id TEXT "
      "NOT NULL, PRIMARY KEY(parser_channel_id, category_id)) WITHOUT ROWID;");
  // One transaction spans all the inserts; otherwise each row would be committed by itself.
  c.execute("BEGIN");
  // ?5 fills raw_name, cleaned_name and search_name alike. ?6 is category_order and ?7 wire_order;
  // the values are positional, so a change to the table's columns must be repeated here.
  db::Statement ch = c.prepare(
      "INSERT INTO channels VALUES ('src',?1,'src',?2,?3,?4,?5,?5,?5,NULL,2001,'HD',"
      "'http://img/p.jpg',7.5,NULL,0,NULL,NULL,'mkv',0,0,1700000000,?6,?7,'direct-v1')");
  db::Statement cat = c.prepare("INSERT INTO categories VALUES ('src',?1,'src',?2,?3,?4)");
  db::Statement link = c.prepare("INSERT INTO links VALUES ('src',?1,?2)");
  const char* types[] = {"movie", "series", "live"};
  for (int t = 0; t < 3; ++t) {
    for (int k = 0; k < 100; ++k) {
      // The links below rebuild this id from type and number, so both places must keep the same
      // format.
      const std::string id = std::string(types[t]) + "-cat-" + std::to_string(k);
      cat.bindText(1, id).bindText(2, "Category " + std::to_string(k)).bindText(3, types[t]);
      cat.bindInt(4, k);
      cat.run();
    }
  }
  for (int i = 0; i < items; ++i) {
    // For 200,000 items the bounds are 120,000 and 150,000: item 119,999 is a film, 120,000 a
    // series and 150,000 a live channel.
    const int t = i < items * 6 / 10 ? 0 : (i < items * 3 / 4 ? 1 : 2);
    const std::string id = uuidV4();
    const std::string name = std::string(types[t]) + " title number " + std::to_string(i);
    ch.bindText(1, id).bindText(2, std::to_string(i)).bindInt(3, i).bindText(4, types[t]);
    // i % 100 also picks the linked category, which spreads 200,000 items evenly: 1,200 films, 300
    // series or 500 live channels per category.
    ch.bindText(5, name).bindInt(6, i % 100).bindInt(7, i);
    ch.run();
    link.bindText(1, id).bindText(2, std::string(types[t]) + "-cat-" + std::to_string(i % 100));
    link.run();
  }
  c.execute("COMMIT");
  // Built after the rows, the indexes need no upkeep during the inserts, and ANALYZE gathers its
  // statistics from the full tables.
  c.executeScript(
      "CREATE INDEX channels_natural ON channels(type, source_local_ref);"
      "CREATE INDEX channels_xtream ON channels(type, xtream_id); ANALYZE;");
}

// The file is built on the first call and then shared by every run. Its random ids therefore stay
// the same between a first publication and its repeat.
const std::string& scratch200k() {
  static const std::string path = [] {
    auto dir = freshDir("ombrix-bench-scratch");
    std::string p = (dir / "scratch.sqlite").string();
    writeScratch(p, 200000);
    return p;
  }();
  return path;
}

// Each step is waited for before the next starts. Callers publish the same path repeatedly, so the
// scratch file has to outlast cleanup().
DiffStats publish(AppDatabase& db, const std::string& path) {
  LocalCatalogueSyncWriter writer(db, {}, "src");
  runToEnd(writer.begin());
  auto stats = runToEnd(writer.publishScratch(path, {}));
  runToEnd(writer.cleanup());
  return stats;
}

// With argument 0 the timed publication meets a new database; with 1 the same file has already
// been published into it, untimed. The scratch file is fetched before the loop, so building it is
// not timed either.
void BM_PublishScratch200k(benchmark::State& state) {
  const bool republish = state.range(0) != 0;
  const std::string& path = scratch200k();
  double peak = 0;
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    AppDatabaseOptions o;
    o.documentsDirectory = freshDir("ombrix-bench-publish");
    auto db = std::make_unique<AppDatabase>(o);
    // Waiting for a first answer keeps the work of opening the database out of the timed part.
    runToEnd(db->select("SELECT 1"));
    if (republish) publish(*db, path);
    resetPeakRss();
    const double cpu0 = processCpuSeconds();
    state.ResumeTiming();
    publish(*db, path);
    state.PauseTiming();
    cpu += processCpuSeconds() - cpu0;
    // CPU time adds up over the iterations and is averaged below, while the peak kept is the last
    // iteration's.
    peak = peakRssMiB();
    runToEnd(db->close());
    state.ResumeTiming();
  }
  state.counters["peak_rss_MiB"] = peak;
  state.counters["cpu_s_per_iter"] = cpu / double(state.iterations());
  // This count must match the size scratch200k() builds.
  state.SetItemsProcessed(state.iterations() * 200000);
}
BENCHMARK(BM_PublishScratch200k)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("republish")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

std::vector<LocalChannelsRowPatch> diffRows(int n, int changedPercent) {
  std::vector<LocalChannelsRowPatch> rows;
  rows.reserve(n);
  // The changed rows are the first ones: 1 percent of 30,000 gives 300 and 30 percent gives 9,000.
  // They keep their ids and differ only in the names, so they count as edits of stored rows, not
  // as new ones.
  const int changed = n * changedPercent / 100;
  for (int i = 0; i < n; ++i) {
    const std::string name = "Channel title " + std::to_string(i) + (i < changed ? " v2" : "");
    // Every third row, starting with row 0, is a film: 10,000 films and 20,000 live channels in
    // 30,000 rows.
    auto c = LocalChannelsRowPatch::insert("id-" + std::to_string(i), "src", std::to_string(i),
                                           i % 3 ? "live" : "movie", name, name, i);
    c.searchName = name;
    c.quality = "HD";
    c.streamUrl = "http://host/live/" + std::to_string(i) + ".ts";
    rows.push_back(std::move(c));
  }
  return rows;
}

void BM_DiffApply30k(benchmark::State& state) {
  const int percent = static_cast<int>(state.range(0));
  // Both lists are made once and reused by each iteration. At 0 percent they are equal, which
  // measures the comparison with nothing to change.
  const auto base = diffRows(30000, 0);
  const auto next = diffRows(30000, percent);
  double peak = 0;
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    AppDatabaseOptions o;
    o.documentsDirectory = freshDir("ombrix-bench-diff");
    auto db = std::make_unique<AppDatabase>(o);
    LocalChannelRepository repo(*db);
    // The base rows are stored untimed in a new database, so each iteration applies the same
    // difference; reusing the database would leave nothing changed after the first.
    runToEnd(repo.diffApply(base, "src"));
    resetPeakRss();
    const double cpu0 = processCpuSeconds();
    state.ResumeTiming();
    auto stats = runToEnd(repo.diffApply(next, "src"));
    state.PauseTiming();
    cpu += processCpuSeconds() - cpu0;
    peak = peakRssMiB();
    benchmark::DoNotOptimize(stats);
    runToEnd(db->close());
    state.ResumeTiming();
  }
  state.counters["peak_rss_MiB"] = peak;
  state.counters["cpu_s_per_iter"] = cpu / double(state.iterations());
  state.SetItemsProcessed(state.iterations() * 30000);
}
BENCHMARK(BM_DiffApply30k)
    ->Arg(0)
    ->Arg(1)
    ->Arg(30)
    ->ArgName("changed_pct")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
