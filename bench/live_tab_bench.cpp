// The live tab over a large account: 60,000 live channels in three sources
// (a 2,000-channel "Live 0" in each, merged into one category of 6,000, the
// rest over categories named after the live home's topics) and a
// 1,000,000-row guide, in a 1280×800 window (run under Xvfb):
// - opening the tab from a cold container to its chips drawn: target under
//   100 ms median;
// - opening the tab from a cold container to the live home's rails drawn
//   (the first rail with its cards): target under 500 ms median;
// - a chip click (a category never shown before) to its first 60 tiles
//   drawn: target under 50 ms median, the page read into the feed's
//   tiles beside it (`page_ms`), and the same first pages read from the
//   cells alone as the baseline;
// the three with motion as most users have it and with the kit's reduced
// motion (`reduced_motion:1`: the loading spinners and shimmers stand still,
// which matters when one core both draws and reads);
// - a list holding 2,000 loaded tiles: the tiles it builds
//   (`built_tiles`: those on screen alone), and scrolling it at 120 px a frame from top to bottom,
//   the frame's median (the time) under 17 ms, its 95th percentile beside it
//   (`p95_ms`).

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <algorithm>
#include <cstdio>

#include "app/kit/kit_style.h"
#include "app/kit/live_channel_tiles_model.h"
#include "app/live/live_tab_feed_model.h"
#include "app/live/live_tab_model.h"
#include "bench_timing.h"
#include "catalogue_bench_fixture.h"
#include "catalogue_cell_overrides.h"
#include "core/preferences/token_storage.h"
#include "providers/category_page_cells.h"
#include "providers/live_category_merge_cells.h"
#include "providers/live_player_category_cells.h"
#include "providers/profile_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"

namespace {

using namespace ombrix;
using namespace std::chrono_literals;
using ombrix::bench::runToEnd;

constexpr const char* kBenchProfileId = "3a4b5c6d-7e8f-4091-a2b3-c4d5e6f7a8b9";

// The window the tab opens in, shown before the tab is made.
const char* kLiveTabBenchScene = R"(
import QtQuick
import Ombrix.Live
Item {
    id: host
    property LiveTabModel tab: null
    Loader {
        anchors.fill: parent
        active: host.tab !== null
        sourceComponent: LiveTabView {
            model: host.tab
            reducedMotion: true
        }
    }
}
)";

bench::CatalogueBenchFixture& tabCatalogue() {
  static bench::CatalogueBenchFixture fixture = [] {
    bench::CatalogueBenchOptions o;
    o.films = 0;
    o.series = 0;
    o.liveSources = 3;
    o.largeLiveCategory = 2000;
    o.topicLiveNames = true;
    o.folder = "ombrix-bench-live-tab";
    return bench::CatalogueBenchFixture(o);
  }();
  return fixture;
}

// Delegates of `view` that are built and shown (pooled ones are hidden).
int builtDelegates(QQuickItem* view) {
  auto* content = view->property("contentItem").value<QQuickItem*>();
  int built = 0;
  if (!content) return 0;
  for (QQuickItem* child : content->childItems()) {
    if (child->isVisible() && child->property("index").isValid()) ++built;
  }
  return built;
}

