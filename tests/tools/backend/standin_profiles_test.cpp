/*
 * Tests creating and duplicating profiles over HTTP, with emphasis on what a refusal leaves
 * behind, on idempotency keys and on the limit of six profiles. Each test gets a backend with an
 * in-memory database and signs up its own accounts; the token from signUp() has to be passed to
 * later calls of send(). Replies come back as status and parsed JSON, and sourcesOf() shows which
 * sources a profile sees, while direct queries show what the account holds in all.
 */
#include <gtest/gtest.h>

#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "runtime/http/http_client.h"
#include "support/test_support.h"

namespace ombrix::standin {
namespace {

using ombrix::test::await;

struct Answer {
  int status = 0;
  nlohmann::json body;
};

class StandinProfilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BackendOptions options;
    options.dbPath = ":memory:";
    options.passwordIterations = 1000;
    options.jwtSecret = "secret";
    backend = std::make_unique<StandinBackend>(options);
    backend->start();
    client = std::make_unique<http::HttpClient>(http::HttpClientOptions{backend->baseUrl()});
  }

  // A new account's access token; its id goes to `userId`.
  std::string signUp(const std::string& email, std::string* userId = nullptr) {
    // Sent without a token, since the account does not exist yet. The body is copied out of the
    // temporary Answer, as both reads below need it.
    const auto reply =
        send("POST", "/auth/register", {{"email", email}, {"password", "correct horse"}}).body;
    if (userId) *userId = reply["user"]["id"].get<std::string>();
    return reply["tokens"]["access_token"].get<std::string>();
  }

  // Builds a POST for every method but GET, which drops the body. An empty `token` or
  // `idempotencyKey` leaves its header out, so a request without a key is not a replay of an
  // earlier one.
  Answer send(const std::string& method, const std::string& path, const nlohmann::json& body = {},
              const std::string& token = "", const std::string& idempotencyKey = "") {
    http::HttpRequest request =
        method == "GET" ? http::HttpRequest::get(path) : http::HttpRequest::post(path, body);
    if (!token.empty()) request.header("Authorization", "Bearer " + token);
    if (!idempotencyKey.empty()) request.header("Idempotency-Key", idempotencyKey);
    // Accepts every status, so that a refusal can be compared like any other reply.
    request.validateStatus = [](int) { return true; };
    const auto response = await(client->send(request));
    return {response.status, response.json()};
  }

  std::vector<std::string> sourcesOf(const std::string& profileId, const std::string& token) {
    std::vector<std::string> ids;
    const Answer answer = send("GET", "/profiles/" + profileId + "/sources", {}, token);
    for (const auto& source : answer.body["sources"])
      ids.push_back(source["id"].get<std::string>());
    return ids;
  }

  std::unique_ptr<StandinBackend> backend;
  std::unique_ptr<http::HttpClient> client;
};

const nlohmann::json kXtreamForm = {{"name", "Panel"},
                                    {"url", "http://panel.test:8080"},
                                    {"xtream_host", "http://panel.test:8080"},
                                    {"xtream_username", "ada"},
                                    {"xtream_password", "secret"},
                                    {"epg_url", ""}};

