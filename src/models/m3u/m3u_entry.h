#pragma once

#include <string_view>

#include "models/catalogue_content_type.h"
#include "models/m3u/m3u_playback.h"

namespace ombrix {

// One playable item of an extended M3U playlist. The texts and the options
// belong to the M3uPlaylist that read the entry: it is valid while that
// playlist lives (views, no copies).
struct M3uEntry {
  std::string_view name;        // cleaned display name
  std::string_view rawName;     // display name as written, never empty
  std::string_view url;         // the URL line, trimmed, "|" suffix included
  std::string_view tvgId;       // "tvg-id", empty when absent
  std::string_view tvgLogo;     // "tvg-logo", empty when absent
  std::string_view groupTitle;  // "group-title", empty when absent
  CatalogueContentType type = CatalogueContentType::live;
  std::string_view quality;                             // quality label, possibly empty
  const M3uPlaybackOptions* playbackOptions = nullptr;  // never null in a playlist
};

}  // namespace ombrix
