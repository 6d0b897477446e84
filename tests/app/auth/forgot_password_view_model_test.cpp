#include <gtest/gtest.h>

#include "app/auth/auth_field_rules.h"
#include "app/auth/forgot_password_view_model.h"
#include "app/routes/route_presentation.h"
#include "app/routes/routes.h"
#include "providers/auth_cells.h"
#include "runtime/router/router.h"
#include "runtime/state/container.h"
#include "support/backend_fixture.h"

namespace ombrix {
namespace {

using test::await;

TEST(ForgotPasswordRules, PlausibleAddresses) {
  // 252 + 2 = 254 characters, the longest address that passes; one more in front makes 255 and
  // fails.
  const QString at254 = QString(252, 'a') + "@b";
  struct Case {
    QString email;
    bool plausible;
  };
  // U+2003 is an em space: the white-space rule covers Unicode spaces, not only ASCII ones.
  const Case cases[] = {
      {"a@b", true},  // no other rule: a dot is not needed
      {at254, true},    {"a" + at254, false}, {"", false},
      {"@ab", false},   {"ab@", false},       {"a@b@c", false},
      {"a b@c", false}, {"a@b\n", false},     {"a\u2003@b", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isPlausibleResetEmail(c.email), c.plausible) << c.email.toStdString();
}

TEST(ForgotPasswordRoute, TheQueryFillsTheField) {
  RouterConfig config;
  config.routes = ombrixRouteTable();
  config.initialLocation = "/forgot-password";
  Router router(std::move(config));
  // %2B has to come back as a plus sign, not as a space, for such an address to survive the link.
  router.go("/forgot-password?email=a%2Bb%40example.com");
  QVariantMap entry;
  decorateRouteEntry(router.state(), entry);
  EXPECT_EQ(router.state().name, "forgotPassword");
  EXPECT_EQ(entry.value("args").toMap().value("email").toString(), "a+b@example.com");
  router.go("/forgot-password");
  // Emptied first, since a leftover value would hide what the second location adds. Without a
  // query the argument is absent, not an empty string.
  entry.clear();
  decorateRouteEntry(router.state(), entry);
  EXPECT_FALSE(entry.value("args").toMap().value("email").isValid());
}

class ForgotPassword : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    container = std::make_unique<state::ProviderContainer>(
        std::vector<state::ProviderOverride>{standinClientOverride()});
  }
  // The model goes first, because its requestReset callback holds a raw pointer to the container.
  void TearDown() override {
    model.reset();
    container.reset();
    BackendTest::TearDown();
  }
  // Replaces the model of an earlier call, whose reference is then no longer valid. Navigation is
  // recorded in `replaced`, and the language is fixed to "fr" so that it can be recognised in the
  // stored request.
  ForgotPasswordViewModel& open(std::optional<QString> email = std::nullopt) {
    ForgotPasswordServices services;
    state::ProviderContainer* c = container.get();
    services.requestReset = [c](std::string address, std::string locale) {
      return c->read(authProvider.notifier())
          .requestPasswordReset(std::move(address), std::move(locale));
    };
    services.replace = [this](const std::string& location) { replaced.push_back(location); };
    services.languageCode = [] { return std::string("fr"); };
    model = std::make_unique<ForgotPasswordViewModel>(std::move(services), email);
    return *model;
  }

  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<ForgotPasswordViewModel> model;
  std::vector<std::string> replaced;
};

TEST_F(ForgotPassword, SendsOneRequestAndShowsTheSentFace) {
  ForgotPasswordViewModel& m = open(QString("ada@example.com"));
  EXPECT_EQ(m.initialEmail(), "ada@example.com");
  int messageFocus = 0;
  QObject::connect(&m, &ForgotPasswordViewModel::focusMessage, [&] { ++messageFocus; });
  // The delay keeps the first request open long enough for the second press to overlap it.
  backend->script("POST", "/auth/password-reset/request",
                  {.delay = std::chrono::milliseconds(150), .times = 1});
  // The task runs up to its first wait as soon as it is called, so submitting() is true before
  // anything is awaited.
  auto first = m.submitNow("  ada@example.com ");
  EXPECT_TRUE(m.submitting());
  await(m.submitNow("ada@example.com"));  // a second press while the first runs
  await(std::move(first));
  EXPECT_EQ(backend->count("POST", "/auth/password-reset/request"), 1u);
  // The backend's own table shows what was sent: one row, with the address trimmed.
  const auto requests = backend->db().query("SELECT email, locale FROM password_reset_requests");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0][0].text, "ada@example.com");
  EXPECT_EQ(requests[0][1].text, "fr");
  EXPECT_TRUE(m.sent());
  EXPECT_FALSE(m.submitting());
  EXPECT_EQ(m.failureText(), "");
  EXPECT_EQ(messageFocus, 1);
  m.back();
  EXPECT_EQ(replaced, std::vector<std::string>{"/login"});
}

