// Favourites of a profile holding 500 TMDB titles that no local source
// carries, details served by the loopback stand-in backend: the synthesis
// of every favourite should stay under 2 s with the detail cache cold and
// under 100 ms with it warm; re-deriving the home rows after one optimistic
// toggle under 10 ms median. Baselines of the same run: the 500 detail
// requests alone, four at a time, and a read of the settled home rows.
#include <benchmark/benchmark.h>

#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "bench_timing.h"
#include "core/api/api_config.h"
#include "core/preferences/token_storage.h"
#include "data/local/repositories/local_detail_cache_repository.h"
#include "providers/favorite_views_cells.h"
#include "providers/home_layout_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/virtual_favorite_synthesis_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"

namespace {

using namespace ombrix;
using ombrix::bench::runToEnd;

// The same id goes into the inserted profile row, the favourites, the current profile and the
// request paths; they must agree or the requests would ask for another profile.
constexpr const char* kProfile = "7b2c3d4e-5f60-4b7c-9d8e-0f1a2b3c4d5e";
constexpr size_t kFavorites = 500;

struct FavoriteProfile {
  FavoriteProfile() {
    standin::BackendOptions options = test::standinTestOptions();
    // One title more than there are favourites, so that one is left over for the toggle benchmark.
    options.titles.unsourcedMovies = kFavorites + 1;
    backend = test::startStandinBackend(options);
    ApiConfig::setBaseUrl(backend->baseUrl());
    // Storage has to be configured before saveTokens below writes the account's tokens into it.
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
    const auto account = test::registerAccount(backend->baseUrl(), "favourites-bench@example.com");
    runToEnd(TokenStorage::saveTokens(account.accessToken, account.refreshToken));
    standin::insertProfile(backend->db(), account.userId, {{"id", kProfile}, {"name", "F"}}, 1000);
    for (const auto& row :
         backend->db().query("SELECT tmdb_id FROM tmdb_titles WHERE type = 'movie' ORDER BY "
                             "tmdb_id")) {
      titles.push_back(row[0].integer);
    }
    // Exactly 500 titles would leave 499 once the spare is taken, so at least 501 are needed.
    if (titles.size() <= kFavorites) throw std::runtime_error("the title table is too small");
    // The rows are sorted by id, so the spare is the highest one. It is removed before the loop
    // below and therefore never becomes a stored favourite.
    spare = titles.back();
    titles.pop_back();
    for (const int64_t id : titles) {
      standin::insertFavorite(backend->db(), account.userId, kProfile, "tmdb:" + std::to_string(id),
                              {{"tmdb_id", id}, {"content_type", "movie"}});
    }

    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(test::appDatabaseIn(dir.path()));
    overrides.push_back(
        backendClientProvider.overrideWith([base = backend->baseUrl()](state::Ref&) {
          BackendClientOptions o;
          o.baseUrl = base;
          return std::make_shared<BackendClient>(std::move(o));
        }));
    overrides.push_back(
        currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
          co_return Profile{kProfile, "F"};
        }));
    overrides.push_back(sourcesProvider.overrideWithData(
        ProfileScopedList<Source>(std::nullopt, {Source{.id = "s1", .isActive = true}})));
    overrides.push_back(stremioAddonsProvider.overrideWithData({}));
    overrides.push_back(homeHiddenSectionsProvider.overrideWithValue(
        std::optional<HomeSectionIdSet>(HomeSectionIdSet(std::nullopt, {}))));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    // Subscribed before the first read and kept for the life of the profile, so the list stays
    // live between benchmarks and the optimistic toggles act on it.
    listSubscription = container->listen(favoritesListProvider, [](const auto&) {});
    const FavoritesList list = runToEnd(container->read(favoritesListProvider.future()));
    // Stops at once if the list is short or too long, rather than timing a different amount of
    // work.
    if (list.virtualFavorites.size() != kFavorites) {
      throw std::runtime_error("the favourites list is incomplete");
    }
  }

  // Without the invalidation a second read could return the result already held. The detail cache
  // table is left alone, so whether a run is cold or warm depends only on what was done to that
  // table before.
  QCoro::Task<SynthesizedFavorites> synthesizeAll() {
    container->invalidate(synthesizedVirtualFavoritesAsyncProvider(std::nullopt));
    return container->read(synthesizedVirtualFavoritesAsyncProvider(std::nullopt).future());
  }
  QCoro::Task<int64_t> clearDetailCache() {
    return container->read(appDatabaseProvider)->execute("DELETE FROM local_detail_cache");
  }

  test::TempDir dir;
  std::unique_ptr<standin::StandinBackend> backend;
  std::unique_ptr<state::ProviderContainer> container;
  state::ProviderSubscription listSubscription;
  std::vector<int64_t> titles;
  int64_t spare = 0;
};

// Kept until the process ends: its server and cells outlive the event loop.
FavoriteProfile& favoriteProfile() {
  // Built on first use and shared by all the benchmarks, so each one finds the detail cache as the
  // one before it left it and has to prepare the state it needs.
  static auto* profile = new FavoriteProfile;
  return *profile;
}

// Returns nullptr when the result is good, otherwise a literal that can go straight to
// SkipWithError.
const char* checkAll(const SynthesizedFavorites& result) {
  if (result.channels.size() != kFavorites) return "favourites missing";
  // A name such as TMDB 603 marks a favourite that still has its placeholder, which would mean its
  // detail never arrived.
  for (const Channel& c : result.channels) {
    if (c.name.starts_with("TMDB ")) return "a detail was not resolved";
  }
  return nullptr;
}

