// The search engine over 300,000 local items in three sources (160,000 films
// and 40,000 series in two, 100,000 live channels over three), the stand-in
// backend and an add-on with a searchable catalogue of 100 hits on loopback:
// - from `search` to the first published non-empty state (target: median
//   under 25 ms for "mar", under 40 ms for the two-letter "ma");
// - until every leg is done (target: under 120 ms);
// - the UI-thread share of one publication, the merge of 50 films, 50 live
//   channels, 30 backend and 100 add-on items with its state copy (under
//   2 ms);
// - one page appended onto 500 shown entries (under 3 ms of UI-thread time).

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "bench_timing.h"
#include "catalogue_bench_fixture.h"
#include "core/api/api_config.h"
#include "core/preferences/token_storage.h"
#include "core/search/search_results.h"
#include "core/startup/startup_cache.h"
#include "fixtures/test_http_server.h"
#include "providers/api_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/search_cells.h"
#include "providers/source_cells.h"
#include "providers/stremio_addon_cells.h"
#include "runtime/http/http_client.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "search_bench_fixture.h"
#include "support/backend_fixture.h"

namespace {

using namespace ombrix;
using bench::runToEnd;
using bench::searchContainer;
using Clock = std::chrono::steady_clock;

// Runs one search; the time to its first non-empty state and to its end.
struct SearchTimes {
  double firstMs = 0;
  double doneMs = 0;
  size_t results = 0;
};

SearchTimes timedSearch(state::ProviderContainer& c, const std::string& query) {
  SearchNotifier& engine = c.read(searchProvider.notifier());
  engine.clear();
  const auto start = Clock::now();
  std::optional<Clock::time_point> first;
  auto sub = c.listen(searchProvider, [&](const SearchState& s) {
    if (!first && !s.results.empty()) first = Clock::now();
  });
  auto searching = engine.search(query);
  const bool settled = test::processEventsUntil(
      [&] { return engine.allLegsDone() && searching.isReady(); }, std::chrono::seconds(30));
  const auto end = Clock::now();
  SearchTimes t;
  t.results = c.read(searchProvider).results.size();
  if (!settled || !first) return t;
  t.firstMs = std::chrono::duration<double, std::milli>(*first - start).count();
  t.doneMs = std::chrono::duration<double, std::milli>(end - start).count();
  return t;
}

void searchBenchmark(benchmark::State& state, const std::string& query) {
  auto container = searchContainer();
  auto listening = container->listen(searchProvider, [](const SearchState&) {});
  timedSearch(*container, query);  // warms the statements and connections
  double worstDone = 0;
  for (auto _ : state) {
    const SearchTimes t = timedSearch(*container, query);
    if (t.firstMs == 0) {
      state.SkipWithError("no results");
      break;
    }
    state.SetIterationTime(t.firstMs / 1000.0);
    worstDone = std::max(worstDone, t.doneMs);
    state.counters["results"] = static_cast<double>(t.results);
  }
  state.counters["all_legs_ms"] = worstDone;
  listening = {};
  runToEnd(container->dispose());
}

void BM_SearchFirstResultsMar(benchmark::State& state) { searchBenchmark(state, "mar"); }
BENCHMARK(BM_SearchFirstResultsMar)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_SearchFirstResultsMa(benchmark::State& state) { searchBenchmark(state, "ma"); }
BENCHMARK(BM_SearchFirstResultsMa)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

Channel benchItem(const std::string& id, const std::string& type, const std::string& name,
                  std::optional<int64_t> tmdbId) {
  Channel c{.id = id,
            .sourceId = "s1",
            .name = name,
            .streamUrl = "http://x/" + id,
            .type = type,
            .createdAt = DateTime::fromMillisecondsSinceEpoch(0)};
  c.tmdbId = tmdbId;
  c.tmdbYear = 2000 + static_cast<int64_t>(name.size() % 20);
  return c;
}

std::vector<Channel> benchList(const std::string& prefix, const std::string& type, int n,
                               int tmdbFrom) {
  std::vector<Channel> out;
  out.reserve(static_cast<size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i)
    out.push_back(benchItem(
        prefix + std::to_string(i), type, prefix + " title " + std::to_string(i),
        tmdbFrom > 0 && i % 5 != 0 ? std::optional<int64_t>(tmdbFrom + i) : std::nullopt));
  return out;
}

// One publication: 50 films, 50 live channels, 30 backend items (half of them
// duplicating local films) and 100 add-on items, merged and copied into a
// state.
void BM_PublishMergeOfFourLegs(benchmark::State& state) {
  std::vector<Channel> local = benchList("film", "movie", 50, 1000);
  const std::vector<Channel> live = benchList("live", "live", 50, 0);
  local.insert(local.end(), live.begin(), live.end());
  std::vector<Channel> server = benchList("tmdb:", "movie", 30, 1010);
  const std::vector<Channel> addon = benchList("addon", "movie", 100, 5000);
  std::set<std::string> available;
  for (int i = 0; i < 30; ++i) available.insert("movie:" + std::to_string(1010 + i));
  SearchState shown;
  for (auto _ : state) {
    const auto start = Clock::now();
    const std::vector<Channel> passed =
        filterServerSearchResultsByAvailability(available, {}, local, server);
    std::vector<Channel> merged = mergeSearchResults(mergeSearchResults(local, addon), passed);
    const auto total = static_cast<int64_t>(merged.size());
    shown = shown.copyWith({.results = std::move(merged), .total = total});
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    benchmark::DoNotOptimize(shown);
  }
  state.counters["entries"] = static_cast<double>(shown.results.size());
}
BENCHMARK(BM_PublishMergeOfFourLegs)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A further page (50 films, 50 live, 30 backend items) merged and appended
// onto 500 shown entries, then copied into a state.
void BM_LoadMoreOntoFiveHundred(benchmark::State& state) {
  std::vector<Channel> shownList = benchList("shown", "movie", 500, 20000);
  std::vector<Channel> local = benchList("page", "movie", 50, 30000);
  const std::vector<Channel> live = benchList("plive", "live", 50, 0);
  local.insert(local.end(), live.begin(), live.end());
  const std::vector<Channel> server = benchList("tmdb:", "movie", 30, 20480);
  SearchState shown;
  shown.results = shownList;
  for (auto _ : state) {
    const auto start = Clock::now();
    std::vector<Channel> merged = mergeSearchResults(local, server);
    merged = appendSearchResults(merged, shownList);
    const auto total = static_cast<int64_t>(merged.size());
    SearchState next = shown.copyWith({.results = std::move(merged), .total = total});
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    benchmark::DoNotOptimize(next);
  }
}
BENCHMARK(BM_LoadMoreOntoFiveHundred)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
