// The title page at 1280×800 under a real window system (Xvfb), its cells
// warm: a series held as 2,000 catalogue episodes and, beside it, a film.
// Reported: the median time from making the page to its first drawn frame
// (target under 50 ms for the series), the same in a window already open,
// and the median time a history change takes to rebuild the series' play
// control (target under 2 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/details/channel_detail_screen_model.h"
#include "app/qml_modules.h"
#include "providers/profile_cells.h"
#include "providers/series_history_cells.h"
#include "providers/source_cells.h"
#include "providers/source_priority_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/title_detail_cells.h"
#include "providers/title_related_cells.h"
#include "providers/title_versions_cells.h"
#include "providers/watch_history_cells.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"

namespace {

using namespace ombrix;

// Also the modulus of the history counter in BenchPage. With 20 episodes a season the series fills
// seasons 1 to 100.
constexpr int kEpisodes = 2000;
constexpr int kPerSeason = 20;

// Builds a catalogue entry from an id and a type, with fixed metadata so that runs compare like
// with like. Film, series and episodes all come from here; season and episode numbers are left for
// the caller to set.
Channel benchTitle(const std::string& id, const std::string& type) {
  Channel c{.id = id,
            .sourceId = "src",
            .name = "Bench " + id,
            .streamUrl = "http://127.0.0.1:9/" + id + ".ts",
            .type = type,
            .createdAt = DateTime::local(2025, 1, 1)};
  c.tmdbYear = 2020;
  c.tmdbRuntime = 50;
  c.tmdbOverview.base = "A title of the benchmark. It has two sentences.";
  return c;
}

// The season comes from the quotient and the episode from the remainder, both counted from 1: i =
// 45 gives season 1 + 45 / 20 = 3 and episode 1 + 45 % 20 = 6, under the id "ep45". Episodes are
// pushed in ascending order, so a season's list is already sorted.
ChannelDetail benchSeries() {
  ChannelDetail d{benchTitle("series", "series"), EpisodesBySeason{}};
  for (int i = 0; i < kEpisodes; ++i) {
    Channel e = benchTitle("ep" + std::to_string(i), "series");
    e.seasonNumber = 1 + i / kPerSeason;
    e.episodeNumber = 1 + i % kPerSeason;
    (*d.episodesBySeason)[*e.seasonNumber].push_back(std::move(e));
  }
  return d;
}

// Holds the provider container that stands in for the application's data, with the cells the page
// reads overridden by fixed answers. Models made by open() keep a raw pointer to this container,
// so the page must outlive them.
struct BenchPage {
  // Number of episodes counted as watched from the start of the series. The batch progress
  // override shares this integer, so a benchmark can raise it after the container has been built;
  // the new value shows once the cell is invalidated.
  std::shared_ptr<int> historyTurn = std::make_shared<int>(0);
  std::unique_ptr<state::ProviderContainer> container;

