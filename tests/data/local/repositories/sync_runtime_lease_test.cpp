/*
 * Drives the repository that keeps one sync lease and one foreground request as JSON rows in
 * local_app_meta, and checks both what it returns and the exact stored text. A lease is acquired,
 * renewed and finished by its holder, while revokeSession deletes it and changes the session
 * generation. Publication runs inside a database transaction that ends with an ownership check, so
 * a refused publisher leaves no rows behind. The tests share a FakeClock that moves only when
 * advanced, which makes each expiry edge exact to the millisecond.
 */
#include <gtest/gtest.h>

#include <regex>
#include <utility>

#include "base/async/clock.h"
#include "base/errors/errors.h"
#include "data/local/local_db_test_support.h"
#include "data/local/repositories/local_catalogue_sync_runtime_repository.h"
#include "runtime/http/http_exception.h"

namespace ombrix {
namespace {

using test::await;
using namespace std::chrono_literals;

// The expected numbers below derive from this value: a lease taken now expires at 1800000000000 +
// 60000 = 1800000060000, and tokens and generations start with the same instant written with three
// more digits, 1800000000000000.
const DateTime kLeaseStart = DateTime::fromMillisecondsSinceEpoch(1'800'000'000'000);

// Builds a claim with expectedGeneration left unset, so it is accepted under whatever generation
// is stored. The content types are given as movie, live on purpose of the order check: they are
// stored sorted, as live, movie.
SyncRuntimeClaim claimFor(std::string account, std::string profile, std::string source,
                          std::string owner = "owner-1") {
  SyncRuntimeClaim c;
  c.accountId = std::move(account);
  c.profileId = std::move(profile);
  c.sourceId = std::move(source);
  c.ownerId = std::move(owner);
  c.contentTypes = {"movie", "live"};
  c.mode = SyncExecutionMode::interactive;
  c.sourceName = "My source";
  return c;
}

// Runs `fn` and returns the reason of the cancelled HTTP error it throws.
template <typename F>
std::string cancelledReason(F fn) {
  try {
    fn();
  } catch (const http::HttpException& e) {
    EXPECT_EQ(e.kind(), http::HttpErrorKind::cancelled);
    // The error carries a request object, but with an empty url, since no HTTP call lies behind
    // it.
    EXPECT_TRUE(e.request() && e.request()->url.empty());
    return e.reason();
  }
  // Reached only when fn returns normally. An exception of another type is not caught here and
  // fails the test by itself.
  ADD_FAILURE() << "no cancelled error";
  return {};
}

// The member order matters: repo is built from db and clock, so both must be declared before it
// and are destroyed after it.
struct SyncLeaseTest : ::testing::Test {
  test::LocalDbFixture f;
  std::unique_ptr<AppDatabase> db = f.open();
  FakeClock clock{kLeaseStart};
  LocalCatalogueSyncRuntimeRepository repo{*db, clock};

  std::optional<SyncRuntimeLease> acquire(SyncRuntimeClaim c) {
    return await(repo.acquire(std::move(c)));
  }
  std::optional<SyncRuntimeLease> acquireAs(const std::string& owner) {
    return acquire(claimFor("acc", "p1", "src1", owner));
  }
  // Keeps two cases apart: nullopt means there is no row for the key, while "<NULL>" means the row
  // exists with an SQL NULL value.
  std::optional<std::string> stored(const std::string& key) {
    auto rows = await(db->select("SELECT value FROM local_app_meta WHERE key = ?", {key}));
    if (rows.empty()) return std::nullopt;
    return rows[0][0].optText().value_or("<NULL>");
  }
  // Writes the row directly, past the repository, so a test can plant text that the repository
  // itself would not produce.
  void store(const std::string& key, const std::optional<std::string>& value) {
    await(db->execute("INSERT OR REPLACE INTO local_app_meta(key, value) VALUES(?, ?)",
                      {key, db::SqlValue(value)}));
  }
  // Writes first and checks ownership last, inside one transaction. When the check throws, the
  // exception leaves the action and the write made before it is rolled back. The lambda is a
  // coroutine that captures by reference, so it must outlive the transaction; the blocking await
  // on it ensures that.
  void publishInTransaction(const SyncRuntimeLease& lease) {
    auto action = [&](db::Transaction& tx) -> QCoro::Task<void> {
      std::string sql =
          "INSERT OR REPLACE INTO local_app_meta(key, value) VALUES('published', 'yes')";
      auto write = tx.execute(std::move(sql));
      co_await std::move(write);
      auto check = repo.assertPublicationOwner(lease, tx);
      co_await std::move(check);
    };
    await(db->transaction(action));
  }
};

TEST_F(SyncLeaseTest, FirstTakingStoresTheLeaseWithItsKeysInFixedOrder) {
  auto lease = acquireAs("owner-1");
  ASSERT_TRUE(lease);
  EXPECT_TRUE(std::regex_match(lease->token, std::regex("1800000000000000-[0-9]{1,10}")));
  // The whole text is compared, so the key order is part of the stored format. An unfinished lease
  // has no error key yet; finish adds it.
  const std::string expected =
      R"({"generation":"0","token":")" + lease->token +
      R"(","ownerId":"owner-1","accountId":"acc","profileId":"p1","sourceId":"src1",)"
      R"("sourceName":"My source","mode":"interactive","contentTypes":["live","movie"],)"
      R"("expiresAt":1800000060000,"progress":{},"finished":false,"published":false})";
  EXPECT_EQ(stored("catalogue_sync_runtime"), expected);

