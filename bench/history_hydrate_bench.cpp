// The history lists' reads against a catalogue of 100,000 rows in a real
// database: hydrating a full history of 2,000 rows (half of them virtual,
// resolved by source reference or TMDB id) should stay under 150 ms median;
// decoding a continue-watching device copy of 500 rows, which needs no
// network round trip, under 20 ms.

#include <cstdio>

#include "bench_timing.h"
#include "catalogue_bench_fixture.h"
#include "catalogue_cell_overrides.h"
#include "providers/watch_history_cells.h"

namespace {

using namespace ombrix;
using ombrix::bench::runToEnd;

bench::CatalogueBenchFixture& historyCatalogue() {
  static bench::CatalogueBenchFixture fixture([] {
    bench::CatalogueBenchOptions o;
    o.live = 1000;
    o.films = 79000;
    o.series = 20000;
    o.guideRows = 1000;
    o.folder = "ombrix-bench-history";
    return o;
  }());
  return fixture;
}

state::ProviderContainer& historyContainer() {
  static state::ProviderContainer container(
      bench::catalogueCellOverrides(historyCatalogue(), false));
  return container;
}

// A film row of the fixture whose TMDB id is 100,000 + its number (every
// fifth title has none, every fourth row repeats an earlier title).
int historyFilm(int i) {
  int film = 1 + i * 7 % 70000;
  while (film % 5 == 0 || film % 4 == 3) ++film;
  return film;
}

std::string historyTime(int i) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "2026-01-%02dT%02d:%02d:00Z", 1 + i % 28, i / 60 % 24, i % 60);
  return stamp;
}

// `total` rows, every second one virtual: by source reference (with its
// TMDB id) for odd halves, by TMDB id alone for the others.
nlohmann::json historyReply(int total) {
  nlohmann::json items = nlohmann::json::array();
  nlohmann::json virtualItems = nlohmann::json::array();
  for (int i = 0; i < total; ++i) {
    const int film = historyFilm(i);
    const std::string id = "m" + std::to_string(film);
    const int64_t tmdb = 100'000 + film;
    nlohmann::json row = {{"progress_seconds", 60 + i % 3000},
                          {"duration_seconds", 6000},
                          {"watched_at", historyTime(i)},
                          {"last_episode_stream_url", nullptr}};
    if (i % 2 == 0) {
      row["channel"] = {{"id", id},
                        {"source_id", film % 2 == 0 ? "s1" : "s2"},
                        {"source_local_ref", id},
                        {"name", "Film " + id},
                        {"type", "movie"},
                        {"tmdb_id", tmdb},
                        {"created_at", "2025-01-01T00:00:00Z"}};
      items.push_back(std::move(row));
    } else {
      row["tmdb_id"] = tmdb;
      row["content_type"] = "movie";
      if (i % 4 == 1) {
        row["source_id"] = film % 2 == 0 ? "s1" : "s2";
        row["source_local_ref"] = id;
      }
      virtualItems.push_back(std::move(row));
    }
  }
  return {{"items", items}, {"virtual_items", virtualItems}};
}

void BM_HydrateFullHistory(benchmark::State& state) {
  state::ProviderContainer& container = historyContainer();
  const nlohmann::json reply = historyReply(2000);
  bench::timeEachRun(
      state, [&] { return hydrateWatchHistoryReply(container, "bench", reply, false); },
      [](const std::vector<WatchHistoryItem>& items) -> const char* {
        return items.size() < 500 ? "too few items" : nullptr;
      });
}
BENCHMARK(BM_HydrateFullHistory)->Apply(bench::fiveRunsInMilliseconds);

void BM_DecodeStoredContinueWatching(benchmark::State& state) {
  state::ProviderContainer& container = historyContainer();
  const std::string stored =
      continueWatchingCacheText(nlohmann::ordered_json::parse(historyReply(500).dump()));
  bench::timeEachRun(
      state,
      [&] {
        return hydrateWatchHistoryReply(container, "bench", nlohmann::json::parse(stored), false);
      },
      [](const std::vector<WatchHistoryItem>& items) -> const char* {
        return items.size() < 100 ? "too few items" : nullptr;
      });
}
BENCHMARK(BM_DecodeStoredContinueWatching)->Apply(bench::fiveRunsInMilliseconds);

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
