/*
 * Checks reading the start time out of a replay address and writing a new start and remaining
 * length back into it. Query, path and template addresses are covered, including ones that carry
 * no usable start or cannot be rebuilt. The cases derive from one programme start, given as a
 * local wall-clock time.
 */
#include "core/player/replay_seek.h"

#include <gtest/gtest.h>

namespace ombrix {
namespace {

using namespace std::chrono_literals;

// Stamps such as 2024-03-05:20-00 are read as local time. Taking the epoch values from this same
// moment keeps the cases independent of the machine's time zone.
const DateTime kProgramme = DateTime::local(2024, 3, 5, 20, 0);

TEST(ReplaySeek, ReadsTheStartOfEveryAddressForm) {
  const int64_t epoch = kProgramme.microsecondsSinceEpoch() / 1'000'000;
  // Seconds are optional in the stamp and may follow "-" or ":". The template row has no start in
  // its URL, so the separate epoch field supplies it. An epoch of 0 in the path counts as no
  // start.
  struct Case {
    ReplayAddress replay;
    std::optional<DateTime> start;
  } cases[] = {
      {{"http://h/streaming/timeshift.php?username=u&password=p&stream=7&start=2024-03-05:20-00"},
       kProgramme},
      {{"http://h/streaming/timeshift.php?stream=7&start=2024-03-05%3A20-10-30"},
       DateTime::local(2024, 3, 5, 20, 10, 30)},
      {{"http://h/streaming/timeshift.php?stream=7&start=2024-03-05:20-10:30"},
       DateTime::local(2024, 3, 5, 20, 10, 30)},
      {{"http://h/timeshift/u/p/90/2024-03-05:20-00/7.ts"}, kProgramme},
      {{"http://h/timeshift/u/p/90/" + std::to_string(epoch) + "/7.ts"}, kProgramme},
      {{"http://h/m/template.ts", "http://h/{utc}.ts", epoch}, kProgramme},
      {{"http://h/streaming/timeshift.php?stream=7&start=yesterday"}, std::nullopt},
      {{"http://h/streaming/timeshift.php?stream=7"}, std::nullopt},
      {{"http://h/timeshift/u/p/90/0/7.ts"}, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<DateTime> start = parseXtreamReplayStart(c.replay);
    // Stops the test on a mismatch, so both optionals are known to hold a value when they are
    // dereferenced below.
    ASSERT_EQ(start.has_value(), c.start.has_value()) << c.replay.activeUrl;
    if (start) {
      EXPECT_EQ(start->microsecondsSinceEpoch(), c.start->microsecondsSinceEpoch())
          << c.replay.activeUrl;
    }
  }
}

TEST(ReplaySeek, RebuildsTheAddressForANewStartAndTheRemainingLength) {
  const int64_t epoch = kProgramme.microsecondsSinceEpoch() / 1'000'000;
  // 630 s after 20:00 is 20:10:30. Of 90 minutes, 4770 s or 79.5 minutes remain, which the
  // addresses below round up to 80.
  const DateTime at1030 = kProgramme.add(630s);
  struct Case {
    std::string url;
    DateTime start;
    Duration remaining;
    std::string expected;
  } cases[] = {
      // Query form: "start" gets seconds (":" percent-encoded), the rest stays.
      {"http://h/streaming/timeshift.php?username=u&password=p%2B1&stream=7&start=2024-03-05:20-00"
       "&duration=90",
       at1030, 90min - 630s,
       "http://h/streaming/timeshift.php?username=u&password=p%2B1&stream=7"
       "&start=2024-03-05%3A20-10-30&duration=80"},
      // The last tenth of a second still asks for a whole minute.
      {"http://h/streaming/timeshift.php?stream=7&start=2024-03-05:20-00&duration=60",
       kProgramme.add(3599s), 1s,
       "http://h/streaming/timeshift.php?stream=7&start=2024-03-05%3A20-59-59&duration=1"},
      // Path form with a date stamp: no seconds in the stamp.
      {"http://h/timeshift/u/p/90/2024-03-05:20-00/7.ts", at1030, 90min - 630s,
       "http://h/timeshift/u/p/80/2024-03-05:20-10/7.ts"},
      // Path form with epoch seconds: the start grows by the offset.
      {"http://h/timeshift/u/p/90/" + std::to_string(epoch) + "/7.ts?token=a", at1030, 90min - 630s,
       "http://h/timeshift/u/p/80/" + std::to_string(epoch + 630) + "/7.ts?token=a"},
      // A path too short to rebuild stays as it is.
      {"http://h/timeshift/u/p/7.ts", at1030, 10min, "http://h/timeshift/u/p/7.ts"},
  };
  // Only the URL is filled in, with no template, so the new address has to come from the old one's
  // own form.
  for (const auto& c : cases) {
    EXPECT_EQ(buildXtreamReplayUrl(ReplayAddress{c.url}, c.start, c.remaining), c.expected)
        << c.url;
  }
}

TEST(ReplaySeek, TemplateRepliesFallBackToTheSameAddressWhenTheTemplateFails) {
  // The placeholder cannot be resolved, so the active URL comes back unchanged instead of a
  // half-filled template.
  const ReplayAddress replay{"http://h/live/7.ts", "{unknown-placeholder}", 1, 0};
  EXPECT_EQ(buildXtreamReplayUrl(replay, kProgramme, 30min), "http://h/live/7.ts");
}

}  // namespace
}  // namespace ombrix
