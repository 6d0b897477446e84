#include <gtest/gtest.h>

#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "backend/token_crypto.h"
#include "runtime/http/http_client.h"
#include "support/test_support.h"

namespace ombrix::standin {
namespace {

using http::HttpException;
using ombrix::test::await;

class StandinBackendTest : public ::testing::Test {
 protected:
  // Replaces both the backend and the client. The default database lives in memory and is lost
  // with its backend, so a test about restarts passes a file path.
  void start(std::string db = ":memory:") {
    BackendOptions options;
    options.dbPath = std::move(db);
    options.passwordIterations = 1000;
    options.jwtSecret = "secret";
    backend = std::make_unique<StandinBackend>(options);
    backend->start();
    // Built after start because it takes the address from the running backend.
    client = std::make_unique<http::HttpClient>(http::HttpClientOptions{backend->baseUrl()});
  }
  nlohmann::json post(const std::string& path, nlohmann::json body,
                      const std::string& bearer = "") {
    http::HttpRequest request = http::HttpRequest::post(path, body);
    if (!bearer.empty()) request.header("Authorization", "Bearer " + bearer);
    return await(client->send(request)).json();
  }
  int status(http::HttpRequest request) {
    // Accepting any code turns an error answer into a return value instead of an exception; a
    // failed connection still throws. The request is a copy, so the caller's own check stays as it
    // was.
    request.validateStatus = [](int) { return true; };
    return await(client->send(request)).status;
  }

  std::unique_ptr<StandinBackend> backend;
  std::unique_ptr<http::HttpClient> client;
};

TEST_F(StandinBackendTest, AccountsSurviveARestartAndPasswordsAreNotStoredInTheClear) {
  ombrix::test::TempDir dir;
  start((dir / "backend.sqlite").string());
  const auto signedUp =
      post("/auth/register", {{"email", "ada@example.com"}, {"password", "correct horse"}});
  EXPECT_TRUE(signedUp["tokens"]["access_token"].is_string());
  const auto stored = backend->db().query("SELECT password_hash FROM users");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0][0].text.find("correct horse"), std::string::npos);
  // rfind with position 0 tests for a prefix. The 1000 in it is the iteration count set in start.
  EXPECT_EQ(stored[0][0].text.rfind("pbkdf2_sha256$1000$", 0), 0u);

  // The old backend is stopped by hand because start constructs the new one on the same file
  // before the assignment destroys the old.
  backend->stop();
  start((dir / "backend.sqlite").string());
  const auto signedIn =
      post("/auth/login", {{"email", "ada@example.com"}, {"password", "correct horse"}});
  // The same id shows that the login found the stored user and did not make a new one.
  EXPECT_EQ(signedIn["user"]["id"], signedUp["user"]["id"]);
}

TEST_F(StandinBackendTest, ASeededAccountSignsInLikeASignUpAndIsMadeOnce) {
  ombrix::test::TempDir dir;
  start((dir / "backend.sqlite").string());
  EXPECT_TRUE(seedAccount(*backend, "Demo@Ombrix.local", "ombrix-demo"));
  // The address differs from the first in case alone and counts as the same account. The second
  // password is not taken over: the login below succeeds with the first.
  EXPECT_FALSE(seedAccount(*backend, "demo@ombrix.local", "another password"));
  // Input that is refused throws instead of answering false, which stands for an account that
  // already exists. Here the address has no @ sign, and on the next line the password has five
  // characters.
  EXPECT_THROW(seedAccount(*backend, "demo", "ombrix-demo"), std::invalid_argument);
  EXPECT_THROW(seedAccount(*backend, "short@ombrix.local", "short"), std::invalid_argument);

  const auto signedIn =
      post("/auth/login", {{"email", "demo@ombrix.local"}, {"password", "ombrix-demo"}});
  ASSERT_TRUE(signedIn["tokens"]["access_token"].is_string());
  http::HttpRequest sources = http::HttpRequest::get("/users/me/sources");
  sources.header("Authorization",
                 "Bearer " + signedIn["tokens"]["access_token"].get<std::string>());
  const auto listed = await(client->send(sources)).json();
  // Either an empty answer or an object with an empty "sources" list passes.
  EXPECT_TRUE(listed.empty() || (listed.contains("sources") && listed["sources"].empty()))
      << listed;
  EXPECT_EQ(backend->db().query("SELECT email_verified FROM users")[0][0].integer, 0);
}