// The tab over a cold container of the catalogue, in a window of its own
// shown (untimed) before the tab is made.
struct LiveTabStage {
  explicit LiveTabStage(bench::CatalogueBenchFixture& cat) {
    std::vector<state::ProviderOverride> overrides = bench::catalogueCellOverrides(cat, true);
    overrides.push_back(directLiveFavoritesProvider.overrideWithData(
        std::make_shared<const std::vector<Channel>>()));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    container->read(selectedProfileIdProvider.notifier()).select(kBenchProfileId);
    scene = std::make_unique<test::QuickScene>(engine, QByteArray(kLiveTabBenchScene),
                                               QUrl("qrc:/live_tab_bench.qml"), 1280, 800);
    scene->frame();
  }
  ~LiveTabStage() {
    scene.reset();
    tab.reset();
    try {
      runToEnd(container->dispose());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "[live_tab_bench] dispose failed: %s\n", e.what());
    }
  }
  void open() {
    LiveTabModel::Services services;
    services.container = container.get();
    services.feedServices = [this] {
      LiveTabFeedServices feed;
      feed.container = container.get();
      feed.openChannel = [](QObject*, const Channel&, const std::vector<Channel>&,
                            const std::string&, const std::optional<std::string>&) {};
      return feed;
    };
    services.homeServices = [this](QObject*) {
      LiveHomeServices home;
      home.container = container.get();
      home.canUseSource = [](const std::string&) { return true; };
      home.use24HourFormat = [] { return true; };
      home.reducedMotion = [] { return true; };
      home.tv = false;
      return home;
    };
    tab = std::make_unique<LiveTabModel>(std::move(services));
    tab->setWidth(1280);
    scene->root()->setProperty("tab", QVariant::fromValue(tab.get()));
  }
  // Waits for `ready` and draws a frame; false when it never held.
  bool drawnOnce(const std::function<bool()>& ready) {
    if (!test::processEventsUntil(ready, 20s)) return false;
    scene->frame();
    return true;
  }
  bool chipsShown() const {
    return tab && tab->entries()->count() > 2 &&
           scene->find("liveChip-" + QString::fromStdString(tab->entries()->ids()[2]));
  }
  bool railsShown() const {
    QQuickItem* home = scene->find("liveHomeView");
    return home && home->isVisible() && home->property("builtRails").toInt() > 0;
  }
  // The feed model of `entryId` holds `tiles` tiles.
  bool tilesLoaded(const std::string& entryId, int tiles) const {
    QQuickItem* feed = scene->find("liveTabFeed-" + QString::fromStdString(entryId));
    auto* model = feed ? feed->property("feed").value<LiveTabFeedModel*>() : nullptr;
    return model && model->tiles() && model->tiles()->rowCount() >= tiles;
  }
  // The list of the feed of `entryId` once it holds `tiles` tiles.
  QQuickItem* listHolding(const std::string& entryId, int tiles) const {
    QQuickItem* feed = scene->find("liveTabFeed-" + QString::fromStdString(entryId));
    QQuickItem* list = feed ? test::QuickScene::findUnder(feed, "liveTabList") : nullptr;
    return list && list->isVisible() && list->property("count").toInt() >= tiles ? list : nullptr;
  }

  std::unique_ptr<state::ProviderContainer> container;
  test::QmlEngine engine;
  std::unique_ptr<LiveTabModel> tab;
  std::unique_ptr<test::QuickScene> scene;
};

// Argument 1: the kit's reduced motion (spinners and shimmers stand still);
// 0: motion as most users have it. Restored at the end.
class MotionArgument {
 public:
  explicit MotionArgument(const benchmark::State& state)
      : before_(KitStyle::instance().reducedMotion()) {
    KitStyle::instance().setReducedMotion(state.range(0) == 1);
  }
  ~MotionArgument() { KitStyle::instance().setReducedMotion(before_); }

 private:
  bool before_;
};

