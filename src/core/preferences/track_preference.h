#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/player/player_enums.h"
#include "core/player/unified_tracks.h"

namespace ombrix {

// The playback engine chosen per content type; stored by name.
enum class PlaybackEngine { mpv, exoPlayer };

// A remembered audio or subtitle track choice. Immutable by convention.
//
// Stored as a JSON object whose members are written only when they carry
// something, in this order: "disabled" (true), "forced" (true), "language",
// "title", "titleTokens" (non-empty), "channelCount", "codec".
struct TrackPreference {
  std::optional<std::string> language;  // normalised code
  std::optional<std::string> title;
  std::vector<std::string> titleTokens;
  // Carried through the stored form only; nothing reads them for choosing.
  std::optional<int> channelCount;
  std::optional<std::string> codec;
  bool disabled = false;
  bool forced = false;

  // The choice "no track of this kind" (subtitles off).
  static TrackPreference disabledPreference();

  static TrackPreference fromAudioTrack(const UnifiedAudioTrack& track);
  static TrackPreference fromSubtitleTrack(const UnifiedSubtitleTrack& track);

  // Throws TypeError when a member has a value of the wrong kind. The
  // language is normalised; tokens are taken from the title when none are
  // stored; a forced token makes the preference forced.
  static TrackPreference fromJson(const nlohmann::json& json);
  nlohmann::ordered_json toJson() const;

  // None for none, the empty text, text that is not a JSON object or an
  // object with a member of the wrong kind.
  static std::optional<TrackPreference> fromJsonString(std::optional<std::string_view> text);
  std::string toJsonString() const;

  // The first track with the highest score above 0; "auto" and "no" are
  // never chosen.
  std::optional<UnifiedAudioTrack> findBestAudio(
      const std::vector<UnifiedAudioTrack>& tracks) const;
  std::optional<UnifiedSubtitleTrack> findBestSubtitle(
      const std::vector<UnifiedSubtitleTrack>& tracks) const;

  // -1 for a track that must not be chosen; otherwise 100 for the same
  // language, 5 per shared title token and 2 more for a forced preference.
  int scoreSubtitle(const UnifiedSubtitleTrack& track) const;
  int scoreAudio(const UnifiedAudioTrack& track) const;

  bool operator==(const TrackPreference&) const = default;
};

// Trims and lower-cases a language code; none, empty, "und",
// "undetermined" and "mul" give none; cuts at the first "-" or "_" (which may
// leave the empty text); three-letter codes of the common languages become
// their two-letter form; anything else is returned as it is.
std::optional<std::string> normalizeLanguage(std::optional<std::string_view> code);

// The words of a track title that say something about it: lower-cased,
// common accents removed, ASCII letter and digit runs ("5.1" stays one),
// at least two characters, without filler words and repeats.
std::vector<std::string> tokenizeTitle(std::optional<std::string_view> title);

// True when a token is "forced", "force" or "forces".
bool hasForcedToken(const std::vector<std::string>& tokens);

}  // namespace ombrix
