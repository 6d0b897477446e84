#include <gtest/gtest.h>

#include "providers/account_cells.h"
#include "providers/auth_cells.h"
#include "runtime/state/container.h"
#include "support/backend_fixture.h"

namespace ombrix {
namespace {

using test::await;

class AuthNotifierTest : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    // The override reads the backend's address when it is made, so the base SetUp must have
    // started the backend by now.
    container = std::make_unique<state::ProviderContainer>(
        std::vector<state::ProviderOverride>{standinClientOverride()});
  }
  void TearDown() override {
    // The container goes first because its cells may still use the client and the storage that the
    // base TearDown takes away.
    container.reset();
    BackendTest::TearDown();
  }
  AuthNotifier& auth() { return container->read(authProvider.notifier()); }
  // Returns a copy of the moment, so it is called again after an action to see the new state.
  AuthState state() { return container->read(authProvider); }

  std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(AuthNotifierTest, SignInStoresTheSessionAndTheUser) {
  existingAccount("ada@example.com");
  // The address is typed in mixed case but matches the account, and the user comes back with the
  // lower-case form.
  await(auth().login("ADA@example.com", "correct horse"));
  EXPECT_EQ(state().status, AuthStatus::authenticated);
  ASSERT_TRUE(state().user);
  EXPECT_EQ(state().user->email, "ada@example.com");
  EXPECT_TRUE(StartupCache::hasTokens());
  EXPECT_EQ(accountOwnerFromAccessToken(await(TokenStorage::getAccessToken())), state().user->id);
  // api() is a different client from the one in the container, so this works only because the
  // token went into the shared storage.
  EXPECT_EQ(await(api().get("/settings")).json()["email"], "ada@example.com");
}

TEST_F(AuthNotifierTest, SignInFailuresByStatus) {
  existingAccount("ada@example.com");
  await(auth().login("ada@example.com", "wrong password"));
  EXPECT_EQ(state().status, AuthStatus::unauthenticated);
  EXPECT_EQ(state().loginFailure, LoginFailure::credentials);

  struct Case {
    int status;
    LoginFailure failure;
  };
  for (const Case c : {Case{429, LoginFailure::rateLimited}, Case{500, LoginFailure::unavailable},
                       Case{503, LoginFailure::unavailable}}) {
    // One scripted answer per round, so a status cannot leak into the next one.
    backend->script("POST", "/auth/login", {.status = c.status, .times = 1});
    await(auth().login("ada@example.com", "correct horse"));
    EXPECT_EQ(state().loginFailure, c.failure) << c.status;
  }
  // A dropped connection brings no status at all, which is reported apart from the 5xx answers.
  backend->script("POST", "/auth/login", {.drop = true, .times = 1});
  await(auth().login("ada@example.com", "correct horse"));
  EXPECT_EQ(state().loginFailure, LoginFailure::network);
  auth().clearError();
  // Comparing the whole state shows that clearing the error leaves neither a failure nor a user
  // behind.
  EXPECT_EQ(state(), AuthState{AuthStatus::unauthenticated});
}

TEST_F(AuthNotifierTest, SignUpFailuresByStatus) {
  // This first registration takes the address, so repeating it after signing out fails as taken.
  await(auth().register_("new@example.com", "long enough", "fr"));
  EXPECT_EQ(state().status, AuthStatus::authenticated);
  await(auth().logout());

  await(auth().register_("new@example.com", "long enough", "fr"));
  EXPECT_EQ(state().registrationFailure, RegistrationFailure::emailTaken);
  await(auth().register_("other@example.com", "short", "fr"));
  EXPECT_EQ(state().registrationFailure, RegistrationFailure::rejected);
  struct Case {
    int status;
    RegistrationFailure failure;
  };
  // 403 and 503 both read as unavailable, and only 429 is told apart as rate limiting.
  for (const Case c :
       {Case{403, RegistrationFailure::unavailable}, Case{503, RegistrationFailure::unavailable},
        Case{429, RegistrationFailure::rateLimited}}) {
    backend->script("POST", "/auth/register", {.status = c.status, .times = 1});
    await(auth().register_("third@example.com", "long enough", "fr"));
    EXPECT_EQ(state().registrationFailure, c.failure) << c.status;
    EXPECT_EQ(state().status, AuthStatus::unauthenticated);
  }
}

TEST_F(AuthNotifierTest, SignOutDropsEverythingOfTheAccount) {
  await(auth().register_("ada@example.com", "correct horse", "en"));
  // A queued write and a preference stand for data of the account that must not reach whoever
  // signs in next.
  await(
      MutationQueue::enqueue({"m1", "POST", "/history", std::nullopt, DateTime::systemNow(), {}}));
  await(TokenStorage::setPref("theme_mode", "dark"));
  const std::string deviceId = await(TokenStorage::getOrCreateDeviceId());

  await(auth().logout());
  EXPECT_EQ(state(), AuthState{AuthStatus::unauthenticated});
  EXPECT_TRUE(await(MutationQueue::all()).empty());
  EXPECT_EQ(await(TokenStorage::getPref("theme_mode")), std::nullopt);
  EXPECT_EQ(await(TokenStorage::getAccessToken()), std::nullopt);
  EXPECT_FALSE(StartupCache::hasTokens());
  // The device id is the one value that outlives the sign-out, as it belongs to the installation
  // and not to the account.
  EXPECT_EQ(await(TokenStorage::getOrCreateDeviceId()), deviceId);
}

TEST_F(AuthNotifierTest, BookkeepingFailureDoesNotFailTheSignIn) {
  existingAccount("ada@example.com");
  AuthSessionHooks::instance().reconcileLocalAccount = [](const User&) -> QCoro::Task<void> {
    throw std::runtime_error("disk full");
    // Never reached, but it makes the lambda a coroutine, so the exception comes out of the
    // awaited task and not out of the call itself.
    co_return;
  };
  await(auth().login("ada@example.com", "correct horse"));
  EXPECT_EQ(state().status, AuthStatus::authenticated);
}

TEST_F(AuthNotifierTest, SignOutEverywhereAndAccountDeletion) {
  await(auth().register_("ada@example.com", "correct horse", "en"));
  // A wrong password makes the deletion throw and leaves the session signed in.
  EXPECT_THROW(await(auth().deleteAccount("wrong")), http::HttpException);
  EXPECT_EQ(state().status, AuthStatus::authenticated);

  // With the connection dropped the backend confirms nothing, yet this device must still end up
  // signed out.
  backend->script("POST", "/auth/logout-all", {.drop = true});
  await(auth().logoutAllDevices());
  EXPECT_EQ(state().status, AuthStatus::unauthenticated);

  backend->clearScripts();
  await(auth().login("ada@example.com", "correct horse"));
  await(auth().deleteAccount("correct horse"));
  EXPECT_EQ(state().status, AuthStatus::unauthenticated);
  // The same password worked a moment ago, so a credentials failure now shows that the account is
  // gone.
  await(auth().login("ada@example.com", "correct horse"));
  EXPECT_EQ(state().loginFailure, LoginFailure::credentials);
}

TEST_F(AuthNotifierTest, PasswordResetFailuresByStatus) {
  await(auth().requestPasswordReset("ada@example.com", "en"));
  struct Case {
    int status;
    PasswordResetRequestFailure failure;
  };
  // Here 500 maps to network, unlike in sign-in, where it maps to unavailable.
  for (const Case c : {Case{429, PasswordResetRequestFailure::rateLimited},
                       Case{503, PasswordResetRequestFailure::unavailable},
                       Case{500, PasswordResetRequestFailure::network}}) {
    backend->script("POST", "/auth/password-reset/request", {.status = c.status, .times = 1});
    try {
      await(auth().requestPasswordReset("ada@example.com", "en"));
      // FAIL leaves the test at once, so a round that throws nothing also ends the rounds after
      // it.
      FAIL() << c.status;
    } catch (const PasswordResetRequestException& e) {
      EXPECT_EQ(e.failure(), c.failure) << c.status;
    }
  }
}

TEST_F(AuthNotifierTest, ProactiveRefreshOnlyNearExpiry) {
  await(auth().register_("ada@example.com", "correct horse", "en"));
  const std::string id = state().user->id;
  // Swaps in an access token with the given lifetime and keeps the stored refresh token, so one
  // must already be stored.
  auto useToken = [&](std::chrono::seconds lifetime) {
    auto refresh = await(TokenStorage::getRefreshToken());
    await(TokenStorage::saveTokens(backend->issueAccessToken(id, 0, lifetime), *refresh));
  };
  // With 600 seconds left no refresh is sent, and with 240 left exactly one is, so the limit lies
  // between the two. The result is true in both cases because the session stays usable.
  useToken(std::chrono::seconds(600));
  EXPECT_TRUE(await(auth().proactivelyRefreshIfNeeded()));
  EXPECT_EQ(backend->count("POST", "/auth/refresh"), 0u);
  useToken(std::chrono::seconds(240));
  EXPECT_TRUE(await(auth().proactivelyRefreshIfNeeded()));
  EXPECT_EQ(backend->count("POST", "/auth/refresh"), 1u);

  // A refresh refused with 401 ends the session, so the call returns false and the state turns
  // unauthenticated.
  backend->script("POST", "/auth/refresh", {.status = 401});
  useToken(std::chrono::seconds(10));
  EXPECT_FALSE(await(auth().proactivelyRefreshIfNeeded()));
  EXPECT_EQ(state().status, AuthStatus::unauthenticated);
}

TEST_F(AuthNotifierTest, AccountEmailFallsBackToSettings) {
  // signUp stores tokens without going through the notifier, so the state has to be told
  // separately.
  signUp("ada@example.com");
  await(auth().setAuthenticated());
  EXPECT_EQ(await(container->read(accountEmailProvider.future())), "ada@example.com");
  // With no backend to ask, the recomputed cell gives no value instead of an error. The base
  // TearDown calls stop again, so stop has to allow a second call.
  backend->stop();
  container->invalidate(accountEmailProvider);
  EXPECT_EQ(await(container->read(accountEmailProvider.future())), std::nullopt);
}

TEST_F(AuthNotifierTest, EmailPreferencesFollowTheSignedInUser) {
  // Signed out, the cell answers with nothing and sends no request.
  EXPECT_EQ(await(container->read(emailPreferencesProvider.future())), std::nullopt);
  EXPECT_EQ(backend->count("GET", "/account/email/preferences"), 0u);
  await(auth().register_("ada@example.com", "correct horse", "en"));
  // The cell was already read once and is not invalidated here, so it must follow the change of
  // user by itself.
  EXPECT_EQ(await(container->read(emailPreferencesProvider.future())), EmailPreferences{});
  // A 404 reads as having no preferences, while the 500 below is passed on as an error.
  backend->script("GET", "/account/email/preferences", {.status = 404});
  container->invalidate(emailPreferencesProvider);
  EXPECT_EQ(await(container->read(emailPreferencesProvider.future())), std::nullopt);
  backend->script("GET", "/account/email/preferences", {.status = 500});
  container->invalidate(emailPreferencesProvider);
  EXPECT_THROW(await(container->read(emailPreferencesProvider.future())), http::HttpException);
  // Only a JSON boolean counts, so the string "true" reads as not verified.
  EXPECT_FALSE(EmailPreferences::fromJson({{"email_verified", "true"}}).emailVerified);
  EXPECT_TRUE(EmailPreferences::fromJson({{"email_verified", true}}).emailVerified);
}

}  // namespace
}  // namespace ombrix
