// The Home tab at 1280×800 under a real window system (Xvfb), over content
// cells that hold a full feed (20 popular films and 20 series, 60 recently
// added films, an add-on rail of 21): the time from the tab's creation to
// the first drawn frame that holds a row of cards (cold: the engine's first
// feed, which compiles its types; warm: the tab made again), and the frames
// while the whole feed scrolls to its end and back. Targets: the first
// frame with rows within 300 ms; while scrolling a median frame under 17 ms and none
// over 100 ms. Artwork addresses do not resolve (cards draw their
// placeholders): the figures are the feed's own work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>

#include "app/home/home_tab_model.h"
#include "base/async/clock.h"
#include "core/preferences/token_storage.h"
#include "core/startup/startup_cache.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/home_feed_overrides.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"

namespace {

using namespace ombrix;
using namespace std::chrono_literals;

constexpr const char* kBenchProfile = "0b7d2f4e-5a61-4c3b-8e9f-1a2b3c4d5e6f";

test::HomeFeedContent fullFeed() {
  test::HomeFeedContent c;
  c.profileId = kBenchProfile;
  c.movies = test::homeFeedItems("m", "movie", 20);
  c.series = test::homeFeedItems("s", "series", 20);
  c.recentMovies = test::homeFeedItems("r", "movie", 60);
  StremioAddonEntry addon{.id = "inst1", .addonId = "org.cinema", .name = "Cinema"};
  c.addons = {addon};
  StremioCatalogRail rail{.title = "Top",
                          .addonId = "org.cinema",
                          .installationId = "inst1",
                          .type = "movie",
                          .catalogId = "top"};
  for (int i = 0; i < 21; ++i) {
    rail.previews.push_back(StremioMetaPreview{.id = "tt50" + std::to_string(i), .name = "P"});
  }
  c.movieRails = {rail};
  return c;
}

void BM_HomeTabFirstFrameAndScroll(benchmark::State& state) {
  TokenStorage::resetForTesting();
  TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                           std::make_shared<InMemorySecureStorage>(), nullptr});
  StartupCache::setProfileId(kBenchProfile);
  TokenStorage::selectPreferenceProfile(kBenchProfile);
  std::vector<state::ProviderOverride> o;
  test::appendHomeFeedOverrides(o, fullFeed());
  FakeClock clock(DateTime::utc(2026, 3, 2, 20, 30));
  state::ProviderContainer container(std::move(o), clock);
  // The cells settle before the timing: the figure is the tab's build.
  for (int i = 0; i < 10; ++i) {
    clock.advance(20ms);
    (void)test::processEventsUntil([] { return false; }, 10ms);
  }
  test::QmlEngine engine;
  std::vector<double> firstFrames;
  std::vector<double> intervals;
  for (auto _ : state) {
    HomeTabModel::Services s;
    s.sections.container = &container;
    s.sections.clock = &clock;
    QElapsedTimer sinceCreation;
    sinceCreation.start();
    auto tab = std::make_unique<HomeTabModel>(std::move(s));
    test::QuickScene scene(engine, QByteArrayLiteral(R"(
        import QtQuick
        import Ombrix.Runtime
        import Ombrix.Home
        Rectangle {
            id: root
            required property HomeTabModel tab
            color: Theme.scaffoldBackground
            HomeTab { objectName: "home"; anchors.fill: parent; model: root.tab }
        }
    )"),
                           QUrl(QStringLiteral("file:///home-tab.qml")), 1280, 800,
                           {{"tab", QVariant::fromValue(tab.get())}});
    if (!scene.root()) {
      state.SkipWithError(qPrintable(scene.error()));
      return;
    }
    bool rows = false;
    double first = -1;
    const auto connection = QObject::connect(&scene.window(), &QQuickWindow::frameSwapped, [&] {
      if (first < 0 && rows) first = static_cast<double>(sinceCreation.nsecsElapsed()) / 1e6;
    });
    (void)test::processEventsUntil(
        [&] {
          HomeSectionModel* movies = tab->sectionModel("popularMovies");
          rows = movies && movies->view() == HomeSectionModel::View::row &&
                 scene.find("contentCard-0") != nullptr;
          if (rows) scene.window().update();
          return first >= 0;
        },
        5s);
    QObject::disconnect(connection);
    firstFrames.push_back(first);

    // Scroll the whole feed down and back, one step a frame.
    QQuickItem* feed = scene.find("homeFeed");
    qint64 last = -1;
    QElapsedTimer frames;
    frames.start();
    const auto swapped = QObject::connect(&scene.window(), &QQuickWindow::frameSwapped, [&] {
      const qint64 now = frames.nsecsElapsed();
      if (last >= 0) intervals.push_back(static_cast<double>(now - last) / 1e6);
      last = now;
    });
    const auto scrollTo = [&](bool down) {
      for (int step = 0; step < 400; ++step) {
        const qreal y = feed->property("contentY").toReal();
        const qreal end = down ? feed->property("contentHeight").toReal() - feed->height() +
                                     feed->property("originY").toReal()
                               : feed->property("originY").toReal();
        if (down ? y >= end - 1 : y <= end + 1) break;
        feed->setProperty("contentY", down ? std::min(end, y + 40) : std::max(end, y - 40));
        scene.frame();
      }
    };
    scrollTo(true);
    scrollTo(false);
    QObject::disconnect(swapped);
  }
  std::sort(intervals.begin(), intervals.end());
  // The first run also compiles the feed's QML types; the later ones show
  // the tab made again in a warm engine (a new profile's home).
  state.counters["first_rows_frame_cold_ms"] = firstFrames.empty() ? 0 : firstFrames.front();
  state.counters["first_rows_frame_ms"] =
      firstFrames.size() < 2 ? 0 : *std::min_element(firstFrames.begin() + 1, firstFrames.end());
  state.counters["scroll_frames"] = static_cast<double>(intervals.size());
  state.counters["median_frame_ms"] = intervals.empty() ? 0 : intervals[intervals.size() / 2];
  state.counters["max_frame_ms"] = intervals.empty() ? 0 : intervals.back();
  StartupCache::setProfileId(std::nullopt);
  TokenStorage::resetForTesting();
}
BENCHMARK(BM_HomeTabFirstFrameAndScroll)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  test::QuickScene::prepare();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
