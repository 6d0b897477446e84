#pragma once

#include <map>
#include <string>
#include <vector>

#include "models/stremio_addon_entry.h"
#include "models/stremio_stream.h"

namespace ombrix {

// Whether an add-on stream can be saved as a file: its URL parses with the
// scheme "http" or "https" and a host, and its path (any letter case) ends
// neither in ".m3u8" nor in ".mpd", which name playlists, not files.
bool canDownloadStremioStream(const StremioStream& stream);

// Whether the installation `addonEntryId` is among `enabledAddons`, enabled,
// and streams `type`.
bool hasDownloadAddon(const std::vector<StremioAddonEntry>& enabledAddons,
                      const std::string& addonEntryId, const std::string& type);

// What the transfer of an add-on download needs.
struct StremioDownloadStart {
  std::string channelId;
  std::string title;
  std::string posterUrl;
  std::string type;  // "movie" or "series"
  std::string url;
  std::map<std::string, std::string> headers;  // the add-on's proxy request headers
  std::string addonEntryId;
  friend bool operator==(const StremioDownloadStart&, const StremioDownloadStart&) = default;
};

}  // namespace ombrix
