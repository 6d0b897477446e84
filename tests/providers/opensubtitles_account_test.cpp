// The OpenSubtitles account cell against the loopback stand-in: restoring
// at start, signing in and out, and booking downloads on the right quota.
#include <gtest/gtest.h>

#include "core/preferences/token_storage.h"
#include "fixtures/opensubtitles_stand_in.h"
#include "providers/opensubtitles_cells.h"
#include "runtime/platform/file_secure_storage.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

class OpenSubtitlesAccount : public ::testing::Test {
 protected:
  // The storage is static, so anything left from an earlier test is cleared before this test's
  // stores go in.
  void SetUp() override {
    TokenStorage::resetForTesting();
    TokenStorage::configure({prefs, secure, nullptr});
  }
  void TearDown() override { TokenStorage::resetForTesting(); }

  // Each call gives a fresh container over the same stores, which acts like a restart of the
  // application; the address decides whether the service can be reached.
  std::unique_ptr<state::ProviderContainer> container(std::string apiUrl) {
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(
        openSubtitlesSettingsProvider.overrideWithValue({standIn.apiKey(), std::move(apiUrl)}));
    return std::make_unique<state::ProviderContainer>(std::move(overrides));
  }
  // The state once the restore after build has run.
  static OsAuthState restored(state::ProviderContainer& c, bool expectUser) {
    c.read(openSubtitlesProvider);
    EXPECT_TRUE(test::processEventsUntil([&] {
      const OsAuthState& s = c.read(openSubtitlesProvider);
      return expectUser ? s.user.has_value() : s.isLoggedIn;
    }));
    return c.read(openSubtitlesProvider);
  }

  test::OpenSubtitlesStandIn standIn;
  // Declared before secure, whose file lies in this directory.
  test::TempDir dir;
  std::shared_ptr<KeyValueStore> prefs = std::make_shared<InMemoryKeyValueStore>();
  std::shared_ptr<SecureStorage> secure = std::make_shared<FileSecureStorage>(dir / "secure.json");
};

TEST_F(OpenSubtitlesAccount, AStoredTokenStartsConnectedEvenWhenTheServiceIsUnreachable) {
  // The token is kept in the secure store and the name in the plain preferences; the restore needs
  // both to show who is connected.
  test::await(secure->write("os_jwt", "jwt-old"));
  test::await(prefs->set("os_username", "alice"));
  auto online = container(standIn.apiUrl());
  EXPECT_FALSE(online->read(openSubtitlesProvider).isLoggedIn) << "the initial state first";
  const OsAuthState withUser = restored(*online, true);
  EXPECT_EQ(withUser.username, "alice");
  EXPECT_EQ(withUser.user->remainingDownloads, 97);
  EXPECT_EQ(withUser.user->vip, true);

  // Starting a server and stopping it yields a well-formed address at which nothing answers any
  // more.
  test::TestHttpServer gone;
  const std::string unreachable = gone.url("/api/v1");
  gone.stop();
  auto offline = container(unreachable);
  const OsAuthState state = restored(*offline, false);
  EXPECT_TRUE(state.isLoggedIn);
  EXPECT_EQ(state.username, "alice");
  EXPECT_FALSE(state.user);
}

TEST_F(OpenSubtitlesAccount, AnonymousDownloadsAreBookedAndSigningOutRestoresTheDefaults) {
  auto c = container(standIn.apiUrl());
  // With no token stored, the restore brings no change that could be awaited, so events run for a
  // fixed 50 ms to let it finish before downloads are booked.
  c->read(openSubtitlesProvider);
  (void)test::processEventsUntil([] { return false; }, std::chrono::milliseconds(50));
  OpenSubtitlesNotifier& account = c->read(openSubtitlesProvider.notifier());
  const DateTime reset = DateTime::utc(2026, 1, 2);
  test::await(account.onDownloadCompleted(0, reset));
  EXPECT_EQ(c->read(openSubtitlesProvider).anonRemaining, 0);
  test::await(account.onDownloadCompleted(3, std::nullopt));
  EXPECT_EQ(c->read(openSubtitlesProvider).anonRemaining, 3);
  // A booking without a reset time keeps the one already known.
  EXPECT_EQ(c->read(openSubtitlesProvider).anonResetTime, reset);
  EXPECT_EQ(prefs->get("os_anon_remaining"), "3");
  // Bringing the anonymous figure to 0 lets the checks below show that login leaves it alone and
  // that logout restores it to 5.
  test::await(account.onDownloadCompleted(0, std::nullopt));

  test::await(account.login("alice", "s3cret"));
  OsAuthState state = c->read(openSubtitlesProvider);
  EXPECT_TRUE(state.isLoggedIn);
  EXPECT_EQ(state.user->allowedDownloads, 20);
  EXPECT_EQ(state.anonRemaining, 0);
  // A connected download updates the account's figures without a request.
  standIn.server.clearRequests();
  test::await(account.onDownloadCompleted(12, std::nullopt));
  EXPECT_EQ(c->read(openSubtitlesProvider).user->remainingDownloads, 12);
  EXPECT_EQ(standIn.server.requestCount(), 0u);

  test::await(account.logout());
  state = c->read(openSubtitlesProvider);
  EXPECT_FALSE(state.isLoggedIn);
  EXPECT_EQ(state.anonRemaining, 5);
  EXPECT_EQ(state.anonAllowed, 5);
  EXPECT_FALSE(state.username);
  EXPECT_FALSE(state.user);

  // A refused login reaches the caller as an exception and leaves the account signed out.
  EXPECT_ANY_THROW(test::await(account.login("alice", "wrong")));
  EXPECT_FALSE(c->read(openSubtitlesProvider).isLoggedIn);
}

}  // namespace
}  // namespace ombrix
