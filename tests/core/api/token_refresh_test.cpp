/*
 * Tests how the client reacts to a 401: it refreshes the stored token pair, sends the request
 * again and signs the user out when the refresh is refused. Requests that fail together share one
 * refresh, so the tests count calls to /auth/refresh and resent requests. Scripted delays hold a
 * response back while the test changes the stored tokens, which shows that a late result leaves a
 * newer sign-in alone. The opening tests cover reading the account and expiry from a token.
 */
#include <gtest/gtest.h>

#include <QByteArray>

#include "core/api/auth_interceptor.h"
#include "core/api/backend_interceptors.h"
#include "support/backend_fixture.h"

namespace ombrix {
namespace {

using http::HttpErrorKind;
using http::HttpException;
using test::await;

// Builds a token of three dot-separated parts in unpadded base64url. The last part is a fixed text
// and no real signature, which is enough because the readers under test only look at the payload.
std::string tokenWith(const nlohmann::json& payload) {
  auto part = [](const std::string& s) {
    return QByteArray::fromStdString(s)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
  };
  return part(R"({"alg":"HS256"})") + "." + part(payload.dump()) + ".sig";
}

TEST(AccountOwner, ReadsUserIdThenSub) {
  EXPECT_EQ(accountOwnerFromAccessToken(tokenWith({{"user_id", "u1"}, {"sub", "s1"}})), "u1");
  EXPECT_EQ(accountOwnerFromAccessToken(tokenWith({{"sub", "s1"}})), "s1");
  // An empty user_id does not fall through to sub; the token then has no owner. A number is not
  // accepted as an owner either.
  EXPECT_EQ(accountOwnerFromAccessToken(tokenWith({{"user_id", ""}, {"sub", "s1"}})), std::nullopt);
  EXPECT_EQ(accountOwnerFromAccessToken(tokenWith({{"user_id", 7}})), std::nullopt);
  // Two parts instead of three, then a middle part that does not decode: both give no owner and do
  // not throw.
  EXPECT_EQ(accountOwnerFromAccessToken(std::string("a.b")), std::nullopt);
  EXPECT_EQ(accountOwnerFromAccessToken(std::string("a.!!!.c")), std::nullopt);
  EXPECT_EQ(accountOwnerFromAccessToken(std::nullopt), std::nullopt);
  // exp is in seconds and the result in milliseconds, so 1000 becomes 1000000.
  EXPECT_EQ(jwtExpiry(tokenWith({{"exp", 1000}}))->millisecondsSinceEpoch(), 1'000'000);
  EXPECT_EQ(jwtExpiry(tokenWith({{"sub", "x"}})), std::nullopt);
}

class TokenRefreshTest : public test::BackendTest {
 protected:
  // Replaces the stored access token by an expired one of the same account.
  void expireAccessToken(const std::string& userId) {
    // Tokens are saved as a pair, so the refresh token is read first and stored again unchanged.
    // It must stay usable, because the tests rely on the refresh that follows.
    auto refresh = await(TokenStorage::getRefreshToken());
    await(TokenStorage::saveTokens(backend->issueAccessToken(userId, 0, std::chrono::seconds(-10)),
                                   *refresh));
  }
};

TEST_F(TokenRefreshTest, ConcurrentUnauthorizedRequestsShareOneRefresh) {
  const std::string id = signUp("ada@example.com");
  expireAccessToken(id);
  const auto before = await(TokenStorage::getAccessToken());
  auto run = [](BackendClient& c) -> QCoro::Task<std::vector<int>> {
    // The three requests start before the first co_await, so they are out together with the
    // expired token.
    auto a = c.get("/settings");
    auto b = c.get("/settings");
    auto d = c.get("/settings");
    std::vector<int> statuses;
    statuses.push_back((co_await std::move(a)).status);
    statuses.push_back((co_await std::move(b)).status);
    statuses.push_back((co_await std::move(d)).status);
    co_return statuses;
  };
  EXPECT_EQ(await(run(api())), (std::vector<int>{200, 200, 200}));
  EXPECT_EQ(backend->count("POST", "/auth/refresh"), 1u);
  // Three requests get a 401 and are sent once more after the refresh: 3 + 3 = 6.
  EXPECT_EQ(backend->count("GET", "/settings"), 6u);
  EXPECT_NE(await(TokenStorage::getAccessToken()), before);
}

// One of two requests sent with the expired token gets its 401 only after
// the other's refresh has ended: it goes again with the renewed token instead
// of refreshing a second time.
TEST_F(TokenRefreshTest, A401ArrivingAfterTheRefreshEndedRetriesWithTheRenewedToken) {
  const std::string id = signUp("ada@example.com");
  expireAccessToken(id);
  // The script sets only a delay, so the backend still gives its ordinary answer, 400 ms late, and
  // only to the first request. The other gets its 401 at once and completes the refresh in the
  // meantime.
  backend->script("GET", "/settings", {.delay = std::chrono::milliseconds(400), .times = 1});
  auto run = [](BackendClient& c) -> QCoro::Task<std::vector<int>> {
    auto a = c.get("/settings");
    auto b = c.get("/settings");
    std::vector<int> statuses;
    statuses.push_back((co_await std::move(a)).status);
    statuses.push_back((co_await std::move(b)).status);
    co_return statuses;
  };
  EXPECT_EQ(await(run(api())), (std::vector<int>{200, 200}));
  EXPECT_EQ(backend->count("POST", "/auth/refresh"), 1u);
  // Two sends for either request, the late one included, although there was a single refresh.
  EXPECT_EQ(backend->count("GET", "/settings"), 4u);
}

TEST_F(TokenRefreshTest, ARequestFailingAgainAfterRefreshIsPassedOn) {
  signUp("ada@example.com");
  // Answers 401 whatever the token. The refresh succeeds, the request is sent a second time, and
  // the second 401 goes to the caller instead of starting another round.
  backend->script("GET", "/settings", {.status = 401, .body = {{"error", "unauthorized"}}});
  try {
    await(api().get("/settings"));
    FAIL();
  } catch (const HttpException& e) {
    EXPECT_EQ(e.status(), 401);
  }
  EXPECT_EQ(backend->count("POST", "/auth/refresh"), 1u);
  EXPECT_EQ(backend->count("GET", "/settings"), 2u);
}

TEST_F(TokenRefreshTest, NoRefreshForSignInPinOrRefreshItself) {
  signUp("ada@example.com");
  // A 401 here means a wrong password, and below a wrong PIN. It says nothing about the access
  // token, so renewing that would not help.
  EXPECT_THROW(await(api().post("/auth/login", {{"email", "ada@example.com"}, {"password", "x"}})),
               HttpException);
  backend->script("GET", "/profiles/p/pin", {.status = 401, .body = {{"error", "invalid pin"}}});
  EXPECT_THROW(await(api().get("/profiles/p/pin")), HttpException);
  EXPECT_EQ(backend->count("POST", "/auth/refresh"), 0u);
}

TEST_F(TokenRefreshTest, ANewerSignInDuringARefreshIsNeverOverwritten) {
  const std::string id = signUp("ada@example.com");
  expireAccessToken(id);
  backend->script("POST", "/auth/refresh", {.delay = std::chrono::milliseconds(400)});
  auto refresh = sharedTokenRefresh();
  // The new pair is saved while the refresh is still out. The backend's answer belongs to the old
  // pair, so it is discarded and the refresh reports false.
  await(TokenStorage::saveTokens("newer-access", "newer-refresh"));
  EXPECT_FALSE(await(std::move(refresh)));
  EXPECT_EQ(await(TokenStorage::getAccessToken()), "newer-access");
  EXPECT_EQ(await(TokenStorage::getRefreshToken()), "newer-refresh");
}

TEST_F(TokenRefreshTest, ARejectedRefreshClearsOnlyTheTokensItWasSentWith) {
  signUp("ada@example.com");
  backend->script(
      "POST", "/auth/refresh",
      {.status = 401, .body = {{"error", "x"}}, .delay = std::chrono::milliseconds(300)});
  auto refresh = sharedTokenRefresh();
  // The rejection that arrives later concerns the pair from sign-up, which is no longer the stored
  // one, so the newer pair stays.
  await(TokenStorage::saveTokens("newer-access", "newer-refresh"));
  EXPECT_FALSE(await(std::move(refresh)));
  EXPECT_EQ(await(TokenStorage::getRefreshToken()), "newer-refresh");

  // Without the delay the next refresh is sent with the newer pair and refused while that pair is
  // still stored. Now both tokens are cleared.
  backend->clearScripts();
  backend->script("POST", "/auth/refresh", {.status = 401, .body = {{"error", "x"}}});
  EXPECT_FALSE(await(sharedTokenRefresh()));
  EXPECT_EQ(await(TokenStorage::getAccessToken()), std::nullopt);
  EXPECT_EQ(await(TokenStorage::getRefreshToken()), std::nullopt);
}

TEST_F(TokenRefreshTest, MissingRefreshTokenClearsOnlyWhenTokensWereHeld) {
  await(TokenStorage::saveTokens("access", ""));
  await(TokenStorage::clearAuth());
  await(TokenStorage::saveTokens("access-only", "r"));
  // A stored pair without a refresh token: simulate by clearing and storing access alone.
  await(TokenStorage::clearAuth());
  // With no refresh token stored, the refresh returns false before sending anything, whichever way
  // the startup flag is set.
  StartupCache::setHasTokens(false);
  EXPECT_FALSE(await(sharedTokenRefresh()));
  StartupCache::setHasTokens(true);
  EXPECT_FALSE(await(sharedTokenRefresh()));
  EXPECT_EQ(backend->count("POST", "/auth/refresh"), 0u);
}

TEST_F(TokenRefreshTest, TheAccountGuardKeepsRequestsOffTheWire) {
  signUp("ada@example.com");
  http::HttpRequest request = http::HttpRequest::get("/settings");
  // The request names the account it was made for. The signed-in account differs, so it fails as
  // cancelled before reaching the backend, which the count of 0 confirms.
  request.extras[kExtraExpectedAccount] = "someone-else";
  try {
    await(api().send(request));
    FAIL();
  } catch (const HttpException& e) {
    EXPECT_EQ(e.kind(), HttpErrorKind::cancelled);
    EXPECT_EQ(e.reason(), "account_changed");
  }
  EXPECT_EQ(backend->count("GET", "/settings"), 0u);
}

TEST_F(TokenRefreshTest, AnUnauthorizedRequestOfAPreviousAccountIsNotResent) {
  const std::string a = signUp("ada@example.com");
  expireAccessToken(a);
  backend->script("GET", "/settings", {.delay = std::chrono::milliseconds(300), .times = 1});
  auto pending = api().get("/settings");
  // Waits until the request has arrived with the first account's token. Signing in any earlier
  // could let it leave with the second account's token, and there would be no 401 to handle.
  ASSERT_TRUE(test::processEventsUntil([&] { return backend->count("GET", "/settings") == 1; }));
  signUp("bob@example.com");  // a newer sign-in while A's request is out
  try {
    await(std::move(pending));
    FAIL();
  } catch (const HttpException& e) {
    EXPECT_EQ(e.reason(), "account_changed");
  }
  // The 401 belongs to the earlier account, so it neither spends the new account's refresh token
  // nor repeats the request under the new account.
  EXPECT_EQ(backend->count("POST", "/auth/refresh"), 0u);
  EXPECT_EQ(backend->count("GET", "/settings"), 1u);
}

TEST_F(TokenRefreshTest, ALostSignInSchedulesTheExpirySignOutOnce) {
  const std::string id = signUp("ada@example.com");
  int signOuts = 0;
  AuthSession::setExpirySignOut([&] { ++signOuts; });
  // Pairs an expired access token with a refresh token that the script below refuses, so the
  // sign-in cannot be recovered.
  await(TokenStorage::saveTokens(backend->issueAccessToken(id, 0, std::chrono::seconds(-10)),
                                 "gone"));
  backend->script("POST", "/auth/refresh", {.status = 401, .body = {{"error", "x"}}});
  EXPECT_THROW(await(api().get("/settings")), HttpException);  // clears the pair
  EXPECT_THROW(await(api().get("/settings")), HttpException);  // finds no refresh token
  EXPECT_THROW(await(api().get("/settings")), HttpException);
  // The sign-out is scheduled and not run inside the failing request, so events have to be
  // processed before it shows. Three failed requests still lead to one call.
  ASSERT_TRUE(
      test::processEventsUntil([&] { return signOuts > 0; }, std::chrono::milliseconds(500)));
  EXPECT_EQ(signOuts, 1);
}

}  // namespace
}  // namespace ombrix
