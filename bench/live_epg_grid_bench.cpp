// The guide grid over 2,000 live channels in a 1280×800 window (run under
// Xvfb), on two stored guides: the generated XMLTV guide of
// xmltv_guide_gen.h read into the database (7 days; ≈ 200,000 programmes of
// 45 to 155 minutes, or ≈ 1,000,000 of 10 to 32 minutes), and, for the
// earlier figures, the catalogue fixture's half-hour rows:
// - one data-window read (the rows near the viewport over whole hours):
//   target under 3 ms median;
// - opening the grid to the first frame with programmes in every visible
//   row: target under 150 ms median, of which the model's reads (coverage
//   and the first window) under 30 ms (`reads_ms`). As in the live tab, the
//   window is up and drawn and a loader makes the grid once its model is
//   there; the time runs from the model's making to the swap of the first
//   frame whose scene was taken with programmes in every visible row;
// - scrolling the rows at 2 and at 20 rows per frame to the end and back:
//   the UI thread's frame under 16 ms at the 95th percentile (`p95_ms`) and
//   never over 50 ms (`max_ms`), the visible rows showing their programmes
//   within 100 ms after the scroll stops (`settle_ms`), and the pass growing
//   the resident memory by under 20 MB (`rss_growth_MB`).
// A frame is what the event loop does for one: the scroll, the deletion of
// the items it let go, polishing and handing the scene to the scene graph
// (the UI thread's frame, `p95_ms` and `max_ms`), then drawing and
// presenting it, which the threaded render loop does on its own thread while
// the UI thread goes on (the whole frame, `frame_p95_ms` and
// `frame_max_ms`). Under the basic loop the UI thread draws too, and both
// figures are the whole frame.

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

#include "app/live/live_epg_grid_model.h"
#include "bench_timing.h"
#include "catalogue_bench_fixture.h"
#include "catalogue_cell_overrides.h"
#include "core/epg/epg_container.h"
#include "core/epg/xmltv_reader.h"
#include "providers/epg_guide_cells.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "xmltv_guide_gen.h"

namespace {

using namespace ombrix;
using ombrix::bench::runToEnd;

constexpr int kGuideGridChannels = 2000;

// As the live tab hosts it: a loader in a window already shown makes the
// grid once its model is there.
const char* kGuideGridBenchScene = R"(
import QtQuick
import Ombrix.Live
FocusScope {
    id: root
    focus: true
    property LiveEpgGridModel grid: null
    Loader {
        anchors.fill: parent
        active: root.grid !== null
        focus: true
        sourceComponent: LiveEpgGrid { model: root.grid }
    }
}
)";

// Which stored guide a benchmark reads.
enum GuideKind { catalogueRows = 0, xmltvGuide = 1 };

// 2,000 live channels and a stored guide of `guideRows` programmes.
struct GuideGridWorld {
  std::unique_ptr<bench::CatalogueBenchFixture> cat;
  std::vector<Channel> channels;
};

std::vector<Channel> guideGridChannels(const bench::CatalogueBenchFixture& cat, GuideKind kind) {
  std::vector<Channel> out;
  out.reserve(kGuideGridChannels);
  for (int n = 0; n < kGuideGridChannels; ++n) {
    Channel c{.id = "l" + std::to_string(n),
              .sourceId = cat.sourceOfLiveCategory(cat.liveCategoryOf(n)),
              .name = "Channel " + std::to_string(n)};
    c.type = "live";
    c.tvgId = kind == xmltvGuide ? "ch" + std::to_string(n) + ".bench" : "tvg" + std::to_string(n);
    out.push_back(std::move(c));
  }
  return out;
}

