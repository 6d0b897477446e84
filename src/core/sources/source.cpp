#include "core/sources/source.h"

#include <cmath>

#include "core/errors.h"

namespace ombrix {

namespace {

const nlohmann::json* member(const nlohmann::json& map, const char* key) {
  auto it = map.find(key);
  if (it == map.end() || it->is_null()) return nullptr;
  return &*it;
}

std::string requiredText(const nlohmann::json& map, const char* key) {
  const nlohmann::json* value = member(map, key);
  if (!value || !value->is_string())
    throw TypeError(std::string("Source field \"") + key + "\" is not a text");
  return value->get<std::string>();
}

bool requiredBool(const nlohmann::json& map, const char* key) {
  const nlohmann::json* value = member(map, key);
  if (!value || !value->is_boolean())
    throw TypeError(std::string("Source field \"") + key + "\" is not a boolean");
  return value->get<bool>();
}

DateTime requiredDate(const nlohmann::json& map, const char* key) {
  return DateTime::parse(requiredText(map, key));
}

std::optional<std::string> optionalText(const nlohmann::json& map, const char* key) {
  const nlohmann::json* value = member(map, key);
  if (!value) return std::nullopt;
  if (!value->is_string())
    throw TypeError(std::string("Source field \"") + key + "\" is not a text");
  return value->get<std::string>();
}

// Any JSON number, truncated toward zero.
std::optional<int64_t> optionalWhole(const nlohmann::json& map, const char* key) {
  const nlohmann::json* value = member(map, key);
  if (!value) return std::nullopt;
  if (value->is_number_integer()) return value->get<int64_t>();
  if (value->is_number_float()) return static_cast<int64_t>(std::trunc(value->get<double>()));
  throw TypeError(std::string("Source field \"") + key + "\" is not a number");
}

}  // namespace

SourceShareLease SourceShareLease::fromJson(const nlohmann::json& map) {
  if (!map.is_object()) throw TypeError("Share lease is not an object");
  SourceShareLease lease;
  lease.id = requiredText(map, "id");
  lease.expiresAt = requiredDate(map, "expires_at");
  return lease;
}

Source Source::fromJson(const nlohmann::json& map) {
  if (!map.is_object()) throw TypeError("Source is not an object");
  Source s;
  s.id = requiredText(map, "id");
  s.userId = requiredText(map, "user_id");
  if (const nlohmann::json* share = member(map, "share"); share && share->is_object()) {
    s.share = SourceShareLease::fromJson(*share);
  }
  s.name = requiredText(map, "name");
  s.url = requiredText(map, "url");
  s.catalogVersion = optionalWhole(map, "catalog_version");
  s.definitionVersion = optionalWhole(map, "definition_version");
  s.connectionVersion = optionalWhole(map, "connection_version");
  s.isActive = requiredBool(map, "is_active");
  s.createdAt = requiredDate(map, "created_at");
  s.xtreamHost = optionalText(map, "xtream_host");
  s.xtreamUsername = optionalText(map, "xtream_username");
  s.sourceType = sourceKindFromName(optionalText(map, "source_type").value_or("m3u"))
                     .value_or(SourceKind::m3u);
  s.catchupUrlMode = optionalText(map, "catchup_url_mode");
  s.epgUrl = optionalText(map, "epg_url");
  s.syncErrorCode = optionalText(map, "sync_error_code");
  s.syncErrorMessage = optionalText(map, "sync_error_message");
  return s;
}

}  // namespace ombrix
