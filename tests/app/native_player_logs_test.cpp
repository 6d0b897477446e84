// Start-up feeds libmpv's own log lines into the application log, redacted.
#include <gtest/gtest.h>

#include "app/application_start.h"
#include "core/player/mpv_player.h"
#include "fixtures/test_http_server.h"
#include "runtime/logging/app_logger.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

// Opens a stream that the local server refuses, waits for the player's error, then reads the
// engine's own lines back from the application log. Those lines must leave out the user name and
// password of the address, still name the stream, and appear once each although the log feed was
// started twice.
TEST(NativePlayerLogs, EngineLinesReachTheAppLogWithoutCredentials) {
  test::TestHttpServer panel;  // answers 404 to every stream
  startNativePlayerLogs();
  startNativePlayerLogs();  // a second start keeps one subscription

  auto player = createPlayer({.videoOutput = false, .audioOutput = false, .logLevel = "info"});
  std::optional<std::string> error;
  QObject::connect(player.get(), &UnifiedPlayer::errorOccurred, player.get(),
                   [&](const std::string& e) { error = e; });
  const std::string url = panel.url("/live/alice/s3cret-pw/42.ts");
  test::await(player->open(url, {}));
  ASSERT_TRUE(test::processEventsUntil([&] { return error.has_value(); }, 20s));

  std::vector<LogEntry> engine;
  ASSERT_TRUE(test::processEventsUntil([&] {
    engine.clear();
    for (const auto& e : AppLogger::instance().entries())
      if (e.tag.starts_with("mpv/")) engine.push_back(e);
    return !engine.empty();
  }));
  bool namesTheStream = false;
  std::map<std::string, int> copies;
  for (const auto& e : engine) {
    EXPECT_EQ(e.message.find("s3cret-pw"), std::string::npos) << e.message;
    EXPECT_EQ(e.message.find("alice"), std::string::npos) << e.message;
    // Masking must spare the last part of the address: of /live/alice/s3cret-pw/42.ts, at least
    // one line still has to show /42.ts.
    namesTheStream = namesTheStream || e.message.find("/42.ts") != std::string::npos;
    // Tag and text together form the key, so a line delivered by two subscriptions would count 2
    // and fail the check below.
    ++copies[e.tag + e.message];
  }
  EXPECT_TRUE(namesTheStream) << "the failing stream is logged, its credentials masked";
  for (const auto& [line, n] : copies) EXPECT_EQ(n, 1) << line;
  test::await(player->dispose());
}

}  // namespace
}  // namespace ombrix