void BM_SynthesizeAllDetailCacheCold(benchmark::State& state) {
  auto& p = favoriteProfile();
  for (auto _ : state) {
    state.PauseTiming();
    // Emptied before every iteration, since each synthesis fills the cache again; clearing once
    // would leave only the first iteration cold.
    runToEnd(p.clearDetailCache());
    state.ResumeTiming();
    const SynthesizedFavorites result = runToEnd(p.synthesizeAll());
    if (const char* wrong = checkAll(result)) state.SkipWithError(wrong);
  }
}
BENCHMARK(BM_SynthesizeAllDetailCacheCold)->Apply(bench::fiveRunsInMilliseconds);

// Baseline: the 500 detail requests alone, four at a time.
QCoro::Task<size_t> fetchDetailsOnly(std::shared_ptr<BackendClient> client,
                                     std::vector<int64_t> titles) {
  size_t answered = 0;
  // With groups of four, 500 titles make 125 rounds. A round ends with its slowest request, and
  // only then does the next begin.
  for (size_t start = 0; start < titles.size(); start += kFavoriteDetailConcurrency) {
    std::vector<QCoro::Task<http::HttpResponse>> group;
    // Keeps the last group inside the list when the count does not divide evenly: with 502 titles
    // it would run from 500 to 502.
    const size_t end = std::min(titles.size(), start + kFavoriteDetailConcurrency);
    for (size_t k = start; k < end; ++k) {
      // A QCoro task starts running when it is called, so the requests of a group are under way
      // together before the first is awaited.
      group.push_back(client->get(std::string("/profiles/") + kProfile + "/detail/movie/" +
                                  std::to_string(titles[k])));
    }
    for (auto& request : group) {
      const http::HttpResponse response = co_await std::move(request);
      // The comparison adds 1 for a 200 and 0 for anything else, so failures show up as a count
      // below 500.
      answered += response.status == 200;
    }
  }
  co_return answered;
}

void BM_BaselineDetailRequestsOnly(benchmark::State& state) {
  auto& p = favoriteProfile();
  auto client = p.container->read(backendClientProvider);
  bench::timeEachRun(
      state, [&] { return fetchDetailsOnly(client, p.titles); },
      [](size_t answered) -> const char* {
        return answered == kFavorites ? nullptr : "a detail request failed";
      });
}
BENCHMARK(BM_BaselineDetailRequestsOnly)->Apply(bench::fiveRunsInMilliseconds);

void BM_SynthesizeAllDetailCacheWarm(benchmark::State& state) {
  auto& p = favoriteProfile();
  // An untimed pass that fills the detail cache, so this benchmark is warm even when it is run
  // alone.
  runToEnd(p.synthesizeAll());
  bench::timeEachRun(
      state, [&] { return p.synthesizeAll(); }, checkAll);
}
BENCHMARK(BM_SynthesizeAllDetailCacheWarm)->Apply(bench::fiveRunsInMilliseconds);

// The home rows once the home synthesis has settled; whether the spare
// title is among the films.
QCoro::Task<bool> settledHomeRows(state::ProviderContainer& container, int64_t spare) {
  // The rows are read only after this future has finished; reading them earlier could show the
  // state from before a toggle.
  auto synthesizing = container.read(synthesizedVirtualFavoritesAsyncProvider("home").future());
  co_await std::move(synthesizing);
  const HomeFavoritesByType rows = container.read(homeFavoritesByTypeProvider);
  co_return std::any_of(rows.movies.begin(), rows.movies.end(),
                        [&](const Channel& c) { return c.tmdbId == spare; });
}

void BM_HomeRowsAfterOneToggle(benchmark::State& state) {
  auto& p = favoriteProfile();
  // Held through the loop so that the rows stay live between iterations.
  state::ProviderSubscription rows =
      p.container->listen(homeFavoritesByTypeProvider, [](const auto&) {});
  LocalDetailCacheRepository cache(*p.container->read(appDatabaseProvider));
  // The spare's detail is cached beforehand, so adding it does not time a request to the backend.
  runToEnd(cache.putJson(p.spare, "movie", nlohmann::json{{"title", "Spare"}}));
  runToEnd(settledHomeRows(*p.container, p.spare));
  FavoritesListNotifier& list = p.container->read(favoritesListProvider.notifier());
  // Holds what the rows should show. The spare is not among the stored favourites, so it starts
  // false: the first iteration adds and expects true, the second removes and expects false.
  bool present = false;
  for (auto _ : state) {
    if (present) {
      list.optimisticRemoveTmdb(p.spare, "movie");
    } else {
      list.optimisticAddTmdb(p.spare, "movie");
    }
    present = !present;
    // Both the wait and the check: it runs until the synthesis has settled, then compares the
    // spare's presence with the toggle just made.
    if (runToEnd(settledHomeRows(*p.container, p.spare)) != present) {
      state.SkipWithError("the home rows did not follow the toggle");
    }
  }
}
BENCHMARK(BM_HomeRowsAfterOneToggle)->Apply(bench::fiveRunsInMilliseconds);

void BM_BaselineSettledHomeRowsRead(benchmark::State& state) {
  auto& p = favoriteProfile();
  state::ProviderSubscription rows =
      p.container->listen(homeFavoritesByTypeProvider, [](const auto&) {});
  // Settles the synthesis before timing, so the loop measures only the await, the read of the rows
  // and the search through the films. The toggle benchmark pays these costs too.
  runToEnd(settledHomeRows(*p.container, p.spare));
  for (auto _ : state) benchmark::DoNotOptimize(runToEnd(settledHomeRows(*p.container, p.spare)));
}
BENCHMARK(BM_BaselineSettledHomeRowsRead)->Apply(bench::fiveRunsInMilliseconds);

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
