#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "models/stremio_subtitle.h"

namespace ombrix {

// What an add-on says about how to play one of its streams.
struct StremioBehaviorHints {
  std::map<std::string, std::string> requestHeaders;
  std::optional<std::string> videoHash;
  std::optional<int64_t> videoSize;
  std::optional<std::string> filename;
  std::optional<std::string> bingeGroup;
  friend bool operator==(const StremioBehaviorHints&, const StremioBehaviorHints&) = default;
};

// One stream an add-on offers for a title or an episode.
struct StremioStream {
  std::string url;  // may be empty
  std::optional<std::string> infoHash;
  std::optional<std::string> name;
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::vector<StremioSubtitle> subtitles;
  StremioBehaviorHints behaviorHints;

  // A torrent without a playable address: it needs a debrid service.
  bool needsDebrid() const { return infoHash && !infoHash->empty() && url.empty(); }
  friend bool operator==(const StremioStream&, const StremioStream&) = default;
};

// A stream with the installed add-on that offered it.
struct StremioStreamEntry {
  std::string addonId;  // the installation id
  std::string addonName;
  int64_t priority = 0;
  StremioStream stream;
  friend bool operator==(const StremioStreamEntry&, const StremioStreamEntry&) = default;
};

}  // namespace ombrix
