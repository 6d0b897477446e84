#include <gtest/gtest.h>

#include "app/settings/email_preferences_section.h"
#include "backend/routes.h"
#include "providers/account_cells.h"
#include "providers/api_cells.h"
#include "providers/auth_cells.h"
#include "runtime/platform/app_lifecycle_tracker.h"
#include "support/backend_fixture.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::await;
using Value = state::AsyncValue<std::optional<EmailPreferences>>;
using D = EmailPreferencesDisplay;

TEST(EmailPreferenceRows, RowsByStateAndDisplay) {
  const auto loaded = [](bool verified, bool consent, bool enabled = true) {
    return Value::data(EmailPreferences{verified, consent, enabled});
  };
  struct Case {
    const char* name;
    Value value;
    D display;
    EmailPreferenceRows rows;
  };
  using S = EmailSectionState;
  const std::vector<Case> cases = {
      {"loading", Value::loading(), D::preferences, {.state = S::loading}},
      {"failed",
       Value::error(std::make_exception_ptr(std::runtime_error("x"))),
       D::verification,
       {.state = S::failed}},
      {"no record", Value::data(std::nullopt), D::preferences, {.state = S::hidden}},
      {"verification off", loaded(true, true, false), D::verification, {.state = S::hidden}},
      {"verified, verification",
       loaded(true, true),
       D::verification,
       {.state = S::shown,
        .verifiedRow = true,
        .consent = true,
        .consentEnabled = true,
        .verified = true}},
      {"unverified, verification",
       loaded(false, false),
       D::verification,
       {.state = S::shown, .verifyRow = true}},
      {"unverified, preferences",
       loaded(false, false),
       D::preferences,
       {.state = S::shown, .verifyFirstRow = true, .consentRow = true}},
      {"verified, preferences",
       loaded(true, false),
       D::preferences,
       {.state = S::shown, .consentRow = true, .consentEnabled = true, .verified = true}},
      // A refresh keeps the rows of the last answer.
      {"refreshing",
       loaded(true, true).asLoading(false),
       D::preferences,
       {.state = S::shown,
        .consentRow = true,
        .consent = true,
        .consentEnabled = true,
        .verified = true}},
  };
  for (const Case& c : cases) EXPECT_EQ(emailPreferenceRows(c.value, c.display), c.rows) << c.name;
}

// A signed-in account on the stand-in, which can send verification mails.
class EmailPreferencesTest : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    standin::setEmailVerificationEnabled(backend->db(), true);
    container = std::make_unique<state::ProviderContainer>(
        std::vector<state::ProviderOverride>{standinClientOverride()});
    await(container->read(authProvider.notifier())
              .register_("ada@example.com", "correct horse", "en"));
    userId = container->read(authProvider).user->id;
  }
  void TearDown() override {
    container.reset();
    BackendTest::TearDown();
  }

  std::unique_ptr<EmailPreferencesSection> section(D display) {
    EmailPreferencesServices s;
    s.container = container.get();
    s.lifecycle = &lifecycle;
    s.showSnackBar = [this](const QString& text) { snacks.push_back(text); };
    s.push = [this](const std::string& location) { pushed.push_back(location); };
    auto model = std::make_unique<EmailPreferencesSection>(std::move(s), display);
    settle(*model);
    return model;
  }
  // Until the cell has its answer and no write runs.
  void settle(EmailPreferencesSection& model) {
    ASSERT_TRUE(test::processEventsUntil([&] {
      const auto value = container->read(emailPreferencesProvider);
      return !value.isLoading() && !model.saving() &&
             model.rows().state != EmailSectionState::loading;
    }));
  }
  size_t gets() { return backend->count("GET", "/account/email/preferences"); }

  std::unique_ptr<state::ProviderContainer> container;
  AppLifecycleTracker lifecycle{AppLifecycleState::resumed};
  std::string userId;
  std::vector<QString> snacks;
  std::vector<std::string> pushed;
};

