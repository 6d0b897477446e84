#include <gtest/gtest.h>

#include "app/settings/debug_log_view_model.h"
#include "base/async/clock.h"
#include "core/player/mpv_player.h"
#include "core/player/native_log_channel.h"
#include "core/player/player_log_bridge.h"
#include "fixtures/test_http_server.h"
#include "runtime/http/http_client.h"
#include "runtime/logging/app_logger.h"
#include "runtime/logging/debug_log_upload.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

struct DebugLogFixture : ::testing::Test {
  FakeClock clock;
  AppLogger logger{clock};
  test::TestHttpServer server;
  http::HttpClient client{http::HttpClientOptions{server.baseUrl() + "/api"}};

  DebugLogServices services(std::string profile = "p1") {
    DebugLogServices s;
    s.logger = &logger;
    s.clock = &clock;
    s.uploader = std::make_shared<HttpDebugLogUploader>(client);
    s.currentProfileId = [profile]() -> QCoro::Task<std::string> {
      if (profile.empty()) throw std::runtime_error("No profile selected");
      co_return profile;
    };
    s.version = "3.10.5";
    s.buildNumber = "310";
    return s;
  }
  void fill() {
    logger.info("app", "started");
    logger.warning("http", "slow");
    logger.error("db", "broken");
  }
};

TEST_F(DebugLogFixture, FiltersByLevelNewestFirst) {
  fill();
  DebugLogViewModel model(services());
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.data(model.index(0), DebugLogViewModel::MessageRole).toString(), "broken");
  model.chooseFilter(4);  // "ERR"
  EXPECT_EQ(model.rowCount(), 1);
  EXPECT_EQ(model.counterText(), "1 / 3");
  model.chooseFilter(2);  // "INF": info and above
  EXPECT_EQ(model.rowCount(), 3);
  model.clear();
  EXPECT_TRUE(model.empty());
  EXPECT_EQ(model.counterText(), "0 / 0");
}

TEST_F(DebugLogFixture, ErrFilterWithoutErrorsIsEmpty) {
  logger.info("app", "only info");
  DebugLogViewModel model(services());
  model.chooseFilter(4);
  EXPECT_TRUE(model.empty());
  EXPECT_EQ(model.counterText(), "0 / 1");
  logger.error("app", "now an error");
  EXPECT_TRUE(test::processEventsUntil([&] { return !model.empty(); }));
}

TEST_F(DebugLogFixture, UploadsTheExactBodyAndClosesAfterSuccess) {
  server.on("POST", "/api/debug/logs", test::Reply::json({{"ok", true}}, 201));
  fill();
  DebugLogViewModel model(services());
  bool closed = false;
  QObject::connect(&model, &DebugLogViewModel::closeRequested, [&] { closed = true; });
  test::await(model.sendLogs());
  EXPECT_EQ(model.status(), "Sent 3 entries");
  EXPECT_FALSE(model.statusIsError());
  EXPECT_FALSE(model.sending());

  const auto requests = server.requests("/api/debug/logs");
  ASSERT_EQ(requests.size(), 1u);
  const nlohmann::ordered_json expected =
      buildDebugLogBody("3.10.5", "310", "p1", logger.exportEntries());
  EXPECT_EQ(requests[0].body, expected.dump());
  EXPECT_EQ(nlohmann::json::parse(requests[0].body)["app_version"], "3.10.5 (310)");
  EXPECT_EQ(nlohmann::json::parse(requests[0].body)["device"]["is_tv"], false);

  clock.advance(Millis(799));
  EXPECT_FALSE(closed);
  clock.advance(Millis(1));
  EXPECT_TRUE(closed);
}

TEST_F(DebugLogFixture, FailuresShowTheirStatusText) {
  DebugLogViewModel model(services());
  server.on("POST", "/api/debug/logs", test::Reply::withStatus(202));
  test::await(model.sendLogs());
  EXPECT_EQ(model.status(), "Error: 202");
  EXPECT_TRUE(model.statusIsError());

  server.on("POST", "/api/debug/logs", test::Reply::withStatus(500));
  test::await(model.sendLogs());
  EXPECT_TRUE(model.status().startsWith("Error: ")) << model.status().toStdString();
  EXPECT_NE(model.status(), "Error: 202");

  DebugLogViewModel noProfile(services(""));
  test::await(noProfile.sendLogs());
  EXPECT_EQ(noProfile.status(), "Error: No profile selected");
  EXPECT_FALSE(noProfile.sending());
}

TEST_F(DebugLogFixture, EmptyLogCanBeSent) {
  server.on("POST", "/api/debug/logs", test::Reply::json({}, 200));
  DebugLogViewModel model(services());
  test::await(model.sendLogs());
  EXPECT_EQ(model.status(), "Sent 0 entries");
  EXPECT_EQ(nlohmann::json::parse(server.requests()[0].body)["entries"], nlohmann::json::array());
}

// A real engine line (libmpv logging the address it opens) reaches the
// screen's rows and the upload without the address's secrets.
TEST_F(DebugLogFixture, EngineAddressesReachTheRowsAndTheUploadWithoutSecrets) {
  server.on("POST", "/api/debug/logs", test::Reply::json({{"ok", true}}, 201));
  PlayerLogBridge bridge(logger, clock, NativeLogChannel::instance());
  bridge.start();
  DebugLogViewModel model(services());
  auto player = createPlayer({.videoOutput = false, .audioOutput = false, .logLevel = "info"});
  // Nothing listens on port 9: libmpv logs the address and its failure.
  test::await(player->open("http://viewer:hunter2@127.0.0.1:9/viewer/hunter2/808?token=t0k3n", {}));
  const std::string shown =
      "http://[REDACTED]@127.0.0.1:9/[REDACTED]/[REDACTED]/808?token=[REDACTED]";
  ASSERT_TRUE(test::processEventsUntil([&] {
    for (int i = 0; i < model.rowCount(); ++i) {
      if (model.data(model.index(i), DebugLogViewModel::MessageRole)
              .toString()
              .contains(QString::fromStdString(shown)))
        return true;
    }
    return false;
  }));
  test::await(player->dispose());
  test::await(model.sendLogs());
  const auto uploads = server.requests("/api/debug/logs");
  ASSERT_EQ(uploads.size(), 1u);
  for (const char* secret : {"hunter2", "t0k3n", "viewer:"}) {
    EXPECT_EQ(uploads[0].body.find(secret), std::string::npos) << secret;
    for (int i = 0; i < model.rowCount(); ++i) {
      EXPECT_FALSE(
          model.data(model.index(i), DebugLogViewModel::MarkupRole).toString().contains(secret));
    }
  }
}

TEST(DebugLogLine, TimesHaveLeadingZerosAndTextIsEscaped) {
  const DateTime justAfterMidnight = DateTime::local(2026, 3, 4, 0, 5, 9);
  EXPECT_EQ(DebugLogViewModel::timeText(justAfterMidnight), "00:05:09");
  LogEntry e{justAfterMidnight, LogLevel::warning, "ui", "<b>x</b> & y", std::nullopt};
  const QString markup = DebugLogViewModel::lineMarkup(e);
  EXPECT_TRUE(markup.contains("&lt;b&gt;x&lt;/b&gt; &amp; y"));
  EXPECT_TRUE(markup.contains("WRN"));
  EXPECT_TRUE(markup.contains("#ffb74d"));
}

}  // namespace
}  // namespace ombrix
