/*
 * Maps the user's buffer level to a plan, and a plan to the libmpv properties that carry it out.
 * Named levels give fixed plans, whose maximum equals their cache length; other values give an
 * adaptive plan with room to grow.
 */
#include "core/player/buffer_plan.h"

#include <algorithm>
#include <cmath>

#include "core/player/mpv_names.h"

namespace ombrix {
namespace {

namespace n = mpv_names;

std::optional<int> levelSeconds(const std::string& level) {
  if (level == "low") return 15;
  if (level == "medium") return 30;
  if (level == "high") return 60;
  if (level == "max") return 120;
  if (level == "ultra") return 240;
  return std::nullopt;
}

std::string mib(long long value) { return std::to_string(value) + "MiB"; }

}  // namespace

// Integer division: "low" is 15 s and gives 7.
int liveBufferStartupDelaySecs(const std::string& level) {
  return levelSeconds(level).value_or(0) / 2;
}

BufferPlan resolveBufferPlan(const std::optional<std::string>& level, bool isLive) {
  // For a film, "none" is not a known level and ends in the adaptive plan below.
  if (isLive && level == "none") return BufferPlan{};
  const std::optional<int> seconds = level ? levelSeconds(*level) : std::nullopt;
  if (!seconds) {
    if (isLive) return BufferPlan{true, 15, 60, 0, 3, 512};
    return BufferPlan{true, 30, 120, 0, 2, 512};
  }
  BufferPlan plan;
  plan.cacheSecs = *seconds;
  plan.maxCacheSecs = *seconds;
  plan.startupDelaySecs = isLive ? liveBufferStartupDelaySecs(*level) : 0;
  // A fixed live plan keeps no wait, so mediaKitProps uses its start-up delay instead: "high"
  // refills 30 s after a stall.
  if (!isLive) plan.pauseWaitSecs = 3;
  return plan;
}

MpvPropertyMap BufferPlan::mediaKitProps() const {
  MpvPropertyMap props;
  // An adaptive plan keeps its cache on even at 0 seconds.
  if (cacheSecs == 0 && !adaptive) {
    props[n::kCache] = "no";
    props[n::kCacheSecs] = "0";
    props[n::kCachePause] = "no";
    props[n::kCachePauseInitial] = "no";
    props[n::kCachePauseWait] = "0";
    props[n::kDemuxerReadaheadSecs] = "0";
    props[n::kDemuxerMaxBackBytes] = "0";
    props[n::kDemuxerLavfOptions] = "live_start_index=-1";
    return props;
  }
  const long long s = cacheSecs;
  props[n::kCache] = "yes";
  props[n::kCacheSecs] = std::to_string(s);
  props[n::kCachePause] = "yes";
  props[n::kCachePauseInitial] = startupDelaySecs > 0 ? "yes" : "no";
  props[n::kCachePauseWait] = std::to_string(pauseWaitSecs.value_or(startupDelaySecs));
  props[n::kDemuxerReadaheadSecs] = std::to_string(s);
  // Allows 8 MiB per second of cache, at least 16 and at most the plan's bound: 30 s gives 240
  // MiB, while 120 s would give 960 and is cut to 512 in an adaptive plan.
  props[n::kDemuxerMaxBytes] =
      mib(std::max(16LL, std::min(8 * s, (long long)maxDemuxerMiB.value_or(4096))));
  // Half the seconds, an exact half rounding up.
  props[n::kDemuxerMaxBackBytes] =
      mib(std::max(4LL, (long long)std::floor(static_cast<double>(s) * 0.5 + 0.5)));
  return props;
}

}  // namespace ombrix
