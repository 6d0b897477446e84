// Guide scratch writer: staging 200k programmes in batches of 1000 (as the
// guide parser hands them over) and publishing them into the stored guide,
// into an empty table (replacing) and again unchanged (merging, which must
// rewrite nothing).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>

#include "bench_support.h"
#include "data/local/app_database.h"
#include "data/local/repositories/local_epg_scratch_writer.h"

namespace {

using ombrix::bench::freshDir;
using ombrix::bench::runToEnd;

using namespace ombrix;

constexpr int kProgrammes = 200000;
constexpr int64_t kStart = 1'700'000'000;

// 2000 channels x 100 programmes of 30 minutes, in parser batches of 1000.
const std::vector<std::vector<LocalEpgProgramsRowPatch>>& batches() {
  // Built on the first call and handed out by reference afterwards, so both passes stage the very
  // same rows and building the strings costs nothing later.
  static const auto all = [] {
    std::vector<std::vector<LocalEpgProgramsRowPatch>> out;
    std::vector<LocalEpgProgramsRowPatch> batch;
    for (int i = 0; i < kProgrammes; ++i) {
      const int channel = i / 100;
      // For i = 250 the channel is 2 and the slot is 50, so the start is kStart + 90000 seconds.
      const int64_t start = kStart + (i % 100) * 1800;
      auto row = LocalEpgProgramsRowPatch::insert(
          "programme-" + std::to_string(i), "src", "channel-" + std::to_string(channel) + ".tv",
          "Programme title " + std::to_string(i), DateTime::fromSecondsSinceEpoch(start),
          DateTime::fromSecondsSinceEpoch(start + 1800));
      row.description = std::string("A description of a programme that is of ordinary length.");
      row.category = std::string("News");
      row.isPremiere = false;
      batch.push_back(std::move(row));
      // A moved-from vector has no promised contents, so clear() brings it back to a known empty
      // state. Only full batches are appended: kProgrammes must stay a multiple of 1000, which
      // gives 200 batches here.
      if (batch.size() == 1000) out.push_back(std::move(batch)), batch.clear();
    }
    return out;
  }();
  return all;
}

struct Split {
  double stageMs = 0;
  double publishMs = 0;
};

double msSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// Adds its times to split instead of overwriting them, so one Split can gather several iterations.
// Staging includes creating the writer; closing it is counted in neither part.
int64_t stageAndPublish(AppDatabase& db, Split& split, bool replace) {
  auto t0 = std::chrono::steady_clock::now();
  auto writer = runToEnd(LocalEpgScratchWriter::create(db, "src"));
  for (const auto& batch : batches()) runToEnd(writer->stageBatch(batch));
  split.stageMs += msSince(t0);
  t0 = std::chrono::steady_clock::now();
  // The window spans 200 slots of 30 minutes while each channel fills the first 100, so every
  // staged programme lies inside it.
  const int64_t removed =
      runToEnd(writer->publish({}, DateTime::fromSecondsSinceEpoch(kStart),
                               DateTime::fromSecondsSinceEpoch(kStart + 200 * 1800), replace));
  split.publishMs += msSince(t0);
  runToEnd(writer->close());
  return removed;
}

void BM_StageAndPublish200k(benchmark::State& state) {
  const bool republish = state.range(0) != 0;
  Split split;
  batches();  // built once, outside the timing
  for (auto _ : state) {
    state.PauseTiming();
    AppDatabaseOptions o;
    o.documentsDirectory = freshDir("ombrix-bench-epg");
    auto db = std::make_unique<AppDatabase>(o);
    // Waits for a trivial query while timing is paused, so that the work of a first query is not
    // charged to staging.
    runToEnd(db->select("SELECT 1"));
    Split ignored;
    // The seeding pass fills the empty table and reports into a Split that is thrown away, which
    // keeps it out of the averages.
    if (republish) stageAndPublish(*db, ignored, true);
    state.ResumeTiming();
    // Unchanged re-publication merges: the upsert skips every row.
    benchmark::DoNotOptimize(stageAndPublish(*db, split, !republish));
    state.PauseTiming();
    runToEnd(db->close());
    state.ResumeTiming();
  }
  // The split holds sums over all iterations, hence the division to get the time of one.
  state.counters["stage_ms"] = split.stageMs / double(state.iterations());
  state.counters["publish_ms"] = split.publishMs / double(state.iterations());
  state.SetItemsProcessed(state.iterations() * kProgrammes);
}
BENCHMARK(BM_StageAndPublish200k)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("republish")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Workspaces under a folder of the benchmark's own.
  setenv("XDG_CACHE_HOME", freshDir("ombrix-bench-epg-cache").c_str(), 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
