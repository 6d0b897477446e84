// The catalogue tabs' cells on the shared large catalogue (two sources, 60k
// live channels, 200k films, 40k series over hundreds of categories per
// type, 1M guide rows): the film list, the live list with its guide, the
// descriptors, and the re-checks an open tab runs after a re-sync that
// changed nothing; and the merged live categories over a catalogue of three
// sources whose live category names repeat.

#include "bench_timing.h"
#include "catalogue_bench_fixture.h"
#include "catalogue_cell_overrides.h"
#include "core/live/live_category_channels.h"
#include "core/sync/catalogue_publication_registry.h"
#include "data/local/repositories/local_live_channel_repository.h"
#include "providers/catalogue_cells.h"
#include "providers/catalogue_sync_cells.h"
#include "providers/category_order_cells.h"
#include "providers/channel_user_state_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/live_category_merge_cells.h"
#include "providers/live_settings_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/source_priority_cells.h"

namespace {

using namespace ombrix;
using ombrix::bench::runToEnd;

bench::CatalogueBenchFixture& catalogue() {
  static bench::CatalogueBenchFixture fixture;
  return fixture;
}

// A container over the fixture for a profile with every source active,
// nothing hidden, no custom order and automatic live merging as given (off
// unless asked for).
std::unique_ptr<state::ProviderContainer> containerOver(bench::CatalogueBenchFixture& cat,
                                                        bool merge = false) {
  std::vector<state::ProviderOverride> overrides = bench::catalogueCellOverrides(cat, merge);
  return std::make_unique<state::ProviderContainer>(std::move(overrides));
}

// A cell's list, held by value or shared.
template <typename L>
const L& listOf(const L& list) {
  return list;
}
template <typename L>
const L& listOf(const std::shared_ptr<const L>& list) {
  return *list;
}

// Rebuilds the cell (and `alsoRebuilt`, the cell it is made from) and waits
// for its list on every iteration; over the shared catalogue unless a
// container is given.
template <typename P>
void rebuildEachTime(benchmark::State& state, const P& provider, size_t atLeast,
                     bool needsGuide = false,
                     std::unique_ptr<state::ProviderContainer> container = nullptr,
                     const std::function<void(state::ProviderContainer&)>& alsoRebuilt = {}) {
  if (!container) container = containerOver(catalogue());
  auto keep = container->listen(provider, [](const auto&) {});
  runToEnd(container->read(provider.future()));
  for (auto _ : state) {
    if (alsoRebuilt) alsoRebuilt(*container);
    container->invalidate(provider);
    auto list = runToEnd(container->read(provider.future()));
    const auto& shown = listOf(list);
    if (shown.size() < atLeast) state.SkipWithError("short list");
    if constexpr (requires { shown.front().channels; }) {
      if (needsGuide && !shown.front().channels.front()->epg) state.SkipWithError("no guide");
    }
    benchmark::DoNotOptimize(list);
  }
  state.counters["categories"] =
      static_cast<double>(listOf(runToEnd(container->read(provider.future()))).size());
  keep.close();
  runToEnd(container->dispose());
}

void BM_FilmList(benchmark::State& state) { rebuildEachTime(state, moviesCatalogueProvider, 100); }
BENCHMARK(BM_FilmList)->Apply(bench::fiveRunsInMilliseconds);

void BM_LiveListWithGuide(benchmark::State& state) {
  rebuildEachTime(state, liveCatalogueProvider, 100, true);
}
BENCHMARK(BM_LiveListWithGuide)->Apply(bench::fiveRunsInMilliseconds);

void BM_FilmDescriptors(benchmark::State& state) {
  rebuildEachTime(state, moviesCategoryDescriptorsProvider, 100);
}
BENCHMARK(BM_FilmDescriptors)->Apply(bench::fiveRunsInMilliseconds);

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
BENCHMARK(BM_RechecksAfterUnchangedResync)->Apply(bench::fiveRunsInMilliseconds);

// The read behind one source's film categories: from the stored previews,
// and grouped from the rows for a kids profile (argument: its age, 0 none).
void BM_FilmCategoriesOfOneSource(benchmark::State& state) {
  auto& cat = catalogue();
  LocalCatalogueBrowseRepository repo(*cat.db);
  const std::optional<int64_t> kidsAge =
      state.range(0) > 0 ? std::optional<int64_t>(state.range(0)) : std::nullopt;
  bench::timeEachRun(
      state, [&] { return repo.findGroupedByCategoryWithCounts({}, kidsAge, "s1", "movie"); },
      [](const auto& overview) {
        return overview.channelsByCategory.empty() ? "no categories" : nullptr;
      });
}
BENCHMARK(BM_FilmCategoriesOfOneSource)
    ->ArgName("kids_age")
    ->Arg(0)
    ->Arg(12)
    ->Apply(bench::fiveRunsInMilliseconds);

// ---- merged live categories
//
// 60,000 live channels in 3 sources x 200 categories whose names repeat once
// per source, 1M guide rows; the three "Live 0" categories carry 2,000
// channels each. Targets: the descriptors under 20 ms median, page 1 of the
// merged "Live 0" with its guide under 25 ms, page 30 under 60 ms, the whole
// merged catalogue under 250 ms; the grouped read of page 1 alone beside
// them.

bench::CatalogueBenchFixture& liveMergeCatalogue() {
  static bench::CatalogueBenchFixture fixture({.live = 60000,
                                               .films = 0,
                                               .series = 0,
                                               .categoriesPerType = 600,
                                               .liveSources = 3,
                                               .largeLiveCategory = 2000,
                                               .folder = "ombrix-bench-live-merge"});
  return fixture;
}

std::string largeMergedKey() {
  return bench::CatalogueBenchFixture::categoryId("live", 0) + "," +
         bench::CatalogueBenchFixture::categoryId("live", 1) + "," +
         bench::CatalogueBenchFixture::categoryId("live", 2);
}

void BM_LiveDirectCategories(benchmark::State& state) {
  rebuildEachTime(state, liveDirectCategoriesProvider, 200, false,
                  containerOver(liveMergeCatalogue(), true));
}
BENCHMARK(BM_LiveDirectCategories)->Apply(bench::fiveRunsInMilliseconds);

// The whole merged catalogue: with range(0) 1 the live list it is made from
// is rebuilt too, with 0 only the merging over it.
void BM_MergedLiveCatalogue(benchmark::State& state) {
  const bool whole = state.range(0) == 1;
  rebuildEachTime(state, mergedLiveCatalogueProvider, 200, true,
                  containerOver(liveMergeCatalogue(), true), [whole](state::ProviderContainer& c) {
                    if (whole) c.invalidate(liveCatalogueProvider);
                  });
}
BENCHMARK(BM_MergedLiveCatalogue)->Arg(1)->Arg(0)->Apply(bench::fiveRunsInMilliseconds);

// Page `range(0)` of the merged "Live 0" (3 x 2,000 channels) with its guide:
// the pages before it are loaded untimed.
void BM_MergedLivePage(benchmark::State& state) {
  const int64_t target = state.range(0);
  auto container = containerOver(liveMergeCatalogue(), true);
  const auto pages = mergedLiveCategoryPageProvider(largeMergedKey());
  auto keep = container->listen(pages, [](const auto&) {});
  for (auto _ : state) {
    state.PauseTiming();
    container->invalidate(pages);
    if (target > 1) {
      runToEnd(container->read(pages.future()));
      auto& notifier = container->read(pages.notifier());
      for (int64_t p = 2; p < target; ++p) runToEnd(notifier.loadMore());
      state.ResumeTiming();
      runToEnd(notifier.loadMore());
    } else {
      state.ResumeTiming();
      runToEnd(container->read(pages.future()));
    }
    const CategoryPage page = runToEnd(container->read(pages.future()));
    if (page.page != target || page.channels.size() != static_cast<size_t>(target) * 60) {
      state.SkipWithError("short page");
    }
    if (!page.channels.back()->epg) state.SkipWithError("no guide");
  }
  keep.close();
  runToEnd(container->dispose());
}
BENCHMARK(BM_MergedLivePage)->Arg(1)->Arg(30)->Apply(bench::fiveRunsInMilliseconds);

// The baseline: the grouped read of page `range(0)` alone, without guide.
void BM_MergedLiveGroupedReadAlone(benchmark::State& state) {
  LocalLiveChannelRepository repository(*liveMergeCatalogue().db);
  const std::vector<std::string> ids = {bench::CatalogueBenchFixture::categoryId("live", 0),
                                        bench::CatalogueBenchFixture::categoryId("live", 1),
                                        bench::CatalogueBenchFixture::categoryId("live", 2)};
  const int64_t offset = (state.range(0) - 1) * 60;
  for (auto _ : state) {
    LiveCategoryChannels page =
        runToEnd(readLiveCategoryChannels(repository, ids, {}, 60, false, std::nullopt, offset));
    if (page.channels.size() != 60) state.SkipWithError("short page");
    benchmark::DoNotOptimize(page);
  }
}
BENCHMARK(BM_MergedLiveGroupedReadAlone)->Arg(1)->Arg(30)->Apply(bench::fiveRunsInMilliseconds);

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
