// Add-on catalogues: the rails of 10 local add-ons with 5 catalogues of 20
// titles each, cold (every first page asked and stored) and warm (every
// page from the 24-hour cache); the content signature of 20,000 add-on
// live channels; and one genre page's merge and ranking of 1,000 titles.
// Each is reported beside a baseline of the same run: the 50 requests
// alone, the 50 cache reads alone, building the categories without their
// signature, and sorting the same titles by id.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <unordered_set>

#include "bench_support.h"
#include "bench_timing.h"
#include "core/stremio/stremio_addon_client.h"
#include "core/stremio/stremio_catalog_items.h"
#include "core/stremio/stremio_genre_ranking.h"
#include "fixtures/test_http_server.h"
#include "providers/local_database_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/stremio_catalog_cells.h"
#include "support/app_database_override.h"

namespace {

using namespace ombrix;
using nlohmann::json;

// Ten add-ons with five catalogues each make the 50 rails, pages or cache rows that the checks
// after the timed loops expect.
constexpr int kRailAddons = 10;
constexpr int kRailCatalogues = 5;
constexpr int kRailItems = 20;

json railAnswer(int addon, int catalogue) {
  json metas = json::array();
  for (int n = 0; n < kRailItems; ++n) {
    // The parts of the number do not overlap while a page has at most 100 titles and an add-on at
    // most 10 catalogues: add-on 3, catalogue 2, title 7 gives 3207, so the id is tt1003207.
    // Larger constants would make titles of different pages share ids.
    const int id = addon * 1000 + catalogue * 100 + n;
    metas.push_back({{"id", "tt" + std::to_string(1000000 + id)},
                     {"type", "movie"},
                     {"name", "Title " + std::to_string(id)},
                     {"poster", "https://img.example/" + std::to_string(id) + ".jpg"},
                     {"releaseInfo", "2019"},
                     {"imdbRating", "7.1"},
                     {"genres", {"Drama", "Science Fiction"}},
                     {"_tmdbId", 100000 + id}});
  }
  return {{"metas", metas}};
}

// Each add-on has a server of its own, and entries and servers are filled in the same order. The
// servers have to stay alive as long as the entries are used, because each transport URL points at
// one of them.
struct RailsSetup {
  RailsSetup() : dir(bench::freshDir("addon_catalogue_bench")) {
    for (int a = 0; a < kRailAddons; ++a) {
      auto server = std::make_unique<test::TestHttpServer>();
      StremioAddonEntry entry;
      entry.id = "inst-" + std::to_string(a);
      entry.addonId = "org.bench.addon" + std::to_string(a);
      entry.name = "Addon " + std::to_string(a);
      entry.transportUrl = server->url("/manifest.json");
      entry.priorityOrder = a;
      entry.manifest.id = entry.addonId;
      entry.manifest.resources = {"catalog"};
      entry.manifest.types = {"movie"};
      for (int c = 0; c < kRailCatalogues; ++c) {
        const std::string id = "cat" + std::to_string(c);
        // Only catalogue pages are registered here. The path has to agree with the type and
        // catalogue id put into the manifest below.
        server->json("/catalog/movie/" + id + ".json", railAnswer(a, c));
        entry.manifest.catalogs.push_back(
            StremioCatalogRef{.id = id, .type = "movie", .name = "Catalogue " + id});
      }
      entries.push_back(entry);
      servers.push_back(std::move(server));
    }
  }
  // Every container made from these overrides uses the same directory and the same clock, so pages
  // stored through one container can be read through a later one. The repository's factory
  // captures a pointer to the clock, so this object must outlive the containers.
  std::vector<state::ProviderOverride> overrides() {
    FakeClock* fake = &clock;
    return {stremioAddonsProvider.overrideWithData(entries), test::appDatabaseIn(dir),
            localStremioCatalogCacheRepositoryProvider.overrideWith([fake](state::Ref& ref) {
              return std::make_shared<LocalStremioCatalogCacheRepository>(
                  *ref.watch(appDatabaseProvider), *fake);
            })};
  }
  std::filesystem::path dir;
  FakeClock clock;
  std::vector<StremioAddonEntry> entries;
  // Held by pointer, so growth of the vector does not move a server.
  std::vector<std::unique_ptr<test::TestHttpServer>> servers;
};

// Built on the first call and never deleted. The rail benchmarks share its state, so time added to
// the clock by one of them stays added for the next, and each one that depends on the age of the
// pages advances the clock itself.
RailsSetup& rails() {
  static auto* made = new RailsSetup;
  return *made;
}

// A new container for each call means no finished cell is carried over; what survives between
// calls is the database directory. Making and disposing of the container are part of the time when
// the caller is timing.
size_t railsOnce(RailsSetup& s) {
  state::ProviderContainer container(s.overrides());
  const size_t n =
      bench::runToEnd(container.read(stremioCatalogsProvider("movie").future())).size();
  bench::runToEnd(container.dispose());
  return n;
}

void BM_RailsCold(benchmark::State& state) {
  auto& s = rails();
  size_t made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The previous iteration stored its pages at the clock's present time, so without this step
    // the next one would find them fresh. 25 hours is just past the cache's 24.
    s.clock.advance(std::chrono::hours(25));  // every stored page is stale
    state.ResumeTiming();
    made = railsOnce(s);
  }
  // Checks the last iteration's count, after the loop, so the check costs no measured time.
  if (made != size_t(kRailAddons * kRailCatalogues)) state.SkipWithError("unexpected rails");
}
BENCHMARK(BM_RailsCold)->Apply(bench::fiveRunsInMilliseconds);

