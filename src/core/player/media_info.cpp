/*
 * Builds the short labels that describe a player's picture and sound, and the name of an audio
 * track. Each formatter returns none when its input tells nothing, and the append step drops blank
 * and repeated labels, leaving at most three in a fixed order. Height 1080, 6 channels and 48000
 * Hz give 1080p, 5.1 and 48kHz.
 */
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "base/text/ascii_text.h"
#include "core/player/unified_tracks.h"

namespace ombrix {
namespace {

void _appendUnique(std::vector<std::string>& labels, const std::optional<std::string>& label) {
  if (!label) return;
  std::string text = trimmedAscii(*label);
  if (text.empty() || std::find(labels.begin(), labels.end(), text) != labels.end()) return;
  labels.push_back(std::move(text));
}

std::optional<std::string> _formatResolution(std::optional<int> height, std::optional<int> width) {
  if (height && *height > 0) return std::to_string(*height) + "p";
  if (!width) return std::nullopt;
  // Only reached without a positive height. The limits lie a little under the usual widths, so a
  // slightly cropped picture keeps its class: 1916 gives 1080p.
  if (*width >= 3800) return "2160p";
  if (*width >= 1900) return "1080p";
  if (*width >= 1200) return "720p";
  return std::nullopt;
}

std::optional<std::string> _formatAudioLayout(std::optional<int> count,
                                              const std::optional<std::string>& explicitLayout) {
  std::string text;
  if (explicitLayout && !trimmedAscii(*explicitLayout).empty())
    text = trimmedAscii(*explicitLayout);
  // The needles below are upper case. The cast to unsigned char is needed because toupper is
  // undefined for negative values.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto has = [&](const char* needle) { return text.find(needle) != std::string::npos; };
  // The first match wins, and text and count are tested together at each step: the text "5.1" with
  // a count of 8 gives 7.1.
  if (has("ATMOS")) return "Atmos";
  if (has("7.1") || count == 8) return "7.1";
  if (has("5.1") || count == 6) return "5.1";
  if (has("STEREO")) return "Stereo";
  if (has("2.0") || count == 2) return "Stereo";
  if (has("MONO") || has("1.0") || count == 1) return "Mono";
  return std::nullopt;
}

std::optional<std::string> _formatSampleRate(std::optional<int> rate) {
  if (!rate || *rate <= 0) return std::nullopt;
  char buffer[32];
  // Whole thousands print without a fraction: 48000 gives 48kHz, 44100 gives 44.1kHz.
  if (*rate % 1000 == 0)
    std::snprintf(buffer, sizeof buffer, "%dkHz", *rate / 1000);
  else
    std::snprintf(buffer, sizeof buffer, "%.1fkHz", *rate / 1000.0);
  return buffer;
}

}  // namespace

std::vector<std::string> buildUnifiedPlayerMediaInfo(const UnifiedAudioParams& audio,
                                                     std::optional<int> height,
                                                     std::optional<int> width) {
  std::vector<std::string> labels;
  _appendUnique(labels, _formatResolution(height, width));
  _appendUnique(labels, _formatAudioLayout(audio.channelCount, audio.channels));
  _appendUnique(labels, _formatSampleRate(audio.sampleRate));
  return labels;
}

namespace {

std::string trackLabelPart(const std::optional<std::string>& text) {
  if (!text) return {};
  const auto first = text->find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text->find_last_not_of(" \t\r\n");
  return text->substr(first, last - first + 1);
}

}  // namespace

std::string buildUnifiedAudioTrackLabel(const UnifiedAudioTrack& track) {
  // A title of blanks counts as none, so the language and then the untrimmed id step in.
  if (std::string title = trackLabelPart(track.title); !title.empty()) return title;
  if (std::string language = trackLabelPart(track.language); !language.empty()) return language;
  return track.id;
}

}  // namespace ombrix