// The generated guide, 3 days back and 4 ahead of the fixture's clock, read
// as the guide import reads it and stored under each channel's source.
void storeGeneratedGuide(bench::CatalogueBenchFixture& cat, const std::string& folder, bool large) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / folder / "guide.xml";
  const int64_t now = cat.nowSeconds();
  const int64_t start = now - now % 3600 - int64_t{3} * 86400;
  bench::writeGuide(path.string(), kGuideGridChannels, 7, start, large ? 10 : 45, large ? 1 : 5);
  auto input = EpgByteStream::fromFile(path);
  XmltvReadOptions options;
  options.sourceId = "bench";
  options.windowStart = DateTime::utc(1900, 1, 1);
  options.windowEnd = DateTime::utc(2200, 1, 1);
  XmltvReader reader(*input, options);
  LocalEpgRepository repository(*cat.db);
  std::vector<LocalEpgProgramsRowPatch> batch;
  LocalEpgProgramsRowPatch row;
  for (;;) {
    const XmltvReader::Item item = reader.next(row);
    if (item == XmltvReader::Item::end) break;
    if (item != XmltvReader::Item::row) continue;
    const int n = std::stoi(row.tvgId.value().substr(2));
    row.sourceId = cat.sourceOfLiveCategory(cat.liveCategoryOf(n));
    batch.push_back(row);
    if (batch.size() == 20000) runToEnd(repository.bulkUpsert(std::exchange(batch, {})));
  }
  if (!batch.empty()) runToEnd(repository.bulkUpsert(std::move(batch)));
  std::filesystem::remove(path);
  runToEnd(cat.db->batch([](db::Connection& c) {
    c.execute("ANALYZE");
    return 0;
  }));
}

GuideGridWorld& guideWorld(GuideKind kind, int guideRows) {
  auto make = [](GuideKind kind, bool large) {
    const std::string folder = std::string("ombrix-bench-guide-grid") +
                               (kind == xmltvGuide ? "-xmltv" : "") + (large ? "-1m" : "");
    bench::CatalogueBenchOptions o;
    o.live = kGuideGridChannels;
    o.films = 0;
    o.series = 0;
    o.categoriesPerType = 20;
    o.guideRows = kind == xmltvGuide ? 0 : large ? 1000000 : 200000;
    o.folder = folder;
    GuideGridWorld world;
    world.cat = std::make_unique<bench::CatalogueBenchFixture>(o);
    if (kind == xmltvGuide) storeGeneratedGuide(*world.cat, folder, large);
    world.channels = guideGridChannels(*world.cat, kind);
    return world;
  };
  const bool large = guideRows > 200000;
  static std::map<std::pair<int, bool>, GuideGridWorld> worlds;
  auto found = worlds.find({kind, large});
  if (found == worlds.end())
    found = worlds.emplace(std::pair{kind, large}, make(kind, large)).first;
  return found->second;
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
  explicit GuideGridStage(GuideGridWorld& world)
      : container(std::make_unique<state::ProviderContainer>(
            bench::catalogueCellOverrides(*world.cat, true))),
        channels(world.channels),
        scene(std::make_unique<test::QuickScene>(engine, QByteArray(kGuideGridBenchScene),
                                                 QUrl("qrc:/guide_grid_bench.qml"), 1280, 800)) {
    scene->frame();
  }
  ~GuideGridStage() {
    scene.reset();
    grid.reset();
    try {
      runToEnd(container->dispose());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "[guide_grid_bench] dispose failed: %s\n", e.what());
    }
  }
  // Opens the grid in the shown window: the model over the channels, the
  // view made by the host's loader, until the first frame whose scene was
  // taken while every visible row showed its programmes is on screen.
  bool open() {
    std::atomic<bool> synced{false};
    std::atomic<bool> drawn{false};
    // Both run on the render thread; the UI thread waits during the sync.
    const auto sync = QObject::connect(
        &scene->window(), &QQuickWindow::beforeSynchronizing, &scene->window(),
        [&] {
          if (grid && visibleRowsShowProgrammes(*grid, 800)) synced = true;
        },
        Qt::DirectConnection);
    const auto swap = QObject::connect(
        &scene->window(), &QQuickWindow::frameSwapped, &scene->window(),
        [&] {
          if (synced) drawn = true;
        },
        Qt::DirectConnection);
    grid = std::make_unique<LiveEpgGridModel>(
        LiveEpgGridServices{.container = container.get(),
                            .tv = false,
                            .openChannel = [](const Channel&) {},
                            .channelActions = [](const Channel&) {}});
    grid->setChannels(channels);
    scene->root()->setProperty("grid", QVariant::fromValue(grid.get()));
    const bool shown = test::processEventsUntil(
        [&] {
          if (!synced && visibleRowsShowProgrammes(*grid, 800)) scene->window().update();
          return drawn.load();
        },
        std::chrono::seconds(10));
    QObject::disconnect(sync);
    QObject::disconnect(swap);
    return shown;
  }
  // One frame of the event loop: what was let go is deleted, then drawn.
  void frame() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    scene->frame();
  }
  std::unique_ptr<state::ProviderContainer> container;
  std::vector<Channel> channels;
  test::QmlEngine engine;
  std::unique_ptr<test::QuickScene> scene;
  std::unique_ptr<LiveEpgGridModel> grid;
};

