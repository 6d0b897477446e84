// The adaptive controller driven by a real libmpv run over a server that
// delivers slower than real time: stalls happen and the buffer grows.
#include <gtest/gtest.h>

#include <QTimer>

#include "base/async/async.h"
#include "core/player/auto_buffer_controller.h"
#include "core/player/mpv_names.h"
#include "core/player/mpv_player.h"
#include "support/test_media.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

TEST(AdaptiveBufferRun, AThrottledStreamMakesTheBufferGrow) {
  auto& media = test::TestMedia::instance();
  const auto clip = media.longTransportStream();  // about 20 kB per second of media
  // About 12 kB per second: playback keeps running dry.
  test::GuardedMediaServer server(media.dir(), 500ms, 6 * 1024);
  auto player = createPlayer({.videoOutput = false, .audioOutput = false, .logLevel = "warn"});

  const BufferPlan start = resolveBufferPlan(std::nullopt, true);
  std::vector<Millis> stalls;
  AutoBufferController controller(start, true, [&](Millis d) { stalls.push_back(d); });

  const auto began = std::chrono::steady_clock::now();
  auto clock = [&] {
    return std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - began);
  };
  Millis position{0};
  bool playing = false, buffering = false;
  std::vector<BufferPlan> applied;
  auto sample = [&] {
    if (controller.sample(std::nullopt, buffering, clock(), playing, position)) {
      applied.push_back(controller.plan());
      detach(player->applyConfiguration(applied.back().mediaKitProps()), "test");
    }
  };
  QObject::connect(player.get(), &UnifiedPlayer::positionChanged, [&](Duration d) {
    position = std::chrono::duration_cast<Millis>(d);
    sample();
  });
  QObject::connect(player.get(), &UnifiedPlayer::playingChanged, [&](bool p) { playing = p; });
  QObject::connect(player.get(), &UnifiedPlayer::bufferingChanged, [&](bool b) {
    buffering = b;
    sample();
  });

  StreamHeaders headers{{"User-Agent", test::GuardedMediaServer::kUserAgent},
                        {"Referer", test::GuardedMediaServer::kReferer},
                        {"Cookie", test::GuardedMediaServer::kCookie}};
  // Subscribed before the first command, as the player screen does.
  test::await(player->applyConfiguration(start.mediaKitProps()));
  // The player screen also samples on a timer, so a stall is seen while it lasts.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, sample);
  poll.start(500ms);
  test::await(player->open(server.url(clip.filename()), headers));
  ASSERT_TRUE(test::processEventsUntil([&] { return !applied.empty(); }, 30s))
      << "finished stalls: " << stalls.size();

  // Live grows while the stall still runs (500 ms in); its end is reported later.
  EXPECT_EQ(applied.front().cacheSecs, 20);
  EXPECT_EQ(applied.front().pauseWaitSecs, 6);
  ASSERT_TRUE(test::processEventsUntil([&] {
    const auto secs = test::await(player->getProperty(mpv_names::kCacheSecs));
    return secs && std::stod(*secs) == 20.0;
  }));
  test::await(player->dispose());
}

}  // namespace
}  // namespace ombrix
