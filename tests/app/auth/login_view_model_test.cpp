#include <gtest/gtest.h>

#include "app/auth/auth_field_rules.h"
#include "app/auth/login_view_model.h"
#include "providers/auth_cells.h"
#include "runtime/state/container.h"
#include "support/backend_fixture.h"

namespace ombrix {
namespace {

using test::await;

TEST(LoginFieldRules, LocalChecksByMode) {
  const QString at254 = QString(242, 'a') + "@example.com";  // 254 code units
  const QString at255 = "a" + at254;
  const QString astral = QString::fromUcs4(U"\U0001F600");  // one code point, two units
  struct Case {
    QString email, password;
    bool signup;
    std::optional<AuthFieldError> emailError, passwordError;
  };
  using E = AuthFieldError;
  // Sign-up passwords are measured in code points. Seven astral characters are 14 units, which
  // would pass a count of units, yet fail as 7 points; 128 of them are 256 units and still pass.
  // Addresses are bounded at 254 units, and only in sign-up.
  const Case cases[] = {
      {"", "", false, E::allFieldsRequired, E::allFieldsRequired},
      {"ada@example", "x", false, E::invalidEmail, std::nullopt},  // no dot after the at sign
      {"ada lovelace@example.com", "x", false, E::invalidEmail, std::nullopt},
      {"ada@@example.com", "x", false, E::invalidEmail, std::nullopt},
      {"ada@example.com\u00A0x", "x", false, E::invalidEmail, std::nullopt},  // no-break space
      {"ada@example.", "x", false, E::invalidEmail, std::nullopt},
      {at255, "x", false, std::nullopt, std::nullopt},  // sign-in bounds no length
      {at254, "12345678", true, std::nullopt, std::nullopt},
      {at255, "12345678", true, E::invalidEmail, std::nullopt},
      {"a@b.co", "1234567", true, std::nullopt, E::passwordLength},
      {"a@b.co", QString(128, 'p'), true, std::nullopt, std::nullopt},
      {"a@b.co", QString(129, 'p'), true, std::nullopt, E::passwordLength},
      {"a@b.co", astral.repeated(8), true, std::nullopt, std::nullopt},  // 16 units, 8 points
      {"a@b.co", astral.repeated(7), true, std::nullopt, E::passwordLength},
      {"a@b.co", astral.repeated(128), true, std::nullopt, std::nullopt},
      {"a@b.co", "       ", false, std::nullopt, std::nullopt},  // spaces are a password
  };
  for (const Case& c : cases) {
    const LoginFieldErrors errors = checkLoginFields(c.email, c.password, c.signup);
    // Cut to 40 characters because the longest addresses here would flood the message with 255.
    EXPECT_EQ(errors.email, c.emailError)
        << c.email.left(40).toStdString() << " signup=" << c.signup;
    EXPECT_EQ(errors.password, c.passwordError) << c.password.size() << " signup=" << c.signup;
  }
  EXPECT_EQ(authFieldErrorText(E::allFieldsRequired), "All fields are required");
  EXPECT_EQ(authFieldErrorText(E::invalidEmail), "Please enter a valid email address");
  EXPECT_EQ(authFieldErrorText(E::passwordLength), "8 to 128 characters");
}

class LoginScreen : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    container = std::make_unique<state::ProviderContainer>(
        std::vector<state::ProviderOverride>{standinClientOverride()});
  }
  // The model is built on a reference to the container, so it has to go first.
  void TearDown() override {
    model.reset();
    container.reset();
    BackendTest::TearDown();
  }
  // A later call destroys the model of the earlier one, while container and auth state stay. A
  // test can thus leave a page and come back to the state the application would still hold.
  LoginViewModel& open(bool signup) {
    LoginScreenServices services;
    // A coroutine lambda reads its captures from the closure object, not from its own frame, so
    // the closure must live until the ping is over. It does so inside the services handed to the
    // model.
    services.reachable = [this]() -> QCoro::Task<bool> {
      ++pings;
      const bool ok = co_await HealthService::ping();
      co_return ok;
    };
    services.go = [this](const std::string& location) { visited.push_back(location); };
    services.commitAutofill = [this] { ++autofillCommits; };
    services.languageTag = [] { return std::string("pt-BR"); };
    model = std::make_unique<LoginViewModel>(*container, std::move(services), signup);
    return *model;
  }
  AuthState auth() { return container->read(authProvider); }
  // Navigation may follow only after submitNow has finished, so it is awaited separately. On a
  // time-out the ASSERT fails the test but returns from this helper alone.
  void awaitVisit() {
    ASSERT_TRUE(
        test::processEventsUntil([&] { return !visited.empty(); }, std::chrono::seconds(5)));
  }

  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<LoginViewModel> model;
  std::vector<std::string> visited;
  int pings = 0;
  int autofillCommits = 0;
};

