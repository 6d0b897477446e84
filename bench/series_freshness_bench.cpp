// Series freshness bookkeeping: one availability pass over 500 followed
// series with two origins each (1,000 checks), observers answering at once,
// the backend and the stored state as plain memory and the rests on a fake
// clock, beside the same pass over 50 series; and the stored pending
// retries, 1,000 of them, written and read back.
#include <benchmark/benchmark.h>

#include "base/async/clock.h"
#include "bench_timing.h"
#include "core/series_freshness/series_freshness_coordinator.h"
#include "core/series_freshness/series_freshness_local_state.h"
#include "runtime/platform/in_memory_key_value_store.h"

namespace {

using namespace ombrix;

// Stands in for everything the coordinator talks to. The callbacks from options() capture `this`
// and the clock goes in by address, so the world must stay in place and outlive each coordinator
// made from it.
struct PassWorld {
  explicit PassWorld(int seriesCount) {
    // Series 9, for example, gets id 1009 and the origins panel-2 and list-0. There are seven
    // panels and three lists at either size, so going from 50 to 500 series adds series per
    // origin, not more origins.
    for (int i = 0; i < seriesCount; ++i) {
      SeriesFreshness item;
      item.tmdbId = 1000 + i;
      item.title = "Series " + std::to_string(i);
      item.origins = {{"xtream", "panel-" + std::to_string(i % 7), std::to_string(i), {"1:1"}},
                      {"m3u", "list-" + std::to_string(i % 3), std::to_string(1000 + i), {}}};
      followed.push_back(std::move(item));
    }
  }

  SeriesFreshnessCoordinatorOptions options() {
    SeriesFreshnessCoordinatorOptions o;
    o.clock = &clock;
    o.fetch = [this](std::string) -> QCoro::Task<std::vector<SeriesFreshness>> {
      // Hands out a copy, so `followed` stays intact for the next iteration.
      co_return std::vector<SeriesFreshness>(followed);
    };
    o.reconcile = [this](std::string, std::vector<SeriesFreshnessObservation> batch)
        -> QCoro::Task<std::vector<SeriesFreshness>> {
      // Summed over the batches, so the total doesn't depend on how the coordinator splits a pass.
      reconciled += batch.size();
      co_return std::vector<SeriesFreshness>{};
    };
    o.observeOrigin = [](SeriesFreshness, SeriesOrigin, std::optional<SeriesFreshnessPendingRetry>,
                         SeriesFreshnessSaveProgress) -> QCoro::Task<std::set<std::string>> {
      // The same three keys for every origin, given without suspending, so a check costs no
      // waiting of its own.
      co_return std::set<std::string>{"1:1", "1:2", "2:1"};
    };
    o.isEnabled = []() -> QCoro::Task<bool> { co_return true; };
    o.resolveOrigins =
        [](SeriesFreshness) -> QCoro::Task<std::optional<std::vector<SeriesOrigin>>> {
      co_return std::nullopt;
    };
    o.refreshM3uOrigins = [](std::string, std::vector<SeriesOrigin>)
        -> QCoro::Task<std::optional<std::set<std::string>>> { co_return std::nullopt; };
    // No attempt is ever remembered: this reads none and recordAttempt drops what it is given.
    // Every iteration therefore starts as if the series had not been tried before.
    o.readLastAttempt = [](std::string) -> QCoro::Task<std::optional<DateTime>> {
      co_return std::nullopt;
    };
    o.recordAttempt = [](std::string, DateTime) -> QCoro::Task<void> { co_return; };
    o.readPendingRetries =
        [](std::string) -> QCoro::Task<std::vector<SeriesFreshnessPendingRetry>> {
      co_return std::vector<SeriesFreshnessPendingRetry>{};
    };
    o.writePendingRetries =
        [this](std::string, std::vector<SeriesFreshnessPendingRetry> retries) -> QCoro::Task<void> {
      // Keeps only the latest write, for passOver to look at; readPendingRetries does not read it
      // back.
      stored = std::move(retries);
      co_return;
    };
    return o;
  }

  // Starts at a fixed moment, so a pass doesn't depend on the time of day it is run.
  FakeClock clock{DateTime::utc(2026, 1, 1, 12).toLocal()};
  std::vector<SeriesFreshness> followed;
  std::vector<SeriesFreshnessPendingRetry> stored;
  size_t reconciled = 0;
};

void passOver(benchmark::State& state, int seriesCount) {
  PassWorld world(seriesCount);
  for (auto _ : state) {
    state.PauseTiming();
    // The count adds up across batches, so without this reset the second iteration over 500 series
    // would end at 2,000 and fail the check below.
    world.reconciled = 0;
    // A new coordinator for each iteration, so nothing it holds carries over from the last pass;
    // making it is not timed.
    SeriesFreshnessCoordinator coordinator(world.options());
    state.ResumeTiming();
    const SeriesFreshnessRefreshResult result = bench::runToEnd(coordinator.refreshDue("p"));
    benchmark::DoNotOptimize(result);
    // Two origins per series must all come through reconcile, 1,000 for 500 series, and no retry
    // may be left in the last list written.
    if (world.reconciled != size_t(seriesCount) * 2 || !world.stored.empty())
      state.SkipWithError("a check was not reconciled");
  }
  state.counters["checks"] = double(seriesCount) * 2;
}

void BM_FreshnessPass500Series(benchmark::State& state) { passOver(state, 500); }
BENCHMARK(BM_FreshnessPass500Series)->Apply(bench::fiveRunsInMilliseconds);

void BM_FreshnessPass50Series(benchmark::State& state) { passOver(state, 50); }
BENCHMARK(BM_FreshnessPass50Series)->Apply(bench::fiveRunsInMilliseconds);

// Entries vary so that the stored form isn't uniform. Retry 4 has tmdbId 5, an xtream origin
// "origin-4" with "tt100004", a time of 12:04 and two checked episodes.
std::vector<SeriesFreshnessPendingRetry> thousandRetries() {
  std::vector<SeriesFreshnessPendingRetry> retries;
  for (int i = 0; i < 1000; ++i) {
    SeriesFreshnessPendingRetry retry;
    retry.tmdbId = 1 + i;
    retry.origin = {i % 2 ? "stremio" : "xtream",
                    "origin-" + std::to_string(i % 9),
                    "tt" + std::to_string(100000 + i),
                    {}};
    // The remainder keeps the minute within 0 to 59, so retries 1 and 61 share 12:01.
    retry.retryAt = DateTime::utc(2026, 1, 1, 12, i % 60);
    // Applies to 250 of the 1,000, with one true and one false value in each; the others keep the
    // default.
    if (i % 4 == 0) retry.checkedEpisodes = {{"tt1:1:1", true}, {"tt1:1:2", false}};
    retries.push_back(std::move(retry));
  }
  return retries;
}

void BM_PendingRetriesWriteAndRead1000(benchmark::State& state) {
  const std::vector<SeriesFreshnessPendingRetry> retries = thousandRetries();
  InMemoryKeyValueStore store;
  SeriesFreshnessLocalState local(store);
  for (auto _ : state) {
    // The write is run to its end before the read starts. Each iteration writes under the same
    // "p", so a list that grew instead of being replaced would fail the size check as surely as
    // one that lost entries.
    bench::runToEnd(local.writePendingRetries("p", retries));
    const auto read = bench::runToEnd(local.readPendingRetries("p"));
    if (read.size() != retries.size()) state.SkipWithError("retries were lost");
    benchmark::DoNotOptimize(read);
  }
}
BENCHMARK(BM_PendingRetriesWriteAndRead1000)->Apply(bench::fiveRunsInMilliseconds);

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
