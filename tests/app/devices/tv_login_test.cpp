#include <gtest/gtest.h>

#include "app/devices/tv_login_layout.h"
#include "app/devices/tv_login_view_model.h"
#include "backend/routes.h"
#include "support/backend_fixture.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::await;

TEST(TvLoginLayout, WideFrom850NarrowClampedTo524) {
  struct Case {
    qreal available;
    bool wide;
    qreal width;
    qreal codeColumn;
  };
  // 850 is the first wide width. Wide uses the full width and gives the code 52% of what remains
  // after the gap of 52: for 1040 that is 0.52 × 988 = 513.76. Narrow is clamped to 0..524, so 849
  // becomes 524, 500 stays, and −10 becomes 0 instead of a negative size.
  for (const Case c :
       {Case{1040, true, 1040, 0.52 * 988}, Case{850, true, 850, 0.52 * 798},
        Case{849, false, 524, 524}, Case{500, false, 500, 500}, Case{-10, false, 0, 0}}) {
    const TvLoginLayout l = TvLoginLayout::forWidth(c.available);
    EXPECT_EQ(l.wide, c.wide) << c.available;
    EXPECT_DOUBLE_EQ(l.width, c.width) << c.available;
    EXPECT_DOUBLE_EQ(l.codeColumnWidth, c.codeColumn) << c.available;
    // The introduction gets the rest, so both columns and the gap add up to the available width:
    // 850 − 52 − 414.96 = 383.04.
    if (c.wide) {
      EXPECT_DOUBLE_EQ(l.introWidth, c.available - 52 - c.codeColumn);
    }
  }
  const TvLoginLayout wide = TvLoginLayout::forWidth(850);
  EXPECT_EQ(wide.cellSize, 62);
  EXPECT_EQ(wide.codeFontSize, 36);
  const TvLoginLayout narrow = TvLoginLayout::forWidth(849);
  EXPECT_EQ(narrow.cellSize, 50);
  EXPECT_EQ(narrow.panelMinHeight, 176);
}

TEST(TvLoginLayout, CodeScalesDownOnlyWhenItDoesNotFit) {
  const TvLoginLayout narrow = TvLoginLayout::forWidth(400);
  // Two strips of 3 cells of 50: 3 × 50 + 2 lines + 2 frame each; dash 12 and 2 gaps of 8.
  EXPECT_DOUBLE_EQ(narrow.codeWidth(3, 3), 2 * 154 + 12 + 16);
  EXPECT_DOUBLE_EQ(narrow.codeScale(3, 3, 1000), 1.0);
  // The code is 336 wide in full, so half of that gives 0.5. With 1000 available the factor stays
  // at 1.0: the code shrinks to fit but is not enlarged.
  EXPECT_DOUBLE_EQ(narrow.codeScale(3, 3, 168), 0.5);
}

TEST(TvLoginCode, GroupsAndSpokenLabel) {
  EXPECT_EQ(tvCodeGroups("ABC123").first, "ABC");
  EXPECT_EQ(tvCodeGroups("ABC123").rest, "123");
  // The first group has three characters whatever the length, and the rest takes all that follow,
  // so eight characters split into 3 and 5.
  EXPECT_EQ(tvCodeGroups("ABCD1234").rest, "D1234");
  // The spaces separate the characters so that the label is spelled out, not read as a word. An
  // empty code gives an empty label.
  EXPECT_EQ(tvCodeSpokenLabel("AB12C3"), "A B 1 2 C 3");
  EXPECT_EQ(tvCodeSpokenLabel(""), "");
}

