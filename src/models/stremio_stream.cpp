/*
 * Turns an add-on's JSON answer to a stream request into plain values. The response reader walks
 * "streams" and hands each element to the stream reader, which passes subtitles and behaviour
 * hints on to readers of their own. Nothing on this path catches a TypeError, so one mistyped
 * stream fails the whole response rather than being skipped.
 */
#include "models/stremio_stream.h"

#include <nlohmann/json.hpp>

#include "base/errors/errors.h"
#include "base/text/uri_text.h"
#include "models/json_fields.h"

namespace ombrix {

namespace {

using nlohmann::json;

bool holdsLineBreak(const std::string& text) {
  return text.find_first_of("\r\n") != std::string::npos;
}

// Lenient, unlike the typed fields around it: a missing or non-object level gives an empty map and
// no error.
std::map<std::string, std::string> proxyRequestHeaders(const json& hints) {
  std::map<std::string, std::string> headers;
  const auto proxy = hints.find("proxyHeaders");
  if (proxy == hints.end() || !proxy->is_object()) return headers;
  const auto request = proxy->find("request");
  if (request == proxy->end() || !request->is_object()) return headers;
  for (auto it = request->begin(); it != request->end(); ++it) {
    const std::string& headerName = it.key();
    // A value that is not text is kept as its JSON text, so the number 5 becomes "5" and true
    // becomes "true".
    const std::string value =
        it.value().is_string() ? it.value().get<std::string>() : it.value().dump();
    // Only the name is tested for ":", since a value such as an address may rightly hold one.
    if (holdsLineBreak(headerName) || headerName.find(':') != std::string::npos ||
        holdsLineBreak(value)) {
      continue;
    }
    headers.emplace(headerName, value);
  }
  return headers;
}

const json* streamListMember(const JsonFields<json>& fields, const char* key) {
  const json* list = fields.find(key);
  if (list != nullptr && !list->is_array()) {
    throw TypeError(std::string("\"") + key + "\" must be a list, got " + list->type_name());
  }
  return list;
}

}  // namespace

StremioBehaviorHints StremioBehaviorHints::fromJson(const json& object) {
  const JsonFields fields(object, "behaviour hints");
  StremioBehaviorHints hints;
  hints.bingeGroup = fields.optString("bingeGroup");
  hints.requestHeaders = proxyRequestHeaders(object);
  hints.videoHash = fields.optString("videoHash");
  hints.videoSize = fields.optInt("videoSize");
  hints.filename = fields.optString("filename");
  (void)fields.optBool("notWebReady");
  (void)fields.optStringList("countryWhitelist");
  return hints;
}

std::optional<std::string> StremioStream::unavailableMessage() const {
  if (isPlayable() || needsDebrid() || !description) return std::nullopt;
  // The view points into description, so the text is copied before it is returned. With no url and
  // no infoHash, " Not available " gives "Not available".
  const std::string_view trimmed = trimAscii(*description);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

StremioStream StremioStream::fromJson(const json& object) {
  const JsonFields fields(object, "stream");
  StremioStream stream;
  stream.url = fields.optString("url").value_or("");
  stream.infoHash = fields.optString("infoHash");
  stream.name = fields.optString("name");
  stream.title = fields.optString("title");
  stream.description = fields.optString("description");
  if (const json* subtitles = streamListMember(fields, "subtitles")) {
    for (const auto& subtitle : *subtitles) {
      if (!subtitle.is_object()) throw TypeError("\"subtitles\" must be a list of objects");
      stream.subtitles.push_back(StremioSubtitle::fromJson(subtitle));
    }
  }
  // A "behaviorHints" that is text or a list leaves the defaults, but a mistyped key inside an
  // object still throws.
  if (const json* hints = fields.find("behaviorHints"); hints != nullptr && hints->is_object()) {
    stream.behaviorHints = StremioBehaviorHints::fromJson(*hints);
  }
  (void)fields.optInt("fileIdx");
  (void)fields.optStringList("sources");
  return stream;
}

StremioStreamResponse StremioStreamResponse::fromJson(const json& object) {
  const JsonFields fields(object, "streams");
  StremioStreamResponse response;
  if (const json* streams = streamListMember(fields, "streams")) {
    response.streams.reserve(streams->size());
    for (const auto& stream : *streams) response.streams.push_back(StremioStream::fromJson(stream));
  }
  return response;
}

}  // namespace ombrix
