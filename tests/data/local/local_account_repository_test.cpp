/*
 * Covers the stored account row: what survives a new login by the same user, what a different user
 * resets, and how the login time behaves when the clock does not move forward. A fake clock is
 * advanced or set by hand, so the expected times are exact.
 */
#include <gtest/gtest.h>

#include "base/async/clock.h"
#include "data/local/local_account_repository.h"
#include "local_db_test_support.h"

namespace ombrix {
namespace {

using test::await;
using namespace std::chrono_literals;

const DateTime kStart = DateTime::fromSecondsSinceEpoch(1'800'000'000);

// Members are built in this order and destroyed in reverse, so the repository goes before the
// clock and the database it was given.
struct AccountTest : ::testing::Test {
  test::LocalDbFixture f;
  std::unique_ptr<AppDatabase> db = f.open();
  FakeClock clock{kStart};
  LocalAccountRepository accounts{*db, clock};

  LocalAccount account() {
    auto a = await(accounts.getAccount());
    EXPECT_TRUE(a);
    // The expectation above does not stop the test, so a missing row yields a default account
    // instead of reading an empty optional.
    return a.value_or(LocalAccount{});
  }
};

TEST_F(AccountTest, SameUserUpdatesEmailAndLoginAnotherUserReplacesTheRow) {
  EXPECT_FALSE(await(accounts.getAccount()));
  await(accounts.setAccount(std::string("a@example.com"), "u1"));
  await(accounts.markVacuumComplete());
  clock.advance(1h);
  await(accounts.setAccount(std::string("new@example.com"), "u1"));
  auto same = account();
  EXPECT_EQ(same.accountEmail, "new@example.com");
  EXPECT_EQ(same.firstLoginAt, kStart);
  EXPECT_EQ(same.lastLoginAt, kStart.add(1h));

  clock.advance(1h);
  // A different user without an email must clear the old address, not inherit it.
  await(accounts.setAccount(std::nullopt, "u2"));
  auto other = account();
  EXPECT_EQ(other.userId, "u2");
  EXPECT_FALSE(other.accountEmail);
  EXPECT_EQ(other.firstLoginAt, kStart.add(2h));
  EXPECT_EQ(other.lastLoginAt, kStart.add(2h));
  EXPECT_EQ(other.lastVacuumAt, kStart) << "kept";
  EXPECT_EQ(await(accounts.getStoredUserId()), "u2");
}

TEST_F(AccountTest, LoginTimeMovesForwardWithinOneSecondAndAgainstAClockSetBack) {
  clock.setNow(kStart.add(200ms));
  await(accounts.setAccount(std::string("a@example.com"), "u1"));
  clock.setNow(kStart.add(900ms));
  await(accounts.setAccount(std::string("a@example.com"), "u1"));
  // Times are kept in whole seconds, so 200 ms and 900 ms both fall on `kStart`. The second login
  // is pushed to the next second to stay later than the first.
  EXPECT_EQ(account().lastLoginAt, kStart.add(1s));

  clock.setNow(kStart.subtract(24h));
  await(accounts.setAccount(std::string("a@example.com"), "u1"));
  EXPECT_EQ(account().lastLoginAt, kStart.add(2s));
  await(accounts.setAccount(std::string("b@example.com"), "u2"));
  // Moving forward also holds across a change of user: with the clock a day back, the new row
  // starts one second after the previous user's last login.
  EXPECT_EQ(account().lastLoginAt, kStart.add(3s));
  EXPECT_EQ(account().firstLoginAt, kStart.add(3s));
}

TEST_F(AccountTest, VacuumOnAnEmptyTableCreatesARowWithOnlyTheVacuumTime) {
  EXPECT_FALSE(await(accounts.getLastVacuumAt()));
  await(accounts.markVacuumComplete());
  // The row exists now but has no user, so a present row does not mean that someone has logged in.
  EXPECT_FALSE(await(accounts.getStoredUserId()));
  auto row = account();
  EXPECT_EQ(row.id, 1);
  EXPECT_EQ(row.lastVacuumAt, kStart);
  EXPECT_FALSE(row.firstLoginAt);
  clock.advance(6h);
  await(accounts.markVacuumComplete());
  EXPECT_EQ(await(accounts.getLastVacuumAt()), kStart.add(6h));
}

}  // namespace
}  // namespace ombrix