TEST_F(EmailPreferencesTest, UnverifiedPreferencesLeadToTheVerificationRow) {
  auto model = section(D::preferences);
  EXPECT_TRUE(model->verifyFirstRow());
  EXPECT_TRUE(model->consentRow());
  EXPECT_FALSE(model->consentEnabled());
  EXPECT_EQ(model->consentSubtitle(), "Verify your email before subscribing.");
  model->setConsent(true);  // the toggle is disabled: nothing is sent
  EXPECT_EQ(backend->count("PUT", "/account/email/preferences"), 0u);
  model->openVerification();
  EXPECT_EQ(pushed, std::vector<std::string>{"/settings/account?setting=account-email"});
}

TEST_F(EmailPreferencesTest, VerificationRowSendsTheLinkThenShowsVerifiedAfterResume) {
  auto model = section(D::verification);
  EXPECT_TRUE(model->verifyRow());
  EXPECT_FALSE(model->consentRow());
  await(model->save(std::nullopt));
  EXPECT_EQ(backend->count("POST", "/account/email/verification"), 1u);
  EXPECT_EQ(snacks, std::vector<QString>{"Verification email sent. Check your inbox."});

  // Verified in the mail program; back in the foreground the rows refresh.
  settle(*model);  // the fetch that follows the write
  ASSERT_TRUE(standin::markEmailVerified(backend->db(), userId));
  const size_t before = gets();
  lifecycle.notifyLifecycle(AppLifecycleState::paused);
  lifecycle.notifyLifecycle(AppLifecycleState::resumed);
  ASSERT_TRUE(test::processEventsUntil([&] { return model->verifiedRow(); }));
  EXPECT_EQ(gets(), before + 1);
  EXPECT_FALSE(model->verifyRow());
  EXPECT_FALSE(model->consentRow());
}

TEST_F(EmailPreferencesTest, ConsentShowsOnlyWhatTheServerAnswered) {
  ASSERT_TRUE(standin::markEmailVerified(backend->db(), userId));
  auto model = section(D::preferences);
  ASSERT_TRUE(model->consentEnabled());
  EXPECT_EQ(model->consentSubtitle(), "Receive tips and Ombrix news. Unsubscribe anytime.");

  backend->clearCalls();
  model->setConsent(true);
  EXPECT_TRUE(model->saving());
  EXPECT_FALSE(model->consent());  // no optimistic change
  model->setConsent(false);        // dropped while saving
  ASSERT_TRUE(test::processEventsUntil([&] { return model->consent() && !model->saving(); }));
  // One PUT, whose body held only the consent (the stand-in refuses any other member).
  EXPECT_EQ(backend->count("PUT", "/account/email/preferences"), 1u);
  EXPECT_TRUE(snacks.empty());

  backend->script("PUT", "/account/email/preferences", {.status = 500, .times = 1});
  await(model->save(false));
  EXPECT_EQ(snacks, std::vector<QString>{"Could not update email preferences. Try again."});
  EXPECT_TRUE(model->consent());
  EXPECT_FALSE(model->saving());
}

TEST_F(EmailPreferencesTest, MissingRecordHidesAndAFailedFetchOffersRetry) {
  backend->script("GET", "/account/email/preferences", {.status = 404, .times = 1});
  auto model = section(D::preferences);
  EXPECT_EQ(model->state(), EmailPreferencesSection::State::Hidden);

  backend->script("GET", "/account/email/preferences", {.status = 500, .times = 1});
  model->retry();
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return model->state() == EmailPreferencesSection::State::Failed; }));
  model->retry();
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return model->state() == EmailPreferencesSection::State::Shown; }));

  standin::setEmailVerificationEnabled(backend->db(), false);
  model->retry();
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return model->state() == EmailPreferencesSection::State::Hidden; }));
}

}  // namespace
}  // namespace ombrix
