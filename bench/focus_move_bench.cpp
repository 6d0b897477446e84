// An arrow-key focus move in a grid of 5,000 focusable cards (the key event
// through the window, as a keyboard delivers it), beside the baseline of the
// same run: Qt's own Tab step over the same grid. Target: under 1 ms
// (median) per arrow move.
//
// The TV guide's channel panel in grid mode over a category of 2,000
// channels: its first frame (model, view and the visible tiles only; target
// under 100 ms) beside the same panel over the 24 channels one screen
// shows, and a remote's move between two tiles (target under 2 ms).
//
// The cost of making one live channel tile in each of its layouts (rows,
// grid cards, the guide panel's programme layout), on a channel with a
// programme on air, a logo and a quality pill.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <optional>
#include <string>
#include <vector>

#include "app/kit/live_channel_tiles_model.h"
#include "app/live/tv_live_channels_panel_model.h"
#include "app/qml_modules.h"
#include "base/async/clock.h"
#include "runtime/platform/platform_utils.h"
#include "support/qml_engine.h"

namespace {

constexpr int kCards = 5000;

struct Grid {
  ombrix::test::QmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  QQuickItem* first = nullptr;

  Grid() {
    window = std::make_unique<QQuickWindow>();
    window->resize(1280, 800);
    QQmlComponent component(&engine);
    component.setData(QByteArrayLiteral(R"(
        import QtQuick
        import Ombrix.Runtime
        Item {
            width: 1280; height: 800
            DirectionalFocusTraversal {}
            Grid {
                columns: 50
                spacing: 4
                Repeater {
                    model: 5000
                    TvFocusable {
                        required property int index
                        objectName: "card" + index
                        width: 120; height: 180
                        onSelect: {}
                        Rectangle { anchors.fill: parent; radius: 8; color: "#333" }
                        Text { text: parent.index; color: "white" }
                    }
                }
            }
        })"),
                      QUrl());
    auto* root = qobject_cast<QQuickItem*>(component.create());
    if (!root) qFatal("%s", qPrintable(component.errorString()));
    root->setParent(window.get());
    root->setParentItem(window->contentItem());
    window->show();
    window->requestActivate();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    first = find(root, QStringLiteral("card1275"));  // mid-grid
    if (!first) qFatal("no card");
    first->forceActiveFocus(Qt::TabFocusReason);
  }

  // By name through the visual tree (a repeater's items have no QObject
  // parent there).
  static QQuickItem* find(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems()) {
      if (QQuickItem* found = find(child, name)) return found;
    }
    return nullptr;
  }

  void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent down(QEvent::KeyPress, code, modifiers);
    QCoreApplication::sendEvent(window.get(), &down);
    QKeyEvent up(QEvent::KeyRelease, code, modifiers);
    QCoreApplication::sendEvent(window.get(), &up);
  }
};

// The grid the benchmarks share, made on first use and ended in main while
// the application still exists (its window and pixmaps need it to go).
std::unique_ptr<Grid>& sharedGrid() {
  static std::unique_ptr<Grid> g;
  return g;
}

Grid& grid() {
  std::unique_ptr<Grid>& g = sharedGrid();
  if (!g) g = std::make_unique<Grid>();
  return *g;
}