  // A live lease blocks every taker, its own owner and other sources included.
  EXPECT_FALSE(acquireAs("owner-1"));
  EXPECT_FALSE(acquire(claimFor("other", "p9", "src2", "owner-2")));
  EXPECT_EQ(stored("catalogue_sync_runtime"), expected);

  auto snapshot = await(repo.observe());
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->token, lease->token);
  EXPECT_EQ(snapshot->contentTypes, (std::set<std::string>{"live", "movie"}));
  EXPECT_EQ(snapshot->expiresAt.millisecondsSinceEpoch(), 1800000060000);
  EXPECT_FALSE(snapshot->finished);
  EXPECT_FALSE(snapshot->error);
}

TEST_F(SyncLeaseTest, LapsedLeaseIsTakenOverAndTheFormerHolderLosesIt) {
  auto first = acquireAs("owner-1");
  ASSERT_TRUE(first);
  // The lease lives for 60000 ms, and expiry is inclusive: at 59999 ms it still blocks a taker, at
  // 60000 ms it has lapsed.
  clock.advance(59'999ms);
  EXPECT_FALSE(acquireAs("owner-2")) << "still live one millisecond before expiresAt";
  clock.advance(1ms);  // exactly expiresAt: lapsed
  auto second = acquireAs("owner-2");
  ASSERT_TRUE(second);
  EXPECT_NE(second->token, first->token);

  // The stored text of the second lease is kept so that the former holder's late calls can be
  // shown to leave it untouched.
  const auto takenOver = stored("catalogue_sync_runtime");
  nlohmann::ordered_json progress = {{"phase", "parse"}};
  EXPECT_FALSE(await(repo.renew(*first, progress)));
  // Unlike renew, which answers false, and the publication check, which throws, finish by a former
  // holder is silently ignored. The stored text is the only way to see that.
  await(repo.finish(*first, std::string("late"), true));
  EXPECT_EQ(stored("catalogue_sync_runtime"), takenOver) << "byte-identical";
  EXPECT_THROW(publishInTransaction(*first), http::HttpException);
  EXPECT_TRUE(await(repo.renew(*second, progress)));
}

TEST_F(SyncLeaseTest, RenewExtendsTheLeaseAndStoresProgressButNeverRevivesALapsedOne) {
  auto lease = acquireAs("owner-1");
  ASSERT_TRUE(lease);
  clock.advance(10s);
  nlohmann::ordered_json progress = {
      {"phase", "download"}, {"processed", 10}, {"total", nullptr}, {"downloadFraction", 0.5}};
  EXPECT_TRUE(await(repo.renew(*lease, progress)));
  auto snapshot = await(repo.observe());
  // The new expiry counts from the time of renewal, not from the old expiry: 10 s + 60 s = 70 s
  // after the start, not 120 s.
  EXPECT_EQ(snapshot->expiresAt.millisecondsSinceEpoch(), 1800000070000);
  EXPECT_EQ(snapshot->progress, progress);
  // Searching the raw text shows that the progress keys keep their insertion order and that a null
  // total is stored as null instead of being left out.
  EXPECT_NE(
      stored("catalogue_sync_runtime")
          ->find(
              R"("progress":{"phase":"download","processed":10,"total":null,"downloadFraction":0.5})"),
      std::string::npos);

  // The clock now stands at 70 s, exactly the renewed expiry. Nobody else has taken the lease, yet
  // its holder can no longer renew it and has to acquire again.
  clock.advance(60s);
  EXPECT_FALSE(await(repo.renew(*lease, progress)));
}

TEST_F(SyncLeaseTest, FinishedLeaseRecordsTheOutcomeAndIsReplacedAtOnce) {
  auto lease = acquireAs("owner-1");
  await(repo.finish(*lease, std::string("boom"), true));
  const auto text = stored("catalogue_sync_runtime");
  // The closing brace in the searched text fixes error as the last key of a finished lease.
  EXPECT_NE(text->find(R"("finished":true,"published":true,"error":"boom"})"), std::string::npos);
  // The first outcome stands: without that rule this call would turn published to false and wipe
  // the error "boom".
  await(repo.finish(*lease, std::nullopt, false));  // already finished: no change
  EXPECT_EQ(stored("catalogue_sync_runtime"), text);

  auto next = acquireAs("owner-2");  // well before the old expiresAt
  ASSERT_TRUE(next);
  await(repo.finish(*next, std::nullopt, false));
  // A run without an error stores an explicit null, so a finished lease has the error key either
  // way.
  EXPECT_NE(stored("catalogue_sync_runtime")->find(R"("published":false,"error":null})"),
            std::string::npos);
}

// A source's catalogue write keeps a transaction open on the writer across
// its jobs, and a lease taken meanwhile is written inside it: the lease's own
// reads must see it there, not the reader's view from before it.
TEST_F(SyncLeaseTest, ALeaseTakenWhileACatalogueWriteKeepsItsTransactionOpenStaysHeld) {
  // Leaves a committed, finished lease in the table. A read that missed the open transaction would
  // find this one and take the new lease for lost.
  auto earlier = acquireAs("owner-1");
  ASSERT_TRUE(earlier);
  await(repo.finish(*earlier, std::nullopt, true));

  // Opens the transaction on the writer connection and leaves it open after the job, so the calls
  // up to the COMMIT below work with uncommitted rows.
  await(db->write([](db::Connection& c) { c.execute("BEGIN IMMEDIATE"); }));
  auto lease = acquireAs("owner-2");
  ASSERT_TRUE(lease);
  nlohmann::ordered_json progress = {{"phase", "credentials"}};
  EXPECT_TRUE(await(repo.renew(*lease, progress))) << "the run would stop as revoked";
  auto snapshot = await(repo.observe());
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->token, lease->token);
  EXPECT_FALSE(snapshot->finished);
  EXPECT_FALSE(acquireAs("owner-3")) << "the held lease blocks another taker";
  await(repo.finish(*lease, std::nullopt, true));
  await(db->write([](db::Connection& c) { c.execute("COMMIT"); }));

  // Once committed, the row still holds the lease taken inside the transaction, now finished.
  EXPECT_NE(stored("catalogue_sync_runtime")->find(lease->token), std::string::npos);
  EXPECT_TRUE(await(repo.observe())->finished);
}

