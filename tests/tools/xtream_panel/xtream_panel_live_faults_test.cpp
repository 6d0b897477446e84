// Per-channel faults of the live streams: a cut connection, a silent one, an
// origin error and a throttle, each on one channel while the others play.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <future>
#include <thread>

#include "demo_panel.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

struct LiveRead {
  int status = 0;
  size_t bytes = 0;
  double lastByteAt = 0;  // seconds after the request
  double endedAt = 0;
};

LiveRead readFor(const std::string& baseUrl, const std::string& id,
                 std::chrono::milliseconds limit) {
  LiveRead read;
  httplib::Client client(baseUrl);
  client.set_read_timeout(std::chrono::duration_cast<std::chrono::seconds>(limit).count() + 1);
  const auto started = std::chrono::steady_clock::now();
  auto seconds = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };
  auto result = client.Get(
      "/live/demo/demo/" + id + ".ts",
      [&](const httplib::Response& r) {
        read.status = r.status;
        return true;
      },
      [&](const char*, size_t length) {
        read.bytes += length;
        read.lastByteAt = seconds();
        return std::chrono::steady_clock::now() - started < limit;
      });
  if (result && read.status == 0) read.status = result->status;
  read.endedAt = seconds();
  return read;
}

TEST(PanelLiveFaults, EachChannelMisbehavesAsToldWhileTheOthersPlay) {
  tools::XtreamPanel panel(smallDemoPanel());
  panel.faultLiveChannel(1, {.status = 520});
  panel.faultLiveChannel(2, {.dropAfter = 1500ms});
  panel.faultLiveChannel(3, {.stallAfter = 1000ms});
  panel.faultLiveChannel(4, {.bytesPerSecond = 20000});

  const LiveRead origin = readFor(panel.baseUrl(), "1", 1s);
  EXPECT_EQ(origin.status, 520);

  const LiveRead dropped = readFor(panel.baseUrl(), "2", 4s);
  EXPECT_EQ(dropped.status, 200);
  EXPECT_GT(dropped.bytes, 0u);
  EXPECT_LT(dropped.endedAt, 3.5) << "the connection ends soon after 1.5 s";

  const LiveRead silent = readFor(panel.baseUrl(), "3", 3s);
  EXPECT_GT(silent.bytes, 0u);
  EXPECT_LT(silent.lastByteAt, 2.0);
  EXPECT_GE(silent.endedAt, 2.9) << "the connection stays open";

  const LiveRead slow = readFor(panel.baseUrl(), "4", 2s);
  EXPECT_GT(slow.bytes, 0u);
  EXPECT_LE(slow.bytes, 2u * 20000u + 4000u);

  panel.clearLiveChannelFaults();
  const LiveRead healthy = readFor(panel.baseUrl(), "1", 1s);
  EXPECT_EQ(healthy.status, 200);
  EXPECT_GT(healthy.bytes, slow.bytes / 2);
}

// The switch a test flips while a player plays: a cut set on a running
// stream ends it at once, every new one ends after its headers, and the
// channel plays again once it is cleared.
TEST(PanelLiveFaults, ACutSetWhileAStreamRunsEndsItAndClearingItHeals) {
  tools::XtreamPanel panel(smallDemoPanel());
  auto running = std::async(std::launch::async, [&] { return readFor(panel.baseUrl(), "2", 8s); });
  // Once the stream has started.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (panel.requestCount("live") == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  std::this_thread::sleep_for(1s);
  panel.faultLiveChannel(2, {.dropAfter = 0ms});
  const LiveRead cut = running.get();
  EXPECT_GT(cut.bytes, 0u);
  EXPECT_LT(cut.endedAt, 4.0) << "the running stream ends soon after the cut";

  const LiveRead refused = readFor(panel.baseUrl(), "2", 2s);
  EXPECT_EQ(refused.status, 200);
  EXPECT_EQ(refused.bytes, 0u);
  EXPECT_LT(refused.endedAt, 1.0);

  panel.clearLiveChannelFaults();
  const LiveRead healed = readFor(panel.baseUrl(), "2", 1s);
  EXPECT_GT(healed.bytes, 0u);
}

}  // namespace
}  // namespace ombrix::test
