#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/time/date_time.h"

namespace ombrix {

// Catch-up URL templates of M3U streams.
//
// A template is a URL with placeholders "{name}" or "{name:argument}" (a "$"
// right before the "{" belongs to the placeholder), optionally followed by "|"
// and a header option list that passes through unchanged. "%7B", "%7D" and
// "%24" (any case) stand for "{", "}" and "$". Allowed names: utc, start,
// utcend, end, lutc, now, timestamp, duration, offset, catchup-id, Y, m, d, H,
// M, S. Anything else fails the fill, so a filled URL only ever carries the
// programme's times, its duration and its (encoded) catch-up id.
//
// All functions are pure and thread-safe.

// The URL of one programme's recording, or none when the template cannot be
// filled (duration not positive, unknown placeholder, bad argument, missing
// catch-up id, or a result that is not an http(s) URL with a host).
// Dates are formatted in the device's local time zone. `now` defaults to the
// system clock.
std::optional<std::string> formatM3uCatchupUrl(
    std::string_view catchupTemplate, DateTime start, Duration duration,
    long long correctionSeconds, const std::optional<std::string>& catchupId = std::nullopt,
    std::optional<DateTime> now = std::nullopt);

// What a playlist entry says about catch-up (attributes already read).
struct M3uCatchupSpec {
  std::string mode;                      // the "catchup" attribute, trimmed and lower-cased
  std::string source;                    // the "catchup-source" attribute, trimmed
  std::optional<std::string> timeshift;  // the raw "timeshift" attribute
  int days = 0;                          // the days the stream reaches back
  long long correctionSeconds = 0;
};

// Derives the template of a stream from its catch-up mode (default, vod,
// append, shift, timeshift, flussonic, flussonic-hls, flussonic-ts, fs, xc,
// xtream-codes) and its URL (without the "|" part). None when the mode gives
// none, days < 1 or the stream URL is not http(s).
std::optional<std::string> deriveM3uCatchupTemplate(const M3uCatchupSpec& spec,
                                                    std::string_view streamUrl);

// True when the template holds one of the placeholders that tie a URL to a
// programme (utc, start, utcend, end, offset, catchup-id, Y, m, d, H, M, S) and
// a trial fill of it succeeds.
bool isUsableM3uCatchupTemplate(std::string_view catchupTemplate, long long correctionSeconds);

// The template a replay hands to the player: none without a template; the
// template unchanged when it holds no "{catchup-id}"; every "{catchup-id}"
// replaced by the URI-component-encoded id when the id is not empty and the
// template is more than the bare placeholder; none otherwise.
std::optional<std::string> replayCatchupTemplate(const std::optional<std::string>& catchupTemplate,
                                                 const std::optional<std::string>& catchupId);

// Derivation followed by validation: the template a stream keeps, or none.
std::optional<std::string> m3uCatchupTemplateFor(const M3uCatchupSpec& spec,
                                                 std::string_view streamUrl);

}  // namespace ombrix