// Arguments: the guide's size, its kind.
void BM_GuideGridWindowRead(benchmark::State& state) {
  GuideGridWorld& world =
      guideWorld(static_cast<GuideKind>(state.range(1)), static_cast<int>(state.range(0)));
  LocalEpgRepository repository(*world.cat->db);
  int offset = 0;
  bench::timeEachRun(
      state,
      [&]() -> QCoro::Task<size_t> {
        // 16 rows near the viewport over 5 whole hours, somewhere else each time.
        offset = (offset + 97) % (kGuideGridChannels - 16);
        const std::vector<Channel> near(world.channels.begin() + offset,
                                        world.channels.begin() + offset + 16);
        const int64_t hour = (world.cat->nowSeconds() / 3600) * 3600;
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
BENCHMARK(BM_GuideGridWindowRead)
    ->ArgNames({"rows", "xmltv"})
    ->Args({200000, xmltvGuide})
    ->Args({1000000, xmltvGuide})
    ->Args({200000, catalogueRows})
    ->Args({1000000, catalogueRows})
    ->Apply(bench::fiveRunsInMilliseconds);

// Argument: the guide's kind.
void BM_GuideGridOpen(benchmark::State& state) {
  GuideGridWorld& world = guideWorld(static_cast<GuideKind>(state.range(0)), 200000);
  double reads = 0;
  int runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto stage = std::make_unique<GuideGridStage>(world);
    state.ResumeTiming();
    QElapsedTimer timer;
    timer.start();
    const bool shown = stage->open();
    const double opened = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    state.SetIterationTime(opened / 1000);
    if (!shown) state.SkipWithError("no frame with programmes in every visible row");
    state.PauseTiming();
    // The model's reads alone, from a cold container: the coverage of every
    // channel and the first data window, as the model asks for them.
    const EpgGuideWindow first = *stage->grid->dataWindow();
    stage.reset();
    GuideGridStage cold(world);
    QElapsedTimer read;
    read.start();
    auto coverage = cold.container->read(
        epgGuideCoverageProvider(EpgGuideChannels::fromChannels(cold.channels)).future());
    auto window = cold.container->read(epgGuideProgramsProvider(first).future());
    runToEnd(std::move(coverage));
    runToEnd(std::move(window));
    reads += static_cast<double>(read.nsecsElapsed()) / 1e6;
    ++runs;
    state.ResumeTiming();
  }
  state.counters["reads_ms"] = reads / std::max(1, runs);
}
BENCHMARK(BM_GuideGridOpen)
    ->ArgName("xmltv")
    ->Arg(xmltvGuide)
    ->Arg(catalogueRows)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Iterations(1);

// Arguments: rows per frame, the guide's kind.
void BM_GuideGridScroll(benchmark::State& state) {
  const int rowsPerFrame = static_cast<int>(state.range(0));
  GuideGridWorld& world = guideWorld(static_cast<GuideKind>(state.range(1)), 200000);
  GuideGridStage stage(world);
  if (!stage.open()) {
    state.SkipWithError("no frame with programmes in every visible row");
    return;
  }
  QQuickItem* rows = stage.scene->find("liveEpgGridRows");
  if (!rows) {
    state.SkipWithError("no rows list");
    return;
  }
  // The UI thread's own part of a frame: what it runs (the scroll, the
  // deletes, the events, animations and polish: its CPU time over the
  // frame) and the synchronisation, which the render thread runs while the
  // UI thread waits on it (`beforeSynchronizing` to `afterSynchronizing`).
  // Waiting, for the update timer or for the render thread to finish the
  // last frame's drawing, is not the UI thread's own; nor is a time slice
  // the render thread or another program takes from it on a shared core.
  QElapsedTimer clock;
  clock.start();
  std::atomic<qint64> syncStart{-1};
  std::atomic<qint64> syncEnd{-1};
  std::atomic<bool> renderThread{false};
  QQuickWindow& window = stage.scene->window();
  const QMetaObject::Connection connections[] = {
      QObject::connect(
          &window, &QQuickWindow::beforeSynchronizing, &window,
          [&] { syncStart = clock.nsecsElapsed(); }, Qt::DirectConnection),
      QObject::connect(
          &window, &QQuickWindow::afterSynchronizing, &window,
          [&] {
            syncEnd = clock.nsecsElapsed();
            renderThread = QThread::currentThread() != QCoreApplication::instance()->thread();
          },
          Qt::DirectConnection),
  };
  auto threadCpu = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64{t.tv_sec} * 1000000000 + t.tv_nsec;
  };
  std::vector<double> uiFrames;
  std::vector<double> frames;
  double settle = 0;
  double growth = 0;
  for (auto _ : state) {
    const double rssBefore = residentMegabytes();
    const double step = rowsPerFrame * stage.grid->rowHeight();
    const double end = kGuideGridChannels * stage.grid->rowHeight() - rows->height();
    auto scrollTo = [&](double y) {
      syncStart = syncEnd = -1;
      const qint64 start = clock.nsecsElapsed();
      const qint64 cpuStart = threadCpu();
      rows->setProperty("contentY", y);
      stage.frame();
      // The swap was of a frame the UI thread handed over before the scroll
      // (a data window landed meanwhile): the scroll shows in the next one.
      if (syncStart < 0) stage.frame();
      const qint64 end = clock.nsecsElapsed();
      const bool split = renderThread && syncStart >= 0 && syncEnd >= syncStart;
      const qint64 own = split ? (threadCpu() - cpuStart) + (syncEnd - syncStart) : end - start;
      uiFrames.push_back(static_cast<double>(own) / 1e6);
      frames.push_back(static_cast<double>(end - start) / 1e6);
    };
    auto settled = [&] {
      QElapsedTimer stop;
      stop.start();
      (void)test::processEventsUntil([&] { return visibleRowsShowProgrammes(*stage.grid, 800); },
                                     std::chrono::seconds(5));
      stage.frame();
      settle = std::max(settle, static_cast<double>(stop.nsecsElapsed()) / 1e6);
    };
    for (double y = 0; y < end; y += step) scrollTo(y);
    settled();
    for (double y = end; y > 0; y -= step) scrollTo(y);
    scrollTo(0);
    settled();
    growth = std::max(growth, residentMegabytes() - rssBefore);
  }
  for (const QMetaObject::Connection& c : connections) QObject::disconnect(c);
  auto percentile95 = [](std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() * 95 / 100];
  };
  state.counters["p95_ms"] = percentile95(uiFrames);
  state.counters["max_ms"] = uiFrames.empty() ? 0 : uiFrames.back();
  state.counters["frame_p95_ms"] = percentile95(frames);
  state.counters["frame_max_ms"] = frames.empty() ? 0 : frames.back();
  state.counters["settle_ms"] = settle;
  state.counters["rss_growth_MB"] = growth;
}
BENCHMARK(BM_GuideGridScroll)
    ->ArgNames({"rows_per_frame", "xmltv"})
    ->Args({2, xmltvGuide})
    ->Args({20, xmltvGuide})
    ->Args({2, catalogueRows})
    ->Args({20, catalogueRows})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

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
