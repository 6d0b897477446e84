// Reader latency of the local database while the writer holds one long
// transaction that inserts 200,000 catalogue rows (WAL: readers never wait).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>

#include "base/async/async.h"
#include "bench_support.h"
#include "bench_timing.h"
#include "data/local/app_database.h"
#include "data/local/schema_migrations.h"

namespace {

using ombrix::bench::runToEnd;

using namespace ombrix;
using Clock = std::chrono::steady_clock;

// Clears what an earlier run left under the temporary directory and hands back the path alone; the
// directory itself is not created here.
std::filesystem::path freshDir(const char* name) {
  auto dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(dir);
  return dir;
}

// Replaces the catalogue with `rows` items the way bulk writers do, inside the
// caller's transaction: full-text triggers dropped, rows inserted with one
// prepared statement, the full-text rows filled in one statement, triggers back.
int64_t insertRows(db::Connection& c, int rows, const std::atomic<bool>* stop = nullptr) {
  // The triggers go before the two DELETEs, so that clearing the old rows and inserting the new
  // ones does not fire them row by row.
  SchemaMigrations::dropFts5Triggers(c);
  c.execute("DELETE FROM local_channels_fts");
  c.execute("DELETE FROM local_channels");
  db::Statement st = c.prepare(
      "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, "
      "cleaned_name, search_name, source_order) VALUES (?1, 's1', ?2, 'movie', ?3, ?3, ?4, ?5)");
  std::string id;
  std::string name;
  for (int i = 0; i < rows; ++i) {
    // Relaxed order is enough because the flag publishes no other data. A break leaves just the
    // row loop: the full-text fill and the triggers below still run, so a shortened insert keeps
    // both tables in step.
    if (stop && stop->load(std::memory_order_relaxed)) break;
    id = "item-" + std::to_string(i);
    name = "Some Film Title " + std::to_string(i);
    // Five values fill the row because ?3 serves raw_name and cleaned_name alike. For i = 7 the
    // row is item-7, "Some Film Title 7" in all three name columns, with source_order 7.
    st.bindText(1, id).bindText(2, id).bindText(3, name).bindText(4, name).bindInt(5, i);
    st.run();
  }
  // Copies the rowid as well, so a full-text row and its catalogue row share one key.
  c.execute(
      "INSERT INTO local_channels_fts(rowid, channel_id, search_name) SELECT rowid, id, "
      "search_name FROM local_channels WHERE search_name IS NOT NULL");
  SchemaMigrations::createFts5Triggers(c);
  return rows;
}

void BM_BulkInsert200kInOneTransaction(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    AppDatabaseOptions o;
    o.documentsDirectory = freshDir("ombrix-bench-bulk");
    auto db = std::make_unique<AppDatabase>(o);
    // A first statement before the clock starts, so that whatever the first use of a fresh
    // database costs stays out of the insert time.
    runToEnd(db->select("SELECT 1"));
    state.ResumeTiming();
    runToEnd(db->batch([](db::Connection& c) { return insertRows(c, 200000); }));
    state.PauseTiming();
    // The database comes in as a parameter, which the coroutine frame keeps, and not as a capture,
    // which would live in the lambda object.
    runToEnd([](AppDatabase& d) -> QCoro::Task<int> {
      co_await d.close();
      co_return 0;
    }(*db));
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 200000);
}
BENCHMARK(BM_BulkInsert200kInOneTransaction)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// Each iteration is one reader select; the first batch of samples is taken
// while the writer is inside its 200k-row transaction.
void BM_ReaderLatencyDuringLongWriteTransaction(benchmark::State& state) {
  const bool withWriter = state.range(0) != 0;
  AppDatabaseOptions o;
  o.documentsDirectory = freshDir("ombrix-bench-latency");
  auto db = std::make_unique<AppDatabase>(o);
  // Commits 20,000 rows first, so item-123 exists for the readers. The writer later deletes and
  // reinserts it, but a reader keeps seeing the committed row until that transaction ends.
  runToEnd(db->batch([](db::Connection& c) { return insertRows(c, 20000); }));

  // Both flags are captured by reference in the writer's batch, so they have to outlive it; the
  // wait for the writer after the sampling loop ensures that.
  std::atomic<bool> writing{false};
  std::atomic<bool> stop{false};
  std::optional<QCoro::Task<int64_t>> writer;
  if (withWriter) {
    writer.emplace(db->batch([&](db::Connection& c) {
      writing = true;
      const auto r = insertRows(c, 200000, &stop);
      writing = false;
      return r;
    }));
    while (!writing) QCoreApplication::processEvents();
  }

  std::vector<double> micros;
  int64_t whileWriting = 0;
  db::SqlArgs args = db::args("item-123");
  for (auto _ : state) {
    // Read before the select and again after it: a sample counts as taken during the write just
    // when the flag was up both times, so a select that straddles the end of the insert is left
    // out.
    const bool busy = writing.load();
    const auto start = Clock::now();
    auto rs =
        runToEnd(db->select("SELECT id, cleaned_name FROM local_channels WHERE id = ?", args));
    const auto us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    // Manual time is given in seconds: 250 µs is reported as 0.00025.
    state.SetIterationTime(us / 1e6);
    benchmark::DoNotOptimize(rs);
    micros.push_back(us);
    if (busy && writing.load()) ++whileWriting;
  }
  // Raised before the wait, so the writer leaves its row loop early instead of inserting what
  // remains of the 200,000 rows.
  stop = true;
  if (writer) runToEnd(std::move(*writer));
  std::sort(micros.begin(), micros.end());
  // Needs the sorted samples and takes the rank rounded down. With 300 samples p50 is index 149
  // (0.5 × 299 = 149.5) and p99 is index 296 (296.01).
  auto pct = [&](double p) {
    return micros[static_cast<size_t>(p * static_cast<double>(micros.size() - 1))];
  };
  state.counters["p50_us"] = pct(0.5);
  state.counters["p99_us"] = pct(0.99);
  state.counters["max_us"] = micros.back();
  state.counters["samples_while_writing"] = static_cast<double>(whileWriting);
  runToEnd([](AppDatabase& d) -> QCoro::Task<int> {
    co_await d.close();
    co_return 0;
  }(*db));
}
BENCHMARK(BM_ReaderLatencyDuringLongWriteTransaction)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("writer")
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
