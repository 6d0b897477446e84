// A page of 60 appended to a poster grid holding 1,200 cards at 1280×800,
// with the focused card near the end: what the UI thread pays from the new
// list until the grid is laid out again (the model's row insert, the
// grid's new rows and its polish; the render thread's frame is not counted). Target: under 2 ms
// median, and the focused card keeps its focus (checked on every iteration; a lost focus fails the
// run).
#include <benchmark/benchmark.h>

#include <memory>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/kit/channel_cards_model.h"
#include "providers/favorites_cells.h"
#include "providers/source_status_cells.h"
#include "support/card_cell_overrides.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"

namespace {

using namespace ombrix;

constexpr int kHeldCards = 1200;
constexpr int kPage = 60;

std::vector<Channel> gridFilms(int n) {
  std::vector<Channel> items;
  items.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    Channel c{.id = "film-" + std::to_string(i),
              .sourceId = "src-a",
              .name = "Film number " + std::to_string(i),
              .streamUrl = "",
              .type = "movie",
              .createdAt = DateTime::local(2025, 1, 1)};
    c.tmdbId = i + 1;
    c.tmdbRating = 5 + (i % 50) / 10.0;
    items.push_back(std::move(c));
  }
  return items;
}

struct AppendGrid {
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<ChannelCardsModel> cards;
  test::QmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  QQuickItem* grid = nullptr;

  AppendGrid() {
    container = std::make_unique<state::ProviderContainer>(test::quietCardOverrides());
    ChannelCardsModel::Services s;
    s.container = container.get();
    s.activate = [](int, const Channel&) {};
    cards = std::make_unique<ChannelCardsModel>(ChannelCardsModel::Style::Plain, s);
    window = std::make_unique<QQuickWindow>();
    window->resize(1280, 800);
    // As the application's engine (QQmlApplicationEngine gives it its
    // window's incubation controller): what a view makes ahead of what it
    // shows is made over the following frames.
    engine.setIncubationController(window->incubationController());
    QQmlComponent component(&engine);
    component.setData(QByteArrayLiteral(R"(
        import QtQuick
        import Ombrix.Kit
        PosterGrid {
            width: 1280; height: 800
            focus: true
        })"),
                      QUrl());
    grid = qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({{"cards", QVariant::fromValue(cards.get())}}));
    if (!grid) qFatal("%s", qPrintable(component.errorString()));
    grid->setParent(window.get());
    grid->setParentItem(window->contentItem());
    window->show();
  }
  void frame() {
    const QImage shown = window->grabWindow();
    benchmark::DoNotOptimize(shown);
  }
  // 1,200 cards with the one of `focused` focused and shown.
  void hold(int focused) {
    cards->setChannels(gridFilms(kHeldCards));
    QMetaObject::invokeMethod(grid, "focusCard", Q_ARG(int, focused));
    QCoreApplication::processEvents();
    frame();
    // The cards the reset dropped go now, not inside the measured append.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  QString focusedName() const {
    QQuickItem* item = window->activeFocusItem();
    return item ? item->objectName() : QString();
  }
};

void BM_PosterGridAppendPage(benchmark::State& state) {
  AppendGrid g;
  const std::vector<Channel> next = gridFilms(kHeldCards + kPage);
  const int focused = kHeldCards - 3;
  const QString want = QStringLiteral("gridCard-%1").arg(focused);
  for (auto _ : state) {
    state.PauseTiming();
    g.hold(focused);
    if (g.focusedName() != want) state.SkipWithError("the focused card was not focused");
    std::vector<Channel> list = next;
    state.ResumeTiming();
    g.cards->updateChannels(std::move(list));
    QCoreApplication::processEvents();
    g.grid->ensurePolished();
    state.PauseTiming();
    g.frame();
    if (g.cards->count() != kHeldCards + kPage || g.focusedName() != want) {
      state.SkipWithError("the append lost the focused card");
    }
    state.ResumeTiming();
  }
  state.counters["held"] = kHeldCards;
  state.counters["appended"] = kPage;
}
BENCHMARK(BM_PosterGridAppendPage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  test::QuickScene::prepare();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