TEST_F(StandinBackendTest, StatusesOfTheAuthRoutes) {
  start();
  post("/auth/register", {{"email", "ada@example.com"}, {"password", "correct horse"}});
  auto req = [](std::string path, nlohmann::json body) {
    return http::HttpRequest::post(path, body);
  };
  // The address is the registered one in other capitals, so it conflicts (409), while a malformed
  // address gets 422.
  EXPECT_EQ(
      status(req("/auth/register", {{"email", "ADA@example.com"}, {"password", "another one"}})),
      409);
  EXPECT_EQ(status(req("/auth/register", {{"email", "nope"}, {"password", "another one"}})), 422);
  EXPECT_EQ(status(req("/auth/login", {{"email", "ada@example.com"}, {"password", "wrong"}})), 401);
  // An unknown address gets the same 401 as a wrong password, so the status does not tell whether
  // an account exists.
  EXPECT_EQ(status(req("/auth/login", {{"email", "who@example.com"}, {"password", "wrong"}})), 401);
  EXPECT_EQ(status(req("/auth/refresh", {{"refresh_token", "forged"}})), 401);
  EXPECT_EQ(status(http::HttpRequest::get("/settings")), 401);
  EXPECT_EQ(status(http::HttpRequest::get("/health")), 200);
  http::HttpRequest broken = req("/auth/login", nullptr);
  // Replaces the null body with text that is not JSON, which is answered with 400 and not with the
  // 422 of well-formed but invalid input.
  broken.bytes("{not json", "application/json");
  EXPECT_EQ(status(broken), 400);
}

TEST_F(StandinBackendTest, TokensAreSignedRotatedAndRevokedEverywhere) {
  start();
  const auto first =
      post("/auth/register", {{"email", "ada@example.com"}, {"password", "correct horse"}});
  const std::string access = first["tokens"]["access_token"];
  const std::string id = first["user"]["id"];
  EXPECT_EQ(backend->verifyAccessToken(access), id);
  std::string tampered = access;
  // Swapping in B for A, or A for anything else, is sure to change the character. It is not the
  // last one, because the final character of base64url text can carry unused bits that a decoder
  // may ignore.
  tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
  EXPECT_EQ(backend->verifyAccessToken(tampered), std::nullopt);
  // A lifetime of minus one second gives a properly signed token that has already expired.
  EXPECT_EQ(backend->verifyAccessToken(backend->issueAccessToken(id, 0, std::chrono::seconds(-1))),
            std::nullopt);

  const std::string refresh = first["tokens"]["refresh_token"];
  // Renewing uses the refresh token up: sending the same one again below gets 401.
  const auto renewed = post("/auth/refresh", {{"refresh_token", refresh}});
  EXPECT_EQ(
      status(http::HttpRequest::post("/auth/refresh", nlohmann::json{{"refresh_token", refresh}})),
      401);

  const std::string newAccess = renewed["tokens"]["access_token"];
  http::HttpRequest all = http::HttpRequest::post("/auth/logout-all");
  all.header("Authorization", "Bearer " + newAccess);
  EXPECT_EQ(status(all), 204);
  // The token has neither been altered nor run out; the logout alone makes it invalid. The refresh
  // token from the same renewal is refused as well.
  EXPECT_EQ(backend->verifyAccessToken(newAccess), std::nullopt);
  EXPECT_EQ(
      status(http::HttpRequest::post(
          "/auth/refresh", nlohmann::json{{"refresh_token", renewed["tokens"]["refresh_token"]}})),
      401);
}

