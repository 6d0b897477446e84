// Collection catalogue ids: one 500-item page of the local catalogue add-on
// with 100 IMDb-only items (looked up on the stand-in backend), cold (no
// cached list, no earlier look-up), and read again from the add-on
// catalogue cache.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "bench_support.h"
#include "bench_timing.h"
#include "core/api/api_config.h"
#include "core/api/cache_service.h"
#include "core/preferences/token_storage.h"
#include "providers/collection_catalogue_cells.h"
#include "providers/local_database_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/local_subtitle_addons.h"

namespace {

using namespace ombrix;
using ombrix::bench::runToEnd;

constexpr int64_t kItems = 500;
constexpr int64_t kImdbOnly = 100;

struct CollectionSetup {
  CollectionSetup() {
    backend = test::startStandinBackend();
    ApiConfig::setBaseUrl(backend->baseUrl());
    // Cold means every look-up reaches the backend.
    CacheService::disableForTesting();
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
    const auto account = test::registerAccount(backend->baseUrl(), "collections@example.com");
    runToEnd(TokenStorage::saveTokens(account.accessToken, account.refreshToken));
    // Gives the backend its answers for the look-ups of IMDb-only items: n = 7 ties tt1000007 to
    // 500007, and the last one ties tt1000099 to 500099.
    for (int64_t n = 0; n < kImdbOnly; ++n) {
      standin::setImdbTitle(backend->db(), "tt" + std::to_string(1000000 + n), 500000 + n, "movie");
    }
    addons = std::make_unique<test::LocalSubtitleAddons>();
    addons->scriptCatalogue("catalogue", {{"count", kItems}, {"imdbOnly", kImdbOnly}});
  }

  // A container of its own: no look-up answered yet; the database opened.
  std::unique_ptr<state::ProviderContainer> freshContainer() {
    // The containers open their database in the same folder but share no cell values, so what one
    // has computed in memory is unknown to the next.
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(test::appDatabaseIn(dir.path()));
    // The address is copied into the factory, which may run later, when a client is first read.
    overrides.push_back(
        backendClientProvider.overrideWith([base = backend->baseUrl()](state::Ref&) {
          BackendClientOptions o;
          o.baseUrl = base;
          return std::make_shared<BackendClient>(std::move(o));
        }));
    auto container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    // The result is not needed: the read makes the repository and with it opens the database,
    // which would otherwise fall into the first timed read.
    container->read(localStremioCatalogCacheRepositoryProvider);
    return container;
  }

  // The version is part of the request and so of the provider's key: two versions are two separate
  // lists to the cells.
  CollectionCatalogRequest page(std::string version) const {
    return {addons->base("catalogue") + "/manifest.json",
            {"ext", "top", "movie", std::nullopt},
            std::move(version),
            0};
  }

  static size_t read(state::ProviderContainer& container, const CollectionCatalogRequest& page) {
    // The subscription lives until the function returns, so the cell has a listener for as long as
    // its future is awaited.
    auto listening = container.listen(collectionCatalogIdsProvider(page), [](const auto&) {});
    return runToEnd(container.read(collectionCatalogIdsProvider(page).future())).size();
  }

  test::TempDir dir;
  std::unique_ptr<standin::StandinBackend> backend;
  std::unique_ptr<test::LocalSubtitleAddons> addons;
};

// Kept until the process ends: its servers outlive the event loop.
CollectionSetup& setup() {
  static auto* made = new CollectionSetup;
  return *made;
}

void BM_CollectionIdsCold(benchmark::State& state) {
  auto& s = setup();
  int64_t round = 0;
  size_t ids = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto container = s.freshContainer();
    // A version of its own: nothing cached under it.
    const CollectionCatalogRequest page = s.page("cold-" + std::to_string(++round));
    state.ResumeTiming();
    ids = CollectionSetup::read(*container, page);
    state.PauseTiming();
    // Closing is awaited with the clock stopped, so the work of one round does not run on into the
    // next.
    runToEnd(container->dispose());
    container.reset();
    state.ResumeTiming();
  }
  if (ids != size_t(kItems)) state.SkipWithError("not every item became an id");
  state.counters["ids"] = double(ids);
}
BENCHMARK(BM_CollectionIdsCold)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_CollectionIdsCached(benchmark::State& state) {
  auto& s = setup();
  auto container = s.freshContainer();
  const CollectionCatalogRequest page = s.page("cached");
  CollectionSetup::read(*container, page);  // fetched and cached
  size_t ids = 0;
  for (auto _ : state) {
    // Drops the value the cell holds. Without this the loop would time a look at a finished value
    // instead of reading the list from the cache again.
    container->invalidate(collectionCatalogIdsProvider(page));
    ids = CollectionSetup::read(*container, page);
  }
  if (ids != size_t(kItems)) state.SkipWithError("the cached list is short");
  state.counters["ids"] = double(ids);
  runToEnd(container->dispose());
}
BENCHMARK(BM_CollectionIdsCached)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