TEST_F(SyncLeaseTest, ExpectedGenerationMustBeTheStoredOne) {
  // With no generation stored yet, the session reads as "0".
  EXPECT_EQ(await(repo.sessionGeneration()), "0");
  auto claim = claimFor("acc", "p1", "src1");
  claim.expectedGeneration = "0";
  auto lease = acquire(claim);
  ASSERT_TRUE(lease);
  await(repo.finish(*lease, std::nullopt, true));

  // Revoking without a scope deletes the lease row, even a finished one, and writes a new
  // generation in the same form as a token.
  await(repo.revokeSession());
  const std::string generation = await(repo.sessionGeneration());
  EXPECT_TRUE(std::regex_match(generation, std::regex("1800000000000000-[0-9]{1,10}")));
  EXPECT_FALSE(stored("catalogue_sync_runtime"));
  // The claim still expects "0". A stale generation throws, whereas a lease held by somebody else
  // only gives an empty result.
  EXPECT_EQ(cancelledReason([&] { acquire(claim); }), "sync session revoked");

  claim.expectedGeneration.reset();  // without an expected generation it is ignored
  auto fresh = acquire(claim);
  ASSERT_TRUE(fresh);
  // The new lease records the generation that was stored when it was taken, not "0".
  EXPECT_NE(stored("catalogue_sync_runtime")->find(R"({"generation":")" + generation + "\""),
            std::string::npos);
}

