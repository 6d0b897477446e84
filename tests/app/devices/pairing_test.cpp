#include <gtest/gtest.h>

#include "app/devices/pairing_screen_model.h"
#include "backend/routes.h"
#include "providers/api_cells.h"
#include "providers/pairing_cells.h"
#include "runtime/platform/clipboard.h"
#include "runtime/state/container.h"
#include "support/backend_fixture.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::await;

TEST(PairingCode, ReadsTheCodeAndChecksTheExpiry) {
  EXPECT_EQ(PairingCode::fromJson({{"code", "OMB-AB23"}, {"expires_at", "2026-12-17T10:00:00Z"}}),
            PairingCode{"OMB-AB23"});
  // One bad reply per rule: expiry absent, expiry not a date, expiry a number, code not a string,
  // and a body that is no object. Each must throw rather than yield a half-filled code.
  for (const nlohmann::json& bad :
       std::vector<nlohmann::json>{{{"code", "OMB-AB23"}},
                                   {{"code", "OMB-AB23"}, {"expires_at", "tomorrow"}},
                                   {{"code", "OMB-AB23"}, {"expires_at", 1765965600}},
                                   {{"code", 42}, {"expires_at", "2026-12-17T10:00:00Z"}},
                                   nlohmann::json::array()}) {
    EXPECT_THROW(PairingCode::fromJson(bad), FormatException) << bad.dump();
  }
}

TEST(PairingCode, StatusWordsAreExact) {
  EXPECT_EQ(pairingStatusFromText("pending"), PairingStatus::pending);
  EXPECT_EQ(pairingStatusFromText("linked"), PairingStatus::linked);
  EXPECT_EQ(pairingStatusFromText("consumed"), PairingStatus::consumed);
  EXPECT_EQ(pairingStatusFromText("expired"), PairingStatus::expired);
  // Matching is case-sensitive. An unmatched word becomes `unknown` instead of throwing, which is
  // what lets polling carry on past it in the tests below.
  EXPECT_EQ(pairingStatusFromText("Linked"), PairingStatus::unknown);
  EXPECT_EQ(pairingStatusFromText(""), PairingStatus::unknown);
}

// A signed-in account on a fake clock against the stand-in.
class PairingTest : public test::BackendTest {
 protected:
  // The account must exist before a test asks for a code. The container gets the same fake clock
  // as its client override, so advancing `clock` drives the notifier's timers.
  void SetUp() override {
    BackendTest::SetUp();
    signUp("ada@example.com");
    container = std::make_unique<state::ProviderContainer>(
        std::vector<state::ProviderOverride>{standinClientOverride(&clock)}, clock);
  }
  void TearDown() override {
    // The container goes before the base fixture is torn down, so the notifier does not outlive
    // the backend it polls.
    container.reset();
    BackendTest::TearDown();
  }

  // The screen model and the assertions reach the notifier through the same container, so
  // `pairing().polling()` shows the polling that the model started. The reference ends with the
  // container.
  PairingNotifier& pairing() { return container->read(pairingProvider.notifier()); }

  // The model gets raw pointers to the notifier and the clipboard, and lambdas that capture the
  // fixture. Tests therefore keep it in a local variable, which is gone before TearDown resets the
  // container.
  std::unique_ptr<PairingScreenModel> screen() {
    PairingScreenServices s;
    s.pairing = &pairing();
    s.clearResponseCache = [this]() -> QCoro::Task<void> {
      log.push_back("clear cache");
      co_return;
    };
    s.invalidateSources = [this] { log.push_back("invalidate sources"); };
    s.markPaired = [this]() -> QCoro::Task<void> {
      log.push_back("mark paired");
      co_return;
    };
    s.go = [this](const std::string& location) { log.push_back("go " + location); };
    s.reevaluateBootSync = [this]() -> QCoro::Task<void> {
      log.push_back("reevaluate");
      co_return;
    };
    s.clipboard = &clipboard;
    s.showSnackBar = [this](const QString& text) { snacks.push_back(text); };
    return std::make_unique<PairingScreenModel>(std::move(s));
  }

