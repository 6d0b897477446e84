// The catalogue tabs' reads on the shared large catalogue (two sources, 60k
// live channels, 200k films, 40k series, 1M guide rows).
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "catalogue_bench_fixture.h"
#include "data/local/repositories/local_catalogue_browse_repository.h"

namespace {

using namespace ombrix;
using ombrix::bench::runToEnd;

bench::CatalogueBenchFixture& catalogue() {
  static bench::CatalogueBenchFixture fixture;
  return fixture;
}

// The grouped read behind one source's film categories.
void BM_FilmCategoriesOfOneSource(benchmark::State& state) {
  auto& cat = catalogue();
  LocalCatalogueBrowseRepository repo(*cat.db);
  for (auto _ : state) {
    auto overview = runToEnd(repo.findGroupedByCategoryWithCounts({}, std::nullopt, "s1", "movie"));
    if (overview.channelsByCategory.empty()) state.SkipWithError("no categories");
    benchmark::DoNotOptimize(overview);
  }
}
BENCHMARK(BM_FilmCategoriesOfOneSource)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
