#pragma once

#include "runtime/platform/platform_utils.h"

namespace ombrix::test {

// Forces the platform's TV flag on for as long as it lives (scenes read it
// when their items are created), then lets the platform answer again.
class TvModeOverride {
 public:
  explicit TvModeOverride(bool tv = true) { PlatformUtils::setTVOverride(tv); }
  ~TvModeOverride() { PlatformUtils::setTVOverride(std::nullopt); }
  TvModeOverride(const TvModeOverride&) = delete;
  TvModeOverride& operator=(const TvModeOverride&) = delete;
};

}  // namespace ombrix::test
