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
  // The name as the copy itself spells it (an add-on stream: its label).
  std::optional<std::string> rawName;
  // "VF", "VOSTFR", "MULTI" or "VO" of the copy's texts; none without a mark.
  std::optional<std::string> languageTag;
  // ---- Add-on streams only ----
  std::optional<StremioStream> stremioStream;
  std::vector<StremioSubtitle> stremioSubtitles;
  // A torrent without an address: playable only through a debrid service.
  bool needsDebrid = false;
  // ---- Catalogue copies only ----
  // The copy's category names without the hidden ones (title-page lists;
  // empty in the player's lists).
  std::vector<std::string> categoryNames;
  // The copy is one episode row of an M3U series spelled out per episode.
  bool isM3uSeriesEpisode = false;

  bool isAddon() const { return kind == "stremio"; }
  friend bool operator==(const QualityVariant&, const QualityVariant&) = default;

  // The copy an add-on stream entry offers: its quality and label read from
  // the stream's texts, the add-on as its source.
  static QualityVariant fromStremio(const StremioStreamEntry& entry);
};

}  // namespace ombrix
