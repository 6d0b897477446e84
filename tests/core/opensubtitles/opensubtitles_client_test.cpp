// Sign-in, sign-out and token persistence against a local stand-in of the
// OpenSubtitles REST API.
#include <gtest/gtest.h>

#include "base/async/clock.h"
#include "core/opensubtitles/opensubtitles_client.h"
#include "core/opensubtitles/opensubtitles_storage.h"
#include "fixtures/test_http_server.h"
#include "runtime/http/http_exception.h"
#include "runtime/logging/app_logger.h"
#include "runtime/platform/file_secure_storage.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using nlohmann::json;
using test::Reply;

// The members build on one another in declaration order: the client needs the server's address,
// the storage and the logger, and the storage needs the preferences, the secure store and the
// clock. Moving one up or down can hand an unfinished object to the next.
class OpenSubtitlesTest : public ::testing::Test {
 protected:
  OpenSubtitlesSettings settings() const {
    return {"abcdefghijklmnopqrstuvwxyz012345", server.url("/api/v1")};
  }
  // Each call makes a new object over a file in the test directory. Asking twice for the same name
  // therefore acts like a restart: the second object can know a value only from the file.
  std::shared_ptr<SecureStorage> secureAt(const char* name) {
    return std::make_shared<FileSecureStorage>(dir / name);
  }

  test::TempDir dir;
  test::TestHttpServer server;
  FakeClock clock;
  AppLogger logger{clock};
  std::shared_ptr<KeyValueStore> prefs = std::make_shared<InMemoryKeyValueStore>();
  std::shared_ptr<SecureStorage> secure = secureAt("secure.json");
  OpenSubtitlesStorage storage{prefs, secure, clock};
  OpenSubtitlesClient client{settings(), storage, logger};
};

TEST_F(OpenSubtitlesTest, LoginStoresTheTokenSecurelyAndSurvivesARestart) {
  server.on("POST", "/api/v1/login",
            Reply::json({{"token", "jwt-123"},
                         {"status", 200},
                         {"user",
                          {{"allowed_downloads", 100},
                           {"level", "Sub leecher"},
                           {"user_id", 7},
                           {"vip", false}}}}));
  const OsUser user = test::await(client.login("alice", "s3cret"));
  EXPECT_EQ(user.allowedDownloads, 100);
  // The reply has no figure for the remaining downloads, and a missing figure reads as 0, not as
  // the full allowance of 100.
  EXPECT_EQ(user.remainingDownloads, 0);
  EXPECT_EQ(user.level, "Sub leecher");
  EXPECT_EQ(user.userId, 7);

  const auto login = server.requests("/api/v1/login").at(0);
  EXPECT_EQ(login.method, "POST");
  EXPECT_EQ(json::parse(login.body), (json{{"username", "alice"}, {"password", "s3cret"}}));
  EXPECT_EQ(login.header("Api-Key"), "abcdefghijklmnopqrstuvwxyz012345");
  EXPECT_EQ(login.header("User-Agent"), "Ombrix v2.0.0");
  EXPECT_EQ(login.header("Content-Type"), "application/json");

  // The token lives in secure storage only; the password nowhere.
  EXPECT_EQ(test::await(secure->read("os_jwt")), "jwt-123");
  EXPECT_EQ(prefs->get("os_username"), "alice");
  // Looks through the value of every preference and not just the expected keys, so a token or
  // password stored under a new name, or inside a longer text, is found as well.
  for (const auto& key : prefs->keys()) {
    EXPECT_EQ(prefs->get(key)->find("jwt-123"), std::string::npos) << key;
    EXPECT_EQ(prefs->get(key)->find("s3cret"), std::string::npos) << key;
  }

  // A new process: fresh storage objects over the same stores.
  OpenSubtitlesStorage restarted(prefs, secureAt("secure.json"), clock);
  // This storage reads through a new secure store object, so the token must have reached the file
  // during the login.
  EXPECT_EQ(test::await(restarted.getJwt()), "jwt-123");
  EXPECT_EQ(test::await(restarted.getUsername()), "alice");
  OpenSubtitlesClient again(settings(), restarted, logger);
  server.json("/api/v1/infos/user", {{"data", {{"remaining_downloads", 99}}}});
  const auto fetched = test::await(again.fetchUser());
  ASSERT_TRUE(fetched.has_value());
  EXPECT_EQ(fetched->remainingDownloads, 99);
  // The second client never signed in; its token can only have come from the restarted storage.
  EXPECT_EQ(server.requests("/api/v1/infos/user").at(0).header("Authorization"), "Bearer jwt-123");
}

