// The search page over the search world of 300,000 local items (the
// stand-in backend and an add-on on loopback), its real QML shown at
// 1280×800:
// - from the debounce firing to the first frame that shows result cards
//   (the first frame drawn with card views in the rows; target: median
//   under 50 ms); baseline: the engine's own time from its search to its
//   first non-empty state, in the same run;
// - one publication of 300 merged results (after one of their first 250)
//   into the row models, as the UI thread pays it with the page shown
//   (target: under 3 ms); baseline: the same list as a reset;
// - 50 cells appended to a grid of 1,000 with the focused card kept
//   (checked every iteration; target: under 2 ms); baseline: the same
//   cells by a reset.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/kit/kit_style.h"
#include "app/qml_modules.h"
#include "app/search/search_screen_model.h"
#include "bench_timing.h"
#include "providers/search_cells.h"
#include "search_bench_fixture.h"
#include "support/card_cell_overrides.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"

namespace {

using namespace ombrix;
using bench::runToEnd;
using Steady = std::chrono::steady_clock;

double msSince(Steady::time_point start) {
  return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

const char* kPage = R"(
import QtQuick
import Ombrix.Search
Item {
    id: root
    required property SearchScreenModel given
    SearchScreen { anchors.fill: parent; model: root.given; focus: true }
}
)";

// The page over a container, its model on a fake clock.
struct SearchPage {
  std::unique_ptr<state::ProviderContainer> container;
  state::ProviderSubscription keep;
  FakeClock clock;
  std::unique_ptr<SearchScreenModel> model;
  test::QmlEngine engine;
  std::unique_ptr<test::QuickScene> scene;

