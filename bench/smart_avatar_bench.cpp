// The smart search assistant: one frame painted at 144 × 144 with a device
// pixel ratio of 2 (target: under 0.3 ms median, no allocation after the
// first frame), beside a baseline that paints one filled circle of the same
// size; and a flight of the assistant over a grid of 50 poster cards at
// 1280 × 800, every frame rendered (target: the slowest under 16 ms), beside
// the same grid rendered without the assistant.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/kit/channel_cards_model.h"
#include "app/smart_search/smart_avatar.h"
#include "app/smart_search/smart_items.h"
#include "support/card_cell_overrides.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"

namespace {

// Allocations since the last reset, counted by the global allocator.
std::atomic<size_t> gAllocations{0};

}  // namespace

// Each plain new in the program adds one to the counter, whatever thread it comes from, and the
// default array form forwards here too. Memory taken straight from malloc is not counted.
void* operator new(size_t size) {
  // Relaxed order is enough: only the total matters, and no other data is published through the
  // counter.
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  // malloc may return null for a size of 0, which would read as a failure here, so at least 1 byte
  // is asked for.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Both forms must release with free, because the operator new above takes its memory from malloc.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using namespace ombrix;

QImage avatarCanvas() {
  // 288 pixels at a ratio of 2 give the 144 logical units used by the drawing calls. The pixels
  // start undefined; the clear in each frame sets them.
  QImage image(288, 288, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  return image;
}

void BM_AvatarFrame(benchmark::State& state) {
  const bool baseline = state.range(0) == 1;
  QImage image = avatarCanvas();
  SmartAvatarPainter painter(SmartPalette::of(true));
  SmartAvatarFrame frame;
  frame.expression = SmartExpression::forPose(SmartAvatarPose::thinking, {0.3, 0.6});
  frame.lifeRunning = true;
  double life = 0;
  size_t allocations = 0;
  int64_t frames = 0;
  // One painter on the canvas for the whole run, as a view's paint device
  // keeps it; each frame clears the canvas and paints.
  QPainter p(&image);
  for (auto _ : state) {
    frame.life = life;
    // The phase stays in [0, 1) and comes round after about 770 frames (1 / 0.0013), so
    // neighbouring frames are painted at different phases.
    life = std::fmod(life + 0.0013, 1.0);
    const size_t before = gAllocations.load();
    // Source mode overwrites the pixels with transparency. Under SourceOver a transparent fill
    // changes nothing, and the previous frame would show through.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRectF(0, 0, 144, 144), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (baseline) {
      // The save and restore keep the hint, pen and brush from carrying over into the next frame
      // on this long-lived painter.
      p.save();
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0x82, 0xB6, 0xFF));
      p.drawEllipse(QRectF(12, 12, 120, 120));
      p.restore();
    } else {
      painter.paint(p, QSizeF(144, 144), frame);
    }
    // The first frame may fill caches, so its allocations are left out and the average divides by
    // one frame less: 1,000 frames give 999 counted ones. With a single frame the counter reports
    // 0 instead of dividing by zero.
    if (frames++ > 0) allocations += gAllocations.load() - before;
    benchmark::DoNotOptimize(image);
  }
  p.end();
  state.counters["allocs_per_frame"] =
      frames > 1 ? static_cast<double>(allocations) / static_cast<double>(frames - 1) : 0;
}
// Argument 0: the assistant; 1: the baseline circle.
BENCHMARK(BM_AvatarFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

std::vector<Channel> fiftyCards() {
  std::vector<Channel> items;
  for (int i = 0; i < 50; ++i) {
    Channel c{.id = "film-" + std::to_string(i),
              .name = "Film number " + std::to_string(i),
              .type = "movie"};
    c.tmdbId = i + 1;
    items.push_back(std::move(c));
  }
  return items;
}

void BM_FlightOverFiftyCards(benchmark::State& state) {
  // The baseline only hides the layer: the clock steps, the placing and the grabs still run, so
  // the difference is what the visible assistant adds.
  const bool withAvatar = state.range(0) == 0;
  state::ProviderContainer container(test::quietCardOverrides());
  ChannelCardsModel::Services s;
  s.container = &container;
  s.activate = [](int, const Channel&) {};
  ChannelCardsModel cards(ChannelCardsModel::Style::Poster, s);
  cards.setChannels(fiftyCards());
  FakeClock clock;
  // Motion and flight share one fake clock, so a single advance moves both by the same step,
  // however long the rendering takes.
  SmartAvatarMotion motion(clock, SmartAvatarPose::idle, {0, 0.55});
  motion.setEnvironment(true, false);
  SmartAvatarFlight flight(clock);
  test::QmlEngine engine;
  QQuickWindow window;
  window.resize(1280, 800);
  QQmlComponent component(&engine);
  // Cells of 180 × 330 in a 1280 × 800 view make 7 columns and three rows in sight, the last one
  // cut off: 21 of the 50 cards.
  component.setData(QByteArrayLiteral(R"(
      import QtQuick
      import Ombrix.Kit
      import Ombrix.SmartSearch
      Item {
          width: 1280; height: 800
          property ChannelCardsModel cards
          property QtObject motion
          property QtObject flight
          property bool withAvatar
          property alias slotA: a
          property alias slotB: b
          GridView {
              id: grid
              anchors.fill: parent
              cellWidth: 180; cellHeight: 330
              model: parent.cards
              delegate: ChannelCard { cards: grid.model; width: 168 }
          }
          Item { id: a; x: 40; y: 40; width: 52; height: 52 }
          Item { id: b; x: 600; y: 300; width: 124; height: 124 }
          SmartAvatarFlightLayer {
              id: layer
              anchors.fill: parent
              visible: parent.withAvatar
              flight: parent.flight
              avatar: avatar
              SmartAvatarItem { id: avatar; width: 144; height: 144; motion: layer.parent.motion }
          }
      }
  )"),
                    QUrl());
  // Initial properties are set before creation completes, so the bindings to cards, motion and
  // flight do not depend on a later assignment.
  auto* root = qobject_cast<QQuickItem*>(
      component.createWithInitialProperties({{"cards", QVariant::fromValue(&cards)},
                                             {"motion", QVariant::fromValue<QObject*>(&motion)},
                                             {"flight", QVariant::fromValue<QObject*>(&flight)},
                                             {"withAvatar", withAvatar}}));
  if (!root) qFatal("%s", qPrintable(component.errorString()));
  root->setParentItem(window.contentItem());
  auto* layer = root->findChild<SmartAvatarFlightLayer*>();
  auto* slotA = root->property("slotA").value<QQuickItem*>();
  auto* slotB = root->property("slotB").value<QQuickItem*>();
  window.show();
  // One grab before the timed loop keeps the cost of the first render out of the slowest frame.
  benchmark::DoNotOptimize(window.grabWindow());
  double slowest = 0;
  int frames = 0;
  // The destination alternates, B, A, B, A over the four iterations, so that each one has a new
  // slot to fly to.
  bool toB = true;
  for (auto _ : state) {
    // One whole flight: 480 ms of frames, each rendered.
    layer->setSlot(toB ? slotB : slotA);
    flight.setTarget(toB ? 2 : 3, SmartAvatarPose::idle, false);
    layer->place();
    // Both ends are included: 31 steps of 16 ms move the clock by 496 ms, just past the 480 ms
    // flight. Four iterations render 124 frames.
    for (int t = 0; t <= 480; t += 16) {
      // Real time is measured here, not the fake clock's. grabWindow returns a finished image, so
      // the span holds the whole render and its read-back.
      const auto start = std::chrono::steady_clock::now();
      clock.advance(Millis(16));
      layer->place();
      const QImage shot = window.grabWindow();
      benchmark::DoNotOptimize(shot);
      slowest = std::max(slowest, std::chrono::duration<double, std::milli>(
                                      std::chrono::steady_clock::now() - start)
                                      .count());
      ++frames;
    }
    toB = !toB;
  }
  state.counters["slowest_frame_ms"] = slowest;
  state.counters["frames"] = frames;
}
// Argument 0: the flight over the grid; 1: the grid alone (baseline).
BENCHMARK(BM_FlightOverFiftyCards)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

int main(int argc, char** argv) {
  // Must be set before the application object exists, since its constructor picks the platform
  // plugin; offscreen needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  test::QuickScene::prepare();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
