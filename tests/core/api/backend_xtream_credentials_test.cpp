#include <gtest/gtest.h>

#include "backend/routes.h"
#include "base/errors/errors.h"
#include "core/api/backend_xtream_credentials.h"
#include "runtime/logging/app_logger.h"
#include "runtime/telemetry/telemetry.h"
#include "support/backend_fixture.h"

namespace ombrix {
namespace {

using http::HttpException;
using test::await;

class BackendXtreamCredentialsTest : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    // Signing up gives the owner id that the inserted sources need and stores the tokens for the
    // requests.
    userId = signUp("ada@example.com");
  }

  std::string userId;
};

TEST_F(BackendXtreamCredentialsTest, FetchesTheSourceConnectionData) {
  // The question mark in this id and the space in the profile id are there on purpose. Put into
  // the path unescaped, the question mark would start a query and cut off the rest.
  const std::string id = standin::insertSource(backend->db(), userId,
                                               {{"id", "src?1"},
                                                {"xtream_host", "http://panel.example:8080"},
                                                {"xtream_username", "alice"},
                                                {"xtream_password", "s3cret"}});
  BackendXtreamCredentials provider(api());
  const nlohmann::json answer = await(provider.fetchCredentials("profile 1", id));
  EXPECT_EQ(answer["xtream_password"], "s3cret");
  EXPECT_EQ(answer["source_type"], "xtream");
  // Ids stay one path segment each.
  EXPECT_EQ(backend->count("GET", "/profiles/profile 1/sources/src?1/credentials"), 1u);
  EXPECT_EQ(XtreamCredentials::fromJson(answer).password, "s3cret");
}

TEST_F(BackendXtreamCredentialsTest, FailuresNameTheStatusAndNothingOfTheAnswer) {
  BackendXtreamCredentials provider(api());
  try {
    await(provider.fetchCredentials("p", "unknown"));
    FAIL() << "expected a failure";
  } catch (const HttpException& e) {
    // The status alone tells an unknown source from one that lacks credentials, which gives 500
    // below.
    EXPECT_EQ(e.status(), 404);
  }

  // Stored without credentials: the backend's own failure code.
  const std::string bare =
      standin::insertSource(backend->db(), userId, {{"source_type", "xtream"}});
  try {
    await(provider.fetchCredentials("p", bare));
    FAIL() << "expected a failure";
  } catch (const HttpException& e) {
    EXPECT_EQ(e.status(), 500);
    // The backend's code is read from the response attached to the exception, so callers can tell
    // this 500 from others.
    EXPECT_EQ(e.response()->json()["code"], "missing_xtream_credentials");
  }

  // The status is 200 but the body is an array where an object is needed, so a good status alone
  // is not enough.
  backend->script("GET", "/profiles/p/sources/broken/credentials",
                  {.status = 200, .body = nlohmann::json::array({"s3cret"})});
  EXPECT_THROW(await(provider.fetchCredentials("p", "broken")), FormatException);
}

TEST_F(BackendXtreamCredentialsTest, TheAnswerReachesNoLogBreadcrumbOrCache) {
  test::TempDir dir;
  // The cache is opened before the client is built, so an empty directory later means that nothing
  // was stored and not that caching was off.
  CacheService::init(dir / "http-cache");
  RecordingTelemetry telemetry;
  BackendClientOptions options;
  options.baseUrl = backend->baseUrl();
  options.telemetry = &telemetry;
  // The test builds its own client because the one from api() is given no telemetry to inspect.
  BackendClient client(std::move(options));
  const std::string id = standin::insertSource(backend->db(), userId,
                                               {{"xtream_host", "http://panel.example"},
                                                {"xtream_username", "alice"},
                                                {"xtream_password", "s3cret"}});
  BackendXtreamCredentials provider(client);
  // Emptied so that the entries searched below come from the fetch and not from the setup.
  AppLogger::instance().clear();
  const nlohmann::json answer = await(provider.fetchCredentials("p", id));
  // Confirms that the password really arrived; otherwise the searches below would prove nothing.
  ASSERT_EQ(answer["xtream_password"], "s3cret");

  for (const auto& b : telemetry.breadcrumbs()) {
    EXPECT_EQ(b.message.find("s3cret"), std::string::npos) << b.message;
    // The attached data is searched as well as the message, turned into text so that nested values
    // are covered.
    EXPECT_EQ(nlohmann::json(b.data).dump().find("s3cret"), std::string::npos);
  }
  for (const auto& entry : AppLogger::instance().entries()) {
    EXPECT_EQ(entry.message.find("s3cret"), std::string::npos) << entry.message;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir / "http-cache"));  // opened, nothing kept

  // Even a caller that forgets to opt out of the cache keeps it off disk.
  await(client.get(BackendXtreamCredentials::path("p", id)));
  // The plain get goes around the provider, so keeping the answer off disk cannot depend on the
  // provider's own request settings.
  EXPECT_TRUE(std::filesystem::is_empty(dir / "http-cache"));  // opened, nothing kept
}

}  // namespace
}  // namespace ombrix
