#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "models/stream_headers.h"

namespace ombrix {

// ---- The stream URL convention -------------------------------------------
//
// A stream URL may be followed by "|" and an option list of name=value pairs
// joined by "&" ("http://host/a.m3u8|User-Agent=VLC&Referer=http%3A%2F%2Fx").
// Only the first "|" splits. Names and values are URI query components.
// Known aliases become the usual header names; player options (seekable,
// inputstream, verifypeer, connection-timeout) are dropped; pairs whose name
// is not an HTTP token or whose value holds a line break are dropped, so a
// playlist can never add header lines of its own.

struct M3uStreamUrl {
  StreamHeaders headers;
  std::string url;

  friend bool operator==(const M3uStreamUrl&, const M3uStreamUrl&) = default;
};

// Splits "url|options"; a text without "|" is a plain URL with no headers.
M3uStreamUrl parseM3uStreamUrl(std::string_view text);

// Reads an option list (the text after the "|"). Malformed pairs are skipped
// one by one; a later pair for the same header replaces the earlier value.
StreamHeaders parseM3uHeaderOptions(std::string_view options);

// The key of one stream in a source's options map: "live:123".
std::string m3uPlaybackKey(std::string_view type, std::string_view ref);

// ---- Per-stream options ----------------------------------------------------

// Attributes of a playlist entry, by exact name.
using M3uAttributes = std::unordered_map<std::string, std::string>;

// The HTTP headers and catch-up data of one M3U stream. Immutable.
struct M3uPlaybackOptions {
  static constexpr long long kMaxCorrectionSeconds = 86400;
  static constexpr int kMaxDays = 14;

  StreamHeaders headers;
  std::optional<std::string> catchup;        // catch-up URL template
  long long correction = 0;                  // seconds, -86400..86400
  int days = 0;                              // 0..14, 0 without a template
  std::optional<long long> xtreamId;         // stream id on the playlist's own Xtream panel
  std::optional<std::string> xtreamAccount;  // fingerprint of that panel account
  bool disabled = false;                     // the playlist switched catch-up off

  // The options of one playlist entry: `attributes` are its catch-up
  // attributes ("catchup", "catchup-source", "catchup-days",
  // "catchup-correction", "timeshift"), `headers` its header options and `url`
  // its stream URL without the "|" part.
  static M3uPlaybackOptions fromPlaylist(const M3uAttributes& attributes, StreamHeaders headers,
                                         std::string_view url);

  // JSON form, keys in the order headers, catchup, correction, days, then
  // xtreamId, xtreamAccount and disabled only when set.
  nlohmann::ordered_json toJson() const;
  // Throws TypeError when a member has the wrong kind of value.
  static M3uPlaybackOptions fromJson(const nlohmann::ordered_json& json);

  // True when the stream is catch-up capable (a template and days above 0).
  bool hasCatchup() const { return catchup.has_value() && days > 0; }
  // True when the options carry anything worth storing for the stream.
  bool carriesSomething() const;

  friend bool operator==(const M3uPlaybackOptions&, const M3uPlaybackOptions&) = default;
};

// Per-stream key ("live:123", or a bare ref) to the stream's options.
using M3uPlaybackOptionsMap = std::unordered_map<std::string, M3uPlaybackOptions>;

// The `xtreamAccount` fingerprint of a panel account: the lower-case hex
// SHA-256 of the UTF-8 JSON array [base URL, user name, password].
std::string m3uXtreamAccountFingerprint(std::string_view panelBaseUrl, std::string_view userName,
                                        std::string_view password);

// ---- What the playlist importer hands to fromPlaylist ------------------------

// The catch-up attributes of an entry: the "#EXTM3U" line's attributes whose
// names start with "catchup" or equal "timeshift", overridden by the entry's
// own "#EXTINF" attributes.
M3uAttributes m3uCatchupAttributes(const M3uAttributes& playlistAttributes,
                                   const M3uAttributes& entryAttributes);

// Applies one option line found between an "#EXTINF" line and its URL:
// "#EXTVLCOPT:http-user-agent=..." (and http-referrer, http-referer,
// http-origin, http-cookie) or "#KODIPROP:inputstream.adaptive.stream_headers=
// <option list>" (or manifest_headers). Returns false for any other line.
// The pipe headers of the entry's URL are set after all option lines.
bool applyM3uOptionLine(StreamHeaders& headers, std::string_view line);

// ---- One playback ---------------------------------------------------------

struct M3uPlaybackRequest {
  StreamHeaders headers;
  std::string url;
};

// The final URL and headers of one playback: the given headers, then the
// stream's stored option headers, then the URL's own pipe headers (each
// replacing same-named ones), and the URL without its "|" part. Add-on streams
// are returned unchanged ("|" means nothing in their URLs). Headers that are
// unsafe to send (bad name, line break in the value) never leave here.
M3uPlaybackRequest m3uPlaybackRequest(std::string_view url, const StreamHeaders& headers,
                                      bool isExtensionStream = false,
                                      const M3uPlaybackOptions* options = nullptr);

}  // namespace ombrix
