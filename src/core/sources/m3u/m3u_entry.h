#pragma once

#include <string>

#include "core/player/m3u_playback.h"

namespace ombrix {

// One playable item of an extended M3U playlist. Immutable once built.
struct M3UEntry {
  std::string name;        // cleaned display name
  std::string rawName;     // display name as written, never empty
  std::string url;         // the URL line, trimmed, "|" suffix included
  std::string tvgId;       // "tvg-id", empty when absent
  std::string tvgLogo;     // "tvg-logo", empty when absent
  std::string groupTitle;  // "group-title", empty when absent
  std::string type;        // "live", "movie" or "series"
  std::string quality;     // quality label, possibly empty
  M3uPlaybackOptions playbackOptions;

  friend bool operator==(const M3UEntry&, const M3UEntry&) = default;
};

}  // namespace ombrix
