// The wide home hero at 1280×800 under a real window system (Xvfb): ten
// automatic moves between five titles whose 1280×720 backdrops come from a
// loopback image server through the image cache. Reported: the median and
// the longest interval between drawn frames while the pager moves. Targets:
// median under 17 ms, none over 50 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>

#include "app/home/home_hero_model.h"
#include "backend/routes.h"
#include "base/async/clock.h"
#include "fixtures/test_http_server.h"
#include "runtime/images/decoded_image_cache.h"
#include "runtime/images/image_cache_manager.h"
#include "runtime/images/network_image_provider.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"

namespace {

using namespace ombrix;
using namespace std::chrono_literals;

constexpr int kHeroTitles = 5;
constexpr int kHeroMoves = 10;

// Runs the real hero against a fake clock. Each backdrop is shown once untimed, then every move is
// started by advancing that clock, and the gaps between frame swaps are collected while the pager
// travels. The figures that matter are the counters set at the end, not the benchmark's own time.
void BM_WideHeroAutomaticMoves(benchmark::State& state) {
  test::TestHttpServer server;
  std::vector<Channel> items;
  for (int i = 0; i < kHeroTitles; ++i) {
    const std::string path = "/backdrop-" + std::to_string(i) + ".jpg";
    server.on("GET", path,
              test::Reply::bytes(test::BodySource::text(standin::generatedArtworkJpeg(
                                     "hero" + std::to_string(i), 1280, 720)),
                                 "image/jpeg"));
    Channel c{.id = "h" + std::to_string(i),
              .sourceId = "s1",
              .name = "Hero title " + std::to_string(i),
              .streamUrl = "",
              .type = "movie",
              .createdAt = DateTime::local(2025, 1, 1)};
    c.tmdbBackdropUrl.base = server.url(path);
    c.tmdbYear = 2024;
    c.tmdbOverview.base = "A keeper of a lighthouse finds a map across the winter sea.";
    items.push_back(std::move(c));
  }
  // Declaration order matters from here on: locals are destroyed in reverse, so the scene and
  // engine go before the loader, the loader before the two caches it points to, and the directory
  // last.
  test::TempDir dir;
  ImageCacheOptions options;
  options.directory = dir / "heroImageCache";
  ImageCacheManager cache(options);
  DecodedImageCache memory;
  NetworkImageLoader loader({&cache, &memory, 6});
  test::QmlEngine engine;
  installNetworkImages(engine, loader);

  // The hero's time moves only when the loop below advances it, so no automatic move can start
  // during the warm-up. The model keeps a pointer to this clock, which therefore has to outlive
  // it.
  FakeClock clock;
  HomeHeroModel::Services services;
  services.clock = &clock;
  HomeHeroModel hero(std::move(services), HeroSliderController::Options{});
  hero.setItems(items);
  test::QuickScene scene(engine, QByteArrayLiteral(R"(
      import QtQuick
      import Ombrix.Home
      Rectangle {
          id: root
          required property HomeHeroModel hero
          color: "black"
          HomeHero { model: root.hero; width: root.width }
      }
  )"),
                         QUrl(QStringLiteral("file:///hero.qml")), 1280, 800,
                         {{"hero", QVariant::fromValue(&hero)}});
  if (!scene.root()) {
    state.SkipWithError(qPrintable(scene.error()));
    return;
  }
  // The pointer off the hero (hover holds the automatic moves).
  QCursor::setPos(scene.window().mapToGlobal(QPoint(5, 790)));
  // Every backdrop decoded once before the timing starts.
  for (int i = 0; i < kHeroTitles; ++i) {
    // After each page settles, events are pumped for 300 ms of real time, since the image's
    // loading and decoding need a running event loop to reach the scene.
    hero.slider()->goToPage(i);
    (void)test::processEventsUntil([&] { return !hero.slider()->pagerScrolling(); });
    QElapsedTimer warm;
    warm.start();
    while (warm.elapsed() < 300) QCoreApplication::processEvents();
  }
  hero.slider()->goToPage(0);
  (void)test::processEventsUntil([&] { return !hero.slider()->pagerScrolling(); });

  std::vector<double> intervals;
  QElapsedTimer clockOfFrames;
  clockOfFrames.start();
  // -1 means that no frame of the current move has been seen yet.
  qint64 last = -1;
  bool moving = false;
  QObject::connect(&scene.window(), &QQuickWindow::frameSwapped, [&] {
    const qint64 now = clockOfFrames.nsecsElapsed();
    // Nanoseconds to milliseconds: swaps at 100,000,000 and 116,700,000 give 16.7.
    if (moving && last >= 0) intervals.push_back(static_cast<double>(now - last) / 1e6);
    last = now;
  });
  for (auto _ : state) {
    intervals.clear();
    for (int move = 0; move < kHeroMoves; ++move) {
      clock.advance(HeroSliderController::kAutoInterval);
      // Forgetting the last frame keeps the pause between two moves out of the intervals; the
      // first swap of a move only sets the starting point.
      last = -1;
      moving = true;
      (void)test::processEventsUntil([&] { return hero.slider()->pagerScrolling(); });
      (void)test::processEventsUntil([&] { return !hero.slider()->pagerScrolling(); });
      moving = false;
    }
  }
  std::sort(intervals.begin(), intervals.end());
  state.counters["frames"] = static_cast<double>(intervals.size());
  // The list is sorted, so this is the middle value, or the upper of the two middle ones for an
  // even count: index 2 of 4. With no frames the counters stay 0.
  state.counters["median_frame_ms"] = intervals.empty() ? 0 : intervals[intervals.size() / 2];
  state.counters["max_frame_ms"] = intervals.empty() ? 0 : intervals.back();
}
// One iteration already holds all ten moves. Real time is used because the run mostly waits for
// the animation, which CPU time would understate.
BENCHMARK(BM_WideHeroAutomaticMoves)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  test::QuickScene::prepare();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
