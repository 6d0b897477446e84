// The home feed's data on the shared large catalogue (two sources, 60k live
// channels, 200k films, 40k series) with 5,000 further films in hidden
// categories.
// - The reads: resolving a popular answer to local copies, the local
//   popular fallback, resolving a recommendation answer, and one artwork
//   batch from the detail cache. Each should stay under 10 ms median.
// - The feed's two loading phases with the real cells over the stand-in
//   backend on loopback (popular titles, continue watching and
//   recommendations of the catalogue's own titles): from new cells to the
//   primary phase settled (continue watching and both popular lists; target
//   under 150 ms median with the kept copies on the device, under 500 ms
//   without them), and from there to the secondary phase settled (the
//   recommendations and the recently watched titles; under 100 ms). The
//   reads above are their baselines.

#include <chrono>

#include "backend/routes.h"
#include "bench_timing.h"
#include "catalogue_bench_fixture.h"
#include "catalogue_cell_overrides.h"
#include "core/api/api_config.h"
#include "core/home/home_artwork.h"
#include "core/home/popular_titles.h"
#include "core/home/recommendations.h"
#include "core/preferences/token_storage.h"
#include "data/local/repositories/local_catalogue_browse_repository.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/repositories/local_detail_cache_repository.h"
#include "providers/catalogue_configuration_cells.h"
#include "providers/first_setup_cells.h"
#include "providers/home_feed_cells.h"
#include "providers/home_layout_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/watch_history_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/backend_fixture.h"

