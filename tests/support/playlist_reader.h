#pragma once

#include <string>
#include <vector>

#include "models/m3u/m3u_playback.h"

namespace ombrix::test {

// A minimal walk over an M3U file for tests: the "#EXTM3U" attributes and, per
// entry, its "#EXTINF" attributes, the option lines before its URL and the URL.
struct PlaylistEntry {
  M3uAttributes attributes;
  std::string title;
  std::vector<std::string> optionLines;
  std::string url;
};

struct Playlist {
  M3uAttributes attributes;
  std::vector<PlaylistEntry> entries;
};

Playlist readPlaylist(const std::string& corpusName);

// Builds the options of an entry the way the importer does.
M3uPlaybackOptions optionsOf(const Playlist& playlist, const PlaylistEntry& entry);

}  // namespace ombrix::test
