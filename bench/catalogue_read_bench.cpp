// Catalogue reads on a 200,000-item catalogue and a 1,000,000-row guide (the
// shared catalogue fixture): recently-added pages, a three-letter name search
// and now-and-next for 1,000 channels. "pages_low" 1 reads while a sync holds
// the connections' pages low (no file mapping, small reader caches).

#include "bench_timing.h"
#include "catalogue_bench_fixture.h"
#include "data/local/repositories/local_catalogue_browse_repository.h"
#include "data/local/repositories/local_catalogue_search_repository.h"
#include "data/local/repositories/local_epg_repository.h"

namespace {

using ombrix::bench::runToEnd;

using namespace ombrix;

constexpr int kChannels = 1000;

// About 150k films and 49k series (a quarter of them further copies of a
// title) and 1,000 live channels with 1,000 half-hour programmes each.
bench::CatalogueBenchFixture& catalogue() {
  static bench::CatalogueBenchFixture fixture([] {
    bench::CatalogueBenchOptions o;
    o.live = kChannels;
    o.films = 150000;
    o.series = 49000;
    o.guideRows = kChannels * 1000;
    o.folder = "ombrix-bench-catalogue-read";
    return o;
  }());
  return fixture;
}

void BM_RecentlyAddedPage(benchmark::State& state) {
  auto& cat = catalogue();
  LocalCatalogueBrowseRepository repo(*cat.db);
  const std::shared_ptr<void> low = state.range(1) ? cat.db->holdPagesLow() : nullptr;
  const int64_t offset = (state.range(0) - 1) * LocalCatalogueBrowseRepository::kRecentlyAddedPage;
  bench::timeEachRun(
      state, [&] { return repo.browseRecentlyAdded(std::nullopt, offset, cat.sources, "movie"); },
      [](const auto& rows) { return rows.size() != 60 ? "short page" : nullptr; });
}
BENCHMARK(BM_RecentlyAddedPage)
    ->ArgsProduct({{1, 20}, {0, 1}})
    ->ArgNames({"page", "pages_low"})
    ->Apply(bench::fiveRunsInMilliseconds);

void BM_SearchThreeLetters(benchmark::State& state) {
  auto& cat = catalogue();
  LocalCatalogueSearchRepository repo(*cat.db);
  const std::shared_ptr<void> low = state.range(0) ? cat.db->holdPagesLow() : nullptr;
  bench::timeEachRun(
      state, [&] { return repo.searchByName(std::nullopt, 0, "mar", cat.sources, std::nullopt); },
      [](const auto& rows) { return rows.size() != 50 ? "short page" : nullptr; });
}
BENCHMARK(BM_SearchThreeLetters)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("pages_low")
    ->Apply(bench::fiveRunsInMilliseconds);

void BM_NowAndNextThousandChannels(benchmark::State& state) {
  auto& cat = catalogue();
  LocalEpgRepository repo(*cat.db);
  std::vector<EpgChannelRef> channels;
  channels.reserve(kChannels);
  const int categories = cat.options().categoriesPerType;
  for (int i = 0; i < kChannels; ++i) {
    channels.push_back({bench::CatalogueBenchFixture::sourceOfCategory(i % categories),
                        "tvg" + std::to_string(i)});
  }
  const DateTime now = DateTime::fromSecondsSinceEpoch(cat.nowSeconds());
  bench::timeEachRun(
      state, [&] { return repo.getNowAndNextBatch(channels, now); },
      [](const auto& result) {
        return result.size() != kChannels || !result.begin()->second.now ? "missing" : nullptr;
      });
}
BENCHMARK(BM_NowAndNextThousandChannels)->Apply(bench::fiveRunsInMilliseconds);

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
