// An arrow-key focus move in a grid of 5,000 focusable cards (the key event
// through the window, as a keyboard delivers it), beside the baseline of the
// same run: Qt's own Tab step over the same grid. Target: under 1 ms
// (median) per arrow move.
#include <benchmark/benchmark.h>

#include <memory>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/qml_modules.h"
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
