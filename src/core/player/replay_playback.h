#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/time/date_time.h"

namespace ombrix {

struct Channel;
struct EpgProgram;

// Small rules the player applies around replays and live timeshift. Pure.

// False for a live playback; true for the content type "replay"; otherwise
// whether the URL is an Xtream replay URL.
bool isReplayPlayback(std::string_view playbackContentType, bool isLive,
                      std::string_view streamUrl);

// True for "/streaming/timeshift.php" URLs and for "/timeshift/" paths ending
// in ".ts".
bool isXtreamReplayUrl(std::string_view url);

// Where a live timeshift position falls in the archive: a segment that starts
// on a whole minute (or second) of the corrected clock, and the seek into it.
struct LiveArchiveSegment {
  int64_t segmentOffsetMs = 0;    // segment start minus programme start
  int64_t durationSeconds = 0;    // from the segment start to the programme end, rounded up
  int64_t seekMs = 0;             // position inside the segment
  int64_t startEpochSeconds = 0;  // segment start, Unix seconds

  friend bool operator==(const LiveArchiveSegment&, const LiveArchiveSegment&) = default;
};

LiveArchiveSegment liveArchiveSegment(int64_t correctionSeconds, bool minuteAligned,
                                      int64_t programmeEndMs, int64_t programmeStartMs,
                                      int64_t offsetMs);

// True when a channel's catch-up template asks for minute-aligned archive
// segments (the Xtream date form "/{duration:60}/{utc:Y-m-d:H-M}/").
bool catchupTemplateIsMinuteAligned(std::string_view catchupTemplate);

// The programme airing at `time` on `channel`: its guide's current programme,
// else the first upcoming one that covers the time. `currentChannel`, a
// fresher copy of the same channel (same id and source), supplies the guide
// when given.
std::optional<EpgProgram> liveProgramAt(const Channel& channel, const Channel* currentChannel,
                                        DateTime time);

// Whether live timeshift can be offered: the channel has an archive and a
// programme is airing, and either it has a template that needs no catch-up id
// or the Xtream archive is ready (`xtreamReady`, decided by the caller).
bool canUseLiveTimeshift(bool hasProgramme, bool xtreamReady,
                         const std::optional<std::string_view>& catchupTemplate, bool tvArchive);

}  // namespace ombrix
