// Xtream streamed staging: a spool of N live streams into a new scratch file.
// Reports rows per second and the peak RSS (bounded by one batch plus the
// chunk tail, whatever N).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "core/sources/xtream/xtream_scratch_stager.h"

namespace {

namespace fs = std::filesystem;

// Writes the spool once per size: a later call with the same count gets the file already there,
// chosen by name alone. After a change to the records below, the old file must be deleted or the
// change has no effect.
std::string writeSpool(const fs::path& dir, long items) {
  const fs::path path = dir / ("live-" + std::to_string(items) + ".json");
  if (fs::exists(path)) return path.string();
  FILE* out = std::fopen(path.c_str(), "wb");
  // A fixed seed gives each row the same category on every machine, so runs stay comparable.
  std::mt19937_64 random(20240101ULL);
  std::fputs("[", out);
  for (long i = 1; i <= items; ++i) {
    // Row 15, for example, is "FHD" (15 % 3 is 0) and has tv_archive 1 with a duration of 3 (15 %
    // 5 is 0).
    std::fprintf(
        out,
        "%s{\"num\":%ld,\"name\":\"FR: Channel %ld %s\",\"stream_type\":\"live\","
        "\"stream_id\":%ld,\"stream_icon\":\"http://logo.example.net/%ld.png\","
        "\"epg_channel_id\":\"ch%ld.fr\",\"added\":\"1700000000\",\"category_id\":\"%lu\","
        "\"custom_sid\":\"\",\"tv_archive\":%d,\"direct_source\":\"\",\"tv_archive_duration\":%d}",
        i == 1 ? "" : ",", i, i, (i % 3 == 0) ? "FHD" : "HD", i, i, i,
        static_cast<unsigned long>(random() % 40), static_cast<int>(i % 5 == 0),
        static_cast<int>(i % 5 == 0) * 3);
  }
  std::fputs("]", out);
  std::fclose(out);
  return path.string();
}

void BM_XtreamStaging(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / "ombrix-staging-bench";
  fs::create_directories(dir);
  const std::string spool = writeSpool(dir, state.range(0));
  nlohmann::json categories = nlohmann::json::array();
  // Ids 0 to 39 match the `random() % 40` of the rows, so every row finds its category here.
  for (int c = 0; c < 40; ++c) {
    categories.push_back(
        {{"category_id", std::to_string(c)}, {"category_name", "Category " + std::to_string(c)}});
  }
  int64_t rows = 0;
  for (auto _ : state) {
    ombrix::XtreamScratchRequest request;
    request.sourceId = "bench";
    request.batchSize = 3000;
    request.inputs.push_back({ombrix::XtreamCatalogueType::live, spool, categories});
    request.scratchPath = (dir / "scratch.db").string();
    // Each pass stages into a new file; the remove does nothing when there is none yet.
    fs::remove(request.scratchPath);
    rows += ombrix::stageXtreamCatalogueToScratchNow(request).channelCount;
  }
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
  state.counters["spool_MiB"] = static_cast<double>(fs::file_size(spool)) / (1024.0 * 1024.0);
  // ru_maxrss counts KiB on Linux and is the high-water mark of the whole process: it never falls,
  // so a smaller size run after a larger one would show the larger one's peak.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_XtreamStaging)->Arg(500000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