TEST_F(StandinProfilesTest, CreationTakesOneSourceChoice) {
  struct Case {
    const char* what;
    nlohmann::json extra;  // members added to {"name": "Kid"}; "$existing" is the account's source
    int status;
    const char* error;  // expected "error" of a refusal
    int seenSources;    // of the new profile, when created (-1: every source of the account)
  };
  const std::vector<Case> cases = {
      {"new source", {{"source", kXtreamForm}}, 201, "", 1},
      {"known source again",
       {{"source", {{"name", "Again"}, {"url", "http://existing.test/list.m3u"}}}},
       409,
       "source_already_exists",
       0},
      {"chosen source", {{"source_id", "$existing"}}, 201, "", 1},
      {"unknown source", {{"source_id", "nope"}}, 404, "source not found", 0},
      {"extensions only", {{"extensions_only", true}}, 201, "", 0},
      {"no choice", nlohmann::json::object(), 201, "", -1},
      {"two choices",
       {{"source_id", "$existing"}, {"extensions_only", true}},
       400,
       "send one of source, source_id and extensions_only",
       0},
      {"source without url", {{"source", {{"name", "Bare"}}}}, 422, "", 0},
      {"three-digit PIN", {{"pin", "123"}}, 422, "invalid pin", 0},
  };
  // Numbers the accounts: a new one per case starts with no profile and exactly one source, which
  // the checks for leftovers below count on.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string userId;
    const std::string token = signUp("case" + std::to_string(n++) + "@example.com", &userId);
    const std::string existing = insertSourceForm(
        backend->db(), userId, {{"name", "Existing"}, {"url", "http://existing.test/list.m3u"}});
    // The empty PIN and the null age mean "not set" and are the default of each case; a member of
    // `extra` with the same name replaces them, as the three-digit PIN does.
    nlohmann::json body = {{"name", "Kid"}, {"pin", ""}, {"kids_age", nullptr}};
    for (const auto& [key, value] : c.extra.items()) {
      // The id exists only at run time, so the table holds a marker: {"source_id": "$existing"} is
      // sent with the id inserted above.
      body[key] = value == "$existing" ? nlohmann::json(existing) : value;
    }
    const auto answer = send("POST", "/profiles", body, token);
    EXPECT_EQ(answer.status, c.status);
    // Read after the request, so it counts a source the request added: two for a new source, one
    // in the other cases.
    const auto accountSources =
        backend->db().query("SELECT id FROM sources WHERE user_id = ?", {userId});
    if (c.status != 201) {
      if (*c.error) {
        EXPECT_EQ(answer.body["error"], c.error);
      }
      // A refusal must leave nothing half done: no profile, and no source beyond the existing one
      // even when the request brought one along.
      EXPECT_TRUE(
          backend->db().query("SELECT 1 FROM profiles WHERE user_id = ?", {userId}).empty());
      EXPECT_EQ(accountSources.size(), 1u);
      continue;
    }
    const std::string id = answer.body["profile"]["id"].get<std::string>();
    const auto seen = sourcesOf(id, token);
    // -1 stands for all of the account's sources, one here, as a profile made without a choice
    // sees them all; with extensions only it sees none.
    EXPECT_EQ(int(seen.size()), c.seenSources == -1 ? int(accountSources.size()) : c.seenSources);
    if (c.extra.contains("source_id")) {
      EXPECT_EQ(seen, std::vector<std::string>{existing});
    }
    if (c.extra.contains("source")) {
      ASSERT_EQ(accountSources.size(), 2u);
      EXPECT_NE(seen.at(0), existing);
    }
  }
}

TEST_F(StandinProfilesTest, ARepeatedKeyReplaysAndTheSeventhProfileIsRefused) {
  const std::string token = signUp("ada@example.com");
  const std::string other = signUp("bob@example.com");
  const nlohmann::json body = {{"name", "One"}, {"source", kXtreamForm}};
  const auto first = send("POST", "/profiles", body, token, "key-1");
  // The same key and body must return the first reply, status 201 included, without creating a
  // second profile.
  const auto again = send("POST", "/profiles", body, token, "key-1");
  ASSERT_EQ(first.status, 201);
  EXPECT_EQ(again.status, 201);
  EXPECT_EQ(again.body, first.body);
  EXPECT_EQ(send("GET", "/profiles", {}, token).body["profiles"].size(), 1u);
  // The key belongs to its account: another account creates its own profile.
  const auto others = send("POST", "/profiles", body, other, "key-1");
  ASSERT_EQ(others.status, 201);
  EXPECT_NE(others.body["profile"]["id"], first.body["profile"]["id"]);

  // Five more next to "One" make six. They carry no key, so each is a creation of its own.
  for (int i = 2; i <= 6; ++i) {
    ASSERT_EQ(send("POST", "/profiles", {{"name", "P" + std::to_string(i)}}, token).status, 201);
  }
  // A key not used before, so the answer comes from the limit and not from a replay.
  const auto seventh = send("POST", "/profiles", {{"name", "Seven"}}, token, "key-7");
  EXPECT_EQ(seventh.status, 400);
  EXPECT_NE(seventh.body["error"].get<std::string>().find("maximum 6 profiles"), std::string::npos);
  EXPECT_EQ(send("GET", "/profiles", {}, token).body["profiles"].size(), 6u);
}

