#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "models/stremio_subtitle.h"

namespace ombrix {

// What an add-on says about how to play one of its streams.
struct StremioBehaviorHints {
  // "proxyHeaders" "request", every key and value as text; a name or value
  // holding CR or LF, or a name holding ":", is dropped, so that an add-on
  // cannot add request lines to playback or downloads.
  std::map<std::string, std::string> requestHeaders;
  std::optional<std::string> videoHash;
  std::optional<int64_t> videoSize;
  std::optional<std::string> filename;
  std::optional<std::string> bingeGroup;

  // Throws TypeError for a key of the wrong JSON type ("notWebReady" and
  // "countryWhitelist" are only type-tested).
  static StremioBehaviorHints fromJson(const nlohmann::json& json);
  friend bool operator==(const StremioBehaviorHints&, const StremioBehaviorHints&) = default;
};

// One stream an add-on offers for a title or an episode.
struct StremioStream {
  std::string url;  // empty: none
  std::optional<std::string> infoHash;
  std::optional<std::string> name;
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::vector<StremioSubtitle> subtitles;
  // Default hints when the stream has none (or gives a value that is no
  // object).
  StremioBehaviorHints behaviorHints;

  bool isPlayable() const { return !url.empty(); }
  // A torrent without a playable address: it needs a debrid service.
  bool needsDebrid() const { return infoHash && !infoHash->empty() && url.empty(); }
  // For a stream that is neither playable nor debrid-only: its trimmed
  // description when that is not empty; otherwise none.
  std::optional<std::string> unavailableMessage() const;

  // Throws TypeError for a key of the wrong JSON type ("fileIdx" and
  // "sources" are only type-tested).
  static StremioStream fromJson(const nlohmann::json& json);
  friend bool operator==(const StremioStream&, const StremioStream&) = default;
};

// An add-on's answer to a stream request: "streams", every element an
// object; none when absent.
struct StremioStreamResponse {
  std::vector<StremioStream> streams;

  static StremioStreamResponse fromJson(const nlohmann::json& json);
  friend bool operator==(const StremioStreamResponse&, const StremioStreamResponse&) = default;
};

// A stream with the installed add-on that offered it.
struct StremioStreamEntry {
  std::string addonEntryId;  // the installation id, not the manifest id
  std::string addonName;
  int64_t priorityOrder = 0;
  StremioStream stream;
  friend bool operator==(const StremioStreamEntry&, const StremioStreamEntry&) = default;
};

}  // namespace ombrix
