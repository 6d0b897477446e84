// The live home's data over a large account: 60,000 live channels in three
// sources (a generic bouquet of 6,667 channels in each, 20,000 together,
// the rest over categories named after topics) and a 1,000,000-row guide.
// - `liveDiscoveryProvider` from a cold container: the candidates, the
//   named-channel scan, the guide reads and the ranking; target under 400 ms
//   median, with no stall of the UI thread's event loop over 16 ms
//   (`longest_stall_ms`, the lateness of a 1 ms timer).
// - the named-channel scan of one 50,000-channel generic bouquet: read to
//   its end when no channel names itself (target under 2 s), and stopped
//   after the first page once 252 name-topic channels and 24 stations are
//   known (`pages` must be 1).

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cctype>

#include "bench_timing.h"
#include "catalogue_bench_fixture.h"
#include "catalogue_cell_overrides.h"
#include "core/live/live_discovery_names.h"
#include "providers/catalogue_favorite_preview_cells.h"
#include "providers/category_order_cells.h"
#include "providers/channel_user_state_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/live_discovery_cells.h"
#include "providers/live_player_category_cells.h"
#include "providers/live_settings_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/source_priority_cells.h"
#include "providers/stremio_live_cells.h"

namespace {

using namespace ombrix;
using ombrix::bench::runToEnd;

bench::CatalogueBenchFixture& homeCatalogue() {
  // Every live category but the three generic bouquets takes a topic name.
  static bench::CatalogueBenchFixture fixture = [] {
    bench::CatalogueBenchOptions o;
    o.films = 0;
    o.series = 0;
    o.liveSources = 3;
    o.largeLiveCategory = 6667;
    o.topicLiveNames = true;
    o.folder = "ombrix-bench-live-discovery";
    return bench::CatalogueBenchFixture(o);
  }();
  return fixture;
}

std::unique_ptr<state::ProviderContainer> homeContainer(bench::CatalogueBenchFixture& cat) {
  std::vector<state::ProviderOverride> overrides = bench::catalogueCellOverrides(cat, true);
  std::vector<Channel> favorites;
  for (int i = 0; i < 12; ++i) {
    Channel c;
    c.id = "l" + std::to_string(i * 4001);
    c.sourceId = cat.sourceOfLiveCategory(cat.liveCategoryOf(i * 4001));
    c.type = "live";
    favorites.push_back(std::move(c));
  }
  overrides.push_back(directLiveFavoritesProvider.overrideWithData(
      std::make_shared<const std::vector<Channel>>(std::move(favorites))));
  return std::make_unique<state::ProviderContainer>(std::move(overrides));
}

QCoro::Task<size_t> coldSnapshot(bench::CatalogueBenchFixture& cat) {
  auto container = homeContainer(cat);
  auto listening = container->listen(liveDiscoveryProvider, [](const auto&) {});
  auto reading = container->read(liveDiscoveryProvider.future());
  const LiveDiscoverySnapshotRef snapshot = co_await std::move(reading);
  size_t tiles = snapshot->now.size() + snapshot->tonight.size();
  for (const auto& [topic, rail] : snapshot->groups) tiles += rail.size();
  listening.close();
  auto disposing = container->dispose();
  co_await std::move(disposing);
  co_return tiles;
}

// The event loop's longest stall while the benchmark runs: the lateness of a
// 1 ms timer.
class StallMeter {
 public:
  StallMeter() {
    ticker_.setInterval(1);
    QObject::connect(&ticker_, &QTimer::timeout, [this] {
      longestMs_ = std::max(longestMs_, static_cast<double>(since_.nsecsElapsed()) / 1e6 - 1);
      since_.restart();
    });
    since_.start();
    ticker_.start();
  }
  double longestMs() const { return longestMs_; }