// The rails read again as the running application reads them when the
// add-on list changes: the database is open and every page is in the cache.
void BM_RailsWarmFromCache(benchmark::State& state) {
  auto& s = rails();
  // The order matters: the advance makes older pages stale, then the fill stores new ones at the
  // advanced time. The clock stands still afterwards, so the pages do not age during the loop.
  s.clock.advance(std::chrono::hours(25));
  railsOnce(s);  // stores every page
  state::ProviderContainer container(s.overrides());
  const auto cell = stremioCatalogsProvider("movie");
  // This first read is outside the loop, so the work of a new container's first build is not
  // timed.
  size_t made = bench::runToEnd(container.read(cell.future())).size();
  for (auto _ : state) {
    // Without this, the next read could be answered by the value already built, and the cache
    // would not be read at all.
    container.invalidate(cell);
    made = bench::runToEnd(container.read(cell.future())).size();
  }
  if (made != size_t(kRailAddons * kRailCatalogues)) state.SkipWithError("unexpected rails");
  bench::runToEnd(container.dispose());
}
BENCHMARK(BM_RailsWarmFromCache)->Apply(bench::fiveRunsInMilliseconds);

// Baseline: the same 50 first pages asked at once through the client, nothing stored.
QCoro::Task<size_t> askAllPages(std::vector<StremioAddonEntry> entries) {
  // The client and the by-value entries live in the coroutine's frame, so both last until the
  // final answer has been awaited.
  StremioAddonClient client;
  std::vector<QCoro::Task<StremioCatalogResponse>> asks;
  for (const auto& e : entries)
    for (const auto& c : e.manifest.catalogs)
      asks.push_back(client.fetchCatalog(e.transportUrl, "movie", c.id));
  size_t n = 0;
  // A QCoro task starts when it is called, so the requests are already under way and this loop
  // only collects them. A page without titles counts as 0, which makes the caller's check fail.
  for (auto& ask : asks) n += (co_await std::move(ask)).metas.empty() ? 0 : 1;
  co_return n;
}
void BM_RailsBaselineRequestsOnly(benchmark::State& state) {
  auto& s = rails();
  size_t n = 0;
  for (auto _ : state) n = bench::runToEnd(askAllPages(s.entries));
  if (n != size_t(kRailAddons * kRailCatalogues)) state.SkipWithError("unexpected pages");
}
BENCHMARK(BM_RailsBaselineRequestsOnly)->Apply(bench::fiveRunsInMilliseconds);

// Baseline: the 50 cache rows read one after the other, undecoded.
QCoro::Task<size_t> readAllRows(std::shared_ptr<LocalStremioCatalogCacheRepository> cache,
                                std::vector<StremioAddonEntry> entries) {
  size_t n = 0;
  for (const auto& e : entries) {
    for (const auto& c : e.manifest.catalogs) {
      // The key is the installed entry's id, such as inst-3, and not its add-on id
      // org.bench.addon3. Each read is awaited before the next begins.
      auto reading = cache->get(e.id, "movie", c.id);
      n += (co_await std::move(reading)).has_value() ? 1 : 0;
    }
  }
  co_return n;
}
void BM_RailsBaselineCacheReadsOnly(benchmark::State& state) {
  auto& s = rails();
  // Stores all pages anew at the current fake time, so this benchmark does not depend on another
  // having run before it.
  s.clock.advance(std::chrono::hours(25));
  railsOnce(s);
  state::ProviderContainer container(s.overrides());
  auto cache = container.read(localStremioCatalogCacheRepositoryProvider);
  size_t n = 0;
  for (auto _ : state) n = bench::runToEnd(readAllRows(cache, s.entries));
  if (n != size_t(kRailAddons * kRailCatalogues)) state.SkipWithError("unexpected rows");
  bench::runToEnd(container.dispose());
}
BENCHMARK(BM_RailsBaselineCacheReadsOnly)->Apply(bench::fiveRunsInMilliseconds);

