#include <gtest/gtest.h>

#include "base/async/clock.h"
#include "core/player/mpv_player.h"
#include "core/player/native_log_channel.h"
#include "core/player/player_log_bridge.h"
#include "runtime/logging/app_logger.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using nlohmann::json;

struct BridgeTest : ::testing::Test {
  FakeClock clock;
  AppLogger logger{clock};
  NativeLogChannel channel;
};

TEST_F(BridgeTest, EntriesBecomeApplicationLines) {
  PlayerLogBridge bridge(logger, clock, channel);
  bridge.start();
  bridge.start();  // one subscription, not two
  channel.publish({{"level", "verbose"}, {"tag", "demux"}, {"message", "hello"}});
  channel.publish({{"level", "debug"}, {"message", "dropped"}});
  channel.publish({{"level", "error"}, {"message", "kept"}, {"ts", 1700000000000}});
  channel.publish({{"message", "no tag"}});
  channel.publish(json::array({1, 2}));
  channel.publishError("closed");

  const auto entries = logger.entries();
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].level, LogLevel::info);
  EXPECT_EQ(entries[0].tag, "demux");
  EXPECT_EQ(entries[0].message, "hello");
  EXPECT_EQ(entries[0].ts, clock.now());
  EXPECT_EQ(entries[1].level, LogLevel::error);
  EXPECT_EQ(entries[1].ts, DateTime::fromMillisecondsSinceEpoch(1700000000000));
  EXPECT_EQ(entries[2].tag, "native");
  EXPECT_EQ(entries[3].level, LogLevel::warning);
  EXPECT_EQ(entries[3].tag, "log-bridge");
  EXPECT_EQ(entries[3].message, "Native log stream error: closed");
}

TEST_F(BridgeTest, KeptLinesAreLoggedThenCleared) {
  int clears = 0;
  json kept = json::array();
  PersistedNativeLogs persisted{
      [&]() -> QCoro::Task<std::optional<json>> { co_return std::optional<json>(kept); },
      [&]() -> QCoro::Task<void> {
        ++clears;
        co_return;
      }};
  PlayerLogBridge bridge(logger, clock, channel, persisted);
  test::await(bridge.reloadPersistedLogs());
  EXPECT_EQ(clears, 0) << "nothing kept, nothing cleared";
  kept = json::array({{{"level", "warning"}, {"message", "kept line"}}});
  test::await(bridge.reloadPersistedLogs());
  EXPECT_EQ(clears, 1);
  ASSERT_EQ(logger.length(), 1u);
  EXPECT_EQ(logger.entries()[0].message, "kept line");
}

TEST_F(BridgeTest, EngineLinesArriveRedacted) {
  PlayerLogBridge bridge(logger, clock, NativeLogChannel::instance());
  bridge.start();
  auto player = createPlayer({.videoOutput = false, .audioOutput = false, .logLevel = "info"});
  // Nothing listens on port 9: libmpv logs its failure with the address.
  const std::string url = "http://127.0.0.1:9/live/someuser/s3cretpass/1.ts";
  test::await(player->open(url, {}));
  ASSERT_TRUE(test::processEventsUntil([&] {
    for (const auto& e : logger.entries())
      if (e.tag.starts_with("mpv/") && e.level >= LogLevel::warning) return true;
    return false;
  }));
  for (const auto& e : logger.entries()) {
    EXPECT_EQ(e.message.find("s3cretpass"), std::string::npos) << e.message;
    EXPECT_EQ(e.message.find("someuser"), std::string::npos) << e.message;
  }
  test::await(player->dispose());
}

}  // namespace
}  // namespace ombrix