// Opens the tab from a cold container in a shown window until `shown` holds
// on a drawn frame.
void openUntil(benchmark::State& state, bool (LiveTabStage::*shown)() const) {
  const MotionArgument motion(state);
  bench::CatalogueBenchFixture& cat = tabCatalogue();
  for (auto _ : state) {
    state.PauseTiming();
    auto stage = std::make_unique<LiveTabStage>(cat);
    state.ResumeTiming();
    QElapsedTimer timer;
    timer.start();
    stage->open();
    const bool drawn = stage->drawnOnce([&] { return (stage.get()->*shown)(); });
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    if (!drawn) state.SkipWithError("not shown");
    state.PauseTiming();
    stage.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}

void BM_LiveTabOpenToChips(benchmark::State& state) { openUntil(state, &LiveTabStage::chipsShown); }
BENCHMARK(BM_LiveTabOpenToChips)
    ->ArgName("reduced_motion")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_LiveTabOpenToHomeRails(benchmark::State& state) {
  openUntil(state, &LiveTabStage::railsShown);
}
BENCHMARK(BM_LiveTabOpenToHomeRails)
    ->ArgName("reduced_motion")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Each click selects a category not shown before (its page cell is cold).
void BM_LiveTabChipToTiles(benchmark::State& state) {
  const MotionArgument motion(state);
  LiveTabStage stage(tabCatalogue());
  stage.open();
  if (!stage.drawnOnce([&] { return stage.chipsShown(); })) {
    state.SkipWithError("no chips");
    return;
  }
  // The home, the favourites, the merged "Live 0"; then the topic categories.
  int next = 3;
  double pageMs = 0;
  int clicks = 0;
  for (auto _ : state) {
    if (next >= stage.tab->entries()->count()) {
      state.SkipWithError("out of categories");
      break;
    }
    const std::string id = stage.tab->entries()->ids()[static_cast<size_t>(next)];
    QElapsedTimer timer;
    timer.start();
    stage.tab->select(next++);
    // The page read into the feed's tiles, then the view's tiles drawn.
    (void)test::processEventsUntil([&] { return stage.tilesLoaded(id, 60); }, 20s);
    pageMs += static_cast<double>(timer.nsecsElapsed()) / 1e6;
    ++clicks;
    const bool drawn = stage.drawnOnce([&] { return stage.listHolding(id, 60) != nullptr; });
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    if (!drawn) state.SkipWithError("no tiles");
  }
  state.counters["page_ms"] = pageMs / std::max(1, clicks);
}
BENCHMARK(BM_LiveTabChipToTiles)
    ->ArgName("reduced_motion")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The baseline of the click: the first page of the same categories read
// from the cells alone (no view), each once.
void BM_LiveTabPageReadAlone(benchmark::State& state) {
  LiveTabStage stage(tabCatalogue());
  stage.open();
  if (!stage.drawnOnce([&] { return stage.chipsShown(); })) {
    state.SkipWithError("no chips");
    return;
  }
  int next = 3;
  for (auto _ : state) {
    const std::string id = stage.tab->entries()->ids()[static_cast<size_t>(next++)];
    const CategoryWithChannels* category = stage.tab->categoryOf(id);
    if (!category) {
      state.SkipWithError("no category");
      break;
    }
    const LiveCategoryFeedSource source = liveCategoryFeedSource(*category);
    size_t read = 0;
    if (source.kind == LiveCategoryFeedSource::Kind::merged) {
      const auto page = mergedLiveCategoryPageProvider(source.pageKey);
      auto keep = stage.container->listen(page, [](const auto&) {});
      read = runToEnd(stage.container->read(page.future())).channels.size();
    } else {
      const auto page = categoryPageProvider(CategoryPageKey{source.pageKey, std::string("live")});
      auto keep = stage.container->listen(page, [](const auto&) {});
      read = runToEnd(stage.container->read(page.future())).channels.size();
    }
    if (read < 60) state.SkipWithError("short page");
  }
}
BENCHMARK(BM_LiveTabPageReadAlone)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The merged "Live 0" loaded to 2,000 tiles (untimed, by scrolling to the
// end until then), then one pass from the top to near the end, each
// iteration one pass; the time is the pass's median frame.
void BM_LiveTabScrollTwoThousandTiles(benchmark::State& state) {
  LiveTabStage stage(tabCatalogue());
  stage.open();
  if (!stage.drawnOnce([&] { return stage.chipsShown(); })) {
    state.SkipWithError("no chips");
    return;
  }
  const std::string id = stage.tab->entries()->ids()[2];
  stage.tab->select(2);
  QQuickItem* list = nullptr;
  (void)test::processEventsUntil(
      [&] {
        list = stage.listHolding(id, 2000);
        if (list) return true;
        QQuickItem* loading = stage.listHolding(id, 1);
        if (loading) {
          loading->setProperty("contentY", loading->property("contentHeight").toReal());
          stage.scene->frame();
        }
        return false;
      },
      60s);
  if (!list) {
    state.SkipWithError("fewer than 2,000 tiles");
    return;
  }
  list->setProperty("contentY", 0);
  stage.scene->frame();
  const int loaded = list->property("count").toInt();
  // Near the end, but never where the list would load another page.
  const double end = list->property("contentHeight").toReal() - 3 * list->height();
  std::vector<double> all;
  int built = 0;
  for (auto _ : state) {
    std::vector<double> frames;
    for (double y = 0; y < end; y += 120) {
      QElapsedTimer frame;
      frame.start();
      list->setProperty("contentY", y);
      stage.scene->frame();
      frames.push_back(static_cast<double>(frame.nsecsElapsed()) / 1e6);
      built = std::max(built, builtDelegates(list));
    }
    list->setProperty("contentY", 0);
    stage.scene->frame();
    all.insert(all.end(), frames.begin(), frames.end());
    std::sort(frames.begin(), frames.end());
    state.SetIterationTime(frames.empty() ? 0 : frames[frames.size() / 2] / 1000);
  }
  std::sort(all.begin(), all.end());
  state.counters["p95_ms"] = all.empty() ? 0 : all[all.size() * 95 / 100];
  state.counters["loaded_tiles"] = loaded;
  state.counters["built_tiles"] = built;
}
BENCHMARK(BM_LiveTabScrollTwoThousandTiles)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

// The scenes need a GUI application; the tab's stored choices live in
// memory.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                           std::make_shared<InMemorySecureStorage>(), nullptr});
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
