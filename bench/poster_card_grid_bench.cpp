// A grid of 10,000 poster cards at 1280×800: the first frame (the view, its
// visible cards and cache band, one rendered frame), with the number of card
// views made beside it, and one item's history change as the UI thread pays
// for it (the cells, the changed row's roles and its bindings). Targets:
// under 50 ms median for the first frame; under 1 ms per history change. The
// baseline beside the first frame draws a bare rectangle per item.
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

constexpr int kPosterItems = 10000;

class BenchHistory : public state::Notifier<std::map<std::string, WatchHistoryItem>> {
 public:
  std::map<std::string, WatchHistoryItem> build(state::Ref&) override {
    std::map<std::string, WatchHistoryItem> m;
    for (int i = 0; i < 2000; i += 3) {
      const std::string id = "film-" + std::to_string(i);
      m[id] = {.channelId = id, .progressSeconds = i % 100, .durationSeconds = 100};
    }
    return m;
  }
  void put(WatchHistoryItem item) {
    auto next = state();
    next[item.channelId] = std::move(item);
    setState(std::move(next));
  }
};
inline const auto benchHistoryProvider = state::NotifierProvider<BenchHistory>();

std::vector<Channel> posterItems() {
  std::vector<Channel> items;
  items.reserve(kPosterItems);
  for (int i = 0; i < kPosterItems; ++i) {
    Channel c{.id = "film-" + std::to_string(i),
              .sourceId = i % 2 ? "src-a" : "src-b",
              .name = "Film number " + std::to_string(i),
              .streamUrl = "",
              .type = i % 5 == 0 ? "series" : "movie",
              .createdAt = DateTime::local(2025, 1, 1)};
    c.tmdbId = i + 1;
    c.tmdbRating = 5 + (i % 50) / 10.0;
    items.push_back(std::move(c));
  }
  return items;
}

struct PosterGrid {
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<ChannelCardsModel> cards;
  test::QmlEngine engine;
  std::unique_ptr<QQuickWindow> window;

  PosterGrid() {
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(watchHistoryMapProvider.overrideWith(
        [](state::Ref& ref) { return ref.watch(benchHistoryProvider); }));
    // The rest of the history a card reads stays quiet.
    test::appendQuietCardHistory(overrides, false);
    overrides.push_back(favoritesListOverride(FavoritesList{}));
    overrides.push_back(hasMultipleSourcesProvider.overrideWithValue(true));
    overrides.push_back(sourceNameMapProvider.overrideWithValue(
        std::map<std::string, std::string>{{"src-a", "Home"}, {"src-b", "Travel"}}));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    ChannelCardsModel::Services s;
    s.container = container.get();
    s.activate = [](int, const Channel&) {};
    cards = std::make_unique<ChannelCardsModel>(ChannelCardsModel::Style::Plain, s);
    cards->setChannels(posterItems());
  }

  // Makes the grid's window and renders its first frame; `plain` draws a
  // bare rectangle per item instead of a card (the baseline).
  void show(bool plain = false) {
    window = std::make_unique<QQuickWindow>();
    window->resize(1280, 800);
    QQmlComponent component(&engine);
    const QByteArray delegate =
        plain ? QByteArrayLiteral(
                    "Rectangle { width: 150; height: 280; radius: 12; color: \"#333\" }")
              : QByteArrayLiteral("ChannelCard { cards: grid.cards; width: 150 }");
    component.setData(QByteArrayLiteral(R"(
        import QtQuick
        import Ombrix.Kit
        GridView {
            id: grid
            property ChannelCardsModel cards
            width: 1280; height: 800
            cellWidth: 160; cellHeight: 300
            model: cards
            delegate: )") +
                          delegate + "}",
                      QUrl());
    auto* root = qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({{"cards", QVariant::fromValue(cards.get())}}));
    if (!root) qFatal("%s", qPrintable(component.errorString()));
    root->setParent(window.get());
    root->setParentItem(window->contentItem());
    window->show();
    const QImage frame = window->grabWindow();
    benchmark::DoNotOptimize(frame);
  }
  void hide() { window.reset(); }
};

void BM_PosterGridFirstFrame(benchmark::State& state) {
  PosterGrid grid;
  int made = 0;
  const bool plain = state.range(0) == 1;
  for (auto _ : state) {
    grid.show(plain);
    state.PauseTiming();
    made = grid.cards->shownCards();
    grid.hide();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["items"] = kPosterItems;
  state.counters["card_views"] = made;
}
// Argument 0: poster cards; 1: the baseline of bare rectangles.
BENCHMARK(BM_PosterGridFirstFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PosterGridOneHistoryChange(benchmark::State& state) {
  PosterGrid grid;
  grid.show();
  auto& history = grid.container->read(benchHistoryProvider.notifier());
  int64_t progress = 1;
  for (auto _ : state) {
    // A shown card's entry moves on.
    history.put({.channelId = "film-4", .progressSeconds = progress, .durationSeconds = 100});
    progress = progress % 99 + 1;
  }
  state.counters["items"] = kPosterItems;
}
BENCHMARK(BM_PosterGridOneHistoryChange)->Unit(benchmark::kMicrosecond);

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
