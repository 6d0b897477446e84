/*
 * Checks how a backend reorders and deletes profiles and how it lists their add-ons. Each test
 * starts its own backend with an in-memory database and one registered account, inserts profiles
 * straight into the database and then acts through send(), which carries that account's token.
 * listed() reads the order back over HTTP, so a change is judged by what a client would see; rows
 * that no reply shows are queried in the database.
 */
#include <gtest/gtest.h>

#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "runtime/http/http_client.h"
#include "support/backend_fixture.h"
#include "support/test_support.h"

namespace ombrix::standin {
namespace {

using ombrix::test::await;

class StandinProfileManagement : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::BackendOptions options = test::standinTestOptions("secret");
    options.dbPath = ":memory:";
    backend = test::startStandinBackend(std::move(options));
    client = std::make_unique<http::HttpClient>(http::HttpClientOptions{backend->baseUrl()});
    const test::RegisteredAccount account =
        test::registerAccount(backend->baseUrl(), "a@example.com");
    userId = account.userId;
    token = account.accessToken;
  }
  // A body goes out with everything but GET: the request is built as a POST and its method is then
  // overwritten, which turns it into PUT or DELETE.
  std::pair<int, nlohmann::json> send(const std::string& method, const std::string& path,
                                      nlohmann::json body = nullptr) {
    http::HttpRequest request = method == "GET" ? http::HttpRequest::get(path)
                                                : http::HttpRequest::post(path, std::move(body));
    request.method = method;
    request.header("Authorization", "Bearer " + token);
    request.validateStatus = [](int) { return true; };
    const auto response = await(client->send(request));
    // A 204 has no body to parse, so an empty one becomes a null JSON value.
    return {response.status, response.body.empty() ? nlohmann::json() : response.json()};
  }
  std::vector<std::string> listed() {
    std::vector<std::string> ids;
    // Named: a range over a member of the temporary reply would dangle.
    const auto reply = send("GET", "/profiles");
    for (const auto& p : reply.second["profiles"]) ids.push_back(p["id"]);
    return ids;
  }

  std::unique_ptr<StandinBackend> backend;
  std::unique_ptr<http::HttpClient> client;
  std::string userId;
  std::string token;
};

TEST_F(StandinProfileManagement, ReorderTakesEveryProfileOnce) {
  const std::string a = insertProfile(backend->db(), userId, {{"name", "A"}}, 1);
  const std::string b = insertProfile(backend->db(), userId, {{"name", "B"}}, 1);
  const std::string c = insertProfile(backend->db(), userId, {{"name", "C"}}, 1);
  EXPECT_EQ(send("PUT", "/profiles/reorder", {{"profile_ids", {c, a, b}}}).first, 200);
  EXPECT_EQ(listed(), (std::vector<std::string>{c, a, b}));
  // In turn: one profile missing, one named twice in place of another, an id the account does not
  // have, and a string where a list belongs. The second has the right length, so counting the ids
  // is not enough.
  for (const nlohmann::json& bad :
       {nlohmann::json{{"profile_ids", {c, a}}}, nlohmann::json{{"profile_ids", {c, a, a}}},
        nlohmann::json{{"profile_ids", {c, a, "other"}}}, nlohmann::json{{"profile_ids", "abc"}}}) {
    EXPECT_EQ(send("PUT", "/profiles/reorder", bad).first, 400) << bad.dump();
  }
  EXPECT_EQ(listed(), (std::vector<std::string>{c, a, b}));
}

TEST_F(StandinProfileManagement, DeleteTakesThePreferencesAndLinksAlong) {
  const std::string a = insertProfile(backend->db(), userId, {{"name", "A"}}, 1);
  const std::string b = insertProfile(backend->db(), userId, {{"name", "B"}}, 1);
  backend->db().run("INSERT INTO profile_preferences (profile_id, key, value) VALUES (?, 'k', 'v')",
                    {b});
  backend->db().run(
      "INSERT INTO profile_source_unlinks (profile_id, source_id) VALUES (?, 'some-source')", {b});
  EXPECT_EQ(send("DELETE", "/profiles/" + b).first, 204);
  EXPECT_EQ(listed(), std::vector<std::string>{a});
  for (const char* table : {"profile_preferences", "profile_source_unlinks"}) {
    // A table name cannot be bound as a parameter, so it is joined into the text; the profile id
    // is still bound.
    EXPECT_TRUE(backend->db()
                    .query(std::string("SELECT 1 FROM ") + table + " WHERE profile_id = ?", {b})
                    .empty())
        << table;
  }
  // Deleting again finds nothing: a 404, not a second 204.
  EXPECT_EQ(send("DELETE", "/profiles/" + b).first, 404);
}

TEST_F(StandinProfileManagement, AddonsCarryTheProfilesSwitch) {
  const std::string a = insertProfile(backend->db(), userId, {{"name", "A"}}, 1);
  const std::string b = insertProfile(backend->db(), userId, {{"name", "B"}}, 1);
  const std::string install =
      installStremioAddon(backend->db(), userId, {{"id", "org.example"}, {"name", "Example"}},
                          "https://x/manifest.json");
  // The add-on belongs to the account and the switch to a profile: only b is turned off, so a
  // shows the state of a profile whose switch was never touched.
  setStremioAddonEnabled(backend->db(), b, install, false);
  const auto forA = send("GET", "/profiles/" + a + "/stremio-addons").second["addons"];
  const auto forB = send("GET", "/profiles/" + b + "/stremio-addons").second["addons"];
  ASSERT_EQ(forA.size(), 1u);
  EXPECT_EQ(forA[0]["is_enabled"], true);
  EXPECT_EQ(forA[0]["addon_id"], "org.example");
  EXPECT_EQ(forB[0]["is_enabled"], false);
  EXPECT_EQ(send("GET", "/profiles/not-mine/stremio-addons").first, 404);
}

}  // namespace
}  // namespace ombrix::standin
