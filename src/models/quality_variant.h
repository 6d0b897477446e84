#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "models/stremio_stream.h"

namespace ombrix {

// One version of a playing title that the player may switch to: for a live
// channel the same channel in another source, for a film or episode one of
// its copies or add-on streams.
struct QualityVariant {
  std::string channelId;
  std::string sourceId;
  std::string sourceName;
  std::string name;
  std::string quality;  // the label ("1080p", "HEVC", …), possibly empty
  // The stream URL when known without a further lookup (add-on streams,
  // catalogue rows with their own URL); may be empty.
  std::string streamUrl;
  std::string kind = "iptv";                   // "iptv" or "stremio"
  std::map<std::string, std::string> headers;  // request headers of an add-on stream
  std::optional<std::string> rawName;
  std::optional<std::string> languageTag;  // release language ("VF", "MULTI", …)
  // Add-on streams only: the subtitles the stream carries, and whether it is
  // a torrent without a playable address.
  std::vector<StremioSubtitle> stremioSubtitles;
  bool needsDebrid = false;

  bool isAddon() const { return kind == "stremio"; }
  friend bool operator==(const QualityVariant&, const QualityVariant&) = default;

  // The version of one add-on stream: its quality, language and label read
  // from the stream's texts, its id "stremio:" + the add-on entry id + ":" +
  // the info hash (else the URL, else the label).
  static QualityVariant fromStremio(const StremioStreamEntry& entry);
};

}  // namespace ombrix
