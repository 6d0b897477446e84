#include "core/sources/source.h"

#include <cmath>

#include "core/errors.h"

namespace ombrix {

namespace {

const nlohmann::json* sourceMember(const nlohmann::json& map, const char* key) {
  auto it = map.find(key);
  if (it == map.end() || it->is_null()) return nullptr;
  return &*it;
}

std::string requiredSourceText(const nlohmann::json& map, const char* key) {
  const nlohmann::json* value = sourceMember(map, key);
  if (!value || !value->is_string())
    throw TypeError(std::string("Source field \"") + key + "\" is not a text");
  return value->get<std::string>();
}

bool requiredBool(const nlohmann::json& map, const char* key) {
  const nlohmann::json* value = sourceMember(map, key);
  if (!value || !value->is_boolean())
    throw TypeError(std::string("Source field \"") + key + "\" is not a boolean");
  return value->get<bool>();
}

DateTime requiredDate(const nlohmann::json& map, const char* key) {
  return DateTime::parse(requiredSourceText(map, key));
}

std::optional<std::string> optionalSourceText(const nlohmann::json& map, const char* key) {
  const nlohmann::json* value = sourceMember(map, key);
  if (!value) return std::nullopt;
  if (!value->is_string())
    throw TypeError(std::string("Source field \"") + key + "\" is not a text");
  return value->get<std::string>();
}

// Any JSON number, truncated toward zero.
std::optional<int64_t> optionalWhole(const nlohmann::json& map, const char* key) {
  const nlohmann::json* value = sourceMember(map, key);
  if (!value) return std::nullopt;
  if (value->is_number_integer()) return value->get<int64_t>();
  if (value->is_number_float()) return static_cast<int64_t>(std::trunc(value->get<double>()));
  throw TypeError(std::string("Source field \"") + key + "\" is not a number");
}

}  // namespace

SourceShareLease SourceShareLease::fromJson(const nlohmann::json& map) {
  if (!map.is_object()) throw TypeError("Share lease is not an object");
  SourceShareLease lease;
  lease.id = requiredSourceText(map, "id");
  lease.expiresAt = requiredDate(map, "expires_at");
  return lease;
}

Source Source::fromJson(const nlohmann::json& map) {
  if (!map.is_object()) throw TypeError("Source is not an object");
  Source s;
  s.id = requiredSourceText(map, "id");
  s.userId = requiredSourceText(map, "user_id");
  if (const nlohmann::json* share = sourceMember(map, "share"); share && share->is_object()) {
    s.share = SourceShareLease::fromJson(*share);
  }
  s.name = requiredSourceText(map, "name");
  s.url = requiredSourceText(map, "url");
  s.catalogVersion = optionalWhole(map, "catalog_version");
  s.definitionVersion = optionalWhole(map, "definition_version");
  s.connectionVersion = optionalWhole(map, "connection_version");
  s.isActive = requiredBool(map, "is_active");
  s.createdAt = requiredDate(map, "created_at");
  s.xtreamHost = optionalSourceText(map, "xtream_host");
  s.xtreamUsername = optionalSourceText(map, "xtream_username");
  s.sourceType = sourceKindFromName(optionalSourceText(map, "source_type").value_or("m3u"))
                     .value_or(SourceKind::m3u);
  s.catchupUrlMode = optionalSourceText(map, "catchup_url_mode");
  s.epgUrl = optionalSourceText(map, "epg_url");
  s.syncErrorCode = optionalSourceText(map, "sync_error_code");
  s.syncErrorMessage = optionalSourceText(map, "sync_error_message");
  return s;
}

}  // namespace ombrix
