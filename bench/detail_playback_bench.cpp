// The title page's request of a long series held as catalogue items: the
// next-episode chain and the episode catalog of 2,000 episodes, then the
// request of the first one (target: under 5 ms median), beside the request
// of an Xtream series of the same size.
#include <benchmark/benchmark.h>

#include "core/details/detail_playback.h"
#include "core/player/episode_playback_navigation.h"
#include "panel_series_gen.h"

namespace {

using namespace ombrix;

// Sets the shape of the generated series: 2,000 episodes make 20 seasons.
constexpr int kEpisodesPerSeason = 100;

EpisodesBySeason itemSeries(int episodes) {
  EpisodesBySeason seasons;
  for (int i = 0; i < episodes; ++i) {
    // Seasons and episodes count from 1: i = 99 is S1 E100, i = 100 is S2 E1 and i = 250 is S3
    // E51.
    const int64_t season = i / kEpisodesPerSeason + 1;
    Channel c;
    // Starting at 100000 keeps the ids at six digits, so their text order is also the episode
    // order.
    c.id = "row-" + std::to_string(100000 + i);
    c.type = "series";
    c.sourceId = "src-1";
    c.name = "Show S" + std::to_string(season) + " E" + std::to_string(i % kEpisodesPerSeason + 1);
    c.streamUrl = "http://m3u.example/series/" + c.id + ".mkv";
    c.seasonNumber = season;
    c.episodeNumber = i % kEpisodesPerSeason + 1;
    c.plot = "A plot of about the usual length for an episode of a long running series.";
    c.coverUrl = "http://img.example/" + c.id + ".jpg";
    seasons[season].push_back(std::move(c));
  }
  return seasons;
}

using bench::panelSeries;

void BM_DetailItemSeriesRequest(benchmark::State& state) {
  const int episodes = static_cast<int>(state.range(0));
  DetailPlaybackPage page;
  page.channel.id = "series-1";
  page.channel.type = "series";
  page.channel.tmdbId = 1399;
  page.languageCode = "en";
  page.m3uEpisodes = std::make_shared<const EpisodesBySeason>(itemSeries(episodes));
  // Points into the shared episode map, so it stays valid as long as the page holds that map. The
  // series must have at least one episode.
  const Channel& first = page.m3uEpisodes->begin()->second.front();
  for (auto _ : state) {
    // Built inside the loop on purpose: the measured time covers the chain as well as the request
    // made from it.
    const auto chain = buildM3uNextEpisodeChain(*page.m3uEpisodes, "en", page.channel.id);
    const PlaybackRequest request =
        buildDetailPlayerExtra(page, DetailPlayArgs{.streamUrl = first.streamUrl,
                                                    .title = first.name,
                                                    .channelId = first.id,
                                                    .episodeId = first.id,
                                                    .nextEpisode = chain.at(first.id)});
    // The chain holds the episodes after the one being played, the catalog holds that one too: 500
    // episodes give a chain of 499 and a catalog of 500.
    if (request.chainLength() != static_cast<size_t>(episodes - 1) ||
        request.episodeCatalog()->size() != static_cast<size_t>(episodes)) {
      state.SkipWithError("wrong chain or catalog");
    }
    benchmark::DoNotOptimize(request);
  }
  // Gives the size to the linear fit requested at registration, which uses the three sizes to show
  // whether the cost grows in proportion to the episodes.
  state.SetComplexityN(episodes);
}
BENCHMARK(BM_DetailItemSeriesRequest)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(4000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

void BM_XtreamEpisodeRequestOfTheSameSize(benchmark::State& state) {
  const int episodes = static_cast<int>(state.range(0));
  const auto seasons = panelSeries(episodes);
  for (auto _ : state) {
    PlaybackRequest request = buildXtreamEpisodeExtra(seasons, 0, 0, "series-1");
    benchmark::DoNotOptimize(request);
  }
}
// Compare with the 2,000-episode row of the item series above.
BENCHMARK(BM_XtreamEpisodeRequestOfTheSameSize)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
