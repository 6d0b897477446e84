// IPTV collections: one page of 60 matched against a 100,000-row catalogue
// (80,000 films, 20,000 series over two sources) from 3,000 film and 3,000
// series TMDB ids, for an adult and a kids profile, beside a plain local
// browse page of the same catalogue; and a cold collection page (nothing
// cached) whose four catalogues of 500 ids come from the local catalogue
// add-on on loopback, beside one cold catalogue page alone (the counter
// `fetches_per_page` shows how many catalogue pages one collection page read).
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "bench_timing.h"
#include "catalogue_bench_fixture.h"
#include "data/local/repositories/local_catalogue_browse_repository.h"
#include "providers/collection_catalogue_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/iptv_collection_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "support/local_subtitle_addons.h"

namespace {

using namespace ombrix;
using ombrix::bench::runToEnd;

constexpr int kIds = 3000;

bench::CatalogueBenchFixture& catalogue() {
  static bench::CatalogueBenchFixture fixture([] {
    bench::CatalogueBenchOptions o;
    o.live = 0;
    o.films = 80000;
    o.series = 20000;
    o.guideRows = 0;
    o.folder = "ombrix-bench-iptv-collections";
    return o;
  }());
  return fixture;
}

// Every seventh film and every fifth series title of the fixture's id ranges.
std::vector<int64_t> filmIds() {
  std::vector<int64_t> ids;
  for (int k = 0; k < kIds; ++k) ids.push_back(100'000 + 7 * k + 1);
  return ids;
}
std::vector<int64_t> seriesIds() {
  std::vector<int64_t> ids;
  for (int k = 0; k < kIds; ++k) ids.push_back(5'000'000 + 5 * k + 1);
  return ids;
}

std::optional<int64_t> kidsAgeOf(const benchmark::State& state) {
  return state.range(0) ? std::optional<int64_t>(8) : std::nullopt;
}

void BM_BrowseIptvCollection(benchmark::State& state) {
  auto& cat = catalogue();
  LocalCatalogueBrowseRepository repo(*cat.db);
  const auto films = filmIds();
  const auto series = seriesIds();
  int64_t total = 0;
  for (auto _ : state) {
    auto page = runToEnd(repo.browseIptvCollection({}, kidsAgeOf(state), 60, films, 0, series,
                                                   cat.sources, std::nullopt));
    total = page.total;
    benchmark::DoNotOptimize(page);
  }
  if (total == 0 && !state.range(0)) state.SkipWithError("nothing matched");
  state.counters["total"] = double(total);
}
BENCHMARK(BM_BrowseIptvCollection)
    ->ArgName("kids")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The baseline: the first local browse page of films of the same catalogue.
void BM_LocalBrowseBaseline(benchmark::State& state) {
  auto& cat = catalogue();
  LocalCatalogueBrowseRepository repo(*cat.db);
  for (auto _ : state) {
    auto page = runToEnd(repo.browseLocalCatalogue(kidsAgeOf(state), 0, cat.sources, "movie"));
    benchmark::DoNotOptimize(page);
  }
}
BENCHMARK(BM_LocalBrowseBaseline)
    ->ArgName("kids")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// ---- a cold page over the local add-on

struct ColdSetup {
  ColdSetup() {
    addons = std::make_unique<test::LocalSubtitleAddons>();
    // 500 ids per page, from the first film of the bench catalogue on: the
    // film catalogues match at once, so no further pages are read.
    script = {{"count", 500}, {"firstTmdbId", 100'001}};
  }
  // A container over the bench catalogue whose configuration names four
  // catalogues of the own add-on under a version of its own (nothing cached).
  std::unique_ptr<state::ProviderContainer> freshContainer(const std::string& version,
                                                           int catalogues) {
    CatalogueConfiguration config;
    config.transportUrls = {{"own", addons->base("catalogue") + "/manifest.json"}};
    config.manifestIds = {{"own", kOwnCatalogueAddonId}};
    config.manifestVersions = {{"own", version}};
    IptvCollectionDefinition d;
    d.id = "bench:four";
    d.sectionId = "bench";
    const std::vector<CollectionCatalog> all = {{"own", "top", "movie", std::nullopt},
                                                {"own", "top", "series", std::nullopt},
                                                {"own", "comedy", "movie", std::nullopt},
                                                {"own", "comedy", "series", std::nullopt}};
    d.catalogs.assign(all.begin(), all.begin() + catalogues);
    config.collections = {d};
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(appDatabaseProvider.overrideWithValue(catalogue().db));
    overrides.push_back(currentProfileProvider.overrideWithData(Profile{.id = "p", .name = "P"}));
    std::vector<Source> sources;
    for (const std::string& id : catalogue().sources)
      sources.push_back(Source{.id = id, .isActive = true});
    overrides.push_back(
        sourcesStateProvider.overrideWithValue(state::AsyncValue<ProfileScopedList<Source>>::data(
            ProfileScopedList<Source>(std::nullopt, sources))));
    overrides.push_back(hiddenCategoryLocalIdsProvider.overrideWithData({}));
    overrides.push_back(activeCatalogueConfigurationProvider.overrideWithData(config));
    return std::make_unique<state::ProviderContainer>(std::move(overrides));
  }
  std::unique_ptr<test::LocalSubtitleAddons> addons;
  nlohmann::json script;
};

ColdSetup& cold() {
  static auto* made = new ColdSetup;
  return *made;
}

void runColdPages(benchmark::State& state, int catalogues) {
  auto& s = cold();
  s.addons->scriptCatalogue("catalogue", s.script);
  // Versions never used before, across repetitions too: the catalogue
  // cache of the bench database would answer a version it has seen.
  static int64_t round = 0;
  int64_t total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto container = s.freshContainer(
        "cold-" + std::to_string(catalogues) + "-" + std::to_string(++round), catalogues);
    const IptvCollectionPageRequest request{"bench:four", 0, 60, std::nullopt};
    state.ResumeTiming();
    auto listening = container->listen(iptvCollectionPageProvider(request), [](const auto&) {});
    total = runToEnd(container->read(iptvCollectionPageProvider(request).future())).total;
    state.PauseTiming();
    listening = {};
    runToEnd(container->dispose());
    container.reset();
    state.ResumeTiming();
  }
  state.counters["total"] = double(total);
  state.counters["fetches_per_page"] =
      double(s.addons->catalogueStats("catalogue")["requests"].get<int64_t>()) /
      double(state.iterations());
}

void BM_IptvCollectionPageCold(benchmark::State& state) { runColdPages(state, 4); }
BENCHMARK(BM_IptvCollectionPageCold)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The baseline: the same page from one catalogue.
void BM_IptvCollectionPageColdOneCatalogue(benchmark::State& state) { runColdPages(state, 1); }
BENCHMARK(BM_IptvCollectionPageColdOneCatalogue)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
