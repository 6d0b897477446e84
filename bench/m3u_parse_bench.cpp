// M3U sync parse: decode, read entries and resolve identities, over generated
// playlists of growing size (time should double with the entry count).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <map>
#include <string>

#include "../tools/m3u_playlist_gen/playlist_generator.h"
#include "core/sources/m3u/m3u_catalogue_builder.h"
#include "core/sources/m3u/m3u_identity_resolver.h"
#include "models/m3u/m3u_parser.h"

namespace {

// Times two stages of reading a playlist separately: parsing with identity resolution, and
// building catalogue rows from entries parsed beforehand. Both take their text from one map kept
// for the whole process, so a playlist of a given entry count is generated once, from a fixed
// seed. Its references stay valid because std::map does not move its values when another size is
// added.
const std::string& playlist(long entries) {
  static std::map<long, std::string> cache;
  auto& text = cache[entries];
  if (text.empty()) ombrix::bench_data::generatePlaylist(text, entries, 20240101ULL);
  return text;
}

void BM_M3uParseAndResolve(benchmark::State& state) {
  const std::string& text = playlist(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::string bytes = text;  // the sync hands its buffer over
    state.ResumeTiming();
    const auto playlist = ombrix::M3uParser::parse(std::move(bytes));
    const ombrix::M3uIdentityResolver resolver(playlist.entries(), {});
    benchmark::DoNotOptimize(resolver.reservations().size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // ru_maxrss is in KiB on Linux and is the high-water mark of the whole process, so a small size
  // run after a larger one still shows the larger peak.
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["file_MiB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
}
// Range keeps both ends and fills in powers of two: 37500, 65536, 131072, 262144, 300000.
BENCHMARK(BM_M3uParseAndResolve)
    ->RangeMultiplier(2)
    ->Range(37500, 300000)
    ->Unit(benchmark::kMillisecond);

void BM_M3uRows(benchmark::State& state) {
  // Parsed before the loop, so the timing covers the row build alone.
  const auto entries = ombrix::M3uParser::parse(playlist(state.range(0)));
  for (auto _ : state) {
    const auto result =
        ombrix::M3uCatalogueBuilder::parseWithIdentities(entries.entries(), {}, "bench");
    benchmark::DoNotOptimize(result.catalogue.channels.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_M3uRows)->Arg(75000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
