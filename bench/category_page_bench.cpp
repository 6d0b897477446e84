// The category page on the shared large catalogue, over a category that
// holds all 200,000 films, four in five of them matched by TMDB (a title,
// a popularity, a rating and a release date each): one page read (the rows
// and the category's count, as a page of the category page reads them) at
// page 1, page 1,000 and the last page, in the stored default order and in
// the other sorts; what regrouping every category's stored previews, orders
// and sorts costs a writer (as after a first load or a TMDB matching); and
// what appending a page of 60 cards to a grid of 10,000 costs the UI thread.

#include <QAbstractItemModel>

#include "app/kit/channel_cards_model.h"
#include "bench_timing.h"
#include "catalogue_bench_fixture.h"
#include "data/local/browse_category_previews.h"
#include "data/local/browse_title_order.h"
#include "data/local/repositories/local_catalogue_browse_repository.h"

namespace {

using namespace ombrix;
using ombrix::bench::runToEnd;

constexpr const char* kAllFilms = "all-films";

// The shared catalogue with one more film category linking every film.
bench::CatalogueBenchFixture& catalogue() {
  static bench::CatalogueBenchFixture fixture;
  static const bool linked = [] {
    runToEnd(fixture.db->batch(
        [](db::Connection& c) {
          c.execute(
              "INSERT INTO local_categories (id, source_id, name, type, display_order) VALUES "
              "('all-films', 's1', 'All films', 'movie', 0)");
          c.execute(
              "INSERT INTO local_channel_categories (category_id, channel_id) SELECT "
              "'all-films', id FROM local_channels WHERE type = 'movie'");
          // The sort keys TMDB matching writes, on the films it matched.
          c.execute(
              "UPDATE local_channels SET tmdb_title = cleaned_name, tmdb_popularity = (tmdb_id "
              "% 997) / 10.0, tmdb_rating = (tmdb_id % 91) / 10.0, tmdb_release_date = "
              "printf('%04d-%02d-01', year, tmdb_id % 12 + 1) WHERE type = 'movie' AND tmdb_id "
              "IS NOT NULL");
          // Regrouped in the writing transaction, as the catalogue's bulk
          // writers do.
          BrowseTitleOrder::refreshStale(c);
          return 0;
        },
        {"local_categories", "local_channel_categories"}));
    return true;
  }();
  (void)linked;
  return fixture;
}

constexpr const char* kSorts[] = {"added_desc",      "title_asc",  "title_desc",
                                  "popularity_desc", "rating_asc", "release_date_desc",
                                  "vote_count_desc"};

// range(0): the page number; 0 stands for the last page. range(1): the sort
// in `kSorts` (0 the default sort, 1 by title; the last one's key no film
// carries).
void BM_CategoryPageRead(benchmark::State& state) {
  const std::string sort = kSorts[state.range(1)];
  state.SetLabel(sort);
  bench::CatalogueBenchFixture& cat = catalogue();
  LocalCatalogueBrowseRepository repository(*cat.db);
  const int64_t total = runToEnd(repository.countByCategory(kAllFilms, std::nullopt, "movie"));
  if (total < 200000) state.SkipWithError("category short of the films");
  const int64_t last = (total + 59) / 60;
  const int64_t page = state.range(0) > 0 ? state.range(0) : last;
  const int64_t offset = (page - 1) * 60;
  const size_t expected = static_cast<size_t>(std::min<int64_t>(60, total - offset));
  for (auto _ : state) {
    auto rows =
        runToEnd(repository.findByCategory(kAllFilms, std::nullopt, 60, sort, "movie", offset));
    const int64_t counted = runToEnd(repository.countByCategory(kAllFilms, std::nullopt, "movie"));
    if (rows.size() != expected || counted != total) state.SkipWithError("wrong page");
    benchmark::DoNotOptimize(rows);
  }
  state.counters["page"] = static_cast<double>(page);
}
BENCHMARK(BM_CategoryPageRead)
    ->ArgsProduct({{1, 1000, 0}, {0, 1, 2, 3, 4, 5, 6}})
    ->Apply(bench::fiveRunsInMilliseconds);

// Every category noted and regrouped in one writing transaction, as a bulk
// publication or a large TMDB matching leaves them.
void BM_RegroupEveryCategory(benchmark::State& state) {
  bench::CatalogueBenchFixture& cat = catalogue();
  for (auto _ : state) {
    runToEnd(cat.db->batch([](db::Connection& c) {
      BrowseCategoryPreviews::noteAll(c);
      BrowseCategoryPreviews::refreshNoted(c);
      return 0;
    }));
  }
}
BENCHMARK(BM_RegroupEveryCategory)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

std::vector<Channel> films(int count) {
  std::vector<Channel> out;
  out.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    out.push_back(Channel{.id = "f" + std::to_string(i),
                          .sourceId = "s1",
                          .name = "Film " + std::to_string(i),
                          .streamUrl = "",
                          .type = "movie"});
  }
  return out;
}

// The cards of a grid of 10,000 given the next state with 60 more, as the
// category page hands them over (the page cell's list of shared items, kept
// by the cell): the rows are inserted, nothing is reset. The grid got its
// 10,000 cards page by page, as a scrolled grid does.
void BM_AppendPageToLargeGrid(benchmark::State& state) {
  std::vector<ChannelRef> all;
  for (Channel& c : films(10060)) all.push_back(std::make_shared<const Channel>(std::move(c)));
  ChannelCardsModel::Services s;
  s.activate = [](int, const Channel&) {};
  for (auto _ : state) {
    state.PauseTiming();
    auto cards = std::make_unique<ChannelCardsModel>(ChannelCardsModel::Style::Plain, s);
    std::vector<ChannelRef> pages;
    for (size_t i = 0; i < 10000; i += 60) {
      pages.insert(pages.end(), all.begin() + static_cast<std::ptrdiff_t>(i),
                   all.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(i + 60, 10000)));
      cards->updateChannels(pages);
    }
    state.ResumeTiming();
    if (!cards->updateChannels(all) || cards->count() != 10060) {
      state.SkipWithError("not appended");
    }
    state.PauseTiming();
    cards.reset();  // outside the timing
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AppendPageToLargeGrid)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