 private:
  QTimer ticker_;
  QElapsedTimer since_;
  double longestMs_ = 0;
};

void BM_LiveDiscoveryFromColdContainer(benchmark::State& state) {
  bench::CatalogueBenchFixture& cat = homeCatalogue();
  runToEnd(coldSnapshot(cat));  // the database's page cache warmed once
  StallMeter stalls;
  bench::timeEachRun(
      state, [&] { return coldSnapshot(cat); },
      [](size_t tiles) { return tiles == 0 ? "an empty live home" : nullptr; });
  state.counters["longest_stall_ms"] = stalls.longestMs();
}
BENCHMARK(BM_LiveDiscoveryFromColdContainer)->Apply(bench::fiveRunsInMilliseconds);

// One source whose only live category, a generic bouquet, holds 50,000
// channels; with `named`, its first rows are 252 topic channels (18 per
// topic) and 24 stations.
bench::CatalogueBenchFixture& bouquet(bool named) {
  auto build = [](const char* folder) {
    bench::CatalogueBenchOptions o;
    o.live = 50000;
    o.films = 0;
    o.series = 0;
    o.guideRows = 0;
    o.categoriesPerType = 1;
    o.folder = folder;
    return bench::CatalogueBenchFixture(o);
  };
  static bench::CatalogueBenchFixture plain = build("ombrix-bench-bouquet-plain");
  if (!named) return plain;
  static bench::CatalogueBenchFixture planted = [&] {
    bench::CatalogueBenchFixture f = build("ombrix-bench-bouquet-named");
    // (raw name, live group key) of the planted rows.
    std::vector<std::pair<std::string, std::string>> names;
    std::vector<std::string> bases;
    for (const LiveDiscoveryAliasList& list : liveDiscoveryChannelAliases()) {
      for (const std::string_view alias : list.aliases) bases.emplace_back(alias);
    }
    for (const std::string_view name : liveDiscoveryGeneralistStations()) bases.emplace_back(name);
    for (const std::string_view name : liveDiscoveryUnmarkedRadioStations()) {
      bases.emplace_back(name);
    }
    for (const LiveDiscoveryTopic topic : kLiveDiscoveryTopics) {
      size_t taken = 0;
      for (int k = 0; k <= 20 && taken < LiveDiscoveryNameScan::kTopicLimit; ++k) {
        for (const std::string& base : bases) {
          if (taken >= LiveDiscoveryNameScan::kTopicLimit) break;
          const std::string name = k == 0 ? base : base + " " + std::to_string(k);
          if (liveDiscoveryTopicForChannelName(name) == topic) {
            names.emplace_back(name, "topic-" + std::to_string(names.size()));
            ++taken;
          }
        }
      }
    }
    size_t stations = 0;
    for (const LiveDiscoveryMarketNames& market : liveDiscoveryMainstreamStations()) {
      std::string tag(market.market);
      for (char& c : tag) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      for (const std::string_view station : market.names) {
        const std::string raw = "|" + tag + "| " + std::string(station);
        if (stations < LiveDiscoveryNameScan::kStationLimit &&
            liveDiscoveryMainstreamStation(raw, std::nullopt, std::string(station))) {
          names.emplace_back(raw, std::string(station));
          ++stations;
        }
      }
    }
    runToEnd(f.db->batch(
        [names](db::Connection& c) {
          db::Statement s = c.prepare(
              "UPDATE local_channels SET raw_name = ?1, live_group_key = ?2 WHERE id = ?3");
          for (size_t i = 0; i < names.size(); ++i) {
            s.bindText(1, names[i].first).bindText(2, names[i].second);
            s.bindText(3, "l" + std::to_string(i));
            s.run();
          }
          return 0;
        },
        {"local_channels"}));
    return f;
  }();
  return planted;
}

QCoro::Task<std::optional<LiveDiscoveryNameScan>> scanBouquet(bench::CatalogueBenchFixture& cat) {
  LiveDiscoveryRepository repository(*cat.db);
  LiveDiscoveryBouquets source;
  source.sourceId = "s1";
  source.categoryIds = {bench::CatalogueBenchFixture::categoryId("live", 0)};
  source.names[source.categoryIds[0]] = "Live 0";
  auto scanning = scanLiveDiscoveryBouquets(repository, {source}, {}, false, [] { return true; });
  co_return co_await std::move(scanning);
}

void BM_NamedScanOfALargeBouquet(benchmark::State& state) {
  const bool named = state.range(0) != 0;
  bench::CatalogueBenchFixture& cat = bouquet(named);
  size_t pages = 0;
  bench::timeEachRun(
      state, [&] { return scanBouquet(cat); },
      [&](const std::optional<LiveDiscoveryNameScan>& scan) -> const char* {
        if (!scan) return "the scan stopped";
        pages = scan->pageCount();
        if (named && (!scan->complete() || pages != 1)) {
          return "did not stop after the first page";
        }
        if (!named && pages < 50000 / 512) return "stopped before the end";
        return nullptr;
      });
  state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_NamedScanOfALargeBouquet)
    ->ArgName("named")
    ->Arg(0)
    ->Arg(1)
    ->Apply(bench::fiveRunsInMilliseconds);

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
