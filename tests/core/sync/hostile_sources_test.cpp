// Panels and playlists that behave like an attacker or a broken server: the
// run fails with a clear message and the stored catalogue stays.
#include "base/errors/errors.h"
#include "core/sources/xtream/xtream_client.h"
#include "sync_fixture.h"

namespace ombrix::test {
namespace {

using tools::XtreamPanel;
using tools::XtreamPanelOptions;

XtreamPanelOptions hostilePanel() {
  XtreamPanelOptions o;
  o.liveCount = 30;
  o.movieCount = 30;
  o.seriesCount = 10;
  return o;
}

class HostileSources : public SyncFixture {
 protected:
  int64_t stored() { return scalar("SELECT count(*) FROM local_channels WHERE source_id = 'src'"); }

  // The text a failed run threw, or "" when it succeeded.
  std::string failureOf(SyncRunOptions options = {}) {
    try {
      sync(std::move(options));
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }
};

TEST_F(HostileSources, DeeplyNestedAnswersFailTheRunNotTheProcess) {
  XtreamPanel panel(hostilePanel());
  backend.xtream(panel.baseUrl());
  sync();
  ASSERT_EQ(stored(), 70);
  // 200,000 nested brackets on every list the sync reads, buffered and streamed.
  for (const bool streamed : {false, true}) {
    for (const std::string endpoint :
         {"get_vod_categories", "get_series_categories", "get_live_categories", "get_vod_streams",
          "get_series", "get_live_streams"}) {
      SCOPED_TRACE(endpoint + (streamed ? " streamed" : " buffered"));
      for (int i = 0; i < 8; ++i) panel.nestedJson(endpoint, 200'000);
      SyncRunOptions options;
      if (streamed) {
        options.execution = SyncExecutionContext{};
        options.execution->mode = SyncExecutionMode::system;
      }
      const std::string failure = failureOf(options);
      EXPECT_FALSE(failure.empty());
      EXPECT_EQ(stored(), 70);
      auto state = await(states->byId("src"));
      ASSERT_TRUE(state && state->lastSyncErrorMsg);
      panel.clearFaults();
    }
  }
  // The account answer, read by the enrichment after a sync (live formats).
  ASSERT_TRUE(processEventsUntil([&] {
    auto& q = orchestrator->foregroundQueue();
    return q.running() == 0 && q.waiting() == 0;
  }));
  panel.clearFaults();
  panel.nestedJson("", 200'000);
  const size_t before = panel.requestCount("");
  try {
    await(orchestrator->refreshLiveFormats("src", "p1"));
  } catch (const std::exception&) {
  }
  EXPECT_EQ(panel.requestCount(""), before + 1);
  EXPECT_EQ(stored(), 70);
}

// A list that ends early or breaks its syntax fails a first sync, which
// reads it while it downloads, with the text a re-sync gives, which reads it
// from its finished spool; neither stores anything of it.
TEST_F(HostileSources, ABrokenListFailsAlikeWhileItDownloadsAndFromItsSpool) {
  const std::vector<std::string> bodies = {
      R"([{"stream_id":1,"category_id":"1","name":"A"},{"stream_id":2,"categ)",
      R"([{"stream_id":1,"category_id":"1","name":"A"} {"stream_id":2}])",
  };
  XtreamPanel panel(hostilePanel());
  backend.xtream(panel.baseUrl());
  SyncRunOptions streamed;
  streamed.execution = SyncExecutionContext{};
  streamed.execution->mode = SyncExecutionMode::system;
  auto failureWith = [&](const std::string& body) {
    panel.fail("get_vod_streams", test::Reply::text(body, 200, "application/json"));
    return failureOf(streamed);
  };
  std::vector<std::string> whileDownloading;
  for (const std::string& body : bodies) whileDownloading.push_back(failureWith(body));
  EXPECT_EQ(stored(), 0);
  ASSERT_EQ(sync(streamed).items, 70);
  for (size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE(bodies[i]);
    EXPECT_FALSE(whileDownloading[i].empty());
    EXPECT_EQ(whileDownloading[i], failureWith(bodies[i]));
    EXPECT_EQ(stored(), 70);
  }
}

TEST_F(HostileSources, NestedListAnswerNamesItsEndpoint) {
  XtreamPanel panel(hostilePanel());
  XtreamClient client(panel.baseUrl(), "demo", "demo");
  panel.nestedJson("get_vod_categories", 5000);
  try {
    await(client.getListStrict("get_vod_categories"));
    ADD_FAILURE() << "expected a format error";
  } catch (const FormatException& e) {
    EXPECT_STREQ(e.what(),
                 "Xtream endpoint \"get_vod_categories\" returned JSON nested deeper than 1024 "
                 "levels.");
  }
  // As deep as the limit is fine.
  panel.nestedJson("get_vod_categories", 1024);
  EXPECT_TRUE(await(client.getListStrict("get_vod_categories")).is_array());
}

TEST_F(HostileSources, OversizedDownloadsStopAtTheLimitAndKeepTheCatalogue) {
  XtreamPanelOptions big = hostilePanel();
  big.movieCount = 2000;  // about 720 KB of films
  XtreamPanel panel(big);
  const std::string playlist =
      panel.baseUrl() + "/get.php?username=demo&password=demo&type=m3u_plus&output=ts";
  for (const bool m3u : {false, true}) {
    SCOPED_TRACE(m3u ? "playlist" : "xtream lists");
    orchestrator = makeOrchestrator();
    if (m3u)
      backend.m3u(playlist);
    else
      backend.xtream(panel.baseUrl());
    ASSERT_GT(sync().items, 0);
    const int64_t published = stored();

    SyncOrchestratorSettings settings;
    settings.workspaceRoot = (dbFixture.dir.path() / "work").string();
    settings.maxListDownloadBytes = 256 << 10;
    orchestrator = std::make_unique<SyncOrchestrator>(*backend.client, *db, *channels, *categories,
                                                      *states, settings);
    const size_t requests = panel.requestCount(m3u ? "get.php" : "get_vod_streams");
    const std::string failure = failureOf();
    EXPECT_NE(failure.find("larger than the limit of 256 KiB"), std::string::npos) << failure;
    EXPECT_EQ(stored(), published);
    // Not retried: the same request would meet the same limit.
    EXPECT_EQ(panel.requestCount(m3u ? "get.php" : "get_vod_streams"), requests + 1);
  }
  EXPECT_EQ(listTooLargeMessage(kMaxListDownloadBytes),
            "The playlist or list is larger than the limit of 512 MiB.");
}

TEST_F(HostileSources, AHungEndpointIsWaitedForOncePerRun) {
  XtreamPanel panel(hostilePanel());
  backend.xtream(panel.baseUrl());
  for (int i = 0; i < 20; ++i) panel.stall("get_vod_categories");
  // Short limits stand in for the two minutes of a real run: the first wait
  // fails the endpoint for the rest of the run, retries and fallback included.
  SyncOrchestratorSettings settings;
  settings.workspaceRoot = (dbFixture.dir.path() / "work").string();
  settings.xtreamClientFactory = [](const std::string& host, const std::string& user,
                                    const std::string& pass, std::optional<CancelToken> token) {
    return std::make_unique<XtreamClient>(host, user, pass, std::move(token), Clock::system(),
                                          std::chrono::milliseconds(700));
  };
  orchestrator = std::make_unique<SyncOrchestrator>(*backend.client, *db, *channels, *categories,
                                                    *states, settings);
  const std::string failure = failureOf();
  EXPECT_NE(failure.find("The request timed out."), std::string::npos) << failure;
  EXPECT_EQ(panel.requestCount("get_vod_categories"), 1u);
  EXPECT_EQ(stored(), 0);
}

TEST_F(HostileSources, AWrongPasswordReadsAsARejectedLogin) {
  XtreamPanel panel(hostilePanel());
  backend.xtream(panel.baseUrl(), "demo", "wrong");
  const std::string failure = failureOf();
  EXPECT_NE(failure.find("Authentication failed. Check your username and password."),
            std::string::npos)
      << failure;
  EXPECT_EQ(failure.find("instead of a list"), std::string::npos) << failure;
  auto state = await(states->byId("src"));
  ASSERT_TRUE(state && state->lastSyncErrorMsg);
  EXPECT_NE(state->lastSyncErrorMsg->find("Authentication failed"), std::string::npos)
      << *state->lastSyncErrorMsg;
  // A refused login is not asked again within the run.
  size_t listCalls = 0;
  for (const char* action : {"get_vod_categories", "get_series_categories", "get_live_categories"})
    listCalls += panel.requestCount(action);
  EXPECT_LE(listCalls, 3u);
}

}  // namespace
}  // namespace ombrix::test
