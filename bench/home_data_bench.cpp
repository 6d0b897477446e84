// The home feed's data reads on the shared large catalogue (two sources,
// 200k films, 40k series) with 5,000 further films in hidden categories:
// resolving a popular answer to local copies, the local popular fallback,
// resolving a recommendation answer, and one artwork batch from the detail
// cache. Each should stay under 10 ms median.

#include "bench_timing.h"
#include "catalogue_bench_fixture.h"
#include "core/home/home_artwork.h"
#include "core/home/popular_titles.h"
#include "core/home/recommendations.h"
#include "data/local/repositories/local_catalogue_browse_repository.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/repositories/local_detail_cache_repository.h"

namespace {

using namespace ombrix;
using ombrix::bench::runToEnd;

bench::CatalogueBenchFixture& homeCatalogue() {
  static bench::CatalogueBenchFixture fixture([] {
    bench::CatalogueBenchOptions o;
    o.live = 2000;
    o.guideRows = 2000;
    o.hiddenRows = 5000;
    o.folder = "ombrix-bench-home-data";
    return o;
  }());
  return fixture;
}

// The ids of the rows in hidden categories, as the hidden-channel cell holds them.
const std::set<std::string>& hiddenRowIds() {
  static const std::set<std::string> ids = [] {
    std::set<std::string> out;
    for (int n = 0; n < homeCatalogue().options().hiddenRows; ++n)
      out.insert("h" + std::to_string(n));
    return out;
  }();
  return ids;
}

// Film TMDB ids of the fixture (every fifth title has none), some of them
// repeated by the hidden rows.
int64_t filmTmdbId(int title) { return 100'000 + title; }

// A popular answer of 20 films: 12 by TMDB id, 8 known only by title.
std::vector<Channel> popularAnswer() {
  std::vector<Channel> items;
  for (int i = 0; i < 20; ++i) {
    const int title = 1 + i * 97;
    nlohmann::json item{{"type", "movie"},
                        {"title", "Unknown title " + std::to_string(i)},
                        {"year", 1960 + title % 60}};
    item["tmdb_id"] = i < 12 ? filmTmdbId(title) : 900'000 + i;
    items.push_back(popularItemToChannel(item));
  }
  return items;
}

void BM_ResolveTwentyPopularTitles(benchmark::State& state) {
  auto& cat = homeCatalogue();
  auto channels = std::make_shared<LocalChannelRepository>(*cat.db);
  const std::vector<Channel> items = popularAnswer();
  bench::timeEachRun(
      state,
      [&]() -> QCoro::Task<std::vector<Channel>> {
        auto variants = co_await resolvePopularVariants(channels, cat.sources, items);
        co_return keepResolvableAndVisible(items, variants, hiddenRowIds());
      },
      [](const auto& shown) { return shown.empty() ? "nothing resolved" : nullptr; });
}
BENCHMARK(BM_ResolveTwentyPopularTitles)->Apply(bench::fiveRunsInMilliseconds);

void BM_LocalPopularFallback(benchmark::State& state) {
  auto& cat = homeCatalogue();
  LocalCatalogueBrowseRepository browse(*cat.db);
  LocalChannelRepository channels(*cat.db);
  bench::timeEachRun(
      state,
      [&]() -> QCoro::Task<std::vector<Channel>> {
        auto rows = co_await browse.browseDedupedByTmdb(std::nullopt, cat.sources, "movie");
        std::vector<std::string> ids;
        for (const auto& row : rows) ids.push_back(row.id);
        auto representatives = co_await channels.findByIds(ids);
        co_return localPopularFallback(std::move(rows), representatives, hiddenRowIds());
      },
      [](const auto& shown) { return shown.size() != 20 ? "not 20 titles" : nullptr; });
}
BENCHMARK(BM_LocalPopularFallback)->Apply(bench::fiveRunsInMilliseconds);

void BM_ResolveThirtyRecommendations(benchmark::State& state) {
  auto& cat = homeCatalogue();
  LocalCatalogueBrowseRepository browse(*cat.db);
  std::vector<nlohmann::json> items;
  for (int i = 0; i < 30; ++i) {
    const bool series = i % 3 == 2;
    const int title = 1 + i * 131;
    items.push_back({{"tmdb_id", (series ? 5'000'000 : 100'000) + title},
                     {"type", series ? "series" : "movie"},
                     {"title", "Recommended " + std::to_string(i)}});
  }
  const auto streams = [](const std::string&) { return false; };
  bench::timeEachRun(
      state,
      [&]() -> QCoro::Task<std::vector<Channel>> {
        const RecommendationGroups groups = groupRecommendations(items);
        std::map<RecommendedTitleKey, BrowseChannelRow> copies;
        for (const auto& [type, ids] : groups.idsByType) {
          for (auto& row : co_await browse.browseByTmdbIds(cat.sources, ids, type))
            if (row.tmdbId) copies.emplace(RecommendedTitleKey{type, *row.tmdbId}, row);
        }
        co_return buildRecommendedChannels(items, groups, copies, hiddenRowIds(), streams);
      },
      [](const auto& shown) { return shown.empty() ? "nothing resolved" : nullptr; });
}
BENCHMARK(BM_ResolveThirtyRecommendations)->Apply(bench::fiveRunsInMilliseconds);

void BM_ArtworkBatchOfTwentyFromTheCache(benchmark::State& state) {
  auto& cat = homeCatalogue();
  LocalDetailCacheRepository cache(*cat.db);
  std::vector<Channel> row;
  for (int i = 0; i < 20; ++i) {
    const int64_t id = filmTmdbId(1 + i * 53);
    runToEnd(cache.putJson(id, "movie",
                           {{"backdrop_url", "https://image.tmdb.org/t/p/w780/b.jpg"},
                            {"overview", std::string(600, 'o')},
                            {"genres", {18, 28}}}));
    row.push_back(Channel{.id = "m" + std::to_string(i),
                          .sourceId = "s1",
                          .name = "Film",
                          .streamUrl = "",
                          .type = "movie",
                          .tmdbId = id,
                          .createdAt = DateTime::fromMillisecondsSinceEpoch(0)});
  }
  bench::timeEachRun(
      state,
      [&]() -> QCoro::Task<size_t> {
        const std::string key = homeArtworkBatchKey(row, 0);
        auto cached = co_await cache.getJsonMany(homeArtworkPairs(key));
        size_t filled = 0;
        for (const Channel& item : row) {
          const auto it = cached.find({item.type, *item.tmdbId});
          if (it == cached.end() || !hasHomeArtworkBackdrop(it->second)) continue;
          benchmark::DoNotOptimize(enrichHomeArtwork(item, &it->second));
          ++filled;
        }
        co_return filled;
      },
      [&](size_t filled) { return filled != row.size() ? "batch not cached" : nullptr; });
}
BENCHMARK(BM_ArtworkBatchOfTwentyFromTheCache)->Apply(bench::fiveRunsInMilliseconds);

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