  explicit SearchPage(std::unique_ptr<state::ProviderContainer> c) : container(std::move(c)) {
    KitStyle::instance().setReducedMotion(true);
    keep = container->listen(searchProvider, [](const SearchState&) {});
    SearchScreenServices s;
    s.container = container.get();
    s.clock = &clock;
    s.keyboardLanguage = "en";
    s.catalogue.container = container.get();
    model = std::make_unique<SearchScreenModel>(std::move(s), false);
    model->start();
    scene = std::make_unique<test::QuickScene>(
        engine, QByteArray(kPage),
        QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/bench/Page.qml")), 1280, 800,
        QVariantMap{{"given", QVariant::fromValue(model.get())}});
    // As the application's engine (its window's incubation controller):
    // what a view makes ahead of what it shows is made over the frames.
    engine.setIncubationController(scene->window().incubationController());
    scene->frame();
    scene->settle();
  }
  // NOLINTNEXTLINE(bugprone-exception-escape): a failing dispose ends the benchmark
  ~SearchPage() {
    scene.reset();
    model.reset();
    QCoreApplication::processEvents();
    keep = {};
    runToEnd(container->dispose());
  }
  SearchNotifier& notifier() { return container->read(searchProvider.notifier()); }
  int cards() const {
    return model->movies()->count() + model->series()->count() + model->live()->count();
  }
  int shownCards() const {
    return model->movies()->shownCards() + model->series()->shownCards() +
           model->live()->shownCards();
  }
};

// One search through the page: the debounce fires, the first cards draw.
double firstCardsFrame(SearchPage& page, const QString& query) {
  page.model->clearQuery();
  QCoreApplication::processEvents();
  page.scene->frame();
  page.model->edit(query);
  // A frame shows cards once the rows have made views for them: the frame
  // the window draws by itself after the first results, or else the next
  // one asked for.
  std::optional<double> shown;
  Steady::time_point start;
  const QMetaObject::Connection drawn =
      QObject::connect(&page.scene->window(), &QQuickWindow::frameSwapped, page.model.get(), [&] {
        if (!shown && page.shownCards() > 0) shown = msSince(start);
      });
  start = Steady::now();
  page.clock.advance(SearchScreenModel::kDebounce);
  const bool found =
      test::processEventsUntil([&] { return shown || page.cards() > 0; }, std::chrono::seconds(30));
  for (int i = 0; found && !shown && i < 100; ++i) page.scene->frame();
  QObject::disconnect(drawn);
  if (!shown) return -1;
  const double ms = *shown;
  (void)test::processEventsUntil([&] { return page.notifier().allLegsDone(); },
                                 std::chrono::seconds(30));
  return ms;
}

// The engine alone: its search to its first non-empty state.
double engineFirstState(SearchPage& page, const std::string& query) {
  page.notifier().clear();
  std::optional<Steady::time_point> first;
  auto sub = page.container->listen(searchProvider, [&](const SearchState& s) {
    if (!first && !s.results.empty()) first = Steady::now();
  });
  const auto start = Steady::now();
  auto running = page.notifier().search(query);
  (void)test::processEventsUntil([&] { return page.notifier().allLegsDone() && running.isReady(); },
                                 std::chrono::seconds(30));
  return first ? std::chrono::duration<double, std::milli>(*first - start).count() : -1;
}

// The pages the benchmarks share, made on first use and ended in main while
// the application still exists (their windows need it to close).
std::vector<std::unique_ptr<SearchPage>>& sharedPages() {
  static std::vector<std::unique_ptr<SearchPage>> pages;
  return pages;
}

SearchPage& sharedPage(std::unique_ptr<state::ProviderContainer> container) {
  return *sharedPages().emplace_back(std::make_unique<SearchPage>(std::move(container)));
}

SearchPage& worldPage() {
  static SearchPage& page = sharedPage(bench::searchContainer(test::quietCardOverrides()));
  return page;
}

void BM_DebounceToFirstCardsFrame(benchmark::State& state) {
  SearchPage& page = worldPage();
  firstCardsFrame(page, "mar");  // warms the statements, connections and delegates
  double baseline = 0;
  for (auto _ : state) {
    const double ms = firstCardsFrame(page, "mar");
    if (ms < 0) {
      state.SkipWithError("no cards");
      break;
    }
    state.SetIterationTime(ms / 1000.0);
    baseline += engineFirstState(page, "mar");
  }
  state.counters["engine_first_state_ms"] = baseline / static_cast<double>(state.iterations());
  state.counters["cards"] = page.cards();
  page.model->clearQuery();
}
BENCHMARK(BM_DebounceToFirstCardsFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

Channel benchTitle(int i, const char* type) {
  Channel c{.id = std::string(type) + "-" + std::to_string(i),
            .sourceId = "s1",
            .name = std::string(type) + " title " + std::to_string(i),
            .streamUrl = "",
            .type = type,
            .createdAt = DateTime::local(2025, 1, 1)};
  if (std::string(type) != "live") c.tmdbId = 10'000 + i;
  return c;
}

// `n` results, films, series and live channels mixed as a merge gives them.
std::vector<Channel> mixedResults(int n, int from = 0) {
  std::vector<Channel> out;
  out.reserve(static_cast<size_t>(n));
  static const char* types[] = {"movie", "movie", "series", "live"};
  for (int i = from; i < from + n; ++i) out.push_back(benchTitle(i, types[i % 4]));
  return out;
}

SearchPage& quietPage() {
  std::vector<state::ProviderOverride> overrides = test::quietCardOverrides();
  Profile profile;
  profile.id = "bench";
  overrides.push_back(currentProfileProvider.overrideWithData(profile));
  static SearchPage& page =
      sharedPage(std::make_unique<state::ProviderContainer>(std::move(overrides)));
  return page;
}

void publicationBenchmark(benchmark::State& state, bool reset) {
  SearchPage& page = quietPage();
  SearchState first;
  first.query = "title";
  first.results = mixedResults(250);
  SearchState full = first;
  full.results = mixedResults(300);
  full.total = 300;
  const SearchState other = first.copyWith({.results = mixedResults(300, 5000)});
  for (auto _ : state) {
    page.model->publish(reset ? other : first);
    page.scene->settle();
    const auto start = Steady::now();
    page.model->publish(full);
    state.SetIterationTime(msSince(start) / 1000.0);
    page.scene->frame();
  }
  state.counters["cards"] = page.cards();
}

void BM_PublishThreeHundredMerged(benchmark::State& state) { publicationBenchmark(state, false); }
BENCHMARK(BM_PublishThreeHundredMerged)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(50)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_PublishThreeHundredAsReset(benchmark::State& state) { publicationBenchmark(state, true); }
BENCHMARK(BM_PublishThreeHundredAsReset)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(50)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void gridAppendBenchmark(benchmark::State& state, bool reset) {
  SearchPage& page = quietPage();
  SearchState held;
  held.query = "title";
  held.typeFilter = "movie";
  held.hasMore = true;
  for (int i = 0; i < 1000; ++i) held.results.push_back(benchTitle(i, "movie"));
  SearchState next = held;
  for (int i = 1000; i < 1050; ++i) next.results.push_back(benchTitle(i, "movie"));
  SearchState shifted = held;
  shifted.results.erase(shifted.results.begin());
  QQuickItem* grid = page.scene->find("searchGrid");
  for (auto _ : state) {
    page.model->publish(reset ? shifted : held);
    page.scene->frame();
    page.scene->settle();
    QMetaObject::invokeMethod(grid, "focusCard", Q_ARG(int, 990));
    page.scene->settle();
    QQuickItem* focused = page.scene->focused();
    const auto start = Steady::now();
    page.model->publish(next);
    QCoreApplication::processEvents();
    grid->ensurePolished();
    state.SetIterationTime(msSince(start) / 1000.0);
    if (!reset && page.scene->focused() != focused) {
      state.SkipWithError("the focused card lost its focus");
      break;
    }
    page.scene->frame();
  }
  state.counters["cells"] = page.model->grid()->count();
}

void BM_GridAppendFiftyOntoThousand(benchmark::State& state) { gridAppendBenchmark(state, false); }
BENCHMARK(BM_GridAppendFiftyOntoThousand)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(30)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_GridFiftyMoreAsReset(benchmark::State& state) { gridAppendBenchmark(state, true); }
BENCHMARK(BM_GridFiftyMoreAsReset)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(30)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  test::QuickScene::prepare();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  sharedPages().clear();
  return 0;
}
