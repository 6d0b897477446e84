// The stream slot service as the application builds it: it asks the
// process-wide share access before it takes a slot for a received source,
// and keeps the lease each heartbeat hands back.
#include <gtest/gtest.h>

#include "core/sources/source_share_access.h"
#include "providers/stream_concurrency_cells.h"
#include "support/backend_fixture.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::await;

// Runs the stream slot service from its provider against the test backend, with a fake clock that
// brings a heartbeat on without waiting. The share access is one object for the whole process, so
// it is reset before and after a test to keep leases from leaking into the next. The test follows
// one share: its lease is stored, a stream starts, a heartbeat replaces the lease, and once the
// share has ended a new start sends no request.
class StreamSlotCell : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    signUp("slots@example.com");
    SourceShareAccess::instance().reset();
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(standinClientOverride());
    container = std::make_unique<state::ProviderContainer>(std::move(overrides), clock);
  }
  void TearDown() override {
    // Stopping comes first because it needs the service, which lives in the container, and the
    // backend.
    await(service()->stopStream());
    await(container->dispose());
    container.reset();
    SourceShareAccess::instance().reset();
    BackendTest::TearDown();
  }
  std::shared_ptr<StreamConcurrencyService> service() {
    return container->read(streamConcurrencyProvider);
  }

  // The container keeps working with this clock after it is built, so the clock is declared first
  // and destroyed last.
  FakeClock clock;
  std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(StreamSlotCell, AHeartbeatsLeaseReplacesTheSharesAndAnEndedShareTakesNoSlot) {
  // The lease times come from the system clock, not the fake one. Whole seconds leave no fraction
  // to lose in the ISO text, so the comparison with later can be exact.
  const int64_t now = DateTime::systemNow().millisecondsSinceEpoch() / 1000;
  const DateTime soon = DateTime::fromSecondsSinceEpoch(now + 3600, true);
  const DateTime later = DateTime::fromSecondsSinceEpoch(now + 48 * 3600, true);
  SourceShareAccess::instance().updateLease("shared", SourceShareLease{"lease-1", soon});
  EXPECT_EQ(await(service()->startStream("c1", "p1", std::string("shared"), {})),
            StreamStartResult::granted());
  backend->script(
      "POST", "/streams/heartbeat",
      standin::Fault{
          .status = 200,
          .body = {{"ok", true},
                   {"share", {{"id", "lease-1"}, {"expires_at", later.toIso8601String()}}}}});
  // The lease id stays the same, so only the expiry, moved from 1 hour to 48 hours ahead, shows
  // the replacement. The answer arrives through the event loop, hence the polling.
  clock.advance(15s);
  ASSERT_TRUE(test::processEventsUntil([&] {
    const auto lease = SourceShareAccess::instance().leaseFor("shared");
    return lease && lease->expiresAt == later;
  }));

  await(service()->stopStream());
  SourceShareAccess::instance().end("shared");
  // Forgets the first start, so that the count below covers the second one alone.
  backend->clearCalls();
  EXPECT_EQ(await(service()->startStream("c1", "p1", std::string("shared"), {})),
            StreamStartResult{});
  EXPECT_EQ(backend->count("POST", "/streams/start"), 0u);
}

}  // namespace
}  // namespace ombrix
