// Per-item costs of the hot conversions: cleaning provider names (every
// playlist entry of a sync), building items from catalogue rows (every browse
// page) and from backend JSON, and the route snapshot round trip.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "data/local/channel_from_local.h"
#include "data/local/tables/local_channels.h"
#include "models/channel.h"
#include "models/rules/display_name_rules.h"

namespace ombrix {
namespace {

// Names with tags in front, at the end, in brackets or absent, so that the mean covers more than
// one kind. The static keeps the returned reference valid for the whole run.
const std::vector<std::string>& sampleNames() {
  static const std::vector<std::string> names = {
      "|FR| TF1 FHD",           "FR| Movie Title 2019 MULTI 1080p",
      "Film [VOSTFR 720p] (D)", "UK - BBC One HD",
      "Plain channel name",     "|EN| Show S01E02 HEVC",
      "Some Documentary 2021",  "Sky Sports Main Event UHD HDR"};
  return names;
}

void BM_CleanDisplayName(benchmark::State& state) {
  const auto& names = sampleNames();
  std::size_t i = 0;
  for (auto _ : state) {
    // Walks the eight names in turn: call 9 has i = 8 and takes index 0 again. The reported time
    // is thus a mean over the mix, and DoNotOptimize keeps the unused result from being dropped.
    benchmark::DoNotOptimize(cleanDisplayName(names[i++ % names.size()]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CleanDisplayName);

void BM_ChannelFromLocal(benchmark::State& state) {
  LocalChannel row;
  row.id = "row-1";
  row.sourceId = "src-1";
  row.sourceLocalRef = "ref";
  // Argument 0 gives a film row and 1 a series row; the other fields stay the same, so the two
  // runs differ by type alone.
  row.type = state.range(0) ? "series" : "movie";
  row.rawName = "|FR| Show S01E02 FHD";
  row.cleanedName = "Show";
  row.quality = "FHD";
  row.streamUrl = "http://h/1.mkv";
  row.sourcePosterUrl = "http://h/p.jpg";
  row.sourceRating = 7.5;
  for (auto _ : state) benchmark::DoNotOptimize(channelFromLocal(row));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChannelFromLocal)->Arg(0)->Arg(1);

void BM_ChannelFromJson(benchmark::State& state) {
  // Built once as a JSON value, so the loop times the conversion without parsing text. In this
  // notation {18, 53} becomes an array, while the doubled braces of the headers become an object,
  // as their one element is a pair starting with a string.
  const nlohmann::json object = {{"id", "tmdb:550"},
                                 {"source_id", "s"},
                                 {"name", "Fight Club"},
                                 {"type", "movie"},
                                 {"created_at", "2024-03-01T10:20:30Z"},
                                 {"tmdb_id", 550},
                                 {"tmdb_title", "Fight Club"},
                                 {"tmdb_poster_url", "http://h/p.jpg"},
                                 {"tmdb_rating", 8.4},
                                 {"tmdb_genres", {18, 53}},
                                 {"stream_headers", {{"User-Agent", "UA"}}}};
  for (auto _ : state) benchmark::DoNotOptimize(Channel::fromJson(object));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChannelFromJson);

void BM_RouteSnapshotRoundTrip(benchmark::State& state) {
  const Channel c{.id = "1",
                  .sourceId = "s",
                  .name = "TF1",
                  .streamUrl = "http://h/1.ts",
                  .type = "live",
                  .createdAt = DateTime::utc(2024)};
  // Both directions count as one item; the snapshot is a temporary made anew each time.
  for (auto _ : state) benchmark::DoNotOptimize(Channel::fromRouteSnapshot(c.toRouteSnapshot()));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RouteSnapshotRoundTrip);

}  // namespace
}  // namespace ombrix

// Nothing here waits on an event loop, so the library's own main is enough.
BENCHMARK_MAIN();
