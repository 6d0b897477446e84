// The guide grid over 2,000 live channels and a stored guide of 200,000
// (and 1,000,000) half-hour programmes, in a 1280×800 window (run under
// Xvfb):
// - one data-window read (the rows near the viewport over whole hours):
//   target under 3 ms median;
// - opening the grid to the first frame with programmes in every visible
//   row: target under 150 ms median, of which the model's reads (coverage
//   and the first window) under 30 ms (`reads_ms`);
// - scrolling the rows at 2 and at 20 rows per frame to the end and back:
//   the UI thread's frame under 16 ms at the 95th percentile (`p95_ms`) and
//   never over 50 ms (`max_ms`), the visible rows showing their programmes
//   within 100 ms after the scroll stops (`settle_ms`), and the pass growing
//   the resident memory by under 20 MB (`rss_growth_MB`).

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "app/live/live_epg_grid_model.h"
#include "bench_timing.h"
#include "catalogue_bench_fixture.h"
#include "catalogue_cell_overrides.h"
#include "providers/epg_guide_cells.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"

namespace {

using namespace ombrix;
using ombrix::bench::runToEnd;

constexpr int kGuideGridChannels = 2000;

const char* kGuideGridBenchScene = R"(
import QtQuick
import Ombrix.Live
Item {
    id: root
    required property LiveEpgGridModel grid
    LiveEpgGrid { anchors.fill: parent; model: root.grid; focus: true }
}
)";

bench::CatalogueBenchFixture& guideCatalogue(int guideRows) {
  auto make = [](int rows, const char* folder) {
    bench::CatalogueBenchOptions o;
    o.live = kGuideGridChannels;
    o.films = 0;
    o.series = 0;
    o.categoriesPerType = 20;
    o.guideRows = rows;
    o.folder = folder;
    return std::make_unique<bench::CatalogueBenchFixture>(o);
  };
  if (guideRows > 200000) {
    static auto large = make(1000000, "ombrix-bench-guide-grid-1m");
    return *large;
  }
  static auto small = make(200000, "ombrix-bench-guide-grid");
  return *small;
}

std::vector<Channel> guideGridChannels(bench::CatalogueBenchFixture& cat) {
  std::vector<Channel> out;
  out.reserve(kGuideGridChannels);
  for (int n = 0; n < kGuideGridChannels; ++n) {
    Channel c{.id = "l" + std::to_string(n),
              .sourceId = cat.sourceOfLiveCategory(cat.liveCategoryOf(n)),
              .name = "Channel " + std::to_string(n)};
    c.type = "live";
    c.tvgId = "tvg" + std::to_string(n);
    out.push_back(std::move(c));
  }
  return out;
}

double residentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

// Every row on screen shows its programmes.
bool visibleRowsShowProgrammes(const LiveEpgGridModel& grid, int height) {
  const int first = grid.firstVisibleRow();
  const int fit = static_cast<int>(std::ceil((height - 38) / grid.rowHeight()));
  for (int r = first; r < std::min(first + fit, kGuideGridChannels); ++r) {
    if (grid.rowState(r) != LiveEpgGridModel::RowState::programmes) return false;
  }
  return true;
}

struct GuideGridStage {
  explicit GuideGridStage(bench::CatalogueBenchFixture& cat)
      : container(
            std::make_unique<state::ProviderContainer>(bench::catalogueCellOverrides(cat, true))),
        channels(guideGridChannels(cat)) {}
  ~GuideGridStage() {
    scene.reset();
    grid.reset();
    try {
      runToEnd(container->dispose());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "[guide_grid_bench] dispose failed: %s\n", e.what());
    }
  }
  void open() {
    grid = std::make_unique<LiveEpgGridModel>(
        LiveEpgGridServices{.container = container.get(),
                            .tv = false,
                            .openChannel = [](const Channel&) {},
                            .channelActions = [](const Channel&) {}});
    grid->setChannels(channels);
    scene = std::make_unique<test::QuickScene>(
        engine, QByteArray(kGuideGridBenchScene), QUrl("qrc:/guide_grid_bench.qml"), 1280, 800,
        QVariantMap{{"grid", QVariant::fromValue(grid.get())}});
    (void)test::processEventsUntil([&] { return visibleRowsShowProgrammes(*grid, 800); },
                                   std::chrono::seconds(10));
    scene->frame();
  }
  std::unique_ptr<state::ProviderContainer> container;
  std::vector<Channel> channels;
  test::QmlEngine engine;
  std::unique_ptr<LiveEpgGridModel> grid;
  std::unique_ptr<test::QuickScene> scene;
};

