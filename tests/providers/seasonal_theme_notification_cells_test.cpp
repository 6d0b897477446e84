/*
 * Checks when the seasonal theme notification cell tells a user about a season and when it stays
 * silent. Once a user is signed in and a profile has loaded, the cell runs a dispatch that
 * consults the delivery and the stored receipts, shows what is new and records each season after
 * showing it. The tests steer this through a fake delivery, a settable sign-in, a profile that can
 * fail to load and the app lifecycle. They judge the outcome by what was shown and what the
 * preference store holds.
 */
#include "providers/seasonal_theme_notification_cells.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "base/errors/errors.h"
#include "core/preferences/token_storage_fixture.h"
#include "providers/app_locale_cells.h"
#include "providers/profile_cells.h"
#include "runtime/platform/app_lifecycle_tracker.h"
#include "support/seasonal_notification_fakes.h"

namespace ombrix {
namespace {

using test::await;
using test::SettableAuth;

// Two seasons are open on this date, and both keys carry the year in which the season began:
// "christmas:2025" and "newYear:2025", although the date lies in 2026.
const DateTime kThirdOfJanuary = DateTime::local(2026, 1, 3, 9, 30);

// Receipts over the preference store that count what they read and write.
class CountingReceipts : public SeasonalThemeNotificationReceiptStore {
 public:
  QCoro::Task<bool> wasNotified(std::string userId, std::string key) override {
    ++reads;
    return inner.wasNotified(std::move(userId), std::move(key));
  }
  QCoro::Task<void> markNotified(std::string userId, std::string key) override {
    // Counted before the call is passed on, so a write that fails is counted too.
    ++writes;
    return inner.markNotified(std::move(userId), std::move(key));
  }
  SharedPreferencesSeasonalThemeNotificationReceiptStore inner;
  int reads = 0;
  int writes = 0;
};

// The dispatch cell with the platform flag, the delivery, the sign-in and
// the current profile in the test's hands; receipts in the real store.
class SeasonalNotificationCellsTest : public test::TokenStorageTest {
 protected:
  void SetUp() override {
    TokenStorageTest::SetUp();
    // The tracker is a single instance shared by all tests, and one of them sets it to paused.
    // Without this reset a dispatch could be held back by a state left over from elsewhere.
    AppLifecycleTracker::instance().notifyLifecycle(AppLifecycleState::resumed);
  }

