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

// libmpv logs the addresses it opens whole: their tokens, accounts and the
// short Xtream path's credentials are gone before a line is kept, scheme,
// host and path stay.
TEST_F(BridgeTest, EngineLinesArriveRedacted) {
  PlayerLogBridge bridge(logger, clock, NativeLogChannel::instance());
  bridge.start();
  struct Case {
    std::string url;  // nothing listens on port 9: libmpv logs its failure with the address
    std::vector<std::string> secrets;
    std::string shown;  // the address as the log keeps it
  };
  const std::vector<Case> cases = {
      {"http://127.0.0.1:9/hls/index.m3u8?token=s3cretToken&exp=1700000000",
       {"s3cretToken", "1700000000"},
       "http://127.0.0.1:9/hls/index.m3u8?token=[REDACTED]&exp=[REDACTED]"},
      {"http://someuser:s3cretpass@127.0.0.1:9/feed.ts",
       {"someuser", "s3cretpass"},
       "http://[REDACTED]@127.0.0.1:9/feed.ts"},
      {"http://127.0.0.1:9/someuser/s3cretpass/4711",
       {"someuser", "s3cretpass"},
       "http://127.0.0.1:9/[REDACTED]/[REDACTED]/4711"},
      {"http://127.0.0.1:9/live/someuser/s3cretpass/1.ts",
       {"someuser", "s3cretpass"},
       "http://127.0.0.1:9/live/[REDACTED]/[REDACTED]/1.ts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    logger.clear();
    auto player = createPlayer({.videoOutput = false, .audioOutput = false, .logLevel = "info"});
    test::await(player->open(c.url, {}));
    const auto shown = [&] {
      for (const auto& e : logger.entries())
        if (e.tag.starts_with("mpv/") && e.message.find(c.shown) != std::string::npos) return true;
      return false;
    };
    EXPECT_TRUE(test::processEventsUntil(shown));
    for (const auto& e : logger.entries()) {
      for (const std::string& secret : c.secrets) {
        EXPECT_EQ(e.message.find(secret), std::string::npos) << e.message;
      }
    }
    test::await(player->dispose());
  }
}

}  // namespace
}  // namespace ombrix
