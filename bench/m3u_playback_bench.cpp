// Import-time cost of per-stream playback options on a large M3U catalogue:
// building them from playlist attributes, and the source row round trip.
#include <benchmark/benchmark.h>

#include "data/local/stores/m3u_playback_store.h"

namespace {

using namespace ombrix;

// Builds a map of playback options with one entry per stream number, which the encode and decode
// benchmarks prepare before their loops so that its cost stays out of their times. A further
// benchmark times the making of a single stream's options, header parsing included. Stream 7, for
// example, gets a URL ending in /7.ts and the key made from "live" and "7".
M3uPlaybackOptionsMap catalogue(int streams) {
  M3uPlaybackOptionsMap map;
  const M3uAttributes attributes = {{"catchup", "xc"}, {"catchup-days", "5"}};
  for (int i = 0; i < streams; ++i) {
    const std::string url = "http://panel.example:8080/live/user/pass/" + std::to_string(i) + ".ts";
    map.emplace(m3uPlaybackKey("live", std::to_string(i)),
                M3uPlaybackOptions::fromPlaylist(
                    attributes, parseM3uHeaderOptions("User-Agent=Player%2F1.0"), url));
  }
  return map;
}

void BM_FromPlaylist(benchmark::State& state) {
  const M3uAttributes attributes = {
      {"catchup", "append"}, {"catchup-source", "?utc=${start}&end=${end}"}, {"catchup-days", "7"}};
  int i = 0;
  for (auto _ : state) {
    // The counter gives each iteration another URL; building that string is part of the measured
    // time.
    const std::string url = "http://cdn.example/hls/ch" + std::to_string(i++) + "/index.m3u8";
    benchmark::DoNotOptimize(M3uPlaybackOptions::fromPlaylist(
        attributes, parseM3uHeaderOptions("User-Agent=Player%2F1.0&Referer=http%3A%2F%2Fx%2F"),
        url));
  }
}
BENCHMARK(BM_FromPlaylist);

void BM_StoreRowEncode(benchmark::State& state) {
  const auto map = catalogue(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(M3uPlaybackStore::encode(map));
  // Items are streams: one pass with the argument 100000 counts as 100000 items.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StoreRowEncode)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_StoreRowDecode(benchmark::State& state) {
  // Encoded once up front; the loop decodes the same unchanged text on every pass.
  const std::string text = M3uPlaybackStore::encode(catalogue(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(M3uPlaybackStore::decode(text));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StoreRowDecode)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