TEST_F(StandinProfilesTest, ADuplicateCopiesWhatIsHeldAndRefusesClearly) {
  std::string userId;
  const std::string token = signUp("ada@example.com", &userId);
  // The account holds a source the parent does not use. Without it, a copy that saw all the
  // account's sources would pass the comparison below too.
  insertSourceForm(backend->db(), userId, {{"name", "Other"}, {"url", "http://other.test/a.m3u"}});
  // `source` is the id of the profile to copy, not of a source.
  const std::string source = send("POST", "/profiles",
                                  {{"name", "Parent"},
                                   {"avatar_url", "ombrix:fox"},
                                   {"is_kids", true},
                                   {"kids_age", 9},
                                   {"pin", "1234"},
                                   {"source", kXtreamForm}},
                                  token)
                                 .body["profile"]["id"]
                                 .get<std::string>();
  backend->db().run("INSERT INTO profile_preferences (profile_id, key, value) VALUES (?, ?, ?)",
                    {source, "subtitle_language", "fr"});
  backend->db().run("INSERT INTO profile_channel_orders (profile_id, body) VALUES (?, ?)",
                    {source, "{\"order\":[3,1]}"});

  struct Case {
    const char* what;
    nlohmann::json body;
    int status;
    nlohmann::json reply;  // the expected reply of a refusal
  };
  // The profile has a PIN, so a copy needs it in `source_pin`, and leaving it out fails like a
  // wrong one. Those two refusals come under "error", the others under "message"; the whole reply
  // is compared, so an extra member fails as well.
  const std::vector<Case> refusals = {
      {"wrong current PIN",
       {{"source_profile_id", source}, {"name", "Copy"}, {"new_pin", ""}, {"source_pin", "9999"}},
       401,
       {{"error", "invalid pin"}}},
      {"no current PIN",
       {{"source_profile_id", source}, {"name", "Copy"}, {"new_pin", ""}},
       401,
       {{"error", "invalid pin"}}},
      {"missing profile",
       {{"source_profile_id", "gone"}, {"name", "Copy"}, {"new_pin", ""}},
       404,
       {{"message", "profile not found"}}},
      {"blank name",
       {{"source_profile_id", source}, {"name", ""}, {"new_pin", ""}, {"source_pin", "1234"}},
       422,
       {{"message", "name required"}}},
      {"three-digit new PIN",
       {{"source_profile_id", source},
        {"name", "Copy"},
        {"new_pin", "123"},
        {"source_pin", "1234"}},
       422,
       {{"message", "invalid pin"}}},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.what);
    const auto answer = send("POST", "/profiles/duplicate", c.body, token);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.body, c.reply);
  }
  EXPECT_EQ(send("GET", "/profiles", {}, token).body["profiles"].size(), 1u);

  const nlohmann::json copyBody = {
      {"source_profile_id", source}, {"name", "Copy"}, {"new_pin", "4321"}, {"source_pin", "1234"}};
  const auto copy = send("POST", "/profiles/duplicate", copyBody, token, "dup-1");
  ASSERT_EQ(copy.status, 201);
  EXPECT_EQ(send("POST", "/profiles/duplicate", copyBody, token, "dup-1").body, copy.body);
  const auto& profile = copy.body["profile"];
  const std::string id = profile["id"].get<std::string>();
  EXPECT_EQ(profile["name"], "Copy");
  EXPECT_EQ(profile["avatar_url"], "ombrix:fox");
  EXPECT_EQ(profile["is_kids"], true);
  EXPECT_EQ(profile["kids_age"], 9);
  EXPECT_EQ(profile["has_pin"], true);
  // Unlocking with 4321 shows that the copy took the new PIN.
  EXPECT_EQ(send("POST", "/profiles/" + id + "/unlock", {{"pin", "4321"}}, token).status, 200);
  EXPECT_EQ(sourcesOf(id, token), sourcesOf(source, token));
  EXPECT_EQ(sourcesOf(id, token).size(), 1u);
  EXPECT_EQ(send("GET", "/profiles/" + id + "/preferences", {}, token).body["values"],
            nlohmann::json({{"subtitle_language", "fr"}}));
  EXPECT_EQ(backend->db()
                .query("SELECT body FROM profile_channel_orders WHERE profile_id = ?", {id})
                .size(),
            1u);

  // Parent and Copy are there already, so four more reach the limit of six.
  for (int i = 3; i <= 6; ++i) {
    ASSERT_EQ(send("POST", "/profiles", {{"name", "P" + std::to_string(i)}}, token).status, 201);
  }
  // A new key with the same body, so "dup-1" does not replay. The limit is reported under
  // "message" here, under "error" for a plain creation.
  const auto seventh = send("POST", "/profiles/duplicate", copyBody, token, "dup-2");
  EXPECT_EQ(seventh.status, 400);
  EXPECT_NE(seventh.body["message"].get<std::string>().find("maximum 6 profiles"),
            std::string::npos);
}

}  // namespace
}  // namespace ombrix::standin