  // Counts requests that reached the backend for this one code, so polls for an earlier code do
  // not add to it.
  size_t polls(const QString& code) {
    return backend->count("GET", "/pairing/status/" + code.toStdString());
  }
  // One tick, then until the poll's answer (and its callback) ran.
  void tick(const QString& code, size_t pollsAfter) {
    // `pollsAfter` is the total for the code so far, not an increment: the second tick passes 2.
    // The count already rises when the request arrives, so the wait also needs `pollInFlight()` to
    // turn false before the answer counts as handled.
    clock.advance(PairingNotifier::kPollInterval);
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return polls(code) >= pollsAfter && !pairing().pollInFlight(); }));
  }

  FakeClock clock;
  std::unique_ptr<state::ProviderContainer> container;
  MemoryClipboard clipboard;
  std::vector<std::string> log;
  std::vector<QString> snacks;
};

TEST_F(PairingTest, GenerateCodeSendsTheProfileWhenGiven) {
  const PairingCode withProfile = await(pairing().generateCode(std::string("p1")));
  EXPECT_TRUE(withProfile.code.starts_with("OMB-"));
  // The provider's state is the code generated last.
  EXPECT_EQ(container->read(pairingProvider), withProfile);
  const PairingCode without = await(pairing().generateCode());
  auto profileOf = [&](const PairingCode& c) {
    return backend->db()
        .query("SELECT profile_id FROM pairing_codes WHERE code = ?", {c.code})
        .at(0)[0];
  };
  EXPECT_EQ(profileOf(withProfile).text, "p1");
  // Without a profile the column holds SQL NULL, not an empty string.
  EXPECT_EQ(profileOf(without).kind, standin::SqlValue::Kind::null);

  // A reply that is not a code fails and keeps the code in use.
  backend->script("POST", "/pairing/code",
                  {.status = 201, .body = {{"code", "OMB-XXXX"}}, .times = 1});
  // The scripted reply has status 201 but no `expires_at`, so parsing throws before the state is
  // replaced.
  EXPECT_THROW(await(pairing().generateCode()), FormatException);
  EXPECT_EQ(container->read(pairingProvider), without);
}

TEST_F(PairingTest, ALinkedCodeRefreshesSourcesAndGoesHome) {
  auto model = screen();
  EXPECT_EQ(model->view(), PairingScreenModel::View::loading);
  await(model->requestCode());
  ASSERT_EQ(model->view(), PairingScreenModel::View::code);
  const QString code = model->code();

  // Pins the interval from both sides: nothing at 3999 ms, one request at 4000 ms.
  clock.advance(3999ms);
  EXPECT_EQ(polls(code), 0u);
  clock.advance(1ms);
  ASSERT_TRUE(
      test::processEventsUntil([&] { return polls(code) == 1 && !pairing().pollInFlight(); }));
  EXPECT_EQ(model->view(), PairingScreenModel::View::code);
  EXPECT_TRUE(log.empty());

  ASSERT_TRUE(standin::setPairingStatus(backend->db(), code.toStdString(), "linked"));
  tick(code, 2);
  // `tick` waits only for the poll itself; the steps that follow a linked code are awaited through
  // their log entries.
  ASSERT_TRUE(test::processEventsUntil([&] { return log.size() == 5; }));
  // The order matters here, not just the set: cache and sources are dealt with before navigation,
  // and the boot sync is looked at again after it.
  EXPECT_EQ(log, (std::vector<std::string>{"clear cache", "invalidate sources", "mark paired",
                                           "go /home", "reevaluate"}));
  EXPECT_FALSE(pairing().polling());
}

TEST_F(PairingTest, ConsumedAndExpiredEndInTheExpiredViewOtherWordsKeepPolling) {
  for (const char* ending : {"consumed", "expired"}) {
    auto model = screen();
    await(model->requestCode());
    const QString code = model->code();
    // Answers one poll with a capitalised word, which maps to `unknown`, so the view stays and
    // polling goes on. The second tick is no longer scripted and reads the status set in the
    // database.
    backend->script("GET", "/pairing/status/*",
                    {.status = 200, .body = {{"status", "Linked"}}, .times = 1});
    tick(code, 1);
    EXPECT_EQ(model->view(), PairingScreenModel::View::code);
    EXPECT_TRUE(pairing().polling());

    ASSERT_TRUE(standin::setPairingStatus(backend->db(), code.toStdString(), ending));
    tick(code, 2);
    EXPECT_EQ(model->view(), PairingScreenModel::View::expired) << ending;
    EXPECT_FALSE(pairing().polling());

    // The expired view is not final: asking again brings a fresh code.
    await(model->requestCode());
    EXPECT_EQ(model->view(), PairingScreenModel::View::code);
    EXPECT_NE(model->code(), code);
  }
  // Neither ending may run any of the steps kept for a linked code.
  EXPECT_TRUE(log.empty());
}

