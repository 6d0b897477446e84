#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

// Content types that select a playback setting (one key per type).
enum class PlaybackContentType { live, movie, series, replay };

// The playback engine chosen per content type; stored by name.
enum class PlaybackEngine { mpv, exoPlayer };

// A remembered audio or subtitle track choice, stored as JSON text with the
// members "language", "title", "titleTokens", "channelCount", "codec",
// "disabled" (only when true) and "forced" (only when true); absent members
// are left out.
struct TrackPreference {
  std::optional<std::string> language;  // normalised code
  std::optional<std::string> title;
  std::vector<std::string> titleTokens;
  std::optional<int> channelCount;
  std::optional<std::string> codec;
  bool disabled = false;
  bool forced = false;

  // None when the text is empty, not JSON or not a JSON object.
  static std::optional<TrackPreference> fromJsonString(std::string_view text);
  std::string toJsonString() const;

  bool operator==(const TrackPreference&) const = default;
};

// Trims and lower-cases a language code; empty, "und", "undetermined" and
// "mul" give none; cuts at the first "-" or "_"; three-letter codes of the
// common languages become their two-letter form.
std::optional<std::string> normalizeLanguage(std::string_view code);

}  // namespace ombrix
