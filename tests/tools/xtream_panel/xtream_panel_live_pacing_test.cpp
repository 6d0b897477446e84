// A live channel's transport stream is sent in real time: readers never get
// far ahead of their reading time, several read at once, and the stream runs
// on across the feed's loop without a break in clock or counters.
#include <gtest/gtest.h>

#include <httplib.h>

#include <array>
#include <chrono>
#include <thread>

#include "demo_panel.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

struct ReadLog {
  int status = 0;
  double mostAhead = 0;     // media received minus time spent, seconds
  double mediaSeconds = 0;  // first to last clock reference
  int counterBreaks = 0;    // continuity counter jumps on a PID
  int clockSteps = 0;       // clock references going back or jumping > 1 s
  size_t packets = 0;
};

// Reads /live/…/ID.ts for `duration`, following the clock references (PCR).
ReadLog readLive(const std::string& baseUrl, const std::string& id,
                 std::chrono::milliseconds duration) {
  ReadLog log;
  httplib::Client client(baseUrl);
  client.set_read_timeout(10);
  const auto started = std::chrono::steady_clock::now();
  std::string pending;
  std::optional<int64_t> firstPcr, lastPcr;
  std::array<int, 8192> counters;
  counters.fill(-1);
  client.Get(
      "/live/demo/demo/" + id + ".ts",
      [&](const httplib::Response& r) {
        log.status = r.status;
        return true;
      },
      [&](const char* data, size_t length) {
        pending.append(data, length);
        size_t at = 0;
        for (; at + 188 <= pending.size(); at += 188) {
          const auto* p = reinterpret_cast<const uint8_t*>(pending.data() + at);
          if (p[0] != 0x47) {
            ++log.counterBreaks;
            continue;
          }
          ++log.packets;
          const int pid = (p[1] & 0x1F) << 8 | p[2];
          if (p[3] & 0x10) {
            const int cc = p[3] & 0x0F;
            if (counters[pid] >= 0 && cc != ((counters[pid] + 1) & 0x0F)) ++log.counterBreaks;
            counters[pid] = cc;
          }
          if ((p[3] & 0x20) && p[4] >= 7 && (p[5] & 0x10)) {
            const int64_t pcr = int64_t(p[6]) << 25 | int64_t(p[7]) << 17 | int64_t(p[8]) << 9 |
                                int64_t(p[9]) << 1 | int64_t(p[10] >> 7);
            if (lastPcr && (pcr < *lastPcr || pcr - *lastPcr > 90000)) ++log.clockSteps;
            if (!firstPcr) firstPcr = pcr;
            lastPcr = pcr;
          }
        }
        pending.erase(0, at);
        const double spent =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (firstPcr) {
          log.mediaSeconds = double(*lastPcr - *firstPcr) / 90000.0;
          log.mostAhead = std::max(log.mostAhead, log.mediaSeconds - spent);
        }
        return std::chrono::steady_clock::now() - started < duration;
      });
  return log;
}

TEST(PanelLivePacing, ThreeReadersPlayInRealTime) {
  tools::XtreamPanel panel(smallDemoPanel());
  // Five seconds cross the four-second loop of the quick feeds at least once.
  std::array<ReadLog, 3> logs;
  std::vector<std::thread> readers;
  for (size_t i = 0; i < logs.size(); ++i)
    readers.emplace_back([&, i] { logs[i] = readLive(panel.baseUrl(), i == 2 ? "2" : "1", 5s); });
  for (auto& r : readers) r.join();

  for (const ReadLog& log : logs) {
    EXPECT_EQ(log.status, 200);
    EXPECT_GT(log.packets, 0u);
    // One segment on air plus one ahead, and a little slack.
    EXPECT_LE(log.mostAhead, 2 * kQuickSegmentSeconds + 0.5);
    EXPECT_GE(log.mediaSeconds, 3.0);
    EXPECT_EQ(log.counterBreaks, 0);
    EXPECT_EQ(log.clockSteps, 0);
  }
}

}  // namespace
}  // namespace ombrix::test
