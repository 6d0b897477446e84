#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "models/channel.h"

namespace ombrix {

// The key of a person page: the person and the language of its texts (the
// locale's language code).
struct ActorProfileParams {
  int64_t personId = 0;
  std::string language;
  friend bool operator==(const ActorProfileParams&, const ActorProfileParams&) = default;
};

// A person page's facts, as the backend sends them (dates are not read),
// and the titles of the person that the profile can open.
struct ActorProfile {
  int64_t id = 0;
  std::string name;
  std::optional<std::string> profileUrl;
  std::optional<std::string> birthday;
  std::optional<std::string> deathday;
  std::optional<std::string> placeOfBirth;
  std::optional<std::string> knownFor;
  std::vector<Channel> filmography;

  // The facts of a "person" object: "id" (integer) and "name" required, the
  // others texts or null; "biography" is checked (text or null) and not
  // kept. Throws TypeError otherwise. The filmography is left empty.
  static ActorProfile fromPersonJson(const nlohmann::json& person);
};

// A person hit of search.
struct ActorSearchResult {
  int64_t id = 0;
  std::string name;
  std::optional<std::string> knownFor;
  std::optional<std::string> profileUrl;
  friend bool operator==(const ActorSearchResult&, const ActorSearchResult&) = default;

  static ActorSearchResult fromJson(const nlohmann::json& json);
};

}  // namespace ombrix

template <>
struct std::hash<ombrix::ActorProfileParams> {
  size_t operator()(const ombrix::ActorProfileParams& p) const noexcept {
    return std::hash<int64_t>()(p.personId) * 31 + std::hash<std::string>()(p.language);
  }
};