  BenchPage() {
    // Both titles are built once and captured by pointer, so building 2,000 episodes is not part
    // of what a later read costs.
    const auto series = std::make_shared<const ChannelDetail>(benchSeries());
    const auto film = std::make_shared<const ChannelDetail>(
        ChannelDetail{benchTitle("film", "movie"), std::nullopt});
    std::vector<state::ProviderOverride> o;
    o.push_back(channelDetailProvider.overrideWith(
        state::FutureProvider<ChannelDetailRef>::family<std::string>(
            [series, film](state::Ref&, std::string id) -> QCoro::Task<ChannelDetailRef> {
              // An id other than "series" gets the film.
              co_return id == "series" ? series : film;
            })));
    o.push_back(channelQualityVariantsProvider.overrideWith(
        state::FutureProvider<ChannelQualityVariants>::family<std::string>(
            [](state::Ref&, std::string) -> QCoro::Task<ChannelQualityVariants> {
              co_return ChannelQualityVariants{};
            })));
    o.push_back(contentProgressStateProvider.overrideWith(
        state::Provider<state::AsyncValue<ChannelProgress>>::family<ContentProgressKey>(
            [](state::Ref&, const ContentProgressKey&) {
              return state::AsyncValue<ChannelProgress>::data(ChannelProgress{});
            })));
    o.push_back(batchProgressProvider.overrideWith(
        state::FutureProvider<BatchProgressMap>::family<std::string>(
            [turn = historyTurn](state::Ref&, std::string) -> QCoro::Task<BatchProgressMap> {
              // The key is ignored; the answer depends on the turn alone. At turn 3, ep0, ep1 and
              // ep2 stand at 1000 of 1000 seconds and later episodes have no entry. Turn 0 gives
              // an empty map, and so would turn 2000, through the modulus.
              BatchProgressMap progress;
              for (int i = 0; i < *turn % kEpisodes; ++i) {
                progress["ep" + std::to_string(i)] = {.progressSeconds = 1000,
                                                      .durationSeconds = 1000};
              }
              co_return progress;
            })));
    // A profile of its own: the bench has no stored account to resolve one.
    Profile profile;
    profile.id = "bench-profile";
    profile.name = "Bench";
    o.push_back(currentProfileProvider.overrideWithData(profile));
    // Sources, priorities and add-ons are empty, so what the page shows rests on the overrides
    // above.
    o.push_back(sourcesProvider.overrideWithData(ProfileScopedList<Source>(std::nullopt, {})));
    o.push_back(sourcePriorityMapProvider.overrideWithData({}));
    o.push_back(stremioAllAddonsProvider.overrideWithData({}));
    o.push_back(stremioAddonsProvider.overrideWithData({}));
    container = std::make_unique<state::ProviderContainer>(std::move(o));
  }

  // Makes and starts a model for the title, then runs the event loop until its play label has
  // text. The detail cells answer through coroutines, so a model returned straight after start()
  // might not have its play control yet. The wait is part of the measured time in the first-frame
  // benchmarks.
  std::unique_ptr<ChannelDetailScreenModel> open(const QString& id) {
    ChannelDetailServices services;
    services.container = container.get();
    services.language = "en";
    services.launchContext = [](QObject* view) { return LaunchContext{.view = view}; };
    auto model = std::make_unique<ChannelDetailScreenModel>(
        services, QVariantMap{{"name", "channel"},
                              {"args", QVariantMap{{"id", id}, {"fromQuality", false}}}});
    model->start();
    (void)test::processEventsUntil([&] { return !model->playLabel().isEmpty(); });
    return model;
  }
};

// Takes its values by copy because it sorts them. For an even count it returns the upper of the
// two middle values: 15 samples give index 7, 30 samples give index 15. No samples give 0.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Times making the model, the window and the first frame together, since the scene is built inside
// the timed stretch. The figure to read is the counter: its samples end before the scene and model
// are destroyed, while the framework's own iteration time includes that teardown.
void firstFrame(benchmark::State& state, const QString& id) {
  BenchPage page;
  test::QmlEngine engine;
  const QUrl url =
      moduleQmlUrl(QStringLiteral("Ombrix.Details"), QStringLiteral("ChannelDetailScreen.qml"));
  // The cells warm and the components compiled once.
  {
    // The inner scope ends this first page before timing starts; the engine and container live on
    // and keep what it warmed.
    auto warm = page.open(id);
    test::QuickScene scene(engine, url, 1280, 800, {{"model", QVariant::fromValue(warm.get())}});
  }
  std::vector<double> times;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    auto model = page.open(id);
    // Declared after the model, so it is destroyed first and the QML never holds a model that is
    // gone.
    test::QuickScene scene(engine, url, 1280, 800, {{"model", QVariant::fromValue(model.get())}});
    times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    // Checked after the sample is taken, so the check adds nothing to it.
    if (!scene.root()) state.SkipWithError(qPrintable(scene.error()));
  }
  state.counters["median_first_frame_ms"] = median(times);
}

void BM_ItemSeriesPageFirstFrame(benchmark::State& state) { firstFrame(state, "series"); }
void BM_FilmPageFirstFrame(benchmark::State& state) { firstFrame(state, "film"); }

