// The live home's first frame at 1280×800: a snapshot with three base rails
// (tonight, on now, recently watched) and fourteen topic rails of 18 cards
// each, plus eight groups. Timed: the model taking the snapshot, the view,
// the sections near the visible part with their cards, and one rendered
// frame. The counters give the rails whose cards were built and the
// rails in all. Target: under 50 ms median, building only the rails of
// the cache area.
#include <benchmark/benchmark.h>

#include <memory>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/live/live_home_model.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"

namespace {

using namespace ombrix;

// The snapshot's time and every programme's start and end derive from this one constant, so the
// test data is the same whatever day the benchmark runs.
const DateTime kBenchNow = DateTime::local(2030, 5, 4, 20, 10);

// `startMinutes` is the first card's start relative to `kBenchNow`; each later card starts one
// minute after the one before, and all last an hour. With -30, card 0 runs 19:40 to 20:40 and card
// 17 runs 19:57 to 20:57, so all 18 are on air at 20:10. With -15, card 17 starts at 20:12, just
// after it.
std::vector<LiveDiscoveryEntry> benchRail(const std::string& prefix, int startMinutes, bool logos) {
  std::vector<LiveDiscoveryEntry> entries;
  for (int i = 0; i < 18; ++i) {
    auto channel = std::make_shared<Channel>();
    channel->id = prefix + std::to_string(i);
    channel->sourceId = "src";
    channel->name = "Channel " + prefix + " " + std::to_string(i);
    channel->type = "live";
    if (logos) channel->logoUrl = "http://127.0.0.1:9/logo/" + channel->id + ".png";
    LiveDiscoveryEntry e;
    e.channel = channel;
    e.categoryId = "cat-" + prefix;
    e.playbackCategoryId = e.categoryId;
    EpgProgram p;
    p.title = "Programme " + std::to_string(i);
    p.startTime = kBenchNow.add(std::chrono::minutes(startMinutes + i));
    p.endTime = p.startTime.add(std::chrono::minutes(60));
    e.programme = p;
    entries.push_back(std::move(e));
  }
  return entries;
}

std::shared_ptr<LiveDiscoverySnapshot> benchSnapshot(bool logos) {
  auto s = std::make_shared<LiveDiscoverySnapshot>();
  s->profileId = "p1";
  s->time = kBenchNow;
  s->tonight = benchRail("t", 60, logos);
  s->now = benchRail("n", -30, logos);
  s->recent = benchRail("r", -20, logos);
  // The number of topic rails follows `kLiveDiscoveryTopics`, so a topic added there makes the
  // timed page longer.
  for (const LiveDiscoveryTopic topic : kLiveDiscoveryTopics) {
    s->groups.push_back({topic, benchRail(std::string(liveDiscoveryTopicName(topic)), -15, logos)});
  }
  return s;
}

// The engine lives across iterations while the model, window and view are made anew, so QML types
// it has loaded once are reused by later runs. Members are destroyed in reverse order: the window
// with its view goes first, then the model, then the engine.
struct LiveHomeBench {
  test::QmlEngine engine;
  std::unique_ptr<LiveHomeModel> home;
  std::unique_ptr<QQuickWindow> window;
  QQuickItem* view = nullptr;

  void show(const std::shared_ptr<LiveDiscoverySnapshot>& snapshot) {
    home = std::make_unique<LiveHomeModel>(
        LiveHomeServices{.canUseSource = [](const std::string&) { return true; },
                         .use24HourFormat = [] { return true; },
                         .tv = false});
    std::vector<CategoryWithChannels> categories;
    categories.reserve(8);
    for (int i = 0; i < 8; ++i) {
      categories.push_back({.id = "c" + std::to_string(i), .name = "Group " + std::to_string(i)});
    }
    home->setCategories(std::move(categories));
    LiveHomeSources sources;
    // Selected and loaded profile agree with the snapshot's own `profileId`, and both loading
    // flags are off: the state of a finished load.
    sources.selectedProfileId = "p1";
    sources.profileLoading = false;
    sources.loadedProfileId = "p1";
    sources.snapshotLoading = false;
    sources.snapshot = snapshot;
    home->apply(sources);
    window = std::make_unique<QQuickWindow>();
    window->resize(1280, 800);
    QQmlComponent component(&engine);
    component.setData(QByteArrayLiteral(R"(
        import QtQuick
        import Ombrix.Live
        LiveHomeView { width: 1280; height: 800 }
    )"),
                      QUrl());
    // The model is handed over as an initial property, so the view's bindings already have it when
    // they are first evaluated.
    view = qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({{"model", QVariant::fromValue(home.get())}}));
    // Aborting here keeps a QML error from being timed as a very quick frame.
    if (!view) qFatal("%s", qPrintable(component.errorString()));
    // Two parents are needed: the QObject parent makes the window own and delete the view, the
    // parent item puts it in the scene that is drawn.
    view->setParent(window.get());
    view->setParentItem(window->contentItem());
    window->show();
    // `grabWindow` renders and reads the pixels back before it returns, so the timed part ends
    // with a finished frame, including the cost of that copy.
    const QImage frame = window->grabWindow();
    benchmark::DoNotOptimize(frame);
  }
  // The window goes first because it deletes the view, whose bindings still read the model.
  void hide() {
    window.reset();
    view = nullptr;
    home.reset();
  }
};

void BM_LiveHomeFirstFrame(benchmark::State& state) {
  const auto snapshot = benchSnapshot(state.range(0) == 0);
  LiveHomeBench bench;
  int built = 0;
  int rails = 0;
  for (auto _ : state) {
    bench.show(snapshot);
    state.PauseTiming();
    // Both figures must be read before `hide`, which clears the view and the model. The counters
    // keep the last iteration's values.
    built = bench.view->property("builtRails").toInt();
    rails = bench.home->railCount();
    bench.hide();
    // Events left over from the teardown are handled while the clock is stopped, so they don't
    // count towards the next frame.
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["rails"] = rails;
  state.counters["built_rails"] = built;
}
// Argument 0: channels with logos (unreachable, as while offline); 1: without.
BENCHMARK(BM_LiveHomeFirstFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin when the application object is constructed, so this has to come
  // before it. It replaces any value from the environment, and no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  test::QuickScene::prepare();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