TEST_F(LoginScreen, SignUpSignOutAndSignInRound) {
  LoginViewModel& signup = open(true);
  EXPECT_EQ(signup.title(), "Create your account");
  EXPECT_EQ(signup.subtitle(), "Watch your own channels, movies and series in Ombrix.");
  EXPECT_EQ(signup.submitLabel(), "Create my free account");
  EXPECT_EQ(signup.passwordHelper(), "8 to 128 characters");
  EXPECT_EQ(signup.emailAutofillHint(), "email");
  EXPECT_EQ(signup.passwordAutofillHint(), "newPassword");

  // White space around the address is dropped, while the spaces in and around the password belong
  // to it; the sign-in further down repeats them to prove it.
  await(signup.submitNow("  Ada@Example.com \n", " pass word "));
  EXPECT_FALSE(signup.submitting());
  EXPECT_EQ(auth().status, AuthStatus::authenticated);
  awaitVisit();
  EXPECT_EQ(visited, std::vector<std::string>{"/onboarding"});
  EXPECT_EQ(autofillCommits, 1);
  EXPECT_EQ(pings, 0);  // sign-up asks the backend directly
  // The address trimmed (the stand-in lowers it), the language tag sent.
  const auto users = backend->db().query("SELECT email, locale FROM users");
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0][0].text, "ada@example.com");
  EXPECT_EQ(users[0][1].text, "pt-BR");

  await(container->read(authProvider.notifier()).logout());
  EXPECT_EQ(auth().status, AuthStatus::unauthenticated);

  // Emptied so that awaitVisit() waits for the new navigation instead of returning at the old
  // entry. The open() that follows destroys the sign-up model, so `signup` must not be used after
  // it.
  visited.clear();
  LoginViewModel& signin = open(false);
  EXPECT_EQ(signin.title(), "Welcome back");
  EXPECT_EQ(signin.subtitle(), "");
  EXPECT_EQ(signin.submitLabel(), "Log in");
  EXPECT_EQ(signin.emailAutofillHint(), "username");
  // The password was stored as typed, spaces included.
  await(signin.submitNow("ada@example.com", " pass word "));
  EXPECT_EQ(auth().status, AuthStatus::authenticated);
  awaitVisit();
  EXPECT_EQ(visited, std::vector<std::string>{"/profiles"});
  // Still the 1 from the sign-up: signing in commits no autofill. Unlike sign-up it does ping,
  // once.
  EXPECT_EQ(autofillCommits, 1);
  EXPECT_EQ(pings, 1);
}