TEST_F(SyncLeaseTest, RevokedSessionEndsTheHoldersRenewalAndPublication) {
  auto lease = acquireAs("owner-1");
  ASSERT_TRUE(lease);
  publishInTransaction(*lease);  // the owner publishes and extends the lease
  EXPECT_EQ(stored("published"), "yes");

  await(repo.revokeSession());
  nlohmann::ordered_json progress = nlohmann::ordered_json::object();
  EXPECT_FALSE(await(repo.renew(*lease, progress)));
  // Removes the row left by the first, successful publication; otherwise its presence would hide
  // whether the second one was rolled back.
  await(db->execute("DELETE FROM local_app_meta WHERE key = 'published'"));
  EXPECT_EQ(cancelledReason([&] { publishInTransaction(*lease); }), "sync ownership revoked");
  EXPECT_FALSE(stored("published")) << "the publication was rolled back";
}

TEST_F(SyncLeaseTest, PublicationCheckExtendsTheLeaseInsideTheTransaction) {
  auto lease = acquireAs("owner-1");
  clock.advance(30s);
  publishInTransaction(*lease);
  // The ownership check also renews: published at 30 s, the lease now runs to 30 + 60 = 90 s.
  EXPECT_EQ(await(repo.observe())->expiresAt.millisecondsSinceEpoch(), 1800000090000);
  // Expiry is not part of the ownership check.
  clock.advance(120s);
  // At 150 s the lease has been lapsed for a minute, but no one has replaced it and its token is
  // still the stored one, so publication goes through where renew would answer false.
  EXPECT_NO_THROW(publishInTransaction(*lease));
}

TEST_F(SyncLeaseTest, RevokeSessionScopedToAnotherAccountChangesNothing) {
  auto lease = acquireAs("owner-1");
  await(repo.markForeground("acc", "p1"));
  const auto leaseText = stored("catalogue_sync_runtime");
  const auto foreground = stored("catalogue_sync_foreground");
  // Each scope given must match the stored lease. Here the account differs; in the next call only
  // a profile is given, and it differs too. Neither the generation, the lease nor the foreground
  // request may change.
  await(repo.revokeSession(std::string("someone-else")));
  await(repo.revokeSession(std::nullopt, std::string("p2")));
  EXPECT_EQ(await(repo.sessionGeneration()), "0");
  EXPECT_EQ(stored("catalogue_sync_runtime"), leaseText);
  EXPECT_EQ(stored("catalogue_sync_foreground"), foreground);
  EXPECT_EQ(*foreground, R"({"accountId":"acc","profileId":"p1","expiresAt":1800000060000})");

  await(repo.revokeSession(std::string("acc"), std::string("p1")));
  EXPECT_NE(await(repo.sessionGeneration()), "0");
  EXPECT_FALSE(stored("catalogue_sync_runtime"));
  EXPECT_FALSE(stored("catalogue_sync_foreground"));
}

TEST_F(SyncLeaseTest, RevokeSessionOnAnEmptyTableWritesAGenerationAndClearsTheForeground) {
  // There is no lease here, only a foreground request, and an unscoped revocation still has to
  // write a generation and remove that request.
  await(repo.markForeground("acc", "p1"));
  await(repo.revokeSession());
  EXPECT_NE(await(repo.sessionGeneration()), "0");
  EXPECT_FALSE(stored("catalogue_sync_foreground"));
  EXPECT_FALSE(await(repo.hasForegroundRequest()));
}

TEST_F(SyncLeaseTest, ForegroundOfAnotherProfileRevokesOnlyThatProfilesLease) {
  auto lease = acquire(claimFor("acc", "p1", "src1"));
  // The request names the profile that holds the lease, so nothing is revoked.
  await(repo.markForeground("acc", "p1"));
  EXPECT_EQ(await(repo.sessionGeneration()), "0");
  EXPECT_TRUE(await(repo.observe()));

  // Another profile coming to the foreground revokes the lease and starts a new generation. The
  // new request itself must survive, although revokeSession called directly deletes the foreground
  // row.
  await(repo.markForeground("acc", "p2"));
  EXPECT_NE(await(repo.sessionGeneration()), "0");
  EXPECT_FALSE(await(repo.observe()));
  EXPECT_NE(stored("catalogue_sync_foreground")->find(R"("profileId":"p2")"), std::string::npos);
}

