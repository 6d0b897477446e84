#include <gtest/gtest.h>

#include "core/player/replay_playback.h"

namespace ombrix {
namespace {

TEST(ReplayPlayback, RecognisesXtreamReplayUrls) {
  struct Case {
    const char* url;
    bool replay;
  } cases[] = {
      {"http://h/timeshift/u/p/60/2026-01-02:03-04/42.ts", true},
      {"http://h/timeshift/u/p/60/2026-01-02:03-04/42.m3u8", false},
      {"http://h/streaming/timeshift.php?username=u&password=p&stream=42&start=x", true},
      {"http://h/streaming/timeshift.php", true},
      {"http://h/live/u/p/42.ts", false},
      {"http://h/timeshift/x.ts?x=/timeshift.php", true},
      {"not a url /timeshift/a.ts?b", true},
  };
  for (const auto& c : cases) EXPECT_EQ(isXtreamReplayUrl(c.url), c.replay) << c.url;
}

TEST(ReplayPlayback, LiveIsNeverAReplay) {
  const char* replayUrl = "http://h/timeshift/u/p/60/2026-01-02:03-04/42.ts";
  EXPECT_FALSE(isReplayPlayback("replay", true, replayUrl));
  EXPECT_TRUE(isReplayPlayback("replay", false, "http://h/x.m3u8"));
  EXPECT_TRUE(isReplayPlayback("movie", false, replayUrl));
  EXPECT_FALSE(isReplayPlayback("movie", false, "http://h/movie/u/p/1.mkv"));
}

TEST(ReplayPlayback, SplitsATimeshiftPositionIntoAlignedSegmentAndSeek) {
  const int64_t start = 1767323040000;  // a whole minute
  struct Case {
    int64_t correction;
    bool minute;
    int64_t end;
    int64_t offset;
    LiveArchiveSegment expected;
  } cases[] = {
      // 90.5 s in: the segment starts at the minute, the seek covers the rest.
      {0, true, start + 3600000, 90500, {60000, 3540, 30500, (start + 60000) / 1000}},
      {0, true, start + 3600000 + 1, 90500, {60000, 3600, 30500, (start + 60000) / 1000}},
      {0, false, start + 3600000, 90500, {90000, 3510, 500, (start + 90000) / 1000}},
      {0, false, start + 3600000 + 1, 90500, {90000, 3511, 500, (start + 90000) / 1000}},
      // A 30 s correction aligns the corrected clock, not the programme's.
      {30, true, start + 3600000, 90500, {90000, 3540, 500, (start + 90000) / 1000}},
      {0, true, start + 3600000, 0, {0, 3600, 0, start / 1000}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(liveArchiveSegment(c.correction, c.minute, c.end, start, c.offset), c.expected)
        << c.correction << " " << c.minute << " " << c.offset;
  }
}

TEST(ReplayPlayback, OffersLiveTimeshiftOnlyWithAnArchiveAndAProgramme) {
  const std::optional<std::string_view> none;
  const std::optional<std::string_view> shift = "http://h/s?utc={utc}";
  const std::optional<std::string_view> byId = "http://h/r?id={catchup-id}";
  EXPECT_FALSE(canUseLiveTimeshift(true, true, shift, false));
  EXPECT_FALSE(canUseLiveTimeshift(false, true, shift, true));
  EXPECT_TRUE(canUseLiveTimeshift(true, false, shift, true));
  EXPECT_FALSE(canUseLiveTimeshift(true, false, byId, true));
  EXPECT_TRUE(canUseLiveTimeshift(true, true, byId, true));
  EXPECT_FALSE(canUseLiveTimeshift(true, false, none, true));
  EXPECT_TRUE(canUseLiveTimeshift(true, true, none, true));
  EXPECT_TRUE(catchupTemplateIsMinuteAligned("http://h/timeshift/u/p/{duration:60}/{utc:Y-m-d:H-M}/1.ts"));
  EXPECT_FALSE(catchupTemplateIsMinuteAligned("http://h/s?utc={utc}"));
}

}  // namespace
}  // namespace ombrix
