// The favourites page's sort and the reorder page's move: sorting 2,000
// favourites by each of the eleven orders should stay under 2 ms median;
// one move plus the changed-order test on a 2,000-entry reorder under 1 ms.
// Baselines of the same run: copying the 2,000 favourites, and copying the
// 2,000 reorder entries.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_timing.h"
#include "core/lists/favorite_sort.h"
#include "core/lists/list_reorder_draft.h"

namespace {

using namespace ombrix;

constexpr int kItems = 2000;

const std::vector<std::string>& orders() {
  static const std::vector<std::string> all = {
      "favorites_order",  "popularity_desc", "popularity_asc", "rating_desc",
      "rating_asc",       "vote_count_desc", "vote_count_asc", "release_date_desc",
      "release_date_asc", "title_asc",       "title_desc"};
  return all;
}

const std::vector<Channel>& favourites() {
  static const std::vector<Channel> items = [] {
    std::vector<Channel> out;
    out.reserve(kItems);
    for (int i = 0; i < kItems; ++i) {
      Channel c;
      c.id = "f" + std::to_string(i);
      c.sourceId = "s1";
      c.name = "Film " + std::to_string(i);
      c.type = i % 3 == 0 ? "series" : "movie";
      // Every seventh item lacks its TMDB values.
      if (i % 7 != 0) {
        c.tmdbPopularity = (i * 7919 % 1000) / 10.0;
        c.tmdbSortRating = (i * 104729 % 100) / 10.0;
        c.tmdbVoteCount = i * 31 % 5000;
        c.tmdbReleaseDate =
            std::to_string(1950 + i % 75) + "-0" + std::to_string(1 + i % 9) + "-15";
        c.tmdbSortTitle = (i % 2 ? "The " : "a ") + std::to_string(i * 48271 % 99991);
      }
      out.push_back(std::move(c));
    }
    return out;
  }();
  return items;
}

void BM_SortFavorites2000(benchmark::State& state) {
  const std::string& order = orders()[static_cast<size_t>(state.range(0))];
  state.SetLabel(order);
  for (auto _ : state) {
    std::vector<Channel> sorted = sortFavoriteChannels(favourites(), order);
    if (sorted.size() != static_cast<size_t>(kItems)) state.SkipWithError("lost items");
    benchmark::DoNotOptimize(sorted);
  }
}
BENCHMARK(BM_SortFavorites2000)
    ->DenseRange(0, 10)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_CopyFavorites2000Baseline(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<Channel> copy = favourites();
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_CopyFavorites2000Baseline)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

CustomListOrderSnapshot reorderSnapshot() {
  CustomListOrderSnapshot s;
  s.orderToken = "t";
  for (int i = 0; i < kItems; ++i) {
    s.entries.push_back(CustomListOrderEntry{.id = "e" + std::to_string(i),
                                             .title = "Entry " + std::to_string(i),
                                             .imageUrl = "https://img.example/" + std::to_string(i),
                                             .available = i % 10 != 4});
  }
  return s;
}

// One move of a row from the middle to the top and the changed test, as a
// press of a move button does, alternating direction so the draft stays
// comparable between iterations.
void BM_ReorderMoveAndChanged2000(benchmark::State& state) {
  ListReorderDraft draft(reorderSnapshot());
  const int last = static_cast<int>(draft.entries().size()) - 1;
  bool up = true;
  for (auto _ : state) {
    const bool moved = up ? draft.move(last / 2, 0) : draft.move(0, last / 2);
    const bool changed = draft.changed();
    benchmark::DoNotOptimize(moved);
    benchmark::DoNotOptimize(changed);
    up = !up;
  }
}
BENCHMARK(BM_ReorderMoveAndChanged2000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_CopyReorderEntries2000Baseline(benchmark::State& state) {
  const ListReorderDraft draft(reorderSnapshot());
  for (auto _ : state) {
    std::vector<CustomListOrderEntry> copy = draft.entries();
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_CopyReorderEntries2000Baseline)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
