#include <gtest/gtest.h>

#include "core/api/backend_interceptors.h"
#include "support/backend_fixture.h"

namespace ombrix {
namespace {

using http::HttpException;
using test::await;

class ApiHealthTest : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    // The base SetUp puts the tracker back on its default clock, so the fake one has to be
    // installed after it.
    ApiHealthTracker::resetForTesting(clock);
  }
  void TearDown() override {
    BackendTest::TearDown();
    ApiHealthTracker::resetForTesting();
  }
  // Scripts `status` on a fresh path and sends a POST there (never retried).
  void failWith(int status) {
    // A new path per call, /probe/1 then /probe/2, keeps one scripted status from answering a
    // later call.
    const std::string path = "/probe/" + std::to_string(++n);
    backend->script("POST", path, {.status = status, .body = {{"error", "x"}}});
    EXPECT_THROW(await(api().post(path)), HttpException);
  }
  bool degraded() const { return ApiHealthTracker::instance().isDegraded(); }

  FakeClock clock;
  int n = 0;
};

TEST_F(ApiHealthTest, OutageStatusesSetTheFlagOthersDoNot) {
  for (int status : {400, 401, 403, 404, 409, 422, 429}) {
    failWith(status);
    EXPECT_FALSE(degraded()) << status;
  }
  for (int status : {408, 500, 502, 503}) {
    // Without this reset the flag raised by 408 would still be up and the later statuses would
    // pass untested.
    ApiHealthTracker::resetForTesting(clock);
    failWith(status);
    EXPECT_TRUE(degraded()) << status;
  }
}

TEST_F(ApiHealthTest, FlagClearsThirtySecondsAfterTheLastFailure) {
  std::vector<bool> changes;
  ApiHealthTracker::instance().addListener([&](bool v) { changes.push_back(v); });
  // Failures fall at 0 s and 20 s. At 49 s the flag is still up and at 50 s it drops, so the 30
  // seconds count from the second failure.
  failWith(503);
  clock.advance(std::chrono::seconds(20));
  failWith(408);
  clock.advance(std::chrono::seconds(29));
  EXPECT_TRUE(degraded());
  clock.advance(std::chrono::seconds(1));
  EXPECT_FALSE(degraded());
  // The second failure found the flag already up, so listeners hear only the two changes.
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(ApiHealthTest, TimeoutsAndDroppedConnectionsCountAndARealAnswerClears) {
  backend->script("POST", "/slow", {.delay = std::chrono::milliseconds(1000)});
  http::HttpRequest slow = http::HttpRequest::post("/slow");
  slow.timeouts.receive = http::Millis(150);
  EXPECT_THROW(await(api().send(slow)), HttpException);
  EXPECT_TRUE(degraded());
  // The fake clock has not moved, so it is the 200 that clears the flag.
  EXPECT_TRUE(await(api().get("/health")).status == 200);
  EXPECT_FALSE(degraded());

  backend->script("POST", "/dropped", {.drop = true});
  EXPECT_THROW(await(api().post("/dropped")), HttpException);
  EXPECT_TRUE(degraded());
  clock.advance(ApiHealthTracker::kResetAfter);
  EXPECT_FALSE(degraded());
}

TEST_F(ApiHealthTest, AbsoluteAddressesSayNothingAboutTheBackend) {
  backend->script("POST", "/elsewhere", {.status = 503});
  // This is the same backend with its address written out in full, so only the form of the address
  // makes the 503 count for nothing.
  EXPECT_THROW(await(api().post(backend->baseUrl() + "/elsewhere")), HttpException);
  EXPECT_FALSE(degraded());
}

TEST_F(ApiHealthTest, ACachedAnswerDoesNotClearTheFlag) {
  test::TempDir dir;
  CacheService::init(dir / "http-cache");
  client.reset();
  signUp("ada@example.com");
  ASSERT_EQ(await(api().get("/settings")).status, 200);
  // The dropped request raises the flag although the caller still gets an answer, from the cache.
  backend->script("GET", "/settings", {.drop = true});
  const auto cached = await(api().get("/settings"));
  EXPECT_TRUE(cached.extras.count(kExtraServedFromCache));
  EXPECT_TRUE(degraded());
  backend->clearScripts();
  await(api().get("/settings"));
  EXPECT_FALSE(degraded());
}

TEST_F(ApiHealthTest, PingIsTrueOnlyForATimelyTwoHundred) {
  EXPECT_TRUE(await(HealthService::ping()));
  backend->script("GET", "/health", {.status = 503, .times = 1});
  EXPECT_FALSE(await(HealthService::ping()));
  backend->script("GET", "/health", {.status = 404, .times = 1});
  EXPECT_FALSE(await(HealthService::ping()));
  // Nothing but the 3.5 second delay is scripted here, so lateness alone makes the ping false.
  backend->script("GET", "/health", {.delay = std::chrono::milliseconds(3500), .times = 1});
  EXPECT_FALSE(await(HealthService::ping()));
}

}  // namespace
}  // namespace ombrix