// A TV on a fake clock against the stand-in; a signed-in phone confirms.
class TvLoginTest : public test::BackendTest {
 protected:
  std::unique_ptr<TvLoginViewModel> screen() {
    TvLoginServices services;
    // The empty deleter makes this a non-owning pointer: `api(clock)` returns a reference, and the
    // view model must not delete that client.
    services.client = std::shared_ptr<BackendClient>(&api(clock), [](BackendClient*) {});
    services.clock = &clock;
    // Records the tokens first, then runs the hook, then really stores them, and counts the save
    // only once storing has finished. A test can thus act in the middle of a save and still wait
    // for its end.
    services.saveTokens = [this](std::string access, std::string refresh) -> QCoro::Task<void> {
      saved.emplace_back(access, refresh);
      if (duringSave) duringSave();
      co_await TokenStorage::saveTokens(access, refresh);
      ++savesDone;
    };
    services.setAuthenticated = [this]() -> QCoro::Task<void> {
      ++authenticated;
      co_return;
    };
    services.go = [this](const std::string& location) { went.push_back(location); };
    return std::make_unique<TvLoginViewModel>(std::move(services));
  }

  // The phone: a second account-holding client confirms the code.
  void confirmOnPhone(const QString& code) {
    const std::string access = phoneAccess;
    http::HttpRequest request =
        http::HttpRequest::post("/auth/device/confirm/" + code.toStdString());
    request.headers.set("Authorization", "Bearer " + access);
    // The phone uses its own client and token, so confirming leaves the TV's client alone. The
    // wait for the 200 makes sure that the code is confirmed before the test goes on to the next
    // poll.
    http::HttpClient phone({backend->baseUrl()});
    EXPECT_EQ(await(phone.send(std::move(request))).status, 200);
  }

  void SetUp() override {
    BackendTest::SetUp();
    // Only the phone gets an account here; the TV has none until a code is confirmed.
    const test::RegisteredAccount phone =
        test::registerAccount(backend->baseUrl(), "phone@example.com");
    phoneAccess = phone.accessToken;
    phoneUser = phone.userId;
  }

  size_t polls(const QString& code) {
    return backend->count("GET", "/auth/device/poll/" + code.toStdString());
  }
  // One tick of the poll timer, then until its answer was handled.
  void tickAndWait(const TvLoginViewModel& model, const QString& code, size_t pollsAfter) {
    // `pollsAfter` is the total for this code. Waiting for the count alone would be too early, as
    // the request is counted before the model has handled its answer.
    clock.advance(TvLoginViewModel::kPollInterval);
    EXPECT_TRUE(test::processEventsUntil(
        [&] { return polls(code) >= pollsAfter && !model.pollInFlight(); }));
  }

  FakeClock clock;
  std::string phoneAccess;
  std::string phoneUser;
  std::vector<std::pair<std::string, std::string>> saved;
  int authenticated = 0;
  // Lags behind `saved.size()` while a save is still running.
  int savesDone = 0;
  std::vector<std::string> went;
  // Empty unless a test sets it; `saveTokens` calls it between recording and storing.
  std::function<void()> duringSave;
};

TEST_F(TvLoginTest, ShowsACodeThenSignsInOnceThePhoneConfirms) {
  auto model = screen();
  EXPECT_EQ(model->panel(), TvLoginViewModel::Panel::loading);
  await(model->generateCode());
  ASSERT_EQ(model->panel(), TvLoginViewModel::Panel::code);
  const QString code = model->code();
  EXPECT_EQ(code.size(), 6);
  // The two groups shown must join up to the whole code, with nothing lost or doubled at the
  // split.
  EXPECT_EQ(model->firstGroup() + model->restGroup(), code);

  // No poll before 3 s; a pending code keeps polling.
  clock.advance(2999ms);
  EXPECT_EQ(polls(code), 0u);
  clock.advance(1ms);
  ASSERT_TRUE(test::processEventsUntil([&] { return polls(code) == 1 && !model->pollInFlight(); }));
  EXPECT_EQ(model->panel(), TvLoginViewModel::Panel::code);
  EXPECT_TRUE(model->polling());

  confirmOnPhone(code);
  clock.advance(3s);
  // Navigation is the signal to wait for: by then the tokens must be saved and the sign-in
  // reported, as the checks below require.
  ASSERT_TRUE(test::processEventsUntil([&] { return !went.empty(); }));
  EXPECT_EQ(went, std::vector<std::string>{"/profiles"});
  EXPECT_EQ(authenticated, 1);
  ASSERT_EQ(saved.size(), 1u);
  // The TV is signed in as the account that confirmed on the phone, not as one of its own.
  EXPECT_EQ(accountOwnerFromAccessToken(saved[0].first), phoneUser);
  EXPECT_EQ(await(TokenStorage::getAccessToken()), saved[0].first);
  EXPECT_FALSE(model->polling());
}

