/*
 * Turns the header and catch-up data of an M3U playlist into per-stream options, stores them as
 * JSON and merges them into the request for one playback. On import, option lines and pipe headers
 * fill a StreamHeaders, which fromPlaylist joins with the catch-up attributes. The result goes
 * through toJson and fromJson, and m3uPlaybackRequest later lays its headers between the caller's
 * and those in the URL. Pipe options and Kodi option lines share one parser, so both follow the
 * same alias and drop rules. The functions keep no state between calls.
 */
#include "models/m3u/m3u_playback.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <openssl/sha.h>

#include "base/errors/errors.h"
#include "base/text/uri_text.h"
#include "models/rules/catchup_template.h"

namespace ombrix {

namespace {

// Option names (lower case) that name a well-known header.
std::optional<std::string_view> headerAlias(std::string_view lowerName) {
  if (lowerName == "user-agent" || lowerName == "http-user-agent") return "User-Agent";
  if (lowerName == "referer" || lowerName == "referrer" || lowerName == "http-referrer" ||
      lowerName == "http-referer")
    return "Referer";
  if (lowerName == "origin" || lowerName == "http-origin") return "Origin";
  if (lowerName == "cookie" || lowerName == "cookies" || lowerName == "http-cookie")
    return "Cookie";
  // No alias: parseM3uHeaderOptions then keeps the name in the playlist's own spelling.
  return std::nullopt;
}

// Matches whole names only: "inputstream" is dropped, "inputstream.adaptive" is not.
bool isPlayerOption(std::string_view lowerName) {
  return lowerName == "seekable" || lowerName == "inputstream" || lowerName == "verifypeer" ||
         lowerName == "connection-timeout";
}

// Accepts a number only when it fills the whole trimmed text: " +1.5 " gives 1.5, "1.5h" gives
// nothing. "inf" and "nan" do parse, so the caller has to test for a finite value.
std::optional<double> parseDecimal(std::string_view text) {
  text = trimAscii(text);
  // std::from_chars takes a leading "-" but no "+", so one plus sign is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Null means the attribute is missing, which differs from present but empty. The pointer refers
// into the map and lasts only as long as that element.
const std::string* attribute(const M3uAttributes& attributes, const std::string& name) {
  const auto it = attributes.find(name);
  return it == attributes.end() ? nullptr : &it->second;
}

// A missing attribute and one that is no integer both give nullopt, which lets fromPlaylist fall
// back in either case.
std::optional<long long> integerAttribute(const M3uAttributes& attributes,
                                          const std::string& name) {
  const std::string* value = attribute(attributes, name);
  return value ? parseInteger(*value) : std::nullopt;
}

// Reads any JSON number as a long long, saturating instead of overflowing and cutting fractions
// towards zero: 3.9 gives 3, -3.9 gives -3. `key` serves only the error text.
long long jsonInteger(const nlohmann::ordered_json& value, const char* key) {
  if (value.is_number_unsigned()) {
    const auto u = value.get<unsigned long long>();
    return u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())
               ? std::numeric_limits<long long>::max()
               : static_cast<long long>(u);
  }
  if (value.is_number_integer()) return value.get<long long>();
  if (value.is_number_float()) {
    const double d = std::trunc(value.get<double>());
    // 9.2e18 lies just below 2^63 (about 9.223e18), so whatever passes both tests fits the cast
    // below.
    if (d >= 9.2e18) return std::numeric_limits<long long>::max();
    if (d <= -9.2e18) return std::numeric_limits<long long>::min();
    return static_cast<long long>(d);
  }
  throw TypeError(std::string("M3U playback options: \"") + key + "\" is not a number");
}

}  // namespace

M3uStreamUrl parseM3uStreamUrl(std::string_view text) {
  const size_t bar = text.find('|');
  if (bar == std::string_view::npos) return {{}, std::string(text)};
  return {parseM3uHeaderOptions(text.substr(bar + 1)), std::string(text.substr(0, bar))};
}

StreamHeaders parseM3uHeaderOptions(std::string_view options) {
  StreamHeaders headers;
  size_t start = 0;
  // "<=" together with size + 1 as the end mark stops the loop after the last pair. For "a=1&b=2"
  // (size 7) start goes 0, 4, 8. An empty list yields one empty pair, which is skipped.
  while (start <= options.size()) {
    const size_t amp = options.find('&', start);
    const std::string_view pair =
        options.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
    start = amp == std::string_view::npos ? options.size() + 1 : amp + 1;

    const size_t eq = pair.find('=');
    if (eq == std::string_view::npos || eq == 0) continue;
    // Decoding comes after the split, so an encoded "%26" or "%3D" stays part of its name or
    // value. Only the first "=" separates; later ones belong to the value.
    auto decodedName = decodeUriQueryComponent(pair.substr(0, eq));
    auto value = decodeUriQueryComponent(pair.substr(eq + 1));
    if (!decodedName || !value) continue;
    std::string_view name = trimAscii(*decodedName);
    // One leading "!" is not part of the header name; it goes before the alias lookup, so
    // "!referer" still becomes "Referer".
    if (!name.empty() && name.front() == '!') name.remove_prefix(1);
    const std::string lower = toLowerAscii(name);
    if (isPlayerOption(lower)) continue;
    const auto alias = headerAlias(lower);
    std::string headerName(alias ? *alias : name);
    // Checked on the decoded text, since "%0D%0A" turns into a line break only by decoding.
    if (!isHttpHeaderName(headerName) || !isSafeHeaderValue(*value)) continue;
    headers.set(std::move(headerName), std::move(*value));
  }
  return headers;
}

std::string m3uPlaybackKey(std::string_view type, std::string_view ref) {
  std::string key;
  key.reserve(type.size() + 1 + ref.size());
  key.append(type).append(":").append(ref);
  return key;
}

// Leaves xtreamId and xtreamAccount unset; they don't come from these attributes.
M3uPlaybackOptions M3uPlaybackOptions::fromPlaylist(const M3uAttributes& attributes,
                                                    StreamHeaders headers, std::string_view url) {
  M3uCatchupSpec spec;
  if (const auto* mode = attribute(attributes, "catchup"))
    spec.mode = toLowerAscii(trimAscii(*mode));
  if (const auto* source = attribute(attributes, "catchup-source"))
    spec.source = trimAscii(*source);
  if (const auto* timeshift = attribute(attributes, "timeshift")) spec.timeshift = *timeshift;

  auto days = integerAttribute(attributes, "catchup-days");
  // "timeshift" has two uses: its raw text goes into the spec above, and its number is the day
  // count when "catchup-days" is missing or unreadable.
  if (!days) days = integerAttribute(attributes, "timeshift");
  // "30" becomes 14, "-3" becomes 0, and with no readable number the window is 7 days.
  spec.days = days ? static_cast<int>(std::clamp<long long>(*days, 0, kMaxDays)) : 7;

  if (const auto* text = attribute(attributes, "catchup-correction")) {
    const auto hours = parseDecimal(*text);
    // std::clamp passes NaN through, and std::lround has no defined result for it.
    if (hours && std::isfinite(*hours)) {
      // Hours to seconds, limited to one day either way: "1.5" gives 5400, "-30" gives -86400.
      spec.correctionSeconds = std::lround(std::clamp(*hours, -24.0, 24.0) * 3600.0);
    }
  }

  M3uPlaybackOptions options;
  options.headers = std::move(headers);
  options.catchup = m3uCatchupTemplateFor(spec, url);
  options.correction = spec.correctionSeconds;
  options.days = options.catchup ? spec.days : 0;
  // The mode was trimmed and lower-cased above, so " None " matches too.
  options.disabled = spec.mode == "none" || spec.mode == "disabled";
  return options;
}

nlohmann::ordered_json M3uPlaybackOptions::toJson() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  // ordered_json keeps its members in a vector, so adding the next key may move them. This
  // reference must not be used after the header loop.
  auto& headerObject = json["headers"] = nlohmann::ordered_json::object();
  for (const auto& [name, value] : headers) headerObject[name] = value;
  // A missing template is written as null, which fromJson reads back as absent.
  json["catchup"] = catchup ? nlohmann::ordered_json(*catchup) : nlohmann::ordered_json(nullptr);
  json["correction"] = correction;
  json["days"] = days;
  if (xtreamId) json["xtreamId"] = *xtreamId;
  if (xtreamAccount) json["xtreamAccount"] = *xtreamAccount;
  if (disabled) json["disabled"] = true;
  return json;
}

