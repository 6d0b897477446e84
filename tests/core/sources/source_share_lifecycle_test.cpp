#include "core/sources/source_share_lifecycle.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <nlohmann/json.hpp>

#include "runtime/platform/in_memory_key_value_store.h"
#include "support/test_support.h"

namespace ombrix::test {
namespace {

constexpr const char* kKey = "source_share_leases_acct";

// The lifecycle of account "acct" over a store in memory, a fake clock and
// an account list the test sets; records purges, invalidations and
// announcements.
class ShareLifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    access.reset();
    access.useClock(&clock);
    settle();  // announcements still on their way from an earlier test
    heard = access.changes().listen({[this](const std::string& id) { announced.push_back(id); }});
  }
  void TearDown() override {
    if (lifecycle) lifecycle->dispose();
    heard.cancel();
    access.reset();
    access.useClock(nullptr);
  }

  std::shared_ptr<SourceShareLifecycle> start() {
    if (lifecycle) lifecycle->dispose();
    SourceShareLifecycle::Dependencies deps;
    deps.accountId = "acct";
    deps.access = &access;
    deps.prefs = &prefs;
    deps.clock = &clock;
    deps.fetchAccountSources = [this]() -> QCoro::Task<std::vector<Source>> {
      ++fetches;
      if (!online) throw std::runtime_error("offline");
      co_return accountList;
    };
    deps.purgeSource = [this](std::string id) -> QCoro::Task<void> {
      purged.push_back(id);
      co_return;
    };
    deps.invalidateSources = [this] { ++sourceInvalidations; };
    deps.invalidateUserSources = [this] { ++userInvalidations; };
    lifecycle = std::make_shared<SourceShareLifecycle>(std::move(deps));
    lifecycle->start();
    settle();
    return lifecycle;
  }
  static void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  void advance(Millis d) {
    clock.advance(d);
    settle();
  }
  Source received(const std::string& id, DateTime end) const {
    Source s;
    s.id = id;
    s.userId = "owner";
    s.name = id;
    s.url = "http://h.example/get.php?username=u&password=secret";
    s.isActive = true;
    s.createdAt = DateTime::utc(2026, 1, 1);
    s.xtreamPassword = "secret";
    s.share = SourceShareLease{"lease-" + id, end};
    return s;
  }
  std::vector<std::string> storedEnded() const {
    const auto text = prefs.get(std::string(kKey) + "_ended");
    if (!text) return {};
    return nlohmann::json::parse(*text).get<std::vector<std::string>>();
  }

  FakeClock clock{DateTime::utc(2026, 3, 1, 12)};
  SourceShareAccess& access = SourceShareAccess::instance();
  InMemoryKeyValueStore prefs;
  std::shared_ptr<SourceShareLifecycle> lifecycle;
  std::vector<Source> accountList;
  bool online = false;
  int fetches = 0;
  std::vector<std::string> purged;
  int sourceInvalidations = 0;
  int userInvalidations = 0;
  std::vector<std::string> announced;
  state::StreamSubscription heard;
};

// A lease 5 s ahead by the server clock ends within a second after that,
// offline: announced once, lists invalidated, purged once, remembered as
// ended, still refused after a restart.
TEST_F(ShareLifecycle, ALeaseEndsByTheServerClockOfflineAndStaysEnded) {
  const DateTime server = DateTime::utc(2026, 3, 1, 15);  // the device clock is 3 h behind
  access.synchronizeClock(server);
  start()->onAccountSources({received("lent", server.add(std::chrono::seconds(5)))});
  settle();
  EXPECT_TRUE(access.canUse("lent"));

  advance(std::chrono::seconds(4));
  EXPECT_TRUE(purged.empty());
  const int before = sourceInvalidations;
  advance(std::chrono::seconds(2));
  EXPECT_FALSE(access.canUse("lent"));
  EXPECT_EQ(purged, std::vector<std::string>{"lent"});
  EXPECT_EQ(announced, std::vector<std::string>{"lent"});
  EXPECT_GT(sourceInvalidations, before);
  EXPECT_EQ(storedEnded(), std::vector<std::string>{"lent"});
  advance(std::chrono::seconds(3));
  EXPECT_EQ(purged.size(), 1u);
  EXPECT_EQ(announced.size(), 1u);
  EXPECT_EQ(fetches, 0);  // offline and nothing to refresh yet

  // Restart: the ended id and the clock come back before any answer.
  lifecycle->dispose();
  EXPECT_TRUE(access.canUse("lent"));  // the access was emptied
  start();
  EXPECT_FALSE(access.canUse("lent"));
  EXPECT_GE(access.serverNow(), server.add(std::chrono::seconds(9)));
}

