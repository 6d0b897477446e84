// A page's poster grid of 10,000 films at 1280×800 under a real window
// system (Xvfb), flung from top to bottom while every card's poster comes
// from a loopback image server through the image cache: strong flings, one
// after another as the last slows down, until the grid's end. Reported: the
// median and the longest interval between drawn frames while the grid
// moves, with the posters requested. Targets: median under 17 ms, none
// over 100 ms. The baseline is the same fling over cards without posters
// (their title placeholders only), which shows the renderer's own pace.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/kit/channel_cards_model.h"
#include "app/kit/kit_style.h"
#include "backend/routes.h"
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

constexpr int kFilms = 10000;
constexpr int kPosterImages = 24;
// A fling as strong as a hurried user's, and the most the grid allows.
constexpr double kFlingVelocity = 12000;

void BM_PosterGridFlingToTheEnd(benchmark::State& state) {
  const bool withPosters = state.range(0) != 0;
  KitStyle::instance().setReducedMotion(true);
  test::TestHttpServer server;
  std::vector<std::string> posters;
  posters.reserve(kPosterImages);
  for (int i = 0; i < kPosterImages; ++i) {
    posters.push_back(standin::generatedArtworkJpeg("poster" + std::to_string(i), 300, 450));
  }
  server.on("GET", "/poster/*", [&posters](const test::RecordedRequest& request) {
    const std::string name = request.path.substr(std::string("/poster/").size());
    const size_t n = static_cast<size_t>(std::atoi(name.c_str())) % posters.size();
    return test::Reply::bytes(test::BodySource::text(posters[n]), "image/jpeg");
  });
  std::vector<Channel> films;
  films.reserve(kFilms);
  for (int i = 0; i < kFilms; ++i) {
    Channel c{.id = "film-" + std::to_string(i),
              .sourceId = "s1",
              .name = "Film number " + std::to_string(i),
              .streamUrl = "",
              .type = "movie",
              .createdAt = DateTime::local(2025, 1, 1)};
    c.tmdbId = i + 1;
    if (withPosters) c.tmdbPosterUrl.base = server.url("/poster/" + std::to_string(i) + ".jpg");
    c.tmdbYear = 2000 + i % 25;
    c.tmdbRating = 5 + (i % 50) / 10.0;
    films.push_back(std::move(c));
  }
  test::TempDir dir;
  ImageCacheOptions options;
  options.directory = dir / "posterImageCache";
  ImageCacheManager cache(options);
  DecodedImageCache memory;
  NetworkImageLoader loader({&cache, &memory, 6});
  test::QmlEngine engine;
  installNetworkImages(engine, loader);

  ChannelCardsModel::Services services;
  services.activate = [](int, const Channel&) {};
  ChannelCardsModel cards(ChannelCardsModel::Style::Plain, services);
  cards.setChannels(std::move(films));
  test::QuickScene scene(engine, QByteArrayLiteral(R"(
      import QtQuick
      import Ombrix.Kit
      Rectangle {
          id: root
          required property ChannelCardsModel cards
          property alias grid: grid
          color: "black"
          PosterGrid {
              id: grid
              objectName: "flingGrid"
              anchors.fill: parent
              cards: root.cards
              maximumFlickVelocity: 12000
          }
      }
  )"),
                         QUrl(QStringLiteral("file:///fling.qml")), 1280, 800,
                         {{"cards", QVariant::fromValue(&cards)}});
  if (!scene.root()) {
    state.SkipWithError(qPrintable(scene.error()));
    return;
  }
  QQuickItem* grid = scene.find("flingGrid");
  // The first screen's posters in before the timing starts.
  QElapsedTimer warm;
  warm.start();
  while (warm.elapsed() < 500) QCoreApplication::processEvents();

  std::vector<double> intervals;
  QElapsedTimer clockOfFrames;
  clockOfFrames.start();
  qint64 last = -1;
  bool moving = false;
  QObject::connect(&scene.window(), &QQuickWindow::frameSwapped, [&] {
    const qint64 now = clockOfFrames.nsecsElapsed();
    if (moving && last >= 0) intervals.push_back(static_cast<double>(now - last) / 1e6);
    last = now;
  });
  size_t requested = 0;
  for (auto _ : state) {
    intervals.clear();
    server.clearRequests();
    QMetaObject::invokeMethod(grid, "positionViewAtBeginning");
    (void)test::processEventsUntil([] { return false; }, 100ms);
    last = -1;
    moving = true;
    QElapsedTimer limit;
    limit.start();
    while (!grid->property("atYEnd").toBool() && limit.elapsed() < 240000) {
      if (!grid->property("flicking").toBool()) {
        QMetaObject::invokeMethod(grid, "flick", Q_ARG(qreal, 0), Q_ARG(qreal, -kFlingVelocity));
      }
      QCoreApplication::processEvents();
    }
    moving = false;
    requested = server.requestCount();
  }
  std::sort(intervals.begin(), intervals.end());
  state.counters["frames"] = static_cast<double>(intervals.size());
  state.counters["median_frame_ms"] = intervals.empty() ? 0 : intervals[intervals.size() / 2];
  state.counters["max_frame_ms"] = intervals.empty() ? 0 : intervals.back();
  state.counters["posters_requested"] = static_cast<double>(requested);
  state.counters["reached_end"] = grid->property("atYEnd").toBool() ? 1 : 0;
}
BENCHMARK(BM_PosterGridFlingToTheEnd)
    ->ArgName("posters")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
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
