#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace ombrix {

// One credited person of a title: a cast member or a director.
struct CastMember {
  int64_t id = 0;
  std::string name;
  std::string character;  // "" for directors and when absent
  std::optional<std::string> profileUrl;
  bool isDirector = false;
  friend bool operator==(const CastMember&, const CastMember&) = default;

  // A cast entry: "id" (integer) and "name" (text) required, "character"
  // and "profile_url" texts or null, "order" an integer when present (not
  // kept). Throws TypeError otherwise.
  static CastMember fromJson(const nlohmann::json& json);
  // A director entry from "id", "name" and "profile_url".
  static CastMember director(const nlohmann::json& json);
};

}  // namespace ombrix