TEST_F(SyncLeaseTest, LiveForegroundOfAnotherProfileBlocksPublicationUntilItLapses) {
  auto lease = acquire(claimFor("acc", "p1", "src1"));
  // Planted directly, because markForeground for p2 would revoke the lease at once. This way the
  // lease is intact and only the live request stands in the way of publication.
  store("catalogue_sync_foreground",
        R"({"accountId":"acc","profileId":"p2","expiresAt":1800000010000})");
  EXPECT_TRUE(await(repo.hasForegroundRequest()));
  EXPECT_EQ(cancelledReason([&] { publishInTransaction(*lease); }), "sync ownership revoked");

  clock.advance(10s);  // now equals the request's expiresAt: lapsed
  EXPECT_FALSE(await(repo.hasForegroundRequest()));
  EXPECT_NO_THROW(publishInTransaction(*lease));

  // The lapsed request is still stored, since lapsing only makes it ineffective. Clearing with a
  // profile that does not match keeps it; clearing by account alone matches.
  await(repo.clearForeground(std::string("acc"), std::string("p1")));  // another profile: kept
  EXPECT_TRUE(stored("catalogue_sync_foreground"));
  await(repo.clearForeground(std::string("acc")));
  EXPECT_FALSE(stored("catalogue_sync_foreground"));
}

// Unreadable stored values must not block syncs or the wipe forever.
TEST_F(SyncLeaseTest, UnreadableLeaseCountsAsLapsed) {
  // Four kinds of unreadable value: text that is no JSON, a token of the wrong type, an object
  // with an unknown mode, and SQL NULL. The third has an expiry far in the future, which must not
  // block a taker.
  const std::vector<std::optional<std::string>> unreadable = {
      std::string("not json"),
      std::string(R"({"token":5})"),
      std::string(R"({"generation":"0","token":"t","ownerId":"o","accountId":"a",)"
                  R"("profileId":"p","sourceId":"s","sourceName":null,"mode":"turbo",)"
                  R"("contentTypes":[],"expiresAt":9999999999999,"progress":{}})"),
      std::nullopt,
  };
  for (const auto& value : unreadable) {
    SCOPED_TRACE(value.value_or("NULL"));
    store("catalogue_sync_runtime", value);
    EXPECT_FALSE(await(repo.observe()));
    auto lease = acquireAs("owner-1");
    ASSERT_TRUE(lease);
    EXPECT_EQ(await(repo.observe())->token, lease->token);

    // Puts the bad value over the lease just acquired. Its holder then cannot renew, and finish
    // must leave the value byte for byte as it is; only revokeSession removes it, which also
    // clears the table for the next value.
    store("catalogue_sync_runtime", value);
    nlohmann::ordered_json progress = nlohmann::ordered_json::object();
    EXPECT_FALSE(await(repo.renew(*lease, progress)));
    await(repo.finish(*lease, std::nullopt, true));
    EXPECT_EQ(stored("catalogue_sync_runtime"), value.value_or("<NULL>"));
    await(repo.revokeSession());
    EXPECT_FALSE(stored("catalogue_sync_runtime"));
  }
}

TEST_F(SyncLeaseTest, UnreadableForegroundRequestIsIgnoredAndClearable) {
  auto lease = acquireAs("owner-1");
  store("catalogue_sync_foreground", std::string("{broken"));
  EXPECT_FALSE(await(repo.hasForegroundRequest()));
  EXPECT_NO_THROW(publishInTransaction(*lease));
  // The stored text cannot tell whose request it is, so a scoped clear deletes it instead of
  // keeping it as another profile's.
  await(repo.clearForeground(std::string("acc"), std::string("p1")));
  EXPECT_FALSE(stored("catalogue_sync_foreground"));
}

// Both objects open the same database file, so exclusivity has to come from the database and not
// from state in one repository.
TEST(SyncLeaseRace, TwoDatabaseObjectsNeverHoldTwoLiveLeases) {
  test::LocalDbFixture f;
  auto first = f.open();
  auto second = f.open();
  FakeClock clock{kLeaseStart};
  LocalCatalogueSyncRuntimeRepository a(*first, clock);
  LocalCatalogueSyncRuntimeRepository b(*second, clock);
  await(first->select("SELECT 1"));  // create the file before racing

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::vector<QCoro::Task<std::optional<SyncRuntimeLease>>> racing;
    // All 100 claims are started before the first is awaited, half of them through each
    // repository: odd numbers use a, even ones b.
    for (int i = 0; i < 100; ++i) {
      SyncRuntimeClaim claim = claimFor("acc", "p1", "src1", "owner-" + std::to_string(i));
      racing.push_back((i % 2 ? a : b).acquire(claim));
    }
    std::vector<SyncRuntimeLease> winners;
    for (auto& task : racing) {
      if (auto lease = await(std::move(task))) winners.push_back(*lease);
    }
    ASSERT_EQ(winners.size(), 1u);
    // Reading through b must show the winner even when it was taken through a.
    EXPECT_EQ(await(b.observe())->token, winners[0].token);
    clock.advance(60s);  // the winner's lease lapses: the next round races the takeover
  }
}

}  // namespace
}  // namespace ombrix