TEST_F(TvLoginTest, AnExpiredCodeOffersANewOne) {
  auto model = screen();
  int renewFocus = 0;
  QObject::connect(model.get(), &TvLoginViewModel::focusRenewRequested, [&] { ++renewFocus; });
  await(model->generateCode());
  const QString first = model->code();
  ASSERT_TRUE(standin::expireDeviceCode(backend->db(), first.toStdString()));
  clock.advance(3s);
  ASSERT_TRUE(test::processEventsUntil([&] { return model->expired(); }));
  EXPECT_EQ(model->panel(), TvLoginViewModel::Panel::renew);
  EXPECT_EQ(model->renewStatus(), "Code expired");
  // Expiry is an ordinary end and not an error, so the label also differs from the "Retry" of a
  // failed request.
  EXPECT_FALSE(model->renewStatusIsError());
  EXPECT_EQ(model->renewLabel(), "Get new code");
  EXPECT_EQ(renewFocus, 1);
  EXPECT_FALSE(model->polling());

  int emailFocus = 0;
  // Connected after the first request, so the count covers only the call with `true`, which must
  // ask for the email focus once.
  QObject::connect(model.get(), &TvLoginViewModel::focusEmailRequested, [&] { ++emailFocus; });
  await(model->generateCode(true));
  EXPECT_EQ(emailFocus, 1);
  EXPECT_EQ(model->panel(), TvLoginViewModel::Panel::code);
  EXPECT_NE(model->code(), first);
  EXPECT_TRUE(model->polling());
}

TEST_F(TvLoginTest, AFailedCodeRequestShowsTheBackendTextOrOurs) {
  struct Case {
    standin::Fault fault;
    const char* text;
  };
  // The backend's text is shown only if `error` is a string. A number there, a dropped connection
  // or a 200 without a code all fall back to the fixed text.
  const std::vector<Case> cases = {
      {{.status = 503, .body = {{"error", "Device sign-in is paused"}}, .times = 1},
       "Device sign-in is paused"},
      {{.status = 500, .body = {{"error", 42}}, .times = 1}, "Failed to generate code"},
      {{.drop = true, .times = 1}, "Failed to generate code"},
      // A success without a code is shown as a failure too.
      {{.status = 200, .body = {{"token", "x"}}, .times = 1}, "Failed to generate code"},
  };
  // One model goes through all the cases, so each failure must also leave it able to send the next
  // request.
  auto model = screen();
  for (const Case& c : cases) {
    backend->script("POST", "/auth/device/code", c.fault);
    await(model->generateCode());
    EXPECT_EQ(model->panel(), TvLoginViewModel::Panel::renew) << c.text;
    EXPECT_EQ(model->renewStatus(), c.text);
    EXPECT_TRUE(model->renewStatusIsError());
    EXPECT_EQ(model->renewLabel(), "Retry");
    // Without a code there is nothing to poll for.
    EXPECT_FALSE(model->polling());
  }
}

TEST_F(TvLoginTest, PollFailuresAreSilentAndAConfirmationWithoutTokensStops) {
  auto model = screen();
  await(model->generateCode());
  const QString code = model->code();
  // Neither a 500 nor a body that is no object may end polling or change the panel; the next tick
  // simply tries again.
  backend->script("GET", "/auth/device/poll/*", {.status = 500, .times = 1});
  tickAndWait(*model, code, 1);
  backend->script("GET", "/auth/device/poll/*",
                  {.status = 200, .body = "not an object", .times = 1});
  tickAndWait(*model, code, 2);
  EXPECT_TRUE(model->polling());
  EXPECT_EQ(model->panel(), TvLoginViewModel::Panel::code);

  backend->script(
      "GET", "/auth/device/poll/*",
      {.status = 200, .body = {{"status", "confirmed"}, {"tokens", {{"access_token", "a"}}}}});
  clock.advance(3s);
  // This answer says "confirmed" but has no refresh token. Polling ends, yet nothing is saved and
  // no navigation follows, and the code stays on screen.
  ASSERT_TRUE(test::processEventsUntil([&] { return !model->polling(); }));
  EXPECT_EQ(model->panel(), TvLoginViewModel::Panel::code);
  EXPECT_TRUE(saved.empty());
  EXPECT_TRUE(went.empty());
}