M3uPlaybackOptions M3uPlaybackOptions::fromJson(const nlohmann::ordered_json& json) {
  if (!json.is_object()) throw TypeError("M3U playback options: not an object");
  M3uPlaybackOptions options;
  // Treats null like a missing key, so the field keeps its default in both cases.
  auto member = [&](const char* key) -> const nlohmann::ordered_json* {
    const auto it = json.find(key);
    return it == json.end() || it->is_null() ? nullptr : &*it;
  };
  if (const auto* headers = member("headers")) {
    if (!headers->is_object())
      throw TypeError("M3U playback options: \"headers\" is not an object");
    for (const auto& [name, value] : headers->items()) {
      if (!value.is_string())
        throw TypeError("M3U playback options: a header value is not a string");
      options.headers.set(name, value.get<std::string>());
    }
  }
  if (const auto* catchup = member("catchup")) {
    if (!catchup->is_string()) throw TypeError("M3U playback options: \"catchup\" is not a string");
    options.catchup = catchup->get<std::string>();
  }
  if (const auto* correction = member("correction"))
    options.correction = jsonInteger(*correction, "correction");
  if (const auto* days = member("days")) {
    // Clamped before the narrowing cast, so 5000000000 becomes 2147483647 rather than wrapping.
    options.days = static_cast<int>(std::clamp<long long>(jsonInteger(*days, "days"),
                                                          std::numeric_limits<int>::min(),
                                                          std::numeric_limits<int>::max()));
  }
  if (const auto* id = member("xtreamId")) options.xtreamId = jsonInteger(*id, "xtreamId");
  if (const auto* account = member("xtreamAccount")) {
    if (!account->is_string())
      throw TypeError("M3U playback options: \"xtreamAccount\" is not a string");
    options.xtreamAccount = account->get<std::string>();
  }
  if (const auto* disabled = member("disabled"))
    options.disabled = disabled->is_boolean() && disabled->get<bool>();
  return options;
}

