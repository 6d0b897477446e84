#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "sync_fixture.h"

namespace ombrix::test {
namespace {

// A full sync end to end: the stand-in backend gives the connection data and
// receives the push; the stand-in panel serves the catalogue.
class SyncWithStandinBackend : public SyncFixture {
 protected:
  void SetUp() override {
    SyncFixture::SetUp();
    standin::BackendOptions options;
    options.passwordIterations = 1000;
    options.jwtSecret = "secret";
    server = std::make_unique<standin::StandinBackend>(options);
    server->start();
    http::HttpClient anonymous(http::HttpClientOptions{server->baseUrl()});
    http::HttpRequest signUp = http::HttpRequest::post(
        "/auth/register", nlohmann::json{{"email", "ada@example.com"}, {"password", "correct horse"}});
    const auto answer = await(anonymous.send(signUp)).json();
    userId = answer["user"]["id"].get<std::string>();
    http::HttpClientOptions authed{server->baseUrl()};
    authed.headers.set("Authorization", "Bearer " + answer["tokens"]["access_token"].get<std::string>());
    client = std::make_unique<http::HttpClient>(authed);
  }

  std::unique_ptr<standin::StandinBackend> server;
  std::unique_ptr<http::HttpClient> client;
  std::string userId;
};

TEST_F(SyncWithStandinBackend, XtreamSyncPublishesAndPushes) {
  tools::XtreamPanelOptions o;
  o.liveCount = 30;
  o.movieCount = 30;
  o.seriesCount = 10;
  tools::XtreamPanel panel(o);
  const std::string sourceId = standin::insertSource(
      server->db(), userId,
      {{"xtream_host", panel.baseUrl()}, {"xtream_username", "demo"}, {"xtream_password", "demo"}});
  SyncOrchestratorSettings settings;
  settings.workspaceRoot = (dbFixture.dir.path() / "work").string();
  settings.debugPrint = [this](const std::string& l) { lines.push_back(l); };
  orchestrator = std::make_unique<SyncOrchestratorV3>(*client, *db, *channels, *categories,
                                                      *states, settings);
  CancelToken token;
  SyncResult result = await(orchestrator->syncSource(sourceId, token, "p1"));

  EXPECT_EQ(result.items, 70);
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels"), 70);
  const std::string push = "/profiles/p1/sources/" + sourceId + "/user_catalog/sync_v3";
  EXPECT_TRUE(processEventsUntil([&] { return server->count("POST", push) == 1; }));
  EXPECT_EQ(server->count("GET", "/profiles/p1/hidden-categories"), 1u);
  EXPECT_EQ(countPrinted("SYNC_METRIC "), 1u);
}

}  // namespace
}  // namespace ombrix::test
