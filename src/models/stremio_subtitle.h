#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace ombrix {

// A subtitle an add-on offers; addonName is filled by the collector.
struct StremioSubtitle {
  std::optional<std::string> url;
  std::optional<std::string> lang;
  std::optional<std::string> id;
  std::optional<std::string> label;
  std::optional<std::string> addonName;

  static StremioSubtitle fromJson(const nlohmann::json& object);
  friend bool operator==(const StremioSubtitle&, const StremioSubtitle&) = default;
};

}  // namespace ombrix