TEST_F(PairingTest, AFailedCodeRequestShowsTheErrorView) {
  auto model = screen();
  backend->script(
      "POST", "/pairing/code",
      {.status = 201, .body = {{"code", "OMB-AB23"}, {"expires_at", "soon"}}, .times = 1});
  await(model->requestCode());
  EXPECT_EQ(model->view(), PairingScreenModel::View::error);
  EXPECT_FALSE(model->errorText().isEmpty());
  EXPECT_FALSE(pairing().polling());

  // The first failure was a 201 whose expiry cannot be parsed, this one is a plain server error.
  // Both end in the same view, and the unscripted third request shows that the model recovers from
  // it.
  backend->script("POST", "/pairing/code", {.status = 500, .times = 1});
  await(model->requestCode());
  EXPECT_EQ(model->view(), PairingScreenModel::View::error);

  await(model->requestCode());
  EXPECT_EQ(model->view(), PairingScreenModel::View::code);
}

TEST_F(PairingTest, PollFailuresKeepPollingAndOnlyOneRequestRunsAtOnce) {
  auto model = screen();
  await(model->requestCode());
  const QString code = model->code();
  backend->script("GET", "/pairing/status/*", {.status = 500, .times = 1});
  tick(code, 1);
  EXPECT_TRUE(pairing().polling());

  // A slow answer: the ticks meanwhile send nothing, and the one "linked"
  // goes home once.
  ASSERT_TRUE(standin::setPairingStatus(backend->db(), code.toStdString(), "linked"));
  backend->script("GET", "/pairing/status/*", {.delay = 300ms, .times = 1});
  clock.advance(4s);
  clock.advance(4s);
  clock.advance(4s);
  ASSERT_TRUE(test::processEventsUntil([&] { return !pairing().polling(); }));
  // One failed poll plus the slow one. Of the three advances only the first sends a request; the
  // other two find it in flight.
  EXPECT_EQ(polls(code), 2u);
  EXPECT_EQ(std::count(log.begin(), log.end(), "go /home"), 1);
}

TEST_F(PairingTest, LeavingStopsPollingAndDropsTheAnswerInFlight) {
  auto model = screen();
  await(model->requestCode());
  const QString code = model->code();
  ASSERT_TRUE(standin::setPairingStatus(backend->db(), code.toStdString(), "linked"));
  backend->script("GET", "/pairing/status/*", {.delay = 200ms, .times = 1});
  clock.advance(4s);
  // Waits for the request to arrive, not for its answer, so that the model is destroyed in
  // between.
  ASSERT_TRUE(test::processEventsUntil([&] { return polls(code) == 1; }));
  model.reset();
  EXPECT_FALSE(pairing().polling());
  // Destroying the model must also cancel the notifier's timer, though the notifier itself lives
  // on in the container.
  EXPECT_EQ(clock.pendingTimers(), 0u);
  // The answer in flight arrives after the screen went.
  ASSERT_TRUE(test::processEventsUntil([&] { return answers->count("/pairing/status/") == 1; }));
  // Checked only after the answer came in; before that the log would be empty whether or not the
  // answer is dropped.
  EXPECT_TRUE(log.empty());
}

TEST_F(PairingTest, CopyPutsTheShownCodeOnTheClipboard) {
  auto model = screen();
  model->copyCode();  // nothing shown yet
  EXPECT_EQ(clipboard.text(), "");
  await(model->requestCode());
  model->copyCode();
  EXPECT_EQ(clipboard.text(), model->code());
  // A single entry for two calls: copying without a code shows no message either.
  EXPECT_EQ(snacks, std::vector<QString>{"Code copied to clipboard"});
}

}  // namespace
}  // namespace ombrix
