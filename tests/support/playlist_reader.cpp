/*
 * Walks an M3U corpus file line by line and turns single entries into playback options.
 * readPlaylist gathers the raw pieces of each entry, with attributesOf splitting the quoted
 * attributes, and optionsOf later combines one entry with the playlist-wide attributes.
 */
#include "support/playlist_reader.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "base/text/uri_text.h"
#include "support/test_support.h"

namespace ombrix::test {

namespace {

// Only key="value" pairs with double quotes count; a repeated key keeps its last value.
M3uAttributes attributesOf(const std::string& line) {
  static const std::regex kAttribute(R"re(([A-Za-z0-9_-]+)="([^"]*)")re");
  M3uAttributes attributes;
  for (auto it = std::sregex_iterator(line.begin(), line.end(), kAttribute);
       it != std::sregex_iterator(); ++it) {
    attributes.insert_or_assign((*it)[1].str(), (*it)[2].str());
  }
  return attributes;
}

}  // namespace

Playlist readPlaylist(const std::string& corpusName) {
  std::ifstream in(corpusPath("m3u/" + corpusName));
  if (!in) throw std::runtime_error("missing corpus file " + corpusName);
  Playlist playlist;
  // The entry still waiting for its URL. It is null before the first "#EXTINF" and after each URL,
  // so stray option lines and URLs are dropped.
  PlaylistEntry* open = nullptr;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("#EXTM3U")) {
      playlist.attributes = attributesOf(line);
    } else if (line.starts_with("#EXTINF")) {
      playlist.entries.emplace_back();
      open = &playlist.entries.back();
      // The last comma splits, so commas inside quoted attributes do no harm:
      // `tvg-name="A,B",News` gives the title "News". Without a comma the whole line is searched
      // for attributes.
      const size_t comma = line.rfind(',');
      open->attributes = attributesOf(line.substr(0, comma));
      open->title = comma == std::string::npos ? "" : line.substr(comma + 1);
    } else if (open && (line.starts_with("#EXTVLCOPT:") || line.starts_with("#KODIPROP:"))) {
      open->optionLines.push_back(line);
    } else if (const std::string_view url = trimAscii(line);
               open && !url.empty() && url[0] != '#') {
      open->url = std::string(url);
      open = nullptr;
    }
  }
  return playlist;
}

M3uPlaybackOptions optionsOf(const Playlist& playlist, const PlaylistEntry& entry) {
  StreamHeaders headers;
  for (const auto& option : entry.optionLines) applyM3uOptionLine(headers, option);
  const M3uStreamUrl stream = parseM3uStreamUrl(entry.url);
  // Headers carried by the URL itself go in after those of the option lines.
  headers.setAll(stream.headers);
  return M3uPlaybackOptions::fromPlaylist(
      m3uCatchupAttributes(playlist.attributes, entry.attributes), headers, stream.url);
}

}  // namespace ombrix::test