TEST_F(StandinBackendTest, ScriptsForceStatusesDelaysAndDrops) {
  start();
  // With times set to 1 the script answers one request, and the next one reaches the real route
  // and gets 200.
  backend->script("GET", "/health", {.status = 503, .headers = {{"Retry-After", "7"}}, .times = 1});
  http::HttpRequest health = http::HttpRequest::get("/health");
  health.validateStatus = [](int) { return true; };
  const auto forced = await(client->send(health));
  EXPECT_EQ(forced.status, 503);
  EXPECT_EQ(forced.headers.value("Retry-After"), "7");
  EXPECT_EQ(status(health), 200);

  backend->script("GET", "/health", {.drop = true, .times = 1});
  // A try block is used instead of EXPECT_THROW so that the kind of the exception can be checked:
  // a dropped connection must not look like an error status.
  try {
    await(client->send(health));
    FAIL();
  } catch (const HttpException& e) {
    EXPECT_EQ(e.kind(), http::HttpErrorKind::connectionError);
  }
  backend->script("GET", "/health", {.delay = std::chrono::milliseconds(500), .times = 1});
  // The answer is held back for 500 ms and the client waits 100 ms, so the client gives up first.
  health.timeouts.receive = http::Millis(100);
  EXPECT_THROW(await(client->send(health)), HttpException);
  // Scripted requests are counted too: the 503, the 200, the dropped one and the delayed one make
  // 4.
  EXPECT_EQ(backend->count("GET", "/health"), 4u);
}

TEST_F(StandinBackendTest, AStreamOnASourceAnotherDevicePlaysMovesToAFreeCopy) {
  start();
  const std::string bearer = post(
      "/auth/register",
      {{"email", "slots@example.com"}, {"password", "correct horse"}})["tokens"]["access_token"];
  auto copy = [](const std::string& source) {
    return nlohmann::json{{"source_id", source},
                          {"channel_id", "film-" + source},
                          {"stream_url", "http://" + source + ".test/movie/1.mkv"}};
  };
  auto startOn = [&](const std::string& device, const std::string& source,
                     nlohmann::json alternatives) {
    nlohmann::json body = {{"device_id", device},
                           {"channel_id", "film-" + source},
                           {"source_id", source},
                           {"device_name", device}};
    // Leaves the key out when no copies are given, for null as well as for an empty array.
    if (!alternatives.empty()) body["alternatives"] = std::move(alternatives);
    return post("/streams/start", body, bearer);
  };
  // The TV now holds s1, which the cases below rely on as the source in use.
  EXPECT_EQ(startOn("tv", "s1", {}), (nlohmann::json{{"switched", false}}));

  struct Case {
    const char* name;
    std::string source;
    nlohmann::json alternatives;
    nlohmann::json answer;
  } cases[] = {
      {"no copy offered", "s1", nlohmann::json::array(), {{"switched", false}}},
      {"every copy on a source in use", "s1", {copy("s1")}, {{"switched", false}}},
      {"a free source asked for", "s2", {copy("s3")}, {{"switched", false}}},
      {"the first copy on a free source",
       "s1",
       {copy("s1"), copy("s2"), copy("s3")},
       {{"switched", true}, {"alternative", copy("s2")}}},
  };
  // The cases share one backend and run in order. The third leaves the desk on s2, yet the fourth
  // still gets s2 as its free copy: a device's own slot does not block it. There copy s1 is passed
  // over because the TV plays on it, and s2 wins over s3 by coming first.
  for (const Case& c : cases) {
    EXPECT_EQ(startOn("desk", c.source, c.alternatives), c.answer) << c.name;
  }
  // The desk's slot now sits on the copy's source: the TV asking for that
  // source moves to a copy in turn.
  EXPECT_EQ(startOn("tv", "s2", {copy("s2"), copy("s1")}),
            (nlohmann::json{{"switched", true}, {"alternative", copy("s1")}}));
}

TEST(TokenCrypto, PasswordsVerifyOnlyWithTheirOwnText) {
  const std::string stored = hashPassword("correct horse", 1000);
  EXPECT_TRUE(verifyPassword("correct horse", stored));
  EXPECT_FALSE(verifyPassword("correct horsE", stored));
  // An iteration count that is not a number makes the check fail quietly instead of throwing.
  EXPECT_FALSE(verifyPassword("correct horse", "pbkdf2_sha256$x$00$00"));
  EXPECT_NE(hashPassword("correct horse", 1000), stored);  // salted
  // These bytes are "//4/Pg==" in plain base64, so the round trip covers the slash, which the URL
  // alphabet writes as an underscore.
  EXPECT_EQ(base64UrlDecode(base64UrlEncode("\xff\xfe?>")), "\xff\xfe?>");
}

}  // namespace
}  // namespace ombrix::standin