void BM_GuideGridWindowRead(benchmark::State& state) {
  bench::CatalogueBenchFixture& cat = guideCatalogue(static_cast<int>(state.range(0)));
  const std::vector<Channel> all = guideGridChannels(cat);
  LocalEpgRepository repository(*cat.db);
  int offset = 0;
  bench::timeEachRun(
      state,
      [&]() -> QCoro::Task<size_t> {
        // 16 rows near the viewport over 5 whole hours, somewhere else each time.
        offset = (offset + 97) % (kGuideGridChannels - 16);
        const std::vector<Channel> near(all.begin() + offset, all.begin() + offset + 16);
        const int64_t hour = (cat.nowSeconds() / 3600) * 3600;
        EpgGuideWindow window{EpgGuideChannels::fromChannels(near),
                              DateTime::fromSecondsSinceEpoch(hour - 3600, true),
                              DateTime::fromSecondsSinceEpoch(hour + int64_t{4} * 3600, true)};
        auto reading = readEpgGuidePrograms(repository, window);
        const EpgGuidePrograms programs = co_await std::move(reading);
        size_t n = 0;
        for (const auto& [key, list] : programs) n += list.size();
        co_return n;
      },
      [](size_t n) { return n == 0 ? "no programmes" : nullptr; });
}
BENCHMARK(BM_GuideGridWindowRead)->Arg(200000)->Arg(1000000)->Apply(bench::fiveRunsInMilliseconds);

void BM_GuideGridOpen(benchmark::State& state) {
  bench::CatalogueBenchFixture& cat = guideCatalogue(200000);
  double reads = 0;
  int runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto stage = std::make_unique<GuideGridStage>(cat);
    state.ResumeTiming();
    QElapsedTimer timer;
    timer.start();
    stage->open();
    const double opened = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    state.SetIterationTime(opened / 1000);
    if (!visibleRowsShowProgrammes(*stage->grid, 800)) state.SkipWithError("rows without data");
    state.PauseTiming();
    // The model's reads alone, from a cold container.
    GuideGridStage cold(cat);
    QElapsedTimer read;
    read.start();
    const EpgGuideChannels keys = EpgGuideChannels::fromChannels(cold.channels);
    runToEnd(cold.container->read(epgGuideCoverageProvider(keys).future()));
    const std::vector<Channel> near(cold.channels.begin(), cold.channels.begin() + 13);
    const double start = std::floor((static_cast<double>(cat.nowSeconds()) - 1200) / 3600) * 3600;
    runToEnd(cold.container->read(
        epgGuideProgramsProvider(
            EpgGuideWindow{
                EpgGuideChannels::fromChannels(near),
                DateTime::fromSecondsSinceEpoch(static_cast<int64_t>(start) - 3600, true),
                DateTime::fromSecondsSinceEpoch(static_cast<int64_t>(start) + int64_t{5} * 3600,
                                                true)})
            .future()));
    reads += static_cast<double>(read.nsecsElapsed()) / 1e6;
    ++runs;
    stage.reset();
    state.ResumeTiming();
  }
  state.counters["reads_ms"] = reads / std::max(1, runs);
}
BENCHMARK(BM_GuideGridOpen)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Iterations(1);

void BM_GuideGridScroll(benchmark::State& state) {
  const int rowsPerFrame = static_cast<int>(state.range(0));
  bench::CatalogueBenchFixture& cat = guideCatalogue(200000);
  GuideGridStage stage(cat);
  stage.open();
  QQuickItem* rows = stage.scene->find("liveEpgGridRows");
  if (!rows) {
    state.SkipWithError("no rows list");
    return;
  }
  std::vector<double> frames;
  double settle = 0;
  double growth = 0;
  for (auto _ : state) {
    const double rssBefore = residentMegabytes();
    const double step = rowsPerFrame * stage.grid->rowHeight();
    const double end = kGuideGridChannels * stage.grid->rowHeight() - rows->height();
    auto scrollTo = [&](double y) {
      QElapsedTimer frame;
      frame.start();
      rows->setProperty("contentY", y);
      stage.scene->frame();
      frames.push_back(static_cast<double>(frame.nsecsElapsed()) / 1e6);
    };
    for (double y = 0; y < end; y += step) scrollTo(y);
    QElapsedTimer stop;
    stop.start();
    (void)test::processEventsUntil([&] { return visibleRowsShowProgrammes(*stage.grid, 800); },
                                   std::chrono::seconds(5));
    stage.scene->frame();
    settle = std::max(settle, static_cast<double>(stop.nsecsElapsed()) / 1e6);
    for (double y = end; y > 0; y -= step) scrollTo(y);
    scrollTo(0);
    (void)test::processEventsUntil([&] { return visibleRowsShowProgrammes(*stage.grid, 800); },
                                   std::chrono::seconds(5));
    growth = std::max(growth, residentMegabytes() - rssBefore);
  }
  std::sort(frames.begin(), frames.end());
  state.counters["p95_ms"] = frames.empty() ? 0 : frames[frames.size() * 95 / 100];
  state.counters["max_ms"] = frames.empty() ? 0 : frames.back();
  state.counters["settle_ms"] = settle;
  state.counters["rss_growth_MB"] = growth;
}
BENCHMARK(BM_GuideGridScroll)->Arg(2)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// The scenes need a GUI application.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
