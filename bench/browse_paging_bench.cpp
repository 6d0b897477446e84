// Browse paging: local pages over the shared large catalogue (two sources,
// 200k films), and a backend genre search whose titles the profile mostly
// does not own, against the stand-in backend.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "bench_timing.h"
#include "catalogue_bench_fixture.h"
#include "core/api/api_config.h"
#include "core/preferences/token_storage.h"
#include "data/local/browse_title_order.h"
#include "data/local/db/connection.h"
#include "data/local/repositories/local_catalogue_browse_repository.h"
#include "providers/browse_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/stremio_addon_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"

namespace {

using namespace ombrix;
using ombrix::bench::runToEnd;

// Built with the default options on first use, so a run filtered to the genre benchmarks does not
// pay for writing 200,000 films. The paging and stored-order benchmarks share this one database.
bench::CatalogueBenchFixture& catalogue() {
  static bench::CatalogueBenchFixture fixture;
  return fixture;
}

// One local browse page of films over both sources: the first, the 100th
// and the last.
void BM_LocalBrowsePage(benchmark::State& state) {
  auto& cat = catalogue();
  LocalCatalogueBrowseRepository repo(*cat.db);
  // Page numbers start at 1 and pages are taken as 60 rows: 1 gives offset 0 and 100 gives 5940.
  // The argument -1 gives -120 here, which the branch below replaces.
  int64_t offset = (state.range(0) - 1) * 60;
  if (state.range(0) < 0) {
    const auto first = runToEnd(repo.browseLocalCatalogue(std::nullopt, 0, cat.sources, "movie"));
    // Integer division rounds down to the start of the last page that has rows: a total of 121
    // gives 120, while 120 gives 60, because subtracting one avoids an empty page after a full
    // one. This lookup runs before the timed loop.
    offset = (first.total - 1) / 60 * 60;
  }
  for (auto _ : state) {
    auto page = runToEnd(repo.browseLocalCatalogue(std::nullopt, offset, cat.sources, "movie"));
    // An empty page would be quick to produce and make the timing meaningless, so it is reported
    // as an error.
    if (page.rows.empty()) state.SkipWithError("empty page");
    benchmark::DoNotOptimize(page);
  }
  state.counters["offset"] = double(offset);
}
BENCHMARK(BM_LocalBrowsePage)
    ->Arg(1)
    ->Arg(100)
    ->Arg(-1)  // the last page
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// What the catalogue's writer adds to a publication that changed N films of
// one source: their titles regrouped in the all-sources order and in that
// source's own order.
void BM_StoredOrderAfterFilmsOfOneSourceChanged(benchmark::State& state) {
  auto& cat = catalogue();
  const int64_t changed = state.range(0);
  for (auto _ : state) {
    runToEnd(cat.db->write([changed](db::Connection& c) {
      // Writing the rating back to itself leaves the data the same for every iteration, yet SQLite
      // still treats the rows as updated and fires update triggers on them. Source s1 has the even
      // categories and so 100,000 of the films, enough for the largest limit of 2000.
      c.execute(
          "UPDATE local_channels SET source_rating = source_rating WHERE rowid IN (SELECT rowid "
          "FROM local_channels WHERE type = 'movie' AND source_id = 's1' LIMIT ?)",
          db::args(changed));
      // The refresh runs in the same write as the update, so the measured time covers both.
      BrowseTitleOrder::refreshStale(c);
    }));
  }
}
BENCHMARK(BM_StoredOrderAfterFilmsOfOneSourceChanged)
    ->Arg(1)
    ->Arg(2000)
    ->ArgName("films")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The overridden profile cell, the backend's profile row, its catalogue rows and the counted
// browse path have to agree on this id.
constexpr const char* kGenreProfile = "6a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";

// A stand-in whose 10,000 films are all Westerns, 30 of them (spread over
// the whole list) owned by the profile and present in its local catalogue.
struct GenreSearch {
  GenreSearch() {
    standin::BackendOptions options = test::standinTestOptions();
    options.titles.unsourcedMovies = 10000;
    backend = test::startStandinBackend(options);
    // This runs before the title query below, which selects on genre 37 and would otherwise not
    // return the whole list.
    backend->db().run("UPDATE tmdb_titles SET genres = '[37]' WHERE type = 'movie'");
    ApiConfig::setBaseUrl(backend->baseUrl());
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
    const auto account = test::registerAccount(backend->baseUrl(), "genre-bench@example.com");
    runToEnd(TokenStorage::saveTokens(account.accessToken, account.refreshToken));
    standin::insertProfile(backend->db(), account.userId, {{"id", kGenreProfile}, {"name", "G"}},
                           1000);

    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(test::appDatabaseIn(dir.path()));
    overrides.push_back(
        backendClientProvider.overrideWith([base = backend->baseUrl()](state::Ref&) {
          BackendClientOptions o;
          o.baseUrl = base;
          return std::make_shared<BackendClient>(std::move(o));
        }));
    // The profile is given directly instead of being selected and loaded, but its id still has to
    // exist on the backend, hence the row inserted above.
    overrides.push_back(
        currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
          co_return Profile{kGenreProfile, "G"};
        }));
    // The single active source is the one the owned films are stored under, both locally and on
    // the backend.
    overrides.push_back(sourcesProvider.overrideWithData(
        ProfileScopedList<Source>(std::nullopt, {Source{.id = "s1", .isActive = true}})));
    overrides.push_back(
        hiddenChannelIdsProvider.overrideWithData(std::make_shared<const std::set<std::string>>()));
    overrides.push_back(stremioAddonsProvider.overrideWithData({}));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));

    standin::TitleQuery westerns;
    westerns.genreId = 37;
    westerns.sort = "rating_desc";
    // The limit covers the whole list, so an index into the result is a film's place in the rating
    // order, the order the grid's filter also asks for.
    westerns.limit = 10000;
    const auto titles = standin::queryTitles(backend->db(), westerns);
    std::vector<LocalChannelsRowPatch> rows;
    for (size_t k = 0; k < 30; ++k) {
      // Picks places 200, 530, 860 and so on up to 200 + 29 * 330 = 9770, so the list must hold at
      // least 9,771 titles. The 200 films before the first owned one make the first load pass over
      // titles the profile lacks.
      const int64_t tmdbId = titles[200 + k * 330].tmdbId;
      const std::string id = "owned" + std::to_string(k);
      auto row = LocalChannelsRowPatch::insert(id, "s1", id, "movie", id, id, int64_t(k));
      // The TMDB id is what the local row and the backend's title have in common; the name and
      // local id are made up.
      row.tmdbId = tmdbId;
      rows.push_back(std::move(row));
      // Ownership is recorded on the backend as well as in the local row, under the same profile,
      // source and TMDB id.
      backend->db().run(
          "INSERT INTO user_catalog (profile_id, source_id, type, tmdb_id) VALUES (?, 's1', "
          "'movie', ?)",
          {kGenreProfile, tmdbId});
    }
    runToEnd(container->read(appDatabaseProvider)->localChannels().insertAll(std::move(rows)));
    // The filter is set before the browse cell is first listened to, so its first load is already
    // the genre search.
    container->read(browseFilterCacheProvider("movie").notifier())
        .set(BrowseFilter{.genre = "Western", .sort = "rating"});
    // The callback has nothing to do; the subscription is kept as a member so that the cell still
    // has a listener between the benchmarks' reads.
    subscription = container->listen(browseProvider("movie"), [](const auto&) {});
    const BrowseResult first = runToEnd(container->read(browseProvider("movie").future()));
    // Failing here stops a broken setup from being timed as a very fast, empty search.
    if (first.channels.empty()) throw std::runtime_error("the genre's first page is empty");
  }

  BrowseNotifier& grid() { return container->read(browseProvider("movie").notifier()); }
  // A running total since the server started, so callers take the difference around the work they
  // measure.
  size_t browseCalls() {
    return backend->count("GET",
                          std::string("/profiles/") + kGenreProfile + "/catalogue/browse_v3");
  }

  test::TempDir dir;
  std::unique_ptr<standin::StandinBackend> backend;
  std::unique_ptr<state::ProviderContainer> container;
  state::ProviderSubscription subscription;
};