// 100 rails of 200 channels give ids ch0 to ch19999 without repeats. Odd rails are "live" and even
// ones "tv"; as the add-on is r % 10, all ten rails of one add-on have the same type.
std::vector<StremioCatalogRail> liveRails() {
  std::vector<StremioCatalogRail> out;
  for (int r = 0; r < 100; ++r) {
    StremioCatalogRail rail{.title = "Rail " + std::to_string(r),
                            .addonId = "org.bench.live" + std::to_string(r % 10),
                            .type = r % 2 ? "live" : "tv",
                            .catalogId = "c" + std::to_string(r)};
    for (int n = 0; n < 200; ++n) {
      const std::string id = "ch" + std::to_string(r * 200 + n);
      rail.previews.push_back(StremioMetaPreview{.id = id,
                                                 .type = rail.type,
                                                 .name = "Channel " + id,
                                                 .poster = "https://img.example/" + id + ".png"});
    }
    out.push_back(std::move(rail));
  }
  return out;
}

void BM_LiveSignature20000Channels(benchmark::State& state) {
  // The categories are built once before the loop, so only the signature is timed. The channel
  // count is taken from the built categories and reported, not checked.
  const auto categories = stremioLiveCategoriesFromRails(liveRails());
  size_t channels = 0;
  for (const auto& category : categories) channels += category.channels.size();
  for (auto _ : state) {
    const uint64_t signature = stremioLiveCatalogueSignature(categories);
    benchmark::DoNotOptimize(signature);
  }
  state.counters["channels"] = double(channels);
}
BENCHMARK(BM_LiveSignature20000Channels)->Apply(bench::fiveRunsInMilliseconds);

void BM_LiveBaselineCategoriesOnly(benchmark::State& state) {
  const auto rails = liveRails();
  for (auto _ : state) {
    auto categories = stremioLiveCategoriesFromRails(rails);
    benchmark::DoNotOptimize(categories);
  }
}
BENCHMARK(BM_LiveBaselineCategoriesOnly)->Apply(bench::fiveRunsInMilliseconds);

// A third of the titles get a bare year, a third a full date and a third no release info, so
// ranking meets all three forms.
std::vector<StremioMetaPreview> genreItems() {
  std::vector<StremioMetaPreview> items;
  for (int n = 0; n < 1000; ++n) {
    StremioMetaPreview item{.id = "tt" + std::to_string(2000000 + n),
                            .type = "movie",
                            .name = "Title " + std::to_string(n)};
    if (n % 3 == 0) item.releaseInfo = std::to_string(1990 + n % 30);
    // For n = 31 this gives 2011-05-11. The month is 1 + n % 9, so it stays one digit and the
    // leading zero is right.
    if (n % 3 == 1)
      item.releaseInfo = "20" + std::to_string(10 + n % 15) + "-0" + std::to_string(1 + n % 9) +
                         "-1" + std::to_string(n % 10);
    if (n % 2 == 0) item.tmdbId = 300000 + n;
    items.push_back(std::move(item));
  }
  return items;
}

void BM_GenrePageMergeAndRank1000(benchmark::State& state) {
  const auto items = genreItems();
  StremioRelevanceByTmdbId relevance;
  // Every fourth title gets a popularity, from 0 to 16 with many ties. Multiples of 4 are even, so
  // each key matches a title with a TMDB id; 250 more have an id but no entry here.
  for (int n = 0; n < 1000; n += 4) relevance[300000 + n] = {.popularity = double(n % 17)};
  // A fixed day keeps the ranking the same whenever the benchmark runs.
  const DateTime today = DateTime::local(2026, 6, 1);
  size_t kept = 0;
  for (auto _ : state) {
    std::vector<Channel> channels;
    StremioReleaseInfoById infos;
    std::unordered_set<std::string> seen;
    for (const auto& item : items) {
      Channel c = stremioPreviewToChannel(item, "org.bench", "movie");
      if (!seen.insert(c.id).second) continue;
      // Has to come before the move below, which gives the channel and its id away.
      infos[c.id] = item.releaseInfo;
      channels.push_back(std::move(c));
    }
    rankStremioGenreChannels(channels, infos, relevance, today);
    kept = channels.size();
    benchmark::DoNotOptimize(channels);
  }
  state.counters["titles"] = double(kept);
}
BENCHMARK(BM_GenrePageMergeAndRank1000)->Apply(bench::fiveRunsInMilliseconds);

// Conversion to channels is timed here as in the merge benchmark, so the difference between the
// two lies in the duplicate check, the release info map and the ranking.
void BM_GenreBaselineSortById1000(benchmark::State& state) {
  const auto items = genreItems();
  for (auto _ : state) {
    std::vector<Channel> channels;
    for (const auto& item : items)
      channels.push_back(stremioPreviewToChannel(item, "org.bench", "movie"));
    std::sort(channels.begin(), channels.end(),
              [](const Channel& a, const Channel& b) { return a.id > b.id; });
    benchmark::DoNotOptimize(channels);
  }
}
BENCHMARK(BM_GenreBaselineSortById1000)->Apply(bench::fiveRunsInMilliseconds);

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
