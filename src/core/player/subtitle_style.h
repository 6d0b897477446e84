#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/player/mpv_property_map.h"

namespace ombrix {

// The user's one look for subtitles, stored as JSON in the preference
// "subtitle_style_v1" and drawn alike by libmpv (toMpvProps) and by the
// video view's subtitle layer.
struct SubtitleStyle {
  double scale = 1.0;
  std::string textColor = "white";     // white, yellow, green, cyan, magenta, black
  std::string background = "none";     // none, light, strong, solid
  std::string edgeType = "shadow";     // outline, none, shadow
  std::string fontFamily = "default";  // default, sans-serif, serif, monospace
  bool bold = false;

  nlohmann::ordered_json toJson() const;
  std::string encode() const;
  // Missing keys take their defaults; a non-numeric "scale" reads as 1.0.
  // Throws TypeError when another key holds a value of the wrong type.
  static SubtitleStyle fromJson(const nlohmann::json& object);
  // Never fails: absent, empty, non-JSON or non-object text gives the default.
  static SubtitleStyle decode(const std::optional<std::string>& text);

  MpvPropertyMap toMpvProps() const;

  // #AARRGGBB colours of the tables (values outside them take white / none).
  static std::string foregroundColor(const std::string& textColor);
  static std::string backColor(const std::string& background);
  static std::string edgeColor(const std::string& textColor);

  friend bool operator==(const SubtitleStyle&, const SubtitleStyle&) = default;
};

}  // namespace ombrix
