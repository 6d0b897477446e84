// The title page's watched state of a whole series, rebuilt as it is on
// every cell change: an Xtream series checked against its watched-episode
// keys and an M3U series against its batch progress entries, at 2,000
// episodes beside 20 (target: under 2 ms median per rebuild at 2,000).
#include <benchmark/benchmark.h>

#include "core/details/title_watched_rules.h"

namespace {

using namespace ombrix;

Channel benchSeries(const std::string& id) {
  return Channel{.id = id,
                 .sourceId = "src",
                 .name = id,
                 .streamUrl = "",
                 .type = "series",
                 .createdAt = DateTime::local(2025, 1, 1)};
}

// Every episode watched, so the whole list is walked.
void XtreamSeriesWatchedState(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const Channel series = benchSeries("xtream");
  std::vector<EpisodeSeason> seasons;
  std::set<std::string> keys;
  for (int i = 0; i < count; ++i) {
    const int64_t season = 1 + i / 50;
    const int64_t episode = 1 + i % 50;
    if (seasons.empty() || seasons.back().seasonNumber != season) {
      seasons.push_back(EpisodeSeason{.seasonNumber = season, .episodes = {}});
    }
    seasons.back().episodes.push_back(EpisodeDetail{.id = "e" + std::to_string(i),
                                                    .title = "",
                                                    .episodeNumber = episode,
                                                    .seasonNumber = season,
                                                    .streamUrl = ""});
    keys.insert(watchedEpisodeKey(season, episode));
  }
  const TitleWatchedInputs in{
      .title = &series, .isXtreamSeries = true, .seasons = &seasons, .watchedKeys = &keys};
  for (auto _ : state) benchmark::DoNotOptimize(titleShownWatched(in));
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(XtreamSeriesWatchedState)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond);

void M3uSeriesWatchedState(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const Channel series = benchSeries("m3u");
  EpisodesBySeason episodes;
  std::map<std::string, BatchProgressEntry> batch;
  for (int i = 0; i < count; ++i) {
    Channel e = benchSeries("m3u-ep" + std::to_string(i));
    e.seasonNumber = 1 + i / 50;
    e.episodeNumber = 1 + i % 50;
    batch[e.id] = BatchProgressEntry{.progressSeconds = 95, .durationSeconds = 100};
    episodes[*e.seasonNumber].push_back(std::move(e));
  }
  const TitleWatchedInputs in{.title = &series, .episodes = &episodes, .batch = &batch};
  for (auto _ : state) benchmark::DoNotOptimize(titleShownWatched(in));
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(M3uSeriesWatchedState)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
