#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/time/date_time.h"

namespace ombrix {

// What a replay's address is rebuilt from: the address playing now and, for
// an M3U catch-up, the request's template, programme start and correction.
struct ReplayAddress {
  std::string activeUrl;
  std::optional<std::string> catchupTemplate;
  std::optional<int64_t> replayStartEpochSeconds;
  int64_t catchupCorrectionSeconds = 0;
};

// An Xtream archive path: ".../timeshift/user/password/minutes/start/id.ts"
// (not "timeshift.php").
bool isXtreamPathReplay(std::string_view url);
// The path's start segment is a date stamp (YYYY-MM-DD:HH-MM), not seconds.
bool xtreamPathReplayUsesDateStamp(std::string_view url);

// When the replay playing now started, in local time: the template's
// programme start, the path's start segment, or the query's "start"
// (YYYY-MM-DD:HH-MM with optional seconds). None for another shape.
std::optional<DateTime> parseXtreamReplayStart(const ReplayAddress& replay);

// The replay address that starts at `start` and runs `remaining` (whole
// minutes, rounded up, at least 1). The query form gets "start" as
// YYYY-MM-DD:HH-MM-SS, percent-encoded, and "duration"; every other query
// parameter stays as it was. An address that cannot be rebuilt comes back
// unchanged.
std::string buildXtreamReplayUrl(const ReplayAddress& replay, DateTime start, Duration remaining);

}  // namespace ombrix