TEST_F(ForgotPassword, ImplausibleAddressesNeverReachTheBackend) {
  ForgotPasswordViewModel& m = open();
  EXPECT_EQ(m.initialEmail(), "");
  int emailFocus = 0;
  QObject::connect(&m, &ForgotPasswordViewModel::focusEmail, [&] { ++emailFocus; });
  // The last entry is blank and gets the same text as a malformed address. Each of the five
  // attempts asks for the focus once.
  for (const char* email : {"@ada.com", "ada@", "a@b@c", "a b@c.com", "   "}) {
    await(m.submitNow(email));
    EXPECT_EQ(m.emailError(), "Please enter a valid email address") << email;
  }
  EXPECT_EQ(emailFocus, 5);
  EXPECT_EQ(backend->count("POST", "/auth/password-reset/request"), 0u);
  m.edited();
  EXPECT_EQ(m.emailError(), "");
}

TEST_F(ForgotPassword, FailuresEndInOneOfThreeTexts) {
  ForgotPasswordViewModel& m = open();
  struct Case {
    standin::Fault fault;
    const char* text;
  };
  const Case cases[] = {
      {{.status = 429, .times = 1}, "Too many requests from this connection. Try again later."},
      {{.status = 503, .times = 1}, "Password reset is temporarily unavailable. Try again later."},
      {{.status = 500, .times = 1},
       "We couldn't send the request. Check your connection and try again."},
      {{.drop = true, .times = 1},
       "We couldn't send the request. Check your connection and try again."},
  };
  // Each fault is used up by one request (`times = 1`), so the cases do not affect one another.
  // 429 and 503 have a text of their own; a 500 and a dropped connection share the third.
  for (const Case& c : cases) {
    backend->script("POST", "/auth/password-reset/request", c.fault);
    await(m.submitNow("ada@example.com"));
    EXPECT_EQ(m.failureText(), c.text);
    EXPECT_FALSE(m.sent());
    EXPECT_FALSE(m.submitting());
  }
  m.edited();  // typing hides the notice at once
  EXPECT_EQ(m.failureText(), "");
}

TEST_F(ForgotPassword, AResultAfterTheScreenWentIsDropped) {
  ForgotPasswordViewModel& m = open();
  backend->script("POST", "/auth/password-reset/request",
                  {.delay = std::chrono::milliseconds(100), .times = 1});
  auto running = m.submitNow("ada@example.com");
  // Destroys the model while its coroutine is suspended in the request. The container stays, so
  // the request itself can finish.
  model.reset();
  // The answer arrives and is dropped: the run ends quietly and nothing of
  // the gone screen (its face, its navigation) is touched.
  EXPECT_NO_THROW(await(std::move(running)));
  EXPECT_EQ(backend->count("POST", "/auth/password-reset/request"), 1u);
  // Shows that the answer did come in; otherwise the empty `replaced` list would prove nothing.
  EXPECT_EQ(answers->count("/auth/password-reset/request"), 1u);
  EXPECT_TRUE(replaced.empty());
}

}  // namespace
}  // namespace ombrix
