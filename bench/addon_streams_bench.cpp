// Streams of one title across 10 local add-ons answering 50 streams each
// (binge groups repeating within an add-on, priorities interleaved): the
// work after the last reply (reading the answers, keeping the usable
// streams, dropping repeated binge groups, ordering by priority), and the
// whole cell over loopback.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "bench_timing.h"
#include "fixtures/test_http_server.h"
#include "providers/stremio_addon_cells.h"
#include "providers/stremio_stream_cells.h"

namespace {

using namespace ombrix;
using nlohmann::json;

constexpr int kAddons = 10;
constexpr int kStreamsPerAddon = 50;

// With n % 20 the 50 streams fall into 20 binge groups: groups 0 to 9 occur three times, 10 to 19
// twice. The group names are the same for every add-on, while the checks below expect 20 streams
// kept for each, so a group repeated in another add-on must not count as a repeat.
json addonStreamsAnswer(int addon) {
  json streams = json::array();
  for (int n = 0; n < kStreamsPerAddon; ++n) {
    json stream = {{"name", "Addon " + std::to_string(addon) + " " + std::to_string(n) + " 1080p"},
                   {"title", "Title.2024.1080p.WEB-DL.x264 " + std::to_string(n)},
                   {"description", "Some description of the release"}};
    // Every fifth stream is a torrent, 10 of the 50. The 36 fixed characters and a four-digit
    // number make a 40-character hash. As 20 is a multiple of 5, all streams of one group are of
    // the same kind.
    if (n % 5 == 4) {
      stream["infoHash"] = "0123456789abcdef0123456789abcdef0123" + std::to_string(1000 + n);
    } else {
      stream["url"] = "https://cdn" + std::to_string(addon) + ".example/v/" + std::to_string(n);
    }
    stream["behaviorHints"] = {
        {"bingeGroup", "group-" + std::to_string(n % 20)},
        {"proxyHeaders", {{"request", {{"Referer", "https://r.example/"}}}}}};
    streams.push_back(std::move(stream));
  }
  return {{"streams", streams}};
}

// Each answer is kept twice: as text for the merge benchmark and behind a server for the whole
// cell. Entries, answers and servers share one index.
struct AddonStreamsSetup {
  AddonStreamsSetup() {
    for (int a = 0; a < kAddons; ++a) {
      auto server = std::make_unique<test::TestHttpServer>();
      server->json("/stream/movie/tt1234567.json", addonStreamsAnswer(a));
      StremioAddonEntry entry;
      entry.id = "inst-" + std::to_string(a);
      entry.name = "Addon " + std::to_string(a);
      entry.transportUrl = server->url("/manifest.json");
      // Gives 0, 7, 4, 1, 8, 5, 2, 9, 6, 3. Since 7 and 10 have no common factor, each priority
      // occurs once; another add-on count needs the same property.
      entry.priorityOrder = (a * 7) % kAddons;
      entry.manifest.resources = {"stream"};
      entry.manifest.types = {"movie"};
      entry.manifest.idPrefixes = {"tt"};
      entries.push_back(entry);
      answers.push_back(addonStreamsAnswer(a).dump());
      servers.push_back(std::move(server));
    }
  }
  std::vector<StremioAddonEntry> entries;
  std::vector<std::string> answers;
  std::vector<std::unique_ptr<test::TestHttpServer>> servers;
};

AddonStreamsSetup& setup() {
  static auto* made = new AddonStreamsSetup;
  return *made;
}

void BM_AddonStreamsMergeAfterLastReply(benchmark::State& state) {
  auto& s = setup();
  size_t kept = 0;
  for (auto _ : state) {
    // Starts empty in each iteration, because the merge below takes its contents away.
    std::vector<StremioStreamEntry> collected;
    for (size_t a = 0; a < s.entries.size(); ++a) {
      const StremioStreamResponse response =
          StremioStreamResponse::fromJson(json::parse(s.answers[a]));
      std::vector<StremioStreamEntry> entries = stremioStreamEntries(s.entries[a], response);
      std::move(entries.begin(), entries.end(), std::back_inserter(collected));
    }
    const std::vector<StremioStreamEntry> merged =
        dedupedByBingeGroupInPriorityOrder(std::move(collected));
    kept = merged.size();
    benchmark::DoNotOptimize(merged);
  }
  // 500 streams go in and 10 times 20, or 200, must come out.
  if (kept != size_t(kAddons) * 20) state.SkipWithError("unexpected number of streams");
  state.counters["streams"] = double(kept);
}
BENCHMARK(BM_AddonStreamsMergeAfterLastReply)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_AddonStreamsCell(benchmark::State& state) {
  auto& s = setup();
  size_t kept = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A new container for each iteration keeps an earlier result from answering the read. Making
    // and disposing of it happen while the timer is paused.
    state::ProviderContainer container({stremioAddonsProvider.overrideWithData(s.entries)});
    const auto key = StremioStreamRequest{"tt1234567", "movie", std::nullopt};
    state.ResumeTiming();
    kept = bench::runToEnd(container.read(stremioStreamsProvider(key).future())).size();
    state.PauseTiming();
    bench::runToEnd(container.dispose());
    state.ResumeTiming();
  }
  if (kept != size_t(kAddons) * 20) state.SkipWithError("unexpected number of streams");
  state.counters["streams"] = double(kept);
}
BENCHMARK(BM_AddonStreamsCell)->Apply(bench::fiveRunsInMilliseconds);

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
