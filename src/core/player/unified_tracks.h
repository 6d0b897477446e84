#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ombrix {

// Engine-neutral track records. Ids are libmpv's track ids as text; the
// subtitle ids "no" (off) and "auto" (engine's choice) never name a track.
struct UnifiedVideoTrack {
  std::string id;
  friend bool operator==(const UnifiedVideoTrack&, const UnifiedVideoTrack&) = default;
};

struct UnifiedAudioTrack {
  std::string id;
  std::optional<std::string> title;
  std::optional<std::string> language;
  bool isDefault = false;
  friend bool operator==(const UnifiedAudioTrack&, const UnifiedAudioTrack&) = default;
};

struct UnifiedSubtitleTrack {
  std::string id;
  std::optional<std::string> title;
  std::optional<std::string> language;
  bool isDefault = false;
  friend bool operator==(const UnifiedSubtitleTrack&, const UnifiedSubtitleTrack&) = default;
};

struct UnifiedTracks {
  std::vector<UnifiedAudioTrack> audio;
  std::vector<UnifiedSubtitleTrack> subtitle;
  friend bool operator==(const UnifiedTracks&, const UnifiedTracks&) = default;
};

struct UnifiedActiveTrack {
  UnifiedVideoTrack video{"auto"};
  UnifiedAudioTrack audio{"auto", std::nullopt, std::nullopt, false};
  UnifiedSubtitleTrack subtitle{"auto", std::nullopt, std::nullopt, false};
  friend bool operator==(const UnifiedActiveTrack&, const UnifiedActiveTrack&) = default;
};

struct UnifiedAudioParams {
  std::optional<std::string> channels;  // decimal text of channelCount
  std::optional<int> channelCount;
  std::optional<int> sampleRate;  // Hz
  friend bool operator==(const UnifiedAudioParams&, const UnifiedAudioParams&) = default;
};

// The player's info-line labels: resolution ("1080p"), audio layout ("5.1")
// and sample rate ("48kHz"), each at most once, in that order.
std::vector<std::string> buildUnifiedPlayerMediaInfo(const UnifiedAudioParams& audio,
                                                     std::optional<int> height,
                                                     std::optional<int> width);

// The name of an audio track in pickers: its title, else its language
// (both trimmed), else its id.
std::string buildUnifiedAudioTrackLabel(const UnifiedAudioTrack& track);

}  // namespace ombrix
