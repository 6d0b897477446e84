/*
 * Replaces web addresses in breadcrumb text and turns breadcrumbs into JSON.
 * sanitizeConsoleBreadcrumb picks the breadcrumbs to clean; it sends the message straight to
 * redactLoggedUrls and the data through scrub, which walks the JSON and calls redactLoggedUrls on
 * each string value. Everything works on copies, so the caller gets a new value back.
 */
#include "runtime/telemetry/telemetry_scrub.h"

#include <cctype>

namespace ombrix {

namespace {

// Bytes from 0x80 up don't end an address, so UTF-8 letters inside one are removed with it; the
// parameter is unsigned so that they don't compare as negative.
bool endsUrl(unsigned char c) {
  return c <= 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '<' || c == '>';
}

// `prefix` must be lower case, since only the text is lowered. `at` must not exceed the text's
// size, or the unsigned subtraction would wrap.
bool startsWithNoCase(std::string_view text, size_t at, std::string_view prefix) {
  if (text.size() - at < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != prefix[i]) return false;
  return true;
}

// Length of the address starting at `at`, or 0 when none starts there.
size_t urlLengthAt(std::string_view text, size_t at) {
  size_t scheme = 0;
  if (startsWithNoCase(text, at, "https://"))
    scheme = 8;
  else if (startsWithNoCase(text, at, "http://"))
    scheme = 7;
  else
    return 0;
  size_t end = at + scheme;
  while (end < text.size() && !endsUrl(static_cast<unsigned char>(text[end]))) ++end;
  return end > at + scheme ? end - at : 0;
}

// Rebuilds arrays and objects level by level; numbers, booleans and null come back unchanged.
nlohmann::json scrub(const nlohmann::json& value) {
  if (value.is_string()) return redactLoggedUrls(value.get_ref<const std::string&>());
  if (value.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& element : value) out.push_back(scrub(element));
    return out;
  }
  if (value.is_object()) {
    nlohmann::json out = nlohmann::json::object();
    for (auto it = value.begin(); it != value.end(); ++it) out[it.key()] = scrub(it.value());
    return out;
  }
  return value;
}

}  // namespace

nlohmann::json TelemetryBreadcrumb::toJson() const {
  nlohmann::json out = {
      {"timestamp", timestamp.toUtc().toIso8601String()}, {"category", category}, {"level", level}};
  // An absent message or data leaves its key out instead of writing null.
  if (message) out["message"] = *message;
  if (data) out["data"] = *data;
  return out;
}

std::string redactLoggedUrls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == 'h' || c == 'H') {
      if (size_t length = urlLengthAt(text, i)) {
        out += "[URL]";
        i += length;
        continue;
      }
    }
    out += c;
    ++i;
  }
  return out;
}

std::optional<TelemetryBreadcrumb> sanitizeConsoleBreadcrumb(
    std::optional<TelemetryBreadcrumb> breadcrumb) {
  if (!breadcrumb || breadcrumb->category != "console") return breadcrumb;
  if (breadcrumb->message) breadcrumb->message = redactLoggedUrls(*breadcrumb->message);
  if (breadcrumb->data) breadcrumb->data = scrub(*breadcrumb->data);
  return breadcrumb;
}

}  // namespace ombrix