// Nothing stored holds the Xtream password, neither as a key nor in the url.
TEST_F(ShareLifecycle, TheStoreHoldsNoXtreamPassword) {
  start()->onAccountSources({received("lent", clock.now().add(std::chrono::hours(1)))});
  settle();
  const auto stored = prefs.get(kKey);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->find("xtream_password"), std::string::npos);
  EXPECT_EQ(stored->find("secret"), std::string::npos);
}

// A share missing from a fresh list ends at the next refresh; with no
// received source a refresh asks nothing; a failed refresh ends nothing.
TEST_F(ShareLifecycle, ARefreshEndsSharesTheAccountNoLongerLists) {
  start();
  auto self = lifecycle;
  await(self->refresh());
  EXPECT_EQ(fetches, 0);

  const DateTime later = clock.now().add(std::chrono::hours(2));
  self->onAccountSources({received("kept", later), received("stopped", later)});
  settle();
  await(self->refresh());  // offline: nothing changes
  EXPECT_EQ(fetches, 1);
  EXPECT_TRUE(purged.empty());

  online = true;
  accountList = {received("kept", later)};
  advance(SourceShareLifecycle::kRefreshEvery);
  EXPECT_EQ(purged, std::vector<std::string>{"stopped"});
  EXPECT_FALSE(access.canUse("stopped"));
  EXPECT_TRUE(access.canUse("kept"));
  EXPECT_EQ(self->knownSourceIds(), std::vector<std::string>{"kept"});
  EXPECT_EQ(storedEnded(), std::vector<std::string>{"stopped"});
  EXPECT_GE(userInvalidations, 1);
}

TEST_F(ShareLifecycle, RestoreReadsTheStoreAsFarAsItParses) {
  const DateTime end = clock.now().add(std::chrono::hours(1));
  nlohmann::ordered_json entries = nlohmann::ordered_json::array();
  entries.push_back(received("a", end).toDeviceJson());
  nlohmann::ordered_json broken = received("b", end).toDeviceJson();
  broken.erase("created_at");
  entries.push_back(broken);
  entries.push_back(received("c", end).toDeviceJson());
  await(prefs.set(kKey, entries.dump()));
  start();
  EXPECT_EQ(lifecycle->knownSourceIds(), std::vector<std::string>{"a"});
  EXPECT_TRUE(access.leaseFor("a"));
  EXPECT_FALSE(access.leaseFor("c"));
}

// The clock record is written in UTC; a record whose wall time lies ahead
// of the device (clock set back) restores the saved server time; a record
// without an offset reads as local time.
TEST(ShareClockRecord, RestoresTheServerTimeMovedByTheWallClock) {
  const DateTime server = DateTime::utc(2026, 5, 1, 10);
  const DateTime wall = DateTime::utc(2026, 5, 1, 8);
  const std::string record = encodeShareClock(server, wall.toLocal());
  const auto json = nlohmann::json::parse(record);
  EXPECT_EQ(json["server"], "2026-05-01T10:00:00.000Z");
  EXPECT_EQ(json["wall"], "2026-05-01T08:00:00.000Z");

  EXPECT_EQ(restoredShareClock(record, wall.add(std::chrono::minutes(5))),
            server.add(std::chrono::minutes(5)));
  EXPECT_EQ(restoredShareClock(record, wall.subtract(std::chrono::hours(1))), server);
  const std::string localWall = nlohmann::json{{"server", "2026-05-01T10:00:00.000Z"},
                                               {"wall", wall.toLocal().toIso8601String()}}
                                    .dump();
  EXPECT_EQ(restoredShareClock(localWall, wall.add(std::chrono::seconds(7))),
            server.add(std::chrono::seconds(7)));
  EXPECT_FALSE(restoredShareClock("{\"server\":\"x\",\"wall\":\"y\"}", wall));
  EXPECT_FALSE(restoredShareClock("[]", wall));
}

}  // namespace
}  // namespace ombrix::test
