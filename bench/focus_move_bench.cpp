// An arrow-key focus move in a grid of 5,000 focusable cards (the key event
// through the window, as a keyboard delivers it), beside the baseline of the
// same run: Qt's own Tab step over the same grid. Target: under 1 ms
// (median) per arrow move.
//
// The TV guide's channel panel in grid mode over a category of 2,000
// channels: its first frame (model, view and the visible tiles only; target
// under 100 ms) beside the same panel over the 24 channels one screen
// shows, and a remote's move between two tiles (target under 2 ms).
#include <benchmark/benchmark.h>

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

#include "app/live/tv_live_channels_panel_model.h"
#include "app/qml_modules.h"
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

Grid& grid() {
  static Grid g;
  return g;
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
  // frame; the engine and the window exist before.
  double firstFrameMs = 0;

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
    clock.start();
    model->setChannels(std::make_shared<const std::vector<ombrix::ChannelRef>>(std::move(list)),
                       false);
    root = qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({{"panel", QVariant::fromValue(model.get())}}));
    if (!root) qFatal("%s", qPrintable(component.errorString()));
    root->setParent(window.get());
    root->setParentItem(window->contentItem());
    frame();
    firstFrameMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    for (int i = 0; i < channels; ++i) {
      if (!Grid::find(root, QStringLiteral("tvPanelTile-%1").arg(i))) break;
      ++tiles;
    }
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
  for (auto _ : state) {
    Panel panel(channels);
    tiles = panel.tiles;
    state.SetIterationTime(panel.firstFrameMs / 1000.0);
    panel.window.reset();
  }
  state.counters["channels"] = channels;
  state.counters["tiles built"] = tiles;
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

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (QGuiApplication::platformName() == QLatin1String("offscreen"))
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  ombrix::registerQmlModules();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