// The same page opened in a window already shown, as the application opens
// it: the window and its graphics context (on Xvfb a software GL context
// that compiles its shaders when made) are not part of the page's cost.
void firstFrameInOpenWindow(benchmark::State& state, const QString& id) {
  BenchPage page;
  test::QmlEngine engine;
  const QUrl url =
      moduleQmlUrl(QStringLiteral("Ombrix.Details"), QStringLiteral("ChannelDetailScreen.qml"));
  // One window and one component serve all iterations, so neither creating the window nor
  // compiling the QML enters a sample.
  QQuickWindow window;
  window.resize(1280, 800);
  window.show();
  (void)test::processEventsUntil([&] { return window.isExposed(); });
  // A frame of the empty window brings up its graphics context before the page is first opened.
  test::drawFrame(&window);
  QQmlComponent component(&engine, url);
  // Creates the page item, puts it in the window and draws one frame. The caller owns the result:
  // setParentItem() sets only the visual parent, so the unique_ptr must delete the item. A page
  // that cannot be created ends the process, as there would be nothing to measure.
  const auto open = [&](ChannelDetailScreenModel* model) {
    auto* item = qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({{"model", QVariant::fromValue(model)}}));
    if (!item) qFatal("%s", qPrintable(component.errorString()));
    item->setParentItem(window.contentItem());
    // Being a child of the content item does not size the page, so it is given the window's size
    // here.
    item->setSize(QSizeF(1280, 800));
    test::drawFrame(&window);
    return std::unique_ptr<QQuickItem>(item);
  };
  // The cells warm and the components compiled once.
  {
    auto warm = page.open(id);
    auto item = open(warm.get());
  }
  std::vector<double> times;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    auto model = page.open(id);
    auto item = open(model.get());
    times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    // Teardown comes after the sample. The item goes before its model, and deletions queued with
    // deleteLater() are then carried out at once, so that they do not run inside the next
    // iteration's timing.
    item.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  state.counters["median_first_frame_ms"] = median(times);
}

void BM_ItemSeriesPageFirstFrameInOpenWindow(benchmark::State& state) {
  firstFrameInOpenWindow(state, "series");
}
void BM_FilmPageFirstFrameInOpenWindow(benchmark::State& state) {
  firstFrameInOpenWindow(state, "film");
}

// Measures from the invalidation of the progress cell to the moment the play label differs. Moving
// one episode on per iteration gives the label a reason to change: after turn 1 ep0 is finished,
// after turn 2 ep1 as well.
void BM_ItemSeriesHistoryChangeRebuildsPlay(benchmark::State& state) {
  BenchPage page;
  auto model = page.open("series");
  std::vector<std::string> ids;
  ids.reserve(kEpisodes);
  for (int i = 0; i < kEpisodes; ++i) ids.push_back("ep" + std::to_string(i));
  // The progress family holds a cell per key, so invalidating reaches the model only if this key
  // equals the one it watches. It is therefore built from the ids of the whole series, in episode
  // order.
  const std::string key = batchProgressKey(ids);
  std::vector<double> times;
  for (auto _ : state) {
    // Raised before the invalidation, since the override reads the counter when the cell is
    // computed again. The old label is also taken before the timer starts.
    ++*page.historyTurn;
    const QString before = model->playLabel();
    QElapsedTimer timer;
    timer.start();
    page.container->invalidate(batchProgressProvider(key));
    (void)test::processEventsUntil([&] { return model->playLabel() != before; });
    times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  state.counters["median_rebuild_ms"] = median(times);
}

// Fifteen iterations leave a true middle sample for the median. Wall-clock time is used because
// waiting in the event loop costs little CPU time.
BENCHMARK(BM_ItemSeriesPageFirstFrame)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FilmPageFirstFrame)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ItemSeriesPageFirstFrameInOpenWindow)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FilmPageFirstFrameInOpenWindow)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Thirty turns finish at most ep0 to ep29, well short of the 2,000 at which the counter would wrap
// to an empty history.
BENCHMARK(BM_ItemSeriesHistoryChangeRebuildsPlay)
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

// The application object must exist before any window and outlive the benchmarks. It takes the
// options Qt knows out of argc and argv, and the benchmark library then reads what remains.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  test::QuickScene::prepare();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