// The message is built from the best the reply offers: its own message, "Unknown error" for JSON
// without one, and the HTTP status when the body is not JSON. A 200 without a token counts as a
// failure as well.
TEST_F(OpenSubtitlesTest, RefusedSignInsCarryTheServiceMessage) {
  struct Case {
    Reply reply;
    std::string message;
  };
  const Case cases[] = {
      {Reply::json({{"message", "Invalid username/password"}}, 401),
       "OpenSubtitles: Invalid username/password"},
      {Reply::json({{"status", 401}}, 401), "OpenSubtitles: Unknown error"},
      {Reply::text("<html>Forbidden</html>", 403, "text/html"), "OpenSubtitles: HTTP 403"},
      {Reply::json({{"user", {{"level", "x"}}}}, 200), "OpenSubtitles: no token in login response"},
  };
  for (const auto& c : cases) {
    server.on("POST", "/api/v1/login", c.reply);
    try {
      test::await(client.login("alice", "wrong"));
      ADD_FAILURE() << "no failure for " << c.message;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // Checked after every case: a refused sign-in leaves neither a token nor a user name, so
    // nothing later takes the user for signed in.
    EXPECT_EQ(test::await(storage.getJwt()), std::nullopt);
    EXPECT_FALSE(prefs->get("os_username"));
  }
  // A 503 is not turned into one of the service messages above; the exception of the HTTP layer
  // reaches the caller.
  server.on("POST", "/api/v1/login", Reply::withStatus(503));
  EXPECT_THROW(test::await(client.login("alice", "pw")), http::HttpException);
}

TEST_F(OpenSubtitlesTest, LogoutRevokesAndClearsEvenWhenTheServiceIsGone) {
  server.on("POST", "/api/v1/login", Reply::json({{"token", "jwt-9"}}));
  server.on("DELETE", "/api/v1/logout", Reply::json({{"message", "token successfully destroyed"}}));
  test::await(client.login("bob", "pw"));
  // Leaves a partly used quota of 5 and 1. After the sign-out it reads 5 and 5, so signing out
  // also resets the anonymous count.
  test::await(storage.saveAnonQuota(5, 1, std::nullopt));
  test::await(client.logout());
  const auto logout = server.requests("/api/v1/logout").at(0);
  EXPECT_EQ(logout.method, "DELETE");
  EXPECT_EQ(logout.header("Authorization"), "Bearer jwt-9");
  EXPECT_EQ(test::await(storage.getJwt()), std::nullopt);
  EXPECT_EQ(test::await(storage.getUsername()), std::nullopt);
  // Asks the secure store itself, past the storage object, to show that the token is gone from
  // there too.
  EXPECT_EQ(test::await(secure->read("os_jwt")), std::nullopt);
  EXPECT_EQ(test::await(storage.getAnonQuota()), (OsAnonQuota{5, 5, std::nullopt}));

  // Signed in again, then the service disappears: the local sign-out still happens.
  test::await(client.login("bob", "pw"));
  // With the server stopped the request cannot succeed, yet logout must return normally and clear
  // the token; the failure shows up as a log entry and not as an exception.
  server.stop();
  test::await(client.logout());
  EXPECT_EQ(test::await(storage.getJwt()), std::nullopt);
  bool warned = false;
  // Just the start of the message is compared, since the rest depends on how the connection
  // failed.
  for (const auto& e : logger.entries())
    warned |= e.tag == "os" && e.message.starts_with("logout failed: ");
  EXPECT_TRUE(warned);
}

// One reply serves every page, so the numbers can be worked out: its two hits hold files 1 and 2,
// and file 3, which makes three files a page.
TEST_F(OpenSubtitlesTest, WithoutATokenNoAuthorizationAndNoUserRequest) {
  EXPECT_EQ(test::await(client.fetchUser()), std::nullopt);
  server.json(
      "/api/v1/subtitles",
      {{"total_pages", 35},
       {"data",
        json::array({{{"attributes",
                       {{"language", "en"},
                        {"download_count", 3.9},
                        {"files", json::array({{{"file_id", 1}}, {{"file_id", 2}}})}}}},
                     {{"attributes",
                       {{"download_count", 50}, {"files", json::array({{{"file_id", 3}}})}}}}})}});
  const auto files = test::await(client.searchSubtitles(CancelToken(), 603));
  // Without a token fetchUser answers empty on its own and does not bother the service.
  EXPECT_EQ(server.requests("/api/v1/infos/user").size(), 0u);
  const auto searches = server.requests("/api/v1/subtitles");
  // The reply claims 35 pages, but the search stops after 20. The first request carries no page
  // number and the last one asks for page 20.
  ASSERT_EQ(searches.size(), 20u);
  EXPECT_EQ(searches[0].header("Authorization"), "");
  EXPECT_EQ(searches[0].param("tmdb_id"), "603");
  EXPECT_EQ(searches[0].param("page"), "");
  EXPECT_EQ(searches[19].param("page"), "20");
  // 20 pages with 3 files each; repeats across pages are kept.
  ASSERT_EQ(files.size(), 60u);
  // Sorted by downloads, highest first: file 3 with 50 leads, and the files with 3.9, cut down to
  // 3, come last.
  EXPECT_EQ(files.front().fileId, 3);
  // A hit without a language gets a name to display but no code.
  EXPECT_EQ(files.front().language, "Unknown");
  EXPECT_EQ(files.front().languageCode, std::nullopt);
  EXPECT_EQ(files.back().downloadCount, 3);
  EXPECT_EQ(files.back().language, "en");
}

TEST_F(OpenSubtitlesTest, AnEmptyApiKeyMeansNotConfigured) {
  OpenSubtitlesClient unconfigured({"", server.url("/api/v1")}, storage, logger);
  EXPECT_FALSE(unconfigured.isConfigured());
  EXPECT_THROW(test::await(unconfigured.login("a", "b")), OpenSubtitlesNotConfigured);
  // The sign-in fails before anything is sent, so an unconfigured client makes no network traffic.
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_TRUE(OpenSubtitlesSettings::fromBuild().apiKey.empty()) << "no key in a default build";
}

}  // namespace
}  // namespace ombrix