  // Builds the container and subscribes at once, so the cell is already being watched when a test
  // signs in. The delivery and the receipts are taken as they are at this moment: replacing either
  // member later has no effect until the next make(). profileLoads, by contrast, is read each time
  // the profile is computed.
  void make(DateTime date, bool mobile = true) {
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(seasonalThemeNotificationsMobileProvider.overrideWithValue(mobile));
    overrides.push_back(seasonalThemeNotificationDeliveryProvider.overrideWithValue(
        std::shared_ptr<SeasonalThemeNotificationDelivery>(delivery)));
    overrides.push_back(themeSessionDateProvider.overrideWithValue(date));
    overrides.push_back(authProvider.overrideWith([] { return std::make_shared<SettableAuth>(); }));
    overrides.push_back(
        currentProfileProvider.overrideWith([this](state::Ref&) -> QCoro::Task<Profile> {
          if (!profileLoads) throw StateError("No profile selected");
          co_return Profile{"p1"};
        }));
    overrides.push_back(seasonalThemeNotificationDispatcherProvider.overrideWith(
        [receipts = receipts](state::Ref&) {
          return std::make_shared<SeasonalThemeNotificationDispatcher>(receipts);
        }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    watching = container->listen(seasonalThemeNotificationProvider, [](const auto&) {});
  }

  SettableAuth& auth() {
    // The cast holds because each container in this fixture overrides authProvider with a
    // SettableAuth; a container built without that override must not use auth().
    return static_cast<SettableAuth&>(container->read(authProvider.notifier()));
  }

  // Lets the computations (one per change of what the cell watches) run to
  // their end.
  void settle() {
    for (int round = 0; round < 4; ++round) {
      // The future is fetched anew in each round, because a sign-in or a loaded profile can start
      // another computation after the previous one has ended. This waits for completion, so it
      // does not suit a dispatch that is held at a gate.
      await(container->read(seasonalThemeNotificationProvider.future()));
      for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
  }
  std::optional<std::string> receipt(const std::string& user, const std::string& key) {
    return stored(SharedPreferencesSeasonalThemeNotificationReceiptStore::keyFor(user, key));
  }

  std::shared_ptr<test::FakeSeasonalDelivery> delivery =
      std::make_shared<test::FakeSeasonalDelivery>();
  std::shared_ptr<CountingReceipts> receipts = std::make_shared<CountingReceipts>();
  bool profileLoads = true;
  std::unique_ptr<state::ProviderContainer> container;
  // Declared after the container, so that on destruction the subscription is released first.
  state::ProviderSubscription watching;
};

TEST_F(SeasonalNotificationCellsTest, OnTheDesktopNothingIsReadWrittenOrShown) {
  // The real flag, not overridden.
  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(authProvider.overrideWith([] { return std::make_shared<SettableAuth>(); }));
  overrides.push_back(themeSessionDateProvider.overrideWithValue(kThirdOfJanuary));
  container = std::make_unique<state::ProviderContainer>(std::move(overrides));
  EXPECT_FALSE(container->read(seasonalThemeNotificationsMobileProvider));
  watching = container->listen(seasonalThemeNotificationProvider, [](const auto&) {});
  auth().set(SettableAuth::signedIn("u1"));
  settle();
  EXPECT_TRUE(container->read(seasonalThemeNotificationProvider).hasValue());
  // Silence alone would not be enough here: the dispatcher and the delivery must not even be
  // created, which shows that the flag is checked before either is asked for.
  EXPECT_FALSE(container->exists(seasonalThemeNotificationDispatcherProvider));
  EXPECT_FALSE(container->exists(seasonalThemeNotificationDeliveryProvider));
  EXPECT_TRUE(store->snapshot().empty());
}

TEST_F(SeasonalNotificationCellsTest, SignedInUserIsToldOncePerSeason) {
  make(kThirdOfJanuary);
  auth().set(SettableAuth::signedIn("u1"));
  settle();
  EXPECT_EQ(delivery->shown, (std::vector<std::string>{"christmas:2025", "newYear:2025"}));
  EXPECT_EQ(receipt("u1", "christmas:2025"), "true");
  EXPECT_EQ(receipt("u1", "newYear:2025"), "true");

  // A resume runs the dispatch again: nothing new.
  container->invalidate(seasonalThemeNotificationProvider);
  settle();
  EXPECT_EQ(delivery->shown.size(), 2u);

  // Another user signs in: told too.
  auth().set(SettableAuth::signedIn("u2"));
  settle();
  // Two seasons for each of two users. Receipts are kept per user, so those of u1 do not silence
  // u2.
  EXPECT_EQ(delivery->shown.size(), 4u);
  EXPECT_EQ(receipt("u2", "newYear:2025"), "true");
}

TEST_F(SeasonalNotificationCellsTest, WithoutNavigationReadinessNothingIsDispatched) {
  struct Case {
    const char* name;
    AuthState auth;
    bool profileLoads;
  };
  // Each row breaks one condition. In the second a user object is present but the status is
  // unauthenticated, so the status decides; in the third the sign-in is fine and only the profile
  // fails to load.
  const std::vector<Case> cases = {
      {"signed out", AuthState{AuthStatus::unauthenticated}, true},
      {"not authenticated, user present",
       AuthState{AuthStatus::unauthenticated, User{"u1", "u1@example.com"}}, true},
      {"no current profile", SettableAuth::signedIn("u1"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    profileLoads = c.profileLoads;
    make(kThirdOfJanuary);
    auth().set(c.auth);
    settle();
    EXPECT_FALSE(container->read(seasonalThemeNotificationNavigationReadyProvider));
    // The counters are not reset between rows, so a call made in an earlier row would fail the
    // later ones as well.
    EXPECT_EQ(delivery->canNotifyCalls, 0);
    EXPECT_EQ(receipts->reads, 0);
  }
}

TEST_F(SeasonalNotificationCellsTest, ADeclinedDeliveryLeavesNoReceipt) {
  struct Case {
    const char* name;
    bool canNotify;
    bool notify;
    AppLifecycleState lifecycle;
  };
  // Each case has a single obstacle. In the last one the delivery would agree to everything, so
  // the paused lifecycle alone must hold the notification back.
  for (const Case& c : {Case{"may not notify", false, true, AppLifecycleState::resumed},
                        Case{"not shown", true, false, AppLifecycleState::resumed},
                        Case{"in the background", true, true, AppLifecycleState::paused}}) {
    SCOPED_TRACE(c.name);
    // The previous case ended with two receipts stored. They have to be gone, or the snapshot
    // check below would fail and the seasons would count as already told.
    configure({});
    // Replaced before make(), which hands the current object to the container.
    delivery = std::make_shared<test::FakeSeasonalDelivery>();
    delivery->canNotifyAnswer = c.canNotify;
    delivery->notifyAnswer = c.notify;
    AppLifecycleTracker::instance().notifyLifecycle(c.lifecycle);
    make(kThirdOfJanuary);
    auth().set(SettableAuth::signedIn("u1"));
    settle();
    EXPECT_TRUE(delivery->shown.empty());
    EXPECT_EQ(receipts->writes, 0);
    EXPECT_TRUE(store->snapshot().empty());

    // Offered again at the next dispatch.
    delivery->canNotifyAnswer = delivery->notifyAnswer = true;
    AppLifecycleTracker::instance().notifyLifecycle(AppLifecycleState::resumed);
    container->invalidate(seasonalThemeNotificationProvider);
    settle();
    // Both seasons appear now, which shows that the declined attempt did not use them up.
    EXPECT_EQ(delivery->shown.size(), 2u);
    // The successful dispatch has just raised the write count, and the next case expects zero.
    receipts = std::make_shared<CountingReceipts>();
  }
}

TEST_F(SeasonalNotificationCellsTest, SigningOutWhileADeliveryWaitsShowsNothing) {
  // Holds the dispatch inside canNotify, so the sign-out can be placed between the question and
  // the showing.
  delivery->canNotifyGate = std::make_shared<AsyncGate>();
  make(kThirdOfJanuary);
  auth().set(SettableAuth::signedIn("u1"));
  // Proceeds only once the dispatch is waiting at the gate; signing out earlier would merely test
  // a user who was never signed in. settle() cannot be used here, as it would wait for the held
  // computation.
  ASSERT_TRUE(test::processEventsUntil([&] { return delivery->canNotifyCalls == 1; }));
  auth().set(AuthState{AuthStatus::unauthenticated});
  // Opened after the sign-out, so the dispatch resumes with an affirmative answer but without its
  // user, and must stop before notify.
  delivery->canNotifyGate->open();
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(delivery->notifyCalls, 0);
  EXPECT_TRUE(store->snapshot().empty());
}

TEST_F(SeasonalNotificationCellsTest, AFailedDispatchIsOneConsoleLineAndTheCellCompletes) {
  // Qt takes a plain function pointer as message handler, so the lambda cannot capture and needs a
  // static to write to. A static outlives the test, hence the clear() for repeated runs.
  static std::vector<QString> lines;
  lines.clear();
  const auto previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& line) { lines.push_back(line); });
  store->failWrites(true);
  make(kThirdOfJanuary);
  auth().set(SettableAuth::signedIn("u1"));
  settle();
  // Restored before the checks, because a failing ASSERT leaves the test at once and would
  // otherwise keep the handler installed for later tests.
  qInstallMessageHandler(previous);
  EXPECT_TRUE(container->read(seasonalThemeNotificationProvider).hasValue());
  // Christmas is shown first, then saving its receipt fails and ends the dispatch, so newYear is
  // never reached. The cell still completes with a value instead of an error.
  EXPECT_EQ(delivery->shown, (std::vector<std::string>{"christmas:2025"}));
  const auto line = std::find_if(lines.begin(), lines.end(), [](const QString& l) {
    return l.startsWith("[seasonal-theme-notification] skipped: ");
  });
  ASSERT_NE(line, lines.end());
  EXPECT_TRUE(line->contains("Could not save seasonal notification receipt"))
      << line->toStdString();
}

}  // namespace
}  // namespace ombrix