TEST_F(LoginScreen, LocalErrorsStayLocalAndMoveTheFocus) {
  LoginViewModel& m = open(true);
  int emailFocus = 0, passwordFocus = 0;
  QObject::connect(&m, &LoginViewModel::focusEmail, [&] { ++emailFocus; });
  QObject::connect(&m, &LoginViewModel::focusPassword, [&] { ++passwordFocus; });
  // Both fields are wrong, but the focus goes to the email field alone: the password counter
  // reaches 1 only with the next submission.
  await(m.submitNow("nobody@nowhere", "short"));
  EXPECT_EQ(m.emailError(), "Please enter a valid email address");
  EXPECT_EQ(m.passwordError(), "8 to 128 characters");
  EXPECT_EQ(emailFocus, 1);
  // An empty password is reported as missing, not as too short, and the corrected address loses
  // its error.
  await(m.submitNow("nobody@nowhere.org", ""));
  EXPECT_EQ(m.emailError(), "");
  EXPECT_EQ(m.passwordError(), "All fields are required");
  EXPECT_EQ(passwordFocus, 1);
  m.passwordEdited();
  EXPECT_EQ(m.passwordError(), "");
  EXPECT_EQ(backend->count("POST", "/auth/register"), 0u);
}

TEST_F(LoginScreen, UnreachableBackendBlocksSignInWithRetry) {
  LoginViewModel& m = open(false);
  // Without `times` the fault is not limited to one request. The ping comes before the login
  // request, so its failure ends the submission with no credentials sent.
  backend->script("GET", "/health", {.status = 503});
  await(m.submitNow("ada@example.com", "whatever"));
  EXPECT_TRUE(m.backendUnreachable());
  EXPECT_FALSE(m.submitting());
  EXPECT_EQ(m.notice(), "We couldn't send the request. Check your connection and try again.");
  EXPECT_EQ(m.submitLabel(), "Retry");
  EXPECT_EQ(backend->count("POST", "/auth/login"), 0u);
  // The toggle forgets the flag; so does the next submission.
  m.toggleMode();
  EXPECT_FALSE(m.backendUnreachable());
  EXPECT_EQ(m.submitLabel(), "Create my free account");
}

TEST_F(LoginScreen, SignInFailuresShowInWords) {
  existingAccount("ada@example.com");
  LoginViewModel& m = open(false);

  // Wrong credentials are shown at the password field, not as a general notice. They concern the
  // pair, so editing the address clears them as well.
  await(m.submitNow("ada@example.com", "wrong password"));
  EXPECT_EQ(m.passwordError(), "The email or password is incorrect.");
  EXPECT_EQ(m.notice(), "");
  m.emailEdited();  // typing clears the account failure
  EXPECT_EQ(m.passwordError(), "");

  struct Case {
    standin::Fault fault;
    const char* notice;
    const char* label;
  };
  // The button turns to "Retry" where no answer came at all. A 429 or 503 is an answer, and the
  // normal label stays.
  const Case cases[] = {
      {{.status = 429, .times = 1},
       "Too many requests from this connection. Try again later.",
       "Log in"},
      {{.status = 503, .times = 1},
       "Our servers are having trouble. Please try again in a few minutes.",
       "Log in"},
      {{.drop = true, .times = 1},
       "You appear to be offline. Check your connection and try again.",
       "Retry"},
  };
  // The fault is scripted for the login request alone, so the ping before it passes and the notice
  // comes from the login itself.
  for (const Case& c : cases) {
    backend->script("POST", "/auth/login", c.fault);
    await(m.submitNow("ada@example.com", "correct horse"));
    EXPECT_EQ(m.notice(), c.notice);
    EXPECT_EQ(m.submitLabel(), c.label);
  }
  // A sign-in failure is not shown in sign-up mode.
  m.toggleMode();
  EXPECT_EQ(m.notice(), "");
  EXPECT_TRUE(visited.empty());
}

