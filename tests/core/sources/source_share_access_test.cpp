/*
 * Tests the process-wide record of which received sources may still be used. Leases and a set of
 * ended ids decide about use, measured against a server time that advances with the fake clock.
 * Changes are announced through a stream whose delivery waits for the event loop, so a test must
 * run settle before it reads what was heard.
 */
#include "core/sources/source_share_access.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "support/test_support.h"

namespace ombrix::test {
namespace {

// Because the access object outlives each test, it is emptied both before and after, and the clock
// and the listener, which belong to the fixture, are detached again in TearDown.
class ShareAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    access.reset();
    access.useClock(&clock);
    subscription =
        access.changes().listen({[this](const std::string& id) { heard.push_back(id); }});
  }
  void TearDown() override {
    subscription.cancel();
    access.reset();
    access.useClock(nullptr);
  }
  static Source received(const std::string& id, DateTime end) {
    Source s;
    s.id = id;
    s.share = SourceShareLease{"lease-" + id, end};
    return s;
  }
  static void settle() { QCoreApplication::processEvents(); }

  FakeClock clock{DateTime::utc(2026, 3, 1, 12)};
  SourceShareAccess& access = SourceShareAccess::instance();
  state::StreamSubscription subscription;
  std::vector<std::string> heard;
};

// The server clock runs on monotonic time and never goes back.
TEST_F(ShareAccess, ServerClockFollowsTheServerAndNeverGoesBack) {
  // Until the first synchronisation the device clock stands in for the server time.
  EXPECT_EQ(access.serverNow(), clock.now().toUtc());
  const DateTime server = DateTime::utc(2026, 3, 1, 13);
  access.synchronizeClock(server);
  // The ten seconds are added to the time the server gave, not to the device time, which is an
  // hour behind.
  clock.advance(std::chrono::seconds(10));
  EXPECT_EQ(access.serverNow(), server.add(std::chrono::seconds(10)));
  clock.setNow(DateTime::utc(2020, 1, 1));  // the device clock set back
  EXPECT_EQ(access.serverNow(), server.add(std::chrono::seconds(10)));
  // The server time already stands at +10 seconds, so an answer of +5 is ignored; +60 below moves
  // it forward. That one is passed as local time and must still come back in UTC.
  access.synchronizeClock(server.add(std::chrono::seconds(5)));
  EXPECT_EQ(access.serverNow(), server.add(std::chrono::seconds(10)));
  access.synchronizeClock(server.add(std::chrono::seconds(60)).toLocal());
  EXPECT_EQ(access.serverNow(), server.add(std::chrono::seconds(60)));
  EXPECT_TRUE(access.serverNow().isUtc());
}

TEST_F(ShareAccess, UseIsDecidedByLeaseAndEndedSet) {
  const DateTime now = access.serverNow();
  // A lease ending exactly now counts as over, and "ended" has a year left so that only the ended
  // set can refuse it.
  access.registerSources({received("exact", now), received("later", now.add(std::chrono::hours(1))),
                          received("ended", now.add(std::chrono::hours(24 * 365)))});
  access.end("ended");
  // An id without a lease counts as an own source and may be used.
  EXPECT_TRUE(access.canUse("own"));
  EXPECT_FALSE(access.canUse("exact"));
  EXPECT_TRUE(access.canUse("later"));
  EXPECT_FALSE(access.canUse("ended"));
  // A later end makes an expired source usable again, as long as it was not marked as ended.
  access.updateLease("exact", SourceShareLease{"x", now.add(std::chrono::minutes(1))});
  EXPECT_TRUE(access.canUse("exact"));
  // Emptying drops the ended set along with the leases, so "ended" is then treated like any id
  // without a lease.
  access.reset();
  EXPECT_TRUE(access.canUse("ended"));
  EXPECT_FALSE(access.leaseFor("later"));
}

// Ending announces an id once; a refusal is announced without changing anything;
// listeners hear only after the emitting call returned.
TEST_F(ShareAccess, EndingAndRefusalsAreAnnouncedAfterTheCall) {
  // The result tells whether the id was newly ended; the second call gives false and adds no
  // announcement.
  EXPECT_TRUE(access.end("s1"));
  EXPECT_TRUE(heard.empty());
  EXPECT_FALSE(access.end("s1"));
  access.notifyBlocked("s2");
  settle();
  EXPECT_EQ(heard, (std::vector<std::string>{"s1", "s2"}));
  EXPECT_EQ(access.endedSourceIds(), std::vector<std::string>{"s1"});
  EXPECT_TRUE(access.canUse("s2"));
}

}  // namespace
}  // namespace ombrix::test
