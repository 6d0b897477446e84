/*
 * Builds a TmdbVideo from one JSON object through two readers, one for required and one for
 * optional texts. Both see null as a missing key, so a null "id" throws while a null "type"
 * becomes "".
 */
#include "models/tmdb_video.h"

#include "base/errors/errors.h"

namespace ombrix {

namespace {

// The pointer leads into the given JSON and is valid only as long as that object lives unchanged.
const nlohmann::json* videoField(const nlohmann::json& json, const char* key) {
  auto it = json.find(key);
  return it == json.end() || it->is_null() ? nullptr : &*it;
}

std::string requiredVideoText(const nlohmann::json& json, const char* key) {
  const nlohmann::json* v = videoField(json, key);
  if (!v || !v->is_string()) throw TypeError(std::string("video field ") + key + " is not a text");
  return v->get<std::string>();
}

std::optional<std::string> optionalVideoText(const nlohmann::json& json, const char* key) {
  const nlohmann::json* v = videoField(json, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) throw TypeError(std::string("video field ") + key + " is not a text");
  return v->get<std::string>();
}

}  // namespace

TmdbVideo TmdbVideo::fromJson(const nlohmann::json& json) {
  if (!json.is_object()) throw TypeError("video is not an object");
  // Called only for the throw on a value that is not text; the results are dropped on purpose.
  optionalVideoText(json, "site");
  optionalVideoText(json, "key");
  if (const nlohmann::json* official = videoField(json, "official");
      official && !official->is_boolean()) {
    throw TypeError("video field official is not a boolean");
  }
  return TmdbVideo{
      .id = requiredVideoText(json, "id"),
      .name = requiredVideoText(json, "name"),
      .type = optionalVideoText(json, "type").value_or(""),
      .url = requiredVideoText(json, "url"),
      .thumbnailUrl = optionalVideoText(json, "thumbnail_url"),
  };
}

}  // namespace ombrix