void BM_ArrowKeyMove(benchmark::State& state) {
  Grid& g = grid();
  g.first->forceActiveFocus(Qt::TabFocusReason);
  bool right = true;
  for (auto _ : state) {
    g.key(right ? Qt::Key_Right : Qt::Key_Left);
    right = !right;
  }
  if (g.window->activeFocusItem() == nullptr) state.SkipWithError("focus lost");
  state.counters["cards"] = kCards;
}
BENCHMARK(BM_ArrowKeyMove)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Baseline: Qt's own Tab step (its focus chain) on the same grid.
void BM_TabStepBaseline(benchmark::State& state) {
  Grid& g = grid();
  g.first->forceActiveFocus(Qt::TabFocusReason);
  bool forward = true;
  for (auto _ : state) {
    g.key(forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
    forward = !forward;
  }
  state.counters["cards"] = kCards;
}
BENCHMARK(BM_TabStepBaseline)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// ---- The TV guide's channel panel ----

struct Panel {
  ombrix::test::QmlEngine engine;
  // The view goes before its model.
  std::unique_ptr<ombrix::TvLiveChannelsPanelModel> model;
  std::unique_ptr<QQuickWindow> window;
  QQuickItem* root = nullptr;
  int tiles = 0;

  // Milliseconds from handing the channels to the panel to its first drawn
  // frame (the window's first swap that holds it); the engine and the
  // window exist before. `tiles` are the tiles made by then, `inSight`
  // the tiles the view's height shows at least in part.
  double firstFrameMs = 0;
  int inSight = 0;

  explicit Panel(int channels) {
    ombrix::PlatformUtils::setTVOverride(true);
    model = std::make_unique<ombrix::TvLiveChannelsPanelModel>(
        ombrix::TvLiveChannelsPanelModel::Services{});
    std::vector<ombrix::ChannelRef> list;
    list.reserve(static_cast<size_t>(channels));
    for (int i = 0; i < channels; ++i) {
      ombrix::Channel c{.id = "c" + std::to_string(i),
                        .sourceId = "s",
                        .name = "Channel " + std::to_string(i),
                        .type = "live"};
      list.push_back(std::make_shared<const ombrix::Channel>(std::move(c)));
    }
    model->setDisplayMode(ombrix::LiveDisplayMode::grid);
    window = std::make_unique<QQuickWindow>();
    window->resize(1700, 960);
    window->show();
    window->requestActivate();
    frame();
    QQmlComponent component(&engine);
    component.setData(QByteArrayLiteral(R"(
        import QtQuick
        import Ombrix.Live
        FocusScope {
            required property TvLiveChannelsPanelModel panel
            width: 1700; height: 960
            TvLiveChannelsPanel { anchors.fill: parent; model: parent.panel; focus: true }
        })"),
                      QUrl());
    QElapsedTimer clock;
    bool drawn = false;
    // Direct: the swap is on this thread under the software renderer.
    const auto swapped = QObject::connect(
        window.get(), &QQuickWindow::frameSwapped, window.get(),
        [&] {
          if (drawn || !root) return;
          firstFrameMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
          drawn = true;
          tiles = countTiles(channels);
        },
        Qt::DirectConnection);
    clock.start();
    model->setChannels(std::make_shared<const std::vector<ombrix::ChannelRef>>(std::move(list)),
                       false);
    root = qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({{"panel", QVariant::fromValue(model.get())}}));
    if (!root) qFatal("%s", qPrintable(component.errorString()));
    root->setParent(window.get());
    root->setParentItem(window->contentItem());
    window->update();
    QElapsedTimer limit;
    limit.start();
    while (!drawn && limit.elapsed() < 10000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QObject::disconnect(swapped);
    if (!drawn) qFatal("the panel was never drawn");
    const QQuickItem* view = Grid::find(root, QStringLiteral("tvLiveChannelsView"));
    const int rows = static_cast<int>(std::ceil(view->height() / model->cellHeight()));
    inSight = std::min(channels, rows * model->columns());
    frame();
  }
  int countTiles(int channels) const {
    int n = 0;
    while (n < channels && Grid::find(root, QStringLiteral("tvPanelTile-%1").arg(n))) ++n;
    return n;
  }
  ~Panel() { ombrix::PlatformUtils::setTVOverride(std::nullopt); }
  void frame() {
    QCoreApplication::processEvents();
    window->grabWindow();
  }
};

// Timed from the channels handed over to the first frame (manual time).
void panelFirstFrame(benchmark::State& state, int channels) {
  int tiles = 0;
  int inSight = 0;
  int columns = 1;
  for (auto _ : state) {
    Panel panel(channels);
    tiles = panel.tiles;
    inSight = panel.inSight;
    columns = panel.model->columns();
    state.SetIterationTime(panel.firstFrameMs / 1000.0);
    panel.window.reset();
  }
  state.counters["channels"] = channels;
  state.counters["tiles built"] = tiles;
  state.counters["tiles in sight"] = inSight;
  // GridView may start the row after its end (it fills up to part of a
  // row past it); a whole row more is a cache buffer or a second pass.
  if (tiles >= inSight + columns)
    state.SkipWithError("tiles out of sight made for the first frame");
}

void BM_TvGuidePanelFirstFrame2000(benchmark::State& state) { panelFirstFrame(state, 2000); }
BENCHMARK(BM_TvGuidePanelFirstFrame2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();

// Baseline: the same panel over one screen of channels.
void BM_TvGuidePanelFirstFrame24Baseline(benchmark::State& state) { panelFirstFrame(state, 24); }
BENCHMARK(BM_TvGuidePanelFirstFrame24Baseline)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();

void BM_TvGuideTileMove(benchmark::State& state) {
  Panel panel(2000);
  QQuickItem* first = Grid::find(panel.root, QStringLiteral("tvPanelTile-0"));
  if (!first) {
    state.SkipWithError("no tile");
    return;
  }
  first->forceActiveFocus(Qt::TabFocusReason);
  bool right = true;
  for (auto _ : state) {
    const int code = right ? Qt::Key_Right : Qt::Key_Left;
    QKeyEvent down(QEvent::KeyPress, code, Qt::NoModifier);
    QCoreApplication::sendEvent(panel.window.get(), &down);
    QKeyEvent up(QEvent::KeyRelease, code, Qt::NoModifier);
    QCoreApplication::sendEvent(panel.window.get(), &up);
    right = !right;
  }
  QQuickItem* focused = panel.window->activeFocusItem();
  if (!focused || !focused->objectName().startsWith("tvPanelTile-"))
    state.SkipWithError("focus left the tiles");
  state.counters["channels"] = 2000;
}
BENCHMARK(BM_TvGuideTileMove)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// ---- One live channel tile ----

struct TileMaker {
  ombrix::test::QmlEngine engine;
  ombrix::FakeClock clock{ombrix::DateTime::local(2026, 3, 2, 20, 30)};
  std::unique_ptr<ombrix::LiveChannelTilesModel> tiles;
  std::unique_ptr<QQuickWindow> window;
  std::unique_ptr<QQmlComponent> component;
  QVariantMap properties;

  explicit TileMaker(ombrix::LiveChannelTilesModel::Layout layout) {
    ombrix::LiveChannelTilesModel::Services s;
    s.clock = &clock;
    tiles = std::make_unique<ombrix::LiveChannelTilesModel>(layout, s);
    ombrix::EpgProgram p;
    p.id = "p1";
    p.title = "Evening news";
    p.startTime = ombrix::DateTime::local(2026, 3, 2, 20, 0);
    p.endTime = ombrix::DateTime::local(2026, 3, 2, 21, 0);
    ombrix::ChannelEpg epg;
    epg.currentProgram = p;
    tiles->setChannels({ombrix::Channel{.id = "c1",
                                        .sourceId = "s",
                                        .name = "Channel one",
                                        .logoUrl = "http://127.0.0.1:9/logo.png",
                                        .type = "live",
                                        .quality = "FHD",
                                        .epg = epg}});
    // The delegate's inputs, as a view hands them over.
    const QModelIndex row = tiles->index(0);
    const QHash<int, QByteArray> roles = tiles->roleNames();
    for (auto it = roles.begin(); it != roles.end(); ++it)
      properties.insert(QString::fromLatin1(it.value()), tiles->data(row, it.key()));
    properties.insert(QStringLiteral("index"), 0);
    properties.insert(QStringLiteral("tiles"), QVariant::fromValue(tiles.get()));
    window = std::make_unique<QQuickWindow>();
    window->resize(800, 400);
    window->show();
    component = std::make_unique<QQmlComponent>(&engine);
    component->setData(QByteArrayLiteral("import Ombrix.Kit\nLiveChannelTile {}\n"), QUrl());
    QCoreApplication::processEvents();
  }

  // Milliseconds to make one tile and put it in the window (created and
  // completed); the tile goes away, and the events it posted run, untimed.
  double makeOne() {
    QElapsedTimer clock;
    clock.start();
    auto* tile = qobject_cast<QQuickItem*>(component->createWithInitialProperties(properties));
    if (!tile) qFatal("%s", qPrintable(component->errorString()));
    tile->setParentItem(window->contentItem());
    tile->setWidth(400);
    tile->setHeight(92);
    tile->polish();
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    delete tile;
    // What the event loop would do before the next tile.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return ms;
  }
};

void BM_LiveChannelTileCreate(benchmark::State& state) {
  TileMaker maker(static_cast<ombrix::LiveChannelTilesModel::Layout>(state.range(0)));
  maker.makeOne();  // the component's first instance compiles its bindings
  for (auto _ : state) state.SetIterationTime(maker.makeOne() / 1000.0);
}
BENCHMARK(BM_LiveChannelTileCreate)
    ->ArgName("layout")
    ->Arg(static_cast<int>(ombrix::LiveChannelTilesModel::Layout::Row))
    ->Arg(static_cast<int>(ombrix::LiveChannelTilesModel::Layout::Compact))
    ->Arg(static_cast<int>(ombrix::LiveChannelTilesModel::Layout::Programme))
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (QGuiApplication::platformName() == QLatin1String("offscreen"))
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  ombrix::registerQmlModules();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  sharedGrid().reset();
  return 0;
}
