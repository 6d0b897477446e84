/*
 * Turns a display mode into its stored name and back; reading compares against the very names that
 * writing produces, so a renamed mode changes in both directions at once.
 */
#include "core/live/live_display_mode.h"

namespace ombrix {

std::string liveDisplayModeName(LiveDisplayMode mode) {
  switch (mode) {
    case LiveDisplayMode::epg:
      return "epg";
    case LiveDisplayMode::list:
      return "list";
    case LiveDisplayMode::grid:
      return "grid";
  }
  // Reached only by a value outside the enumerators.
  return "epg";
}

std::optional<LiveDisplayMode> liveDisplayModeFromStorage(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  for (const LiveDisplayMode mode :
       {LiveDisplayMode::epg, LiveDisplayMode::list, LiveDisplayMode::grid}) {
    if (*text == liveDisplayModeName(mode)) return mode;
  }
  return LiveDisplayMode::epg;
}

}  // namespace ombrix
