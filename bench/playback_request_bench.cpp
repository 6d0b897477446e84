// Building playback requests of long series: the request of an Xtream series
// of 2,000 episodes with its chain and catalog (target: under 5 ms, memory
// growing linearly with the episode count), and a 20,000-episode chain built,
// copied and freed. The baseline builds the same number of flat requests
// without links or catalog.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/player/episode_playback_navigation.h"
#include "panel_series_gen.h"

namespace {

// Bytes allocated since the last reset, counted by the global allocator.
std::atomic<size_t> gAllocated{0};

}  // namespace

void* operator new(size_t size) {
  gAllocated.fetch_add(size, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using namespace ombrix;

void BM_XtreamEpisodeRequest(benchmark::State& state) {
  const int episodes = static_cast<int>(state.range(0));
  const auto seasons = bench::panelSeries(episodes);
  size_t bytes = 0;
  for (auto _ : state) {
    gAllocated = 0;
    PlaybackRequest request = buildXtreamEpisodeExtra(seasons, 0, 0, "series-1");
    bytes = gAllocated.load();
    if (request.chainLength() != static_cast<size_t>(episodes - 1)) {
      state.SkipWithError("wrong chain length");
    }
    benchmark::DoNotOptimize(request);
  }
  state.counters["bytes_per_episode"] = static_cast<double>(bytes) / episodes;
  state.SetComplexityN(episodes);
}
BENCHMARK(BM_XtreamEpisodeRequest)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// Baseline: one flat request per episode, the keys of a chain node.
void BM_FlatRequestsBaseline(benchmark::State& state) {
  const int episodes = static_cast<int>(state.range(0));
  const auto seasons = bench::panelSeries(episodes);
  for (auto _ : state) {
    std::vector<PlaybackRequest> flat;
    flat.reserve(static_cast<size_t>(episodes));
    for (const auto& season : seasons) {
      for (const auto& e : season.episodes) {
        PlaybackRequest r;
        r.set("streamUrl", e.streamUrl);
        r.set("title", e.title);
        r.set("channelId", std::string("series-1"));
        r.set("episodeId", e.id);
        r.set("episodeSeason", e.seasonNumber);
        r.set("episodeNumber", e.episodeNumber);
        r.set("seriesTotalEpisodeCount", int64_t{episodes});
        r.set("expectedDurationSeconds", *e.durationSeconds);
        flat.push_back(std::move(r));
      }
    }
    benchmark::DoNotOptimize(flat);
  }
}
BENCHMARK(BM_FlatRequestsBaseline)->Arg(2000)->Unit(benchmark::kMillisecond);

// A 20,000-episode chain: built, copied (the copy shares the chain) and
// freed node by node.
void BM_LongChainBuildCopyFree(benchmark::State& state) {
  const int episodes = static_cast<int>(state.range(0));
  const auto seasons = bench::panelSeries(episodes);
  for (auto _ : state) {
    auto request =
        std::make_unique<PlaybackRequest>(buildXtreamEpisodeExtra(seasons, 0, 0, "series-1"));
    PlaybackRequest copy = *request;
    benchmark::DoNotOptimize(copy);
    request.reset();
  }
}
BENCHMARK(BM_LongChainBuildCopyFree)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
