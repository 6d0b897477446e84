// A films tab's category list opened cold over a large catalogue (600 film
// categories of a 200,000-film catalogue): from the list's creation, with
// every cell fresh, until the first frame that shows its rows, and until the
// rows built by then show their previews. Beside it, the same list over a
// small catalogue (20 categories of 2,000 films), the baseline of the same
// run. Target: the first frame under 100 ms (median), with previews read
// only for the rows built (counter "previews" against "categories").
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include "app/catalogue/category_list_model.h"
#include "app/kit/kit_style.h"
#include "app/qml_modules.h"
#include "bench_timing.h"
#include "catalogue_bench_fixture.h"
#include "catalogue_cell_overrides.h"
#include "core/preferences/token_storage.h"
#include "providers/browse_cells.h"
#include "providers/catalogue_favorite_preview_cells.h"
#include "providers/catalogue_section_cells.h"
#include "providers/popular_cells.h"
#include "providers/recommendation_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/stremio_catalog_cells.h"
#include "providers/watch_history_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/qml_engine.h"

namespace ombrix {
namespace {

using Clock = std::chrono::steady_clock;

// Built on the first call and shared by later repetitions. The call comes before the timed loop,
// so filling in 200,000 films is not measured, and a run filtered to the small list does not pay
// for it.
bench::CatalogueBenchFixture& large() {
  static bench::CatalogueBenchFixture fixture([] {
    bench::CatalogueBenchOptions o;
    o.live = 1000;
    o.films = 200000;
    o.series = 1000;
    o.categoriesPerType = 600;
    o.guideRows = 0;
    o.folder = "ombrix-bench-category-list";
    return o;
  }());
  return fixture;
}

bench::CatalogueBenchFixture& small() {
  static bench::CatalogueBenchFixture fixture([] {
    bench::CatalogueBenchOptions o;
    o.live = 100;
    o.films = 2000;
    o.series = 100;
    o.categoriesPerType = 20;
    o.guideRows = 0;
    o.folder = "ombrix-bench-category-list-small";
    return o;
  }());
  return fixture;
}

// The tab's app sections hold nothing: the list is the categories.
std::vector<state::ProviderOverride> listOverrides(bench::CatalogueBenchFixture& cat) {
  std::vector<state::ProviderOverride> o = bench::catalogueCellOverrides(cat, false);
  o.push_back(categoryOrderMapProvider.overrideWithData({}));
  o.push_back(popularMoviesProvider.overrideWithData(PopularTitles{}));
  o.push_back(catalogueFavoritePreviewProvider.overrideWith(
      state::FutureProvider<HomeFavoritesByType>::family<std::string>(
          [](state::Ref&, std::string) -> QCoro::Task<HomeFavoritesByType> { co_return {}; })));
  o.push_back(continueWatchingStateProvider.overrideWithValue(
      state::AsyncValue<WatchHistoryList>::data(WatchHistoryList{})));
  o.push_back(recentlyAddedRailProvider.overrideWith(
      state::FutureProvider<std::vector<ChannelRef>>::family<std::string>(
          [](state::Ref&, std::string) -> QCoro::Task<std::vector<ChannelRef>> { co_return {}; })));
  o.push_back(recommendationsForTypeProvider.overrideWith(
      state::FutureProvider<RecommendedTitles>::family<std::string>(
          [](state::Ref&, std::string) -> QCoro::Task<RecommendedTitles> { co_return {}; })));
  o.push_back(stremioAddonsProvider.overrideWithData(std::vector<StremioAddonEntry>{}));
  return o;
}

// Whether every built category row shows its preview or nothing.
bool previewsSettled(QQuickItem* item) {
  // A placeholder holds up the wait only while it can be seen: isVisible() also covers hidden
  // parents, and an opacity of 0 counts as gone. The walk is depth first and ends at the first
  // placeholder still showing.
  if (item->objectName() == QLatin1String("categoryRowLoading") && item->isVisible() &&
      item->opacity() > 0) {
    return false;
  }
  for (QQuickItem* child : item->childItems()) {
    if (!previewsSettled(child)) return false;
  }
  return true;
}

// Times one opening per iteration by hand and reports the first frame as the iteration's time; the
// time until the previews settle only goes into a counter. The window and the compiled component
// are made once, so neither is part of a measurement.
void runList(benchmark::State& st, bench::CatalogueBenchFixture& cat) {
  KitStyle::instance().setReducedMotion(true);
  test::QmlEngine qml;
  QQuickWindow window;
  window.resize(1280, 800);
  window.show();
  int frames = 0;
  QObject::connect(&window, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
  QQmlComponent component(&qml);
  component.setData(QByteArrayLiteral(R"(
      import QtQuick
      import Ombrix.Catalogue
      CatalogueCategoryList { width: 1280; height: 800 })"),
                    QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/bench/bench.qml")));
  double settledMs = 0;
  int previews = 0;
  int categories = 0;
  for (auto _ : st) {
    // A new container per iteration leaves no cell value from the one before. It is made ahead of
    // the clock, so building the overrides is not counted.
    auto container = std::make_unique<state::ProviderContainer>(listOverrides(cat));
    const Clock::time_point start = Clock::now();
    CatalogueServices s;
    s.container = container.get();
    s.languageCode = "en";
    auto list = std::make_unique<CategoryListModel>(s, "movie");
    auto* view = qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({{"model", QVariant::fromValue(list.get())}}));
    if (!view) qFatal("%s", qPrintable(component.errorString()));
    // Puts the view into the window's scene; without it no frame would draw the list. It does not
    // hand over ownership, so the view is deleted by hand below.
    view->setParentItem(window.contentItem());
    // The first frame drawn once the rows are there.
    int before = -1;
    while (true) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
      // Remembers the frame count at the moment the model is first seen with content. If that is
      // 7, the loop ends once the count reaches 8, so a frame drawn while the list was still
      // loading does not pass for the first one.
      if (before < 0 && list->kind() == CategoryListModel::Kind::content) before = frames;
      if (before >= 0 && frames > before) break;
    }
    const double firstFrame =
        std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    while (!previewsSettled(view)) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    // Measured from the same start, so it includes the first frame; the sum is divided by the
    // iterations at the end.
    settledMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // The library expects seconds here, while the time above is in milliseconds.
    st.SetIterationTime(firstFrame / 1000.0);
    previews = list->previewReads();
    categories = list->rows()->count() - 1;
    // The order matters: the view was given a bare pointer to the model and the model one to the
    // container, so the view goes first, then the model, and the container is disposed of last.
    delete view;
    list.reset();
    bench::runToEnd(container->dispose());
  }
  st.counters["previews"] = previews;
  st.counters["categories"] = categories;
  st.counters["settled_ms"] = benchmark::Counter(settledMs / static_cast<double>(st.iterations()));
}

void BM_CategoryListFirstFrame600Of200k(benchmark::State& st) { runList(st, large()); }
void BM_CategoryListFirstFrame20Of2kBaseline(benchmark::State& st) { runList(st, small()); }

// Without a fixed count the library would choose one from the manual time alone, which leaves out
// the set-up and the wait for previews.
BENCHMARK(BM_CategoryListFirstFrame600Of200k)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CategoryListFirstFrame20Of2kBaseline)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace ombrix

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  // The offscreen platform may have no graphics device, so the scene is drawn in software there.
  // This has to be set before the first QQuickWindow is made, which happens in runList.
  if (QGuiApplication::platformName() == QLatin1String("offscreen"))
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  ombrix::registerQmlModules();
  // Tokens live in memory, so a run neither reads nor changes any stored on the machine.
  ombrix::TokenStorage::configure({std::make_shared<ombrix::InMemoryKeyValueStore>(),
                                   std::make_shared<ombrix::InMemorySecureStorage>(), nullptr});
  ::benchmark::Initialize(&argc, argv);
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  return 0;
}
