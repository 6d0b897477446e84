// The filters that keep backend suggestions to what the profile can play,
// over 300,000 local items in three sources (160,000 films and 40,000 series
// in two, 100,000 live channels over three) and 2,000 films in hidden
// categories:
// - the discover wizard's device filter of one 20-suggestion page: ten
//   found by TMDB id, ten falling through to the cleaned name and year (30
//   lookups; target: median under 20 ms), beside the same lookups awaited one
//   after another;
// - the smart search filter of a 50-title reply with 2,000 hidden channels
//   (target: median under 15 ms), beside the same reply without hidden
//   channels.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "catalogue_bench_fixture.h"
#include "core/search/discover_filter.h"
#include "core/search/smart_search_filter.h"

namespace {

using namespace ombrix;

bench::CatalogueBenchFixture& discoverCatalogue() {
  static bench::CatalogueBenchFixture fixture([] {
    bench::CatalogueBenchOptions o;
    o.live = 100000;
    o.films = 160000;
    o.series = 40000;
    o.liveSources = 3;
    o.guideRows = 100000;
    o.hiddenRows = 2000;
    o.folder = "ombrix-bench-discover-filter";
    return o;
  }());
  return fixture;
}

const std::vector<std::string>& allSources() {
  static const std::vector<std::string> ids{"s1", "s2", "s3"};
  return ids;
}

// Ten films with a TMDB id, ten known only by their cleaned name and year.
std::vector<DiscoverItem> discoverPage() {
  auto& cat = discoverCatalogue();
  std::vector<DiscoverItem> page;
  const auto rows = bench::runToEnd(cat.db->read([](db::Connection& c) {
    std::vector<std::tuple<int64_t, std::string, int64_t>> out;
    db::Statement s = c.prepare(
        "SELECT COALESCE(tmdb_id, 0), cleaned_name, year FROM local_channels WHERE type = 'movie' "
        "AND id LIKE 'm%' ORDER BY id LIMIT 400 OFFSET 5000");
    while (s.step()) out.emplace_back(s.columnInt(0), s.columnText(1), s.columnInt(2));
    return out;
  }));
  for (const auto& [tmdbId, name, year] : rows) {
    const bool byId = page.size() < 10;
    if (byId && tmdbId == 0) continue;
    if (!byId && tmdbId != 0) continue;
    page.push_back({.tmdbId = byId ? tmdbId : 9'000'000 + static_cast<int64_t>(page.size()),
                    .type = "movie",
                    .title = name,
                    .year = year});
    if (page.size() == 20) break;
  }
  return page;
}

void BM_DiscoverDeviceFilter(benchmark::State& state) {
  auto repository = std::make_shared<LocalChannelRepository>(*discoverCatalogue().db);
  const std::vector<DiscoverItem> page = discoverPage();
  bench::timeEachRun(
      state, [&] { return filterDevicePlayable(repository, page, allSources()); },
      [](const std::vector<DiscoverItem>& kept) {
        return kept.size() == 20 ? nullptr : "not every suggestion was found";
      });
}
BENCHMARK(BM_DiscoverDeviceFilter)->Apply(bench::fiveRunsInMilliseconds);

QCoro::Task<size_t> oneAfterAnother(std::shared_ptr<LocalChannelRepository> repository,
                                    std::vector<DiscoverItem> page) {
  const auto ids = std::make_shared<const std::vector<std::string>>(allSources());
  size_t kept = 0;
  for (const DiscoverItem& item : page) {
    auto resolving = resolveDiscoverVariants(repository, item, ids);
    kept += (co_await std::move(resolving)).empty() ? 0 : 1;
  }
  co_return kept;
}

void BM_DiscoverDeviceFilterOneAfterAnother(benchmark::State& state) {
  auto repository = std::make_shared<LocalChannelRepository>(*discoverCatalogue().db);
  const std::vector<DiscoverItem> page = discoverPage();
  bench::timeEachRun(
      state, [&] { return oneAfterAnother(repository, page); },
      [](size_t kept) { return kept == 20 ? nullptr : "not every suggestion was found"; });
}
BENCHMARK(BM_DiscoverDeviceFilterOneAfterAnother)->Apply(bench::fiveRunsInMilliseconds);

// 50 films of the catalogue, as a smart search reply names them.
std::vector<Channel> smartReply() {
  std::vector<Channel> items;
  for (int64_t n = 1; items.size() < 50; ++n) {
    if (n % 5 == 0 || n % 4 == 3) continue;
    Channel c{.id = "tmdb:" + std::to_string(100'000 + n),
              .sourceId = "",
              .name = "Film",
              .streamUrl = "",
              .type = "movie",
              .createdAt = DateTime::fromMillisecondsSinceEpoch(0),
              .isFromServerJson = true};
    c.tmdbId = 100'000 + n;
    items.push_back(std::move(c));
  }
  return items;
}

void smartFilter(benchmark::State& state, bool withHidden) {
  auto& cat = discoverCatalogue();
  auto browse = std::make_shared<LocalCatalogueBrowseRepository>(*cat.db);
  auto channels = std::make_shared<LocalChannelRepository>(*cat.db);
  std::set<std::string> hidden;
  if (withHidden)
    for (int n = 0; n < 2000; ++n) hidden.insert("h" + std::to_string(n));
  const std::vector<Channel> items = smartReply();
  bench::timeEachRun(
      state, [&] { return smartSearchVisibleItems(browse, channels, allSources(), hidden, items); },
      [](const std::vector<Channel>& kept) { return kept.empty() ? "nothing kept" : nullptr; });
}

void BM_SmartSearchFilter(benchmark::State& state) { smartFilter(state, true); }
BENCHMARK(BM_SmartSearchFilter)->Apply(bench::fiveRunsInMilliseconds);

void BM_SmartSearchFilterNoHidden(benchmark::State& state) { smartFilter(state, false); }
BENCHMARK(BM_SmartSearchFilterNoHidden)->Apply(bench::fiveRunsInMilliseconds);

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