TEST_F(LoginScreen, SignUpFailuresAndTheTakenAddressConflict) {
  existingAccount("ada@example.com");
  LoginViewModel& m = open(true);

  struct Case {
    standin::Fault fault;
    const char* notice;
    const char* label;
  };
  // The same faults read differently than at sign-in: a 503 speaks of account creation, a dropped
  // connection of the request that could not be sent.
  const Case cases[] = {
      {{.drop = true, .times = 1},
       "We couldn't send the request. Check your connection and try again.",
       "Retry"},
      {{.status = 429, .times = 1},
       "Too many requests from this connection. Try again later.",
       "Create my free account"},
      {{.status = 503, .times = 1},
       "Account creation is temporarily unavailable. Try again later.",
       "Create my free account"},
      {{.status = 422, .times = 1},
       "We couldn't create your account. Try again.",
       "Create my free account"},
  };
  // None of these failures may offer the conflict actions, which are meant for an address that is
  // already taken.
  for (const Case& c : cases) {
    backend->script("POST", "/auth/register", c.fault);
    await(m.submitNow("new@example.com", "long enough"));
    EXPECT_EQ(m.notice(), c.notice);
    EXPECT_EQ(m.submitLabel(), c.label);
    EXPECT_FALSE(m.showConflictActions());
  }

  await(m.submitNow("ada@example.com", "long enough"));
  EXPECT_EQ(m.emailError(), "This email already has an Ombrix account.");
  EXPECT_TRUE(m.showConflictActions());
  EXPECT_EQ(m.notice(), "");
  int cleared = 0, passwordFocus = 0;
  // Connected only now, so focus moves of the earlier submissions are not counted.
  QObject::connect(&m, &LoginViewModel::clearPassword, [&] { ++cleared; });
  QObject::connect(&m, &LoginViewModel::focusPassword, [&] { ++passwordFocus; });
  // Leads from the conflict to signing in with the existing account: the password meant for a new
  // account is cleared and its field gets the focus. The failure must leave the shared auth state
  // too, since a later model would read it from there.
  m.toggleMode(true);
  EXPECT_FALSE(m.signup());
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(passwordFocus, 1);
  EXPECT_EQ(m.emailError(), "");
  EXPECT_FALSE(auth().registrationFailure);
}

TEST_F(LoginScreen, ForgotPasswordCarriesTheTrimmedAddress) {
  LoginViewModel& m = open(false);
  // A plus sign has to go out as %2B, because a bare + in a query can be read back as a space. A
  // blank address leaves the query out altogether.
  m.openPasswordReset("  a+b@example.com ");
  m.openPasswordReset("   ");
  EXPECT_EQ(visited, (std::vector<std::string>{"/forgot-password?email=a%2Bb%40example.com",
                                               "/forgot-password"}));
}

TEST_F(LoginScreen, BackFromTheResetPageShowsNoStaleFailure) {
  existingAccount("ada@example.com");
  LoginViewModel& first = open(false);
  await(first.submitNow("ada@example.com", "wrong password"));
  ASSERT_EQ(first.passwordError(), "The email or password is incorrect.");
  // The first failure was shown at the password field; this one produces the other kind, a notice,
  // so both places can be checked for leftovers.
  backend->script("POST", "/auth/login", {.status = 503, .times = 1});
  await(first.submitNow("ada@example.com", "wrong password"));
  ASSERT_NE(first.notice(), "");

  // Only the model is replaced from here on. The container keeps its auth state, so a failure
  // still stored there would reappear on the new page.
  first.openPasswordReset("ada@example.com");
  // "Back to login" opens a fresh sign-in page with empty fields.
  LoginViewModel& back = open(false);
  EXPECT_EQ(back.passwordError(), "");
  EXPECT_EQ(back.emailError(), "");
  EXPECT_EQ(back.notice(), "");
  EXPECT_FALSE(auth().loginFailure);
}

TEST_F(LoginScreen, ASecondSubmitWhileSubmittingIsIgnored) {
  LoginViewModel& m = open(true);
  // The 200 ms delay keeps the first registration running during the second call, which has to
  // return without sending anything; a second request would raise the count to 2.
  backend->script("POST", "/auth/register", {.delay = std::chrono::milliseconds(200), .times = 1});
  auto first = m.submitNow("one@example.com", "long enough");
  EXPECT_TRUE(m.submitting());
  await(m.submitNow("one@example.com", "long enough"));
  await(std::move(first));
  EXPECT_EQ(backend->count("POST", "/auth/register"), 1u);
}

}  // namespace
}  // namespace ombrix
