#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace ombrix {

// One entry of a profile's hidden categories, as the backend lists it.
// Every field is a text; an absent one (or one that is not a text) reads as
// the empty text. Only an entry with both `localCategoryId` and `sourceId`
// hides channels.
struct HiddenCategoryInfo {
  std::string categoryId;
  std::string name;
  std::string type;
  std::string sourceId;
  std::string localCategoryId;

  static HiddenCategoryInfo fromJson(const nlohmann::json& json);
  nlohmann::json toJson() const;

  friend bool operator==(const HiddenCategoryInfo&, const HiddenCategoryInfo&) = default;
};

}  // namespace ombrix
