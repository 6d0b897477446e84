#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "base/time/date_time.h"

namespace ombrix {

// A past programme that can be replayed, with the catch-up URL to play it.
struct CatchupProgram {
  std::string id;
  std::string title;
  std::optional<std::string> description{};
  DateTime start;
  DateTime end;
  std::string playUrl;
  int64_t durationMinutes = 0;
  std::string sourceId;
  std::map<std::string, std::string> streamHeaders{};  // from the stream's playback options
  std::optional<std::string> catchupUrlTemplate{};
  int64_t catchupCorrectionSeconds = 0;

  friend bool operator==(const CatchupProgram&, const CatchupProgram&) = default;
};

}  // namespace ombrix
