#pragma once

#include <map>
#include <string>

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

  bool isAddon() const { return kind == "stremio"; }
  friend bool operator==(const QualityVariant&, const QualityVariant&) = default;
};

}  // namespace ombrix