// A template with 0 days doesn't count by itself, while a correction or the disabled flag alone
// does.
bool M3uPlaybackOptions::carriesSomething() const {
  return !headers.empty() || hasCatchup() || xtreamId.has_value() || disabled || correction != 0;
}

std::string m3uXtreamAccountFingerprint(std::string_view panelBaseUrl, std::string_view userName,
                                        std::string_view password) {
  // The array keeps the field borders: "ab","c" and "a","bc" hash differently, which plain joining
  // would not ensure.
  const nlohmann::json account = {std::string(panelBaseUrl), std::string(userName),
                                  std::string(password)};
  // Compact output with UTF-8 left unescaped; invalid bytes are replaced, where the default
  // handler would throw. Changing any of these arguments can change the fingerprint, and stored
  // ones would stop matching.
  const std::string text = account.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(size_t{2} * SHA256_DIGEST_LENGTH);
  for (unsigned char byte : digest) {
    // High half first: 0x4F gives "4f".
    hex.push_back(kHex[byte >> 4]);
    hex.push_back(kHex[byte & 0x0F]);
  }
  return hex;
}

M3uAttributes m3uCatchupAttributes(const M3uAttributes& playlistAttributes,
                                   const M3uAttributes& entryAttributes) {
  M3uAttributes result;
  for (const auto& [name, value] : playlistAttributes) {
    if (name.starts_with("catchup") || name == "timeshift") result[name] = value;
  }
  // Runs second so the entry wins: "catchup-days" 3 in the header and 5 in the entry gives 5. The
  // entry's attributes are all copied, not just the catch-up ones.
  for (const auto& [name, value] : entryAttributes) result[name] = value;
  return result;
}

bool applyM3uOptionLine(StreamHeaders& headers, std::string_view line) {
  // A line read from a file with CR LF endings still carries its CR.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  constexpr std::string_view kVlc = "#EXTVLCOPT:";
  constexpr std::string_view kKodi = "#KODIPROP:";
  const bool vlc = line.starts_with(kVlc);
  if (!vlc && !line.starts_with(kKodi)) return false;
  const std::string_view body = line.substr(vlc ? kVlc.size() : kKodi.size());
  const size_t eq = body.find('=');
  // True means the prefix was recognised, not that a header was set; the same holds for unknown
  // names and refused values.
  if (eq == std::string_view::npos) return true;
  const std::string_view name = trimAscii(body.substr(0, eq));
  const std::string_view value = body.substr(eq + 1);
  if (vlc) {
    // Names are compared case-sensitively. Each one listed here must also be known to headerAlias,
    // whose result is dereferenced unchecked below.
    if (name == "http-user-agent" || name == "http-referrer" || name == "http-referer" ||
        name == "http-origin" || name == "http-cookie") {
      if (isSafeHeaderValue(value))
        headers.set(std::string(*headerAlias(name)), std::string(value));
    }
  } else if (name == "inputstream.adaptive.stream_headers" ||
             name == "inputstream.adaptive.manifest_headers") {
    // The value is itself an option list and gets percent-decoded, unlike a VLC value, which is
    // taken literally.
    headers.setAll(parseM3uHeaderOptions(value));
  }
  return true;
}

M3uPlaybackRequest m3uPlaybackRequest(std::string_view url, const StreamHeaders& headers,
                                      bool isExtensionStream, const M3uPlaybackOptions* options) {
  // The URL keeps its "|" here and stored options are ignored, but the headers are still
  // sanitized.
  if (isExtensionStream) return {headers.sanitized(), std::string(url)};
  M3uStreamUrl parsed = parseM3uStreamUrl(url);
  StreamHeaders merged = headers;
  if (options) merged.setAll(options->headers);
  merged.setAll(parsed.headers);
  // Sanitizing comes last because the caller's headers and those loaded by fromJson haven't passed
  // the checks in parseM3uHeaderOptions.
  return {merged.sanitized(), std::move(parsed.url)};
}

}  // namespace ombrix