// Kept until the process ends: its server and cells outlive the event loop.
GenreSearch& genreSearch() {
  static auto* search = new GenreSearch;
  return *search;
}

// The grid's first page of the genre: backend pages without an owned title
// are skipped within the load.
void BM_GenreFirstPageFromStandin(benchmark::State& state) {
  auto& search = genreSearch();
  size_t calls = 0, items = 0;
  for (auto _ : state) {
    const size_t before = search.browseCalls();
    runToEnd(search.grid().refresh());
    calls = search.browseCalls() - before;
    // Read after the refresh has ended, so the value is the loaded page; like the call count, it
    // is kept from the last iteration.
    items = search.container->read(browseProvider("movie")).requireValue().channels.size();
  }
  state.counters["backend_pages"] = double(calls);
  state.counters["items"] = double(items);
}
BENCHMARK(BM_GenreFirstPageFromStandin)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Every page of the genre, to the last backend page.
void BM_GenreToTheEndFromStandin(benchmark::State& state) {
  auto& search = genreSearch();
  size_t calls = 0, items = 0;
  for (auto _ : state) {
    const size_t before = search.browseCalls();
    // Each iteration starts again from the first page; without this, the second would find the
    // list already at its end and measure nothing.
    runToEnd(search.grid().refresh());
    // The state is read anew after each finished load, so pages are fetched one at a time until
    // the cell reports no more.
    while (search.container->read(browseProvider("movie")).requireValue().hasMore) {
      runToEnd(search.grid().loadMore());
    }
    calls = search.browseCalls() - before;
    items = search.container->read(browseProvider("movie")).requireValue().channels.size();
  }
  state.counters["backend_pages"] = double(calls);
  state.counters["items"] = double(items);
}
// One iteration walks the entire genre, so the count is fixed: three walks in each of three
// repetitions.
BENCHMARK(BM_GenreToTheEndFromStandin)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

// The Qt application is created inside this call, before any benchmark runs; both fixtures are
// built on first use and therefore after it.
int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