namespace {

using namespace ombrix;
using ombrix::bench::runToEnd;

bench::CatalogueBenchFixture& homeCatalogue() {
  static bench::CatalogueBenchFixture fixture([] {
    bench::CatalogueBenchOptions o;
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

// ---- the loading phases over the stand-in backend

constexpr const char* kPhaseProfile = bench::kCatalogueBenchProfileId;
constexpr int kPhaseFilms = 400;
constexpr int kPhaseSeries = 150;
constexpr int kInProgress = 12;
constexpr int kFinished = 6;

// The k-th row of a type in source "s1" with a TMDB id of its own (films
// "m<2 + 10 k>" with 100,000 + that number, series "s<…>" with 5,000,000 +
// it): never a repeated title, never one without an id.
int ownTitleRow(int k) { return 2 + 10 * k; }

// The backend with the profile the catalogue's cells see, its TMDB title
// table holding catalogue titles (owned by the profile, by popularity and
// rating), and a history of films in progress and finished.
struct HomePhaseBackend {
  HomePhaseBackend() {
    backend = test::startStandinBackend(test::standinTestOptions());
    ApiConfig::setBaseUrl(backend->baseUrl());
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
    const auto account = test::registerAccount(backend->baseUrl(), "home-phases@example.com");
    runToEnd(TokenStorage::saveTokens(account.accessToken, account.refreshToken));
    standin::insertProfile(backend->db(), account.userId, {{"id", kPhaseProfile}, {"name", "B"}},
                           1000);
    standin::Database& db = backend->db();
    db.exec("BEGIN");
    const auto title = [&](const std::string& type, int64_t id, int rank) {
      const std::string name = type + " " + std::to_string(id);
      db.run(
          "INSERT INTO tmdb_titles (type, name, year, tmdb_id, genres, title, title_fr, overview, "
          "rating_tenths, vote_count, popularity_milli, poster_path, backdrop_path) VALUES (?, ?, "
          "2001, ?, '[18]', ?, ?, 'An overview.', ?, 100, ?, '/p.jpg', '/b.jpg')",
          {type, name, id, name, name, int64_t(rank * 37 % 90 + 5), int64_t(1'000'000 - rank)});
      db.run(
          "INSERT INTO user_catalog (profile_id, source_id, type, tmdb_id, added) VALUES (?, 's1', "
          "?, ?, 0)",
          {std::string(kPhaseProfile), type, id});
    };
    for (int k = 0; k < kPhaseFilms; ++k) title("movie", filmTmdbId(ownTitleRow(k)), k);
    for (int k = 0; k < kPhaseSeries; ++k) title("series", 5'000'000 + ownTitleRow(k), k);
    db.exec("COMMIT");

    http::HttpClient client(http::HttpClientOptions{backend->baseUrl()});
    for (int k = 0; k < kInProgress + kFinished; ++k) {
      const bool finished = k >= kInProgress;
      const int row = ownTitleRow(1000 + k);
      nlohmann::json body{{"progress_seconds", finished ? 5900 : 1200},
                          {"duration_seconds", 6000},
                          {"tmdb_id", filmTmdbId(row)},
                          {"content_type", "movie"},
                          {"source_id", "s1"},
                          {"source_local_ref", "m" + std::to_string(row)}};
      if (finished) body["completed"] = true;
      http::HttpRequest request =
          http::HttpRequest::post(std::string("/profiles/") + kPhaseProfile + "/history/m" +
                                  std::to_string(row))
              .json(std::move(body))
              .header("Authorization", "Bearer " + account.accessToken);
      runToEnd(client.send(std::move(request)));
    }
  }
  std::unique_ptr<standin::StandinBackend> backend;
};

// Kept until the process ends: its server outlives the event loop.
HomePhaseBackend& phaseBackend() {
  static auto* backend = new HomePhaseBackend;
  return *backend;
}

std::vector<state::ProviderOverride> phaseOverrides() {
  auto& cat = homeCatalogue();
  std::vector<state::ProviderOverride> o = bench::catalogueCellOverrides(cat, false);
  o.push_back(backendClientProvider.overrideWith([](state::Ref&) {
    BackendClientOptions options;
    options.baseUrl = phaseBackend().backend->baseUrl();
    return std::make_shared<BackendClient>(std::move(options));
  }));
  o.push_back(stremioAddonsProvider.overrideWithData({}));
  o.push_back(homeHiddenSectionsProvider.overrideWithValue(
      std::optional<HomeSectionIdSet>(HomeSectionIdSet(std::nullopt, {}))));
  o.push_back(currentFirstSetupProvider.overrideWithValue(std::nullopt));
  // Loaded earlier in the session: the profile has none.
  o.push_back(catalogueConfigurationProvider.overrideWithData(CatalogueConfiguration{}));
  // The start-up sync has decided: the catalogue may be read.
  o.push_back(historyBootSyncGateProvider.overrideWithData(true));
  return o;
}

template <typename T>
bool settled(const state::AsyncValue<T>& v) {
  return v.hasValue() && !v.isLoading();
}

// Seconds to each phase settled, or what went wrong.
struct PhaseTimes {
  double primary = -1;
  double secondary = -1;
  const char* wrong = nullptr;
};

// One home visit on new cells: the time to the primary phase settled, and
// from there to the secondary phase settled; then every request the visit
// started (the kept copies' refreshes among them) answered before the
// cells go. Without `keptCopies` the device holds no copy of the lists.
PhaseTimes homeVisit(bool keptCopies) {
  using Clock = std::chrono::steady_clock;
  auto& cat = homeCatalogue();
  standin::StandinBackend& backend = *phaseBackend().backend;
  if (!keptCopies) runToEnd(cat.db->execute("DELETE FROM local_app_meta WHERE key LIKE 'cache:%'"));
  const std::string profile = std::string("/profiles/") + kPhaseProfile;
  const size_t asked = backend.count("GET", profile + "/popular_v3") +
                       backend.count("GET", profile + "/history") +
                       backend.count("GET", profile + "/recommendations");
  PhaseTimes t;
  const auto start = Clock::now();
  auto container = std::make_unique<state::ProviderContainer>(phaseOverrides());
  std::vector<state::ProviderSubscription> keep;
  keep.push_back(container->listen(homePrimaryContentLoadingProvider, [](const auto&) {}));
  keep.push_back(container->listen(homeVisibleSectionsProvider, [](const auto&) {}));
  const bool primary =
      test::processEventsUntil([&] { return !container->read(homePrimaryContentLoadingProvider); },
                               std::chrono::seconds(20));
  const auto primaryAt = Clock::now();
  const bool secondary =
      primary && test::processEventsUntil(
                     [&] {
                       const auto ready = container->read(homeSecondaryContentReadyProvider);
                       return ready.valueOrNull().value_or(false) &&
                              settled(container->read(homeRecommendationsProvider)) &&
                              settled(container->read(watchHistoryStateProvider));
                     },
                     std::chrono::seconds(20));
  const auto secondaryAt = Clock::now();
  t.primary = std::chrono::duration<double>(primaryAt - start).count();
  t.secondary = std::chrono::duration<double>(secondaryAt - primaryAt).count();
  if (!primary) t.wrong = "the primary phase did not settle";
  if (primary && !secondary) t.wrong = "the secondary phase did not settle";
  if (!t.wrong) {
    const auto popular = container->read(popularMoviesProvider);
    const auto history = container->read(continueWatchingStateProvider);
    const auto recommended = container->read(homeRecommendationsProvider);
    if (!popular.valueOrNull() || popular.valueOrNull()->items.size() != 20)
      t.wrong = "not 20 popular films";
    else if (!history.valueOrNull() || history.valueOrNull()->empty())
      t.wrong = "nothing to continue";
    else if (!recommended.valueOrNull() || recommended.valueOrNull()->items.empty())
      t.wrong = "no recommendation";
    else if (container->read(homeRecentlyWatchedProvider).empty())
      t.wrong = "nothing watched";
  }
  // Two popular lists, continue watching, the full history and the
  // recommendations (the kept lists refresh behind their copies).
  (void)test::processEventsUntil(
      [&] {
        return backend.count("GET", profile + "/popular_v3") +
                   backend.count("GET", profile + "/history") +
                   backend.count("GET", profile + "/recommendations") >=
               asked + 5;
      },
      std::chrono::seconds(20));
  (void)test::processEventsUntil([] { return false; }, std::chrono::milliseconds(50));
  keep.clear();
  runToEnd(container->dispose());
  return t;
}

void timePhase(benchmark::State& state, bool keptCopies, bool secondary) {
  // A first visit fills the kept copies (and warms the backend's answers).
  const PhaseTimes first = homeVisit(true);
  if (first.wrong) {
    state.SkipWithError(first.wrong);
    return;
  }
  for (auto _ : state) {
    const PhaseTimes t = homeVisit(keptCopies);
    if (t.wrong) {
      state.SkipWithError(t.wrong);
      return;
    }
    state.SetIterationTime(secondary ? t.secondary : t.primary);
  }
}

void phaseRuns(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(5)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);
}

void BM_HomePrimaryPhaseWithKeptCopies(benchmark::State& state) { timePhase(state, true, false); }
BENCHMARK(BM_HomePrimaryPhaseWithKeptCopies)->Apply(phaseRuns);

void BM_HomePrimaryPhaseWithoutKeptCopies(benchmark::State& state) {
  timePhase(state, false, false);
}
BENCHMARK(BM_HomePrimaryPhaseWithoutKeptCopies)->Apply(phaseRuns);

void BM_HomeSecondaryPhaseAfterThePrimary(benchmark::State& state) { timePhase(state, true, true); }
BENCHMARK(BM_HomeSecondaryPhaseAfterThePrimary)->Apply(phaseRuns);

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
