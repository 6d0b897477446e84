/*
 * Converts playlist identities to and from JSON objects that keep their keys in insertion order.
 * Reading is strict about the six texts but lets the flag be left out, so a record without it
 * still loads.
 */
#include "models/m3u/m3u_identity.h"

#include <nlohmann/json.hpp>

#include "base/errors/errors.h"

namespace ombrix {

namespace {

// An empty string passes; a missing member or another kind, null included, throws.
std::string requiredIdentityText(const nlohmann::ordered_json& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || !it->is_string()) {
    throw TypeError(std::string("M3U identity field \"") + key + "\" is not a text");
  }
  return it->get<std::string>();
}

}  // namespace

nlohmann::ordered_json M3uIdentity::toJson() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["type"] = type;
  json["tvg"] = tvg;
  json["url"] = url;
  json["ref"] = ref;
  json["name"] = name;
  json["quality"] = quality;
  json["reserved"] = reserved;
  return json;
}

M3uIdentity M3uIdentity::fromJson(const nlohmann::ordered_json& json) {
  if (!json.is_object()) throw TypeError("M3U identity is not an object");
  M3uIdentity identity;
  identity.type = requiredIdentityText(json, "type");
  identity.tvg = requiredIdentityText(json, "tvg");
  identity.url = requiredIdentityText(json, "url");
  identity.ref = requiredIdentityText(json, "ref");
  identity.name = requiredIdentityText(json, "name");
  identity.quality = requiredIdentityText(json, "quality");
  // Absent or null leaves the default false, while 1 or the text "true" throws.
  const auto reserved = json.find("reserved");
  if (reserved != json.end() && !reserved->is_null()) {
    if (!reserved->is_boolean()) throw TypeError("M3U identity field \"reserved\" is not a bool");
    identity.reserved = reserved->get<bool>();
  }
  return identity;
}

// Works on a copy, so the identity it is called on keeps its own flag.
M3uIdentity M3uIdentity::reserve() const {
  M3uIdentity copy = *this;
  copy.reserved = true;
  return copy;
}

}  // namespace ombrix
