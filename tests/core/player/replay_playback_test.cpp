/*
 * Checks how a playback is recognised as a replay, how a position inside a programme becomes an
 * archive request plus a seek, when live timeshift is offered, and which guide entry airs at a
 * given moment. Tables of inputs and expected results drive three of the tests. The last test
 * builds its guides with programme() and liveChannel(), all on one UTC day.
 */
#include <gtest/gtest.h>

#include "core/player/replay_playback.h"
#include "models/channel.h"

namespace ombrix {
namespace {

TEST(ReplayPlayback, RecognisesXtreamReplayUrls) {
  // The path form counts only with a .ts ending, so the same address as .m3u8 is not a replay. A
  // query string does not hide that ending, and the last row shows that the text need not be a
  // valid URL.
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
  // The live flag wins even when both the type and the address say replay. Without it, either one
  // of the two is enough.
  EXPECT_FALSE(isReplayPlayback("replay", true, replayUrl));
  EXPECT_TRUE(isReplayPlayback("replay", false, "http://h/x.m3u8"));
  EXPECT_TRUE(isReplayPlayback("movie", false, replayUrl));
  EXPECT_FALSE(isReplayPlayback("movie", false, "http://h/movie/u/p/1.mkv"));
}

TEST(ReplayPlayback, SplitsATimeshiftPositionIntoAlignedSegmentAndSeek) {
  const int64_t start = 1767323040000;  // a whole minute
  // Lengths round up, to a whole minute when aligned and to a whole second otherwise. From 60 s
  // into the hour 3540 s remain, and one more millisecond at the end makes that 3600; unaligned,
  // 3510 s becomes 3511.
  struct Case {
    int64_t correction;
    bool minute;
    int64_t end;
    int64_t offset;
    // In order: segment start within the programme in ms, length in s, seek inside the segment in
    // ms, and segment start in epoch seconds.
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
  // In each row segment start plus seek gives back the offset, for example 60000 + 30500 = 90500,
  // so no playing time is lost to the alignment.
  for (const auto& c : cases) {
    EXPECT_EQ(liveArchiveSegment(c.correction, c.minute, c.end, start, c.offset), c.expected)
        << c.correction << " " << c.minute << " " << c.offset;
  }
}

TEST(ReplayPlayback, OffersLiveTimeshiftOnlyWithAnArchiveAndAProgramme) {
  const std::optional<std::string_view> none;
  const std::optional<std::string_view> shift = "http://h/s?utc={utc}";
  const std::optional<std::string_view> byId = "http://h/r?id={catchup-id}";
  // The first and last flags are both required. The second decides only when the template has no
  // time placeholder, as with {catchup-id}, or when there is no template.
  EXPECT_FALSE(canUseLiveTimeshift(true, true, shift, false));
  EXPECT_FALSE(canUseLiveTimeshift(false, true, shift, true));
  EXPECT_TRUE(canUseLiveTimeshift(true, false, shift, true));
  EXPECT_FALSE(canUseLiveTimeshift(true, false, byId, true));
  EXPECT_TRUE(canUseLiveTimeshift(true, true, byId, true));
  EXPECT_FALSE(canUseLiveTimeshift(true, false, none, true));
  EXPECT_TRUE(canUseLiveTimeshift(true, true, none, true));
  EXPECT_TRUE(
      catchupTemplateIsMinuteAligned("http://h/timeshift/u/p/{duration:60}/{utc:Y-m-d:H-M}/1.ts"));
  EXPECT_FALSE(catchupTemplateIsMinuteAligned("http://h/s?utc={utc}"));
}

EpgProgram programme(const char* id, int fromHour, int toHour) {
  EpgProgram p;
  p.id = id;
  p.title = id;
  p.startTime = DateTime::utc(2026, 3, 1, fromHour);
  p.endTime = DateTime::utc(2026, 3, 1, toHour);
  return p;
}

Channel liveChannel(const char* id, const char* sourceId, std::optional<ChannelEpg> epg) {
  return Channel{.id = id,
                 .sourceId = sourceId,
                 .name = "News",
                 .streamUrl = "http://h/live/u/p/1.ts",
                 .type = "live",
                 .createdAt = DateTime::utc(2026, 1, 1),
                 .epg = std::move(epg)};
}

TEST(ReplayPlayback, FindsTheProgrammeAiringAtATime) {
  // The first entry is the current programme and the last list holds the upcoming ones; the lookup
  // searches both.
  const ChannelEpg stale{
      programme("old-now", 8, 9), {}, {programme("nine", 9, 10), programme("ten", 10, 11)}};
  const ChannelEpg fresh{programme("fresh-now", 9, 10), {}, {programme("fresh-ten", 10, 12)}};
  const Channel channel = liveChannel("c1", "s1", stale);
  const Channel fresher = liveChannel("c1", "s1", fresh);
  const Channel otherSource = liveChannel("c1", "s2", fresh);
  const Channel noGuide = liveChannel("c1", "s1", std::nullopt);

  // A non-null current channel replaces the guide only if its source matches. A matching channel
  // without a guide therefore yields nothing, while one from another source is ignored and "nine"
  // is found.
  struct Case {
    const Channel* current;
    int hour;
    int minute;
    std::optional<std::string> id;
  } cases[] = {
      {nullptr, 8, 30, "old-now"},
      {nullptr, 9, 0, "nine"},  // the current programme has ended at its end time
      {nullptr, 10, 59, "ten"},
      {nullptr, 11, 0, std::nullopt},
      {nullptr, 7, 0, std::nullopt},
      {&fresher, 9, 30, "fresh-now"},
      {&fresher, 11, 30, "fresh-ten"},
      {&otherSource, 9, 30, "nine"},
      {&noGuide, 9, 30, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto found =
        liveProgramAt(channel, c.current, DateTime::utc(2026, 3, 1, c.hour, c.minute));
    EXPECT_EQ(found ? std::optional(found->id) : std::nullopt, c.id) << c.hour << ":" << c.minute;
  }
  EXPECT_FALSE(liveProgramAt(noGuide, nullptr, DateTime::utc(2026, 3, 1, 9)));
}

}  // namespace
}  // namespace ombrix