TEST_F(TvLoginTest, OnePollInFlightAndNoAnswerAfterPollingStopped) {
  auto model = screen();
  await(model->generateCode());
  const QString code = model->code();
  confirmOnPhone(code);
  // The first answer is slow: the ticks meanwhile send nothing.
  backend->script("GET", "/auth/device/poll/*", {.delay = 300ms, .times = 1});
  clock.advance(3s);
  clock.advance(3s);
  clock.advance(3s);
  ASSERT_TRUE(test::processEventsUntil([&] { return !went.empty(); }));
  // Three ticks but one request: the second and third fall while the first is still unanswered.
  EXPECT_EQ(polls(code), 1u);
  EXPECT_EQ(saved.size(), 1u);
  EXPECT_EQ(authenticated, 1);

  // A slow "expired" answering after a new code was asked for changes nothing.
  went.clear();
  auto second = screen();
  await(second->generateCode());
  const QString old = second->code();
  backend->script("GET", "/auth/device/poll/*",
                  {.status = 200, .body = {{"status", "expired"}}, .delay = 300ms, .times = 1});
  clock.advance(3s);
  // The old code's poll must have reached the backend before the new code is requested; otherwise
  // there would be no late answer to test.
  ASSERT_TRUE(test::processEventsUntil([&] { return polls(old) == 1; }));
  await(second->generateCode());
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return answers->count("/auth/device/poll/" + old.toStdString()) == 1; }));
  // The late "expired" belongs to the old code, so it must not mark the new one as expired or stop
  // its polling.
  EXPECT_FALSE(second->expired());
  EXPECT_EQ(second->panel(), TvLoginViewModel::Panel::code);
  EXPECT_TRUE(second->polling());
}

TEST_F(TvLoginTest, LeavingDropsTheAnswerInFlight) {
  auto model = screen();
  await(model->generateCode());
  const QString code = model->code();
  confirmOnPhone(code);
  backend->script("GET", "/auth/device/poll/*", {.delay = 200ms, .times = 1});
  clock.advance(3s);
  ASSERT_TRUE(test::processEventsUntil([&] { return polls(code) == 1; }));
  model.reset();
  EXPECT_EQ(clock.pendingTimers(), 0u);
  // The answer in flight arrives after the screen went.
  ASSERT_TRUE(test::processEventsUntil([&] { return answers->count("/auth/device/poll/") == 1; }));
  // The code was already confirmed, so the late answer carries a real sign-in. These checks would
  // fail if it were still handled after the model went.
  EXPECT_TRUE(saved.empty());
  EXPECT_TRUE(went.empty());
}

TEST_F(TvLoginTest, TokensStayStoredWhenTheScreenGoesWhileSaving) {
  auto model = screen();
  await(model->generateCode());
  const QString code = model->code();
  confirmOnPhone(code);
  // The screen goes while the tokens are being stored.
  duringSave = [&] { model.reset(); };
  clock.advance(3s);
  // Two waits: the first shows that the hook destroyed the model in the middle of the save, the
  // second that storing still ran to its end.
  ASSERT_TRUE(test::processEventsUntil([&] { return model == nullptr; }));
  ASSERT_TRUE(test::processEventsUntil([&] { return savesDone == 1; }));
  EXPECT_EQ(saved.size(), 1u);
  EXPECT_EQ(await(TokenStorage::getAccessToken()), saved[0].first);
  // Storing survives the model, but the steps after it do not: the sign-in is not reported and no
  // navigation happens for a screen that is gone.
  EXPECT_EQ(authenticated, 0);
  EXPECT_TRUE(went.empty());
}

}  // namespace
}  // namespace ombrix
