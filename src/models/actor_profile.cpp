/*
 * Turns JSON person objects into two records, the full profile and the search hit. Both builders
 * first go through personIdAndName, which rejects a non-object and a bad id or name, and then read
 * the optional texts through personText. A TypeError from either helper leaves the builder at
 * once, so the caller gets a complete record or none.
 */
#include "models/actor_profile.h"

#include "base/errors/errors.h"

namespace ombrix {

namespace {

// An absent key and a JSON null both give nullopt, while "" counts as present, so an empty name
// passes the check in personIdAndName.
std::optional<std::string> personText(const nlohmann::json& json, const char* key) {
  auto it = json.find(key);
  if (it == json.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw TypeError(std::string("person field ") + key + " is not a text");
  return it->get<std::string>();
}

std::pair<int64_t, std::string> personIdAndName(const nlohmann::json& json) {
  if (!json.is_object()) throw TypeError("person is not an object");
  auto id = json.find("id");
  if (id == json.end() || !id->is_number_integer()) {
    throw TypeError("person field id is not an integer");
  }
  std::optional<std::string> name = personText(json, "name");
  if (!name) throw TypeError("person field name is missing");
  return {id->get<int64_t>(), std::move(*name)};
}

}  // namespace

ActorProfile ActorProfile::fromPersonJson(const nlohmann::json& person) {
  auto [id, name] = personIdAndName(person);
  // Called just for its throw: without this line a person whose biography is a number would be
  // accepted.
  personText(person, "biography");
  ActorProfile profile;
  profile.id = id;
  profile.name = std::move(name);
  profile.profileUrl = personText(person, "profile_url");
  profile.birthday = personText(person, "birthday");
  profile.deathday = personText(person, "deathday");
  profile.placeOfBirth = personText(person, "place_of_birth");
  profile.knownFor = personText(person, "known_for");
  return profile;
}

ActorSearchResult ActorSearchResult::fromJson(const nlohmann::json& json) {
  auto [id, name] = personIdAndName(json);
  return ActorSearchResult{.id = id,
                           .name = std::move(name),
                           .knownFor = personText(json, "known_for"),
                           .profileUrl = personText(json, "profile_url")};
}

}  // namespace ombrix
