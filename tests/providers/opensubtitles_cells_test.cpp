// The OpenSubtitles client cell over the application's preference services,
// signing in and out against a local stand-in of the REST API.
#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "core/preferences/token_storage.h"
#include "fixtures/test_http_server.h"
#include "providers/opensubtitles_cells.h"
#include "runtime/http/http_exception.h"
#include "runtime/platform/file_secure_storage.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::Reply;

// Both stores belong to the fixture while each container is built on request, so a second
// container in the same test finds what the first one wrote.
class OpenSubtitlesCell : public ::testing::Test {
 protected:
  void SetUp() override {
    // TokenStorage is set up through static calls, so its state outlives a test; resetting before
    // and after stops one test's stores from reaching the next.
    TokenStorage::resetForTesting();
    TokenStorage::configure({prefs, secure, nullptr});
    // The token given here, jwt-9, is the value later looked for in secure storage and in the
    // sign-out header.
    server.on("POST", "/api/v1/login",
              Reply::json({{"token", "jwt-9"}, {"user", {{"user_id", 3}}}}));
    server.on("DELETE", "/api/v1/logout", Reply::json({{"status", 200}}));
  }
  void TearDown() override { TokenStorage::resetForTesting(); }

  std::unique_ptr<state::ProviderContainer> container() {
    std::vector<state::ProviderOverride> overrides;
    // Pointing the settings at the local server keeps sign-in and sign-out off the real service.
    overrides.push_back(openSubtitlesSettingsProvider.overrideWithValue(
        {"abcdefghijklmnopqrstuvwxyz012345", server.url("/api/v1")}));
    return std::make_unique<state::ProviderContainer>(std::move(overrides));
  }

  test::TempDir dir;
  test::TestHttpServer server;
  std::shared_ptr<KeyValueStore> prefs = std::make_shared<InMemoryKeyValueStore>();
  // This initialiser uses dir, so dir has to stay declared above it.
  std::shared_ptr<SecureStorage> secure = std::make_shared<FileSecureStorage>(dir / "secure.json");
};

TEST_F(OpenSubtitlesCell, OneClientPerContainerKeepingTheTokenInSecureStorage) {
  auto c = container();
  auto client = c->read(openSubtitlesClientProvider);
  EXPECT_EQ(client, c->read(openSubtitlesClientProvider));
  test::await(client->login("alice", "pw"));
  EXPECT_EQ(test::await(secure->read("os_jwt")), "jwt-9");
  EXPECT_EQ(prefs->get("os_username"), "alice");
  // The user name goes to the plain store, but the token must not show up there.
  EXPECT_EQ(prefs->get("os_jwt"), std::nullopt);

  // Another container (a restart) reads the stored token.
  auto next = container();
  auto storage = next->read(openSubtitlesStorageProvider);
  EXPECT_EQ(test::await(storage->getJwt()), "jwt-9");
  test::await(next->read(openSubtitlesClientProvider)->logout());
  // This container did not sign in itself, so the bearer value can come only from the stored
  // token.
  EXPECT_EQ(server.requests("/api/v1/logout").at(0).header("Authorization"), "Bearer jwt-9");
  EXPECT_EQ(test::await(secure->read("os_jwt")), std::nullopt);
  EXPECT_EQ(prefs->get("os_username"), std::nullopt);
}

TEST_F(OpenSubtitlesCell, DisposingTheCellClosesTheClient) {
  auto c = container();
  auto client = c->read(openSubtitlesClientProvider);
  // The local variable still holds the client after its container is gone, which makes the late
  // call possible.
  test::await(c->dispose());
  try {
    test::await(client->login("alice", "pw"));
    // FAIL records the failure and returns rather than throwing, so the handler below cannot
    // swallow it.
    FAIL() << "a closed client still signs in";
  } catch (const http::HttpException& e) {
    EXPECT_EQ(e.kind(), http::HttpErrorKind::cancelled);
  }
  // The cancelled call must end before a request leaves.
  EXPECT_TRUE(server.requests("/api/v1/login").empty());
}

TEST_F(OpenSubtitlesCell, WithoutPreferenceServicesTheCellFails) {
  // This undoes the configuration from SetUp, leaving the cell nothing to build on.
  TokenStorage::resetForTesting();
  auto c = container();
  EXPECT_THROW(c->read(openSubtitlesClientProvider), StateError);
}

}  // namespace
}  // namespace ombrix
