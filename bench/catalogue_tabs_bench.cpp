// The catalogue tabs' cells on the shared large catalogue (two sources, 60k
// live channels, 200k films, 40k series over hundreds of categories per
// type, 1M guide rows): the film list, the live list with its guide, the
// descriptors, and the re-checks an open tab runs after a re-sync that
// changed nothing.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "catalogue_bench_fixture.h"
#include "core/sync/catalogue_publication_registry.h"
#include "providers/catalogue_cells.h"
#include "providers/catalogue_sync_cells.h"
#include "providers/category_order_cells.h"
#include "providers/channel_user_state_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/live_settings_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"

namespace {

using namespace ombrix;
using ombrix::bench::runToEnd;

bench::CatalogueBenchFixture& catalogue() {
  static bench::CatalogueBenchFixture fixture;
  return fixture;
}

// A container over the fixture for a profile with both sources active,
// nothing hidden, no custom order and automatic live merging off.
std::unique_ptr<state::ProviderContainer> containerOver(bench::CatalogueBenchFixture& cat) {
  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(appDatabaseProvider.overrideWithValue(cat.db));
  overrides.push_back(currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
    co_return Profile{"3a4b5c6d-7e8f-4091-a2b3-c4d5e6f7a8b9", "Bench"};
  }));
  overrides.push_back(sourcesProvider.overrideWithData(ProfileScopedList<Source>(
      std::nullopt, {Source{.id = "s1", .isActive = true}, Source{.id = "s2", .isActive = true}})));
  overrides.push_back(hiddenCategoryLocalIdsProvider.overrideWithData({}));
  overrides.push_back(
      hiddenChannelIdsProvider.overrideWithData(std::make_shared<const std::set<std::string>>()));
  overrides.push_back(categoryOrderByNameProvider.overrideWithData({}));
  overrides.push_back(channelUserStateSyncProvider.overrideWithData({}));
  overrides.push_back(
      liveAutoMergeProvider.overrideWithValue(state::AsyncValue<bool>::data(false)));
  overrides.push_back(
      separateLiveChannelsProvider.overrideWithValue(state::AsyncValue<bool>::data(false)));
  return std::make_unique<state::ProviderContainer>(std::move(overrides));
}

// Rebuilds the cell and waits for its list on every iteration.
template <typename P>
void rebuildEachTime(benchmark::State& state, const P& provider, size_t atLeast,
                     bool needsGuide = false) {
  auto container = containerOver(catalogue());
  auto keep = container->listen(provider, [](const auto&) {});
  runToEnd(container->read(provider.future()));
  for (auto _ : state) {
    container->invalidate(provider);
    auto list = runToEnd(container->read(provider.future()));
    if (list.size() < atLeast) state.SkipWithError("short list");
    if constexpr (requires { list.front().channels; }) {
      if (needsGuide && !list.front().channels.front()->epg) state.SkipWithError("no guide");
    }
    benchmark::DoNotOptimize(list);
  }
  state.counters["categories"] =
      static_cast<double>(runToEnd(container->read(provider.future())).size());
  keep.close();
  runToEnd(container->dispose());
}

void BM_FilmList(benchmark::State& state) { rebuildEachTime(state, moviesCatalogueProvider, 100); }
BENCHMARK(BM_FilmList)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_LiveListWithGuide(benchmark::State& state) {
  rebuildEachTime(state, liveCatalogueProvider, 100, true);
}
BENCHMARK(BM_LiveListWithGuide)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_FilmDescriptors(benchmark::State& state) {
  rebuildEachTime(state, moviesCategoryDescriptorsProvider, 100);
}
BENCHMARK(BM_FilmDescriptors)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// An open film tab: its descriptors and the previews of its first 20
// categories. A publication that changed nothing re-runs their checks and
// rebuilds none of them.
void BM_RechecksAfterUnchangedResync(benchmark::State& state) {
  auto container = containerOver(catalogue());
  std::vector<state::ProviderSubscription> open;
  auto rebuilt = std::make_shared<int>(0);
  open.push_back(container->listen(moviesCategoryDescriptorsProvider, [](const auto&) {}));
  const CategoryDescriptorList descriptors =
      runToEnd(container->read(moviesCategoryDescriptorsProvider.future()));
  for (size_t i = 0; i < 20 && i < descriptors.size(); ++i) {
    const auto preview = categoryPreviewProvider(CategoryPreviewKey{descriptors[i].id, "movie"});
    open.push_back(container->listen(preview, [](const auto&) {}));
    runToEnd(container->read(preview.future()));
    open.push_back(container->listen(preview, [rebuilt](const auto&) { ++*rebuilt; }));
  }
  open.push_back(
      container->listen(moviesCategoryDescriptorsProvider, [rebuilt](const auto&) { ++*rebuilt; }));
  auto registry = container->read(cataloguePublicationRegistryProvider);
  for (auto _ : state) runToEnd(registry->publish());
  if (*rebuilt != 0) state.SkipWithError("a cell rebuilt");
  open.clear();
  runToEnd(container->dispose());
}
BENCHMARK(BM_RechecksAfterUnchangedResync)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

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
