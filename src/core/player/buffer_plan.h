#pragma once

#include <optional>
#include <string>

#include "core/player/mpv_property_map.h"

namespace ombrix {

// The cache and demuxer plan of one stream. Never modified: the adaptive
// controller replaces it with a new plan.
struct BufferPlan {
  bool adaptive = false;
  int cacheSecs = 0;                 // seconds of cache and of demuxer read-ahead
  int maxCacheSecs = 0;              // the largest cacheSecs an adaptive plan may grow to
  int startupDelaySecs = 0;          // live start-up fill before playing (0: no initial pause)
  std::optional<int> pauseWaitSecs;  // refill before resuming after a stall
  std::optional<int> maxDemuxerMiB;  // forward buffer bound; none means 4096

  // The libmpv properties that put the plan in force, in setting order.
  MpvPropertyMap mediaKitProps() const;

  friend bool operator==(const BufferPlan&, const BufferPlan&) = default;
};

// The plan for the user's buffer level ("none" live only, "low", "medium",
// "high", "max", "ultra"; none, "auto" or anything else: the adaptive plan).
BufferPlan resolveBufferPlan(const std::optional<std::string>& level, bool isLive);

// Half the seconds of a buffer-level key, rounded down; 0 for other texts.
int liveBufferStartupDelaySecs(const std::string& level);

}  // namespace ombrix
