/*
 * Pins down the small records a sync run reports with: how often byte progress may be passed on,
 * the exact text of results, events and outcomes, and the metric line written when a run ends. A
 * fake clock drives the timed parts, so durations such as 7 ms come out exact.
 */
#include <gtest/gtest.h>

#include "core/sync/sync_records.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

TEST(SyncProgressThrottle, LimitsReportsPerLabel) {
  FakeClock clock;
  SyncProgressThrottle throttle(clock);
  // The first report of a label passes. 200000 is refused 100 ms later, yet 300000 passes at the
  // same instant, so a big enough jump in bytes gets through early. At the end 300002 passes on
  // time alone.
  EXPECT_TRUE(throttle.shouldEmit("x", 100));
  clock.advance(100ms);
  EXPECT_FALSE(throttle.shouldEmit("x", 200000));
  EXPECT_TRUE(throttle.shouldEmit("x", 300000));
  EXPECT_TRUE(throttle.shouldEmit("x", -1));
  EXPECT_TRUE(throttle.shouldEmit("y", 1));
  EXPECT_FALSE(throttle.shouldEmit("x", 300001));
  clock.advance(250ms);
  EXPECT_TRUE(throttle.shouldEmit("x", 300002));
}

TEST(SyncRecords, TextForms) {
  EXPECT_EQ(formatSyncBytes(512, 0), "512B");
  // The unit is picked before rounding: 1048575 is one byte short of a megabyte and reads
  // 1024.0KB. In the line above, a total of 0 is left out.
  EXPECT_EQ(formatSyncBytes(1536, 1048575), "1.5KB/1024.0KB");
  EXPECT_EQ(formatSyncBytes(1536, 1048576), "1.5KB/1.0MB");
  EXPECT_EQ(formatSyncBytes(1048576, 2097152), "1.0MB/2.0MB");
  EXPECT_EQ((SyncResult{12, 1500ms, 3, 2, 1}).toString(),
            "SyncResult(items=12, dur=1500ms, +3 ~2 -1)");
  SyncProgressEvent event{"s1", "p1", SyncPhase::upsert, 3, 10, "x", 42ms, "films", 0.5};
  EXPECT_EQ(event.toString(),
            "SyncProgressEvent(src=s1, phase=upsert, elapsed=42ms, 3/10, x, sub=films)");
  EXPECT_EQ(SyncOutcome::ok(SyncResult::empty()).toString(),
            "SyncOutcome.ok(SyncResult(items=0, dur=0ms, +0 ~0 -0))");
  EXPECT_EQ(syncPhaseFromName("analyze"), SyncPhase::analyze);
  EXPECT_FALSE(isFullCatalogue({CatalogueContentType::movie, CatalogueContentType::series}));
  EXPECT_TRUE(isFullCatalogue(allCatalogueContentTypes()));
}

TEST(SyncPhaseMetrics, ReportsLastStretchPerPhaseInEntryOrder) {
  FakeClock clock;
  std::string line;
  SyncPhaseMetrics metrics("s1", "sources=3,batch=3000", clock,
                           [&](const std::string& l) { line = l; });
  // Counts are running totals per label, and a drop means a restart: 100, then 200 more, then 50
  // afresh make 350.
  metrics.networkProgress("a", 100);
  metrics.networkProgress("a", 300);
  metrics.networkProgress("a", 50);
  EXPECT_EQ(metrics.networkBytes(), 350);
  metrics.enter("download");
  clock.advance(100ms);
  metrics.enter("parse");
  clock.advance(20ms);
  metrics.enter("download");
  clock.advance(7ms);
  // Finishing closes the open phase at 7 ms, which replaces the earlier 100 ms of download but
  // keeps its place before parse.
  metrics.finish(9, true);
  EXPECT_EQ(line.rfind("SYNC_METRIC "
                       "{\"source_id\":\"s1\",\"device_profile\":\"sources=3,batch=3000\","
                       "\"success\":true,\"rows\":9,\"network_bytes\":350,\"max_rss_bytes\":",
                       0),
            0u);
  EXPECT_NE(line.find("\"phase_ms\":{\"download\":7,\"parse\":20}}"), std::string::npos);
  SyncPhaseMetrics empty("s1", "p", clock, [&](const std::string& l) { line = l; });
  empty.finish(0, false);
  EXPECT_NE(line.find("\"phase_ms\":{}}"), std::string::npos);
}

}  // namespace
}  // namespace ombrix
