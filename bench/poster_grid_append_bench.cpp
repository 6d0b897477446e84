// A page of 60 appended to a poster grid holding 1,200 cards at 1280×800,
// with the browse view's loading footer below the cards, once the user has
// reached the end: what the UI thread pays from the new list until the grid
// is laid out again (the model's row insert, the grid's new rows and its
// polish; the render thread's frame is not counted). The focused card keeps
// its focus (checked on every iteration; a lost focus fails the run). With
// the focus on the last row the view shows the footer too, so the page's
// first row comes into sight above it at once: its cards are made inside
// the append; the rows wholly below the view are made over the following
// frames.
// - BM_PosterGridAppendPage: the user walked down the last rows by the arrow
//   key to the last row (keyboard and remote), the view following the focus.
//   Target: under 2 ms median.
// - BM_PosterGridAppendPageAfterJump: the focus placed on the last row
//   straight after the list came (a view that restores its focus).
#include <benchmark/benchmark.h>

#include <memory>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/kit/channel_cards_model.h"
#include "providers/favorites_cells.h"
#include "providers/source_status_cells.h"
#include "support/card_cell_overrides.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"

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

enum class Reach { Walk, Jump };

// The rows walked down to the end, a frame (and the cards made ahead) after
// each step as when a person presses the key.
constexpr int kWalkedRows = 2;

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
    // The footer: the browse view's while more pages remain (its progress
    // indicator and margins).
    component.setData(QByteArrayLiteral(R"(
        import QtQuick
        import Ombrix.Kit
        PosterGrid {
            width: 1280; height: 800
            focus: true
            footer: Item { width: 1256; height: 56 + 16 }
        })"),
                      QUrl());
    grid = qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({{"cards", QVariant::fromValue(cards.get())}}));
    if (!grid) qFatal("%s", qPrintable(component.errorString()));
    grid->setParent(window.get());
    grid->setParentItem(window->contentItem());
    window->show();
    window->requestActivate();
  }
  void frame() {
    const QImage shown = window->grabWindow();
    benchmark::DoNotOptimize(shown);
  }
  // Frames until the view has followed the focus and stopped, and the cards
  // it makes ahead are made.
  void settle() {
    QQmlIncubationController* incubation = engine.incubationController();
    (void)test::processEventsUntil([this, incubation] {
      const auto* current = qvariant_cast<QQuickItem*>(grid->property("currentItem"));
      const auto* highlight = qvariant_cast<QQuickItem*>(grid->property("highlightItem"));
      const bool followed = !current || !highlight || (highlight->y() == current->y());
      return followed && !grid->property("moving").toBool() &&
             incubation->incubatingObjectCount() == 0;
    });
    frame();
  }
  void key(int qtKey) {
    QKeyEvent down(QEvent::KeyPress, qtKey, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &down);
    QKeyEvent up(QEvent::KeyRelease, qtKey, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &up);
  }
  // 1,200 cards with the one of `focused` focused and shown, reached as
  // `reach` says.
  void hold(int focused, Reach reach) {
    cards->setChannels(gridFilms(kHeldCards));
    const int columns = cards->columns();
    const int from = reach == Reach::Jump ? focused : focused - kWalkedRows * columns;
    QMetaObject::invokeMethod(grid, "focusCard", Q_ARG(int, from));
    settle();
    if (reach != Reach::Jump) {
      for (int i = 0; i < kWalkedRows; ++i) {
        key(Qt::Key_Down);
        settle();
      }
    }
    // The cards the reset dropped go now, not inside the measured append.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  QString focusedName() const {
    QQuickItem* item = window->activeFocusItem();
    return item ? item->objectName() : QString();
  }
};

void appendPage(benchmark::State& state, Reach reach) {
  AppendGrid g;
  const std::vector<Channel> next = gridFilms(kHeldCards + kPage);
  const int focused = kHeldCards - 3;
  const QString want = QStringLiteral("gridCard-%1").arg(focused);
  for (auto _ : state) {
    state.PauseTiming();
    g.hold(focused, reach);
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

void BM_PosterGridAppendPage(benchmark::State& state) { appendPage(state, Reach::Walk); }
BENCHMARK(BM_PosterGridAppendPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_PosterGridAppendPageAfterJump(benchmark::State& state) { appendPage(state, Reach::Jump); }
BENCHMARK(BM_PosterGridAppendPageAfterJump)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);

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
