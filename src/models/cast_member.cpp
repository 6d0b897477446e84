/*
 * Builds cast members and directors from the backend's credit objects. Both factories share
 * castPerson for the id, name and picture, then add what sets the two kinds apart; a wrong kind of
 * value in a field they read ends in a TypeError.
 */
#include "models/cast_member.h"

#include "base/errors/errors.h"

namespace ombrix {

namespace {

// Folds an absent key and a JSON null into nullptr. The pointer refers into `json`, so it must not
// outlive that object.
const nlohmann::json* castField(const nlohmann::json& json, const char* key) {
  auto it = json.find(key);
  return it == json.end() || it->is_null() ? nullptr : &*it;
}

std::optional<std::string> castText(const nlohmann::json& json, const char* key) {
  const nlohmann::json* v = castField(json, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) throw TypeError(std::string("credit field ") + key + " is not a text");
  return v->get<std::string>();
}

CastMember castPerson(const nlohmann::json& json) {
  if (!json.is_object()) throw TypeError("credit is not an object");
  const nlohmann::json* id = castField(json, "id");
  if (!id || !id->is_number_integer()) throw TypeError("credit field id is not an integer");
  const std::optional<std::string> name = castText(json, "name");
  if (!name) throw TypeError("credit field name is missing");
  CastMember member;
  member.id = id->get<int64_t>();
  member.name = *name;
  member.profileUrl = castText(json, "profile_url");
  return member;
}

}  // namespace

CastMember CastMember::fromJson(const nlohmann::json& json) {
  CastMember member = castPerson(json);
  member.character = castText(json, "character").value_or("");
  // Absent or null passes; 2.5 or "3" throws, although the value itself is dropped.
  if (const nlohmann::json* order = castField(json, "order");
      order && !order->is_number_integer()) {
    throw TypeError("credit field order is not an integer");
  }
  return member;
}

// Does not look at "character" or "order", so values of another kind there do not reject a
// director.
CastMember CastMember::director(const nlohmann::json& json) {
  CastMember member = castPerson(json);
  member.isDirector = true;
  return member;
}

}  // namespace ombrix
