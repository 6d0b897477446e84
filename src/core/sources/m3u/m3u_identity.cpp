/*
 * Converts M3U identities to and from JSON and keeps one list per source as text in app-meta
 * storage. Saving encodes the whole list before the put, and loading passes each element through
 * fromJson, so toJson and fromJson must agree on the field names. Malformed data ends in an
 * exception, not in a partial list.
 */
#include "core/sources/m3u/m3u_identity.h"

#include <nlohmann/json.hpp>

#include "core/errors.h"
#include "core/player/m3u_playback_store.h"

namespace ombrix {

namespace {

std::string requiredText(const nlohmann::ordered_json& json, const char* key) {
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
  identity.type = requiredText(json, "type");
  identity.tvg = requiredText(json, "tvg");
  identity.url = requiredText(json, "url");
  identity.ref = requiredText(json, "ref");
  identity.name = requiredText(json, "name");
  identity.quality = requiredText(json, "quality");
  // Absent and null both leave the flag at its default of false, while a number such as 1 throws.
  const auto reserved = json.find("reserved");
  if (reserved != json.end() && !reserved->is_null()) {
    if (!reserved->is_boolean()) throw TypeError("M3U identity field \"reserved\" is not a bool");
    identity.reserved = reserved->get<bool>();
  }
  return identity;
}

M3uIdentity M3uIdentity::reserve() const {
  M3uIdentity copy = *this;
  copy.reserved = true;
  return copy;
}

std::string M3uIdentityStore::cacheKey(std::string_view sourceId) {
  return "cache:m3u_identity:" + std::string(sourceId) + ":v1";
}

std::vector<M3uIdentity> M3uIdentityStore::decode(std::string_view text) {
  // With exceptions turned off, a syntax error yields a discarded value, which is not an array, so
  // broken text and a JSON object such as {} end in the same FormatException.
  const auto json = nlohmann::ordered_json::parse(text, nullptr, false);
  if (!json.is_array()) throw FormatException("Invalid saved M3U identities");
  std::vector<M3uIdentity> identities;
  identities.reserve(json.size());
  for (const auto& element : json) identities.push_back(M3uIdentity::fromJson(element));
  return identities;
}

std::string M3uIdentityStore::encode(const std::vector<M3uIdentity>& identities) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const auto& identity : identities) array.push_back(identity.toJson());
  // A default dump throws on invalid UTF-8; this handler writes U+FFFD in its place, so such a
  // text does not load back byte for byte.
  return array.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

QCoro::Task<std::vector<M3uIdentity>> M3uIdentityStore::load(std::string sourceId) {
  const std::optional<std::string> value = co_await storage_.get(cacheKey(sourceId));
  // A source without a row loads like one whose saved list was empty, which is stored as [].
  if (!value) co_return std::vector<M3uIdentity>{};
  co_return decode(*value);
}

QCoro::Task<void> M3uIdentityStore::save(std::string sourceId,
                                         std::vector<M3uIdentity> identities) {
  co_await storage_.put(cacheKey(sourceId), encode(identities));
}

}  // namespace ombrix
