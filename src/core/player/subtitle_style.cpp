/*
 * Turns a subtitle style into JSON and back, and into libmpv properties. Stored text enters
 * through decode, which hands a parsed object to fromJson and swallows whatever that throws, so
 * one wrongly typed field resets the whole style, not just itself. On the way out, toMpvProps maps
 * colour names through the static colour tables and derives the border settings from the
 * background first, then the edge type.
 */
#include "core/player/subtitle_style.h"

#include <charconv>

#include "base/errors/errors.h"
#include "core/player/mpv_names.h"

namespace ombrix {
namespace {

namespace n = mpv_names;

std::string textField(const nlohmann::json& object, const char* key, const char* fallback) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return fallback;
  if (!it->is_string()) throw TypeError(std::string("subtitle style: \"") + key + "\" is not text");
  return it->get<std::string>();
}

// Shortest round-trip text that always shows a decimal point: 1.0, 1.25, 0.5.
std::string decimalText(double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  // 1.0 is formatted as "1" and gains ".0"; 1e+30 already has an "e", and the "n" catches "inf"
  // and "nan", which take no suffix.
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

// The ordered type keeps the keys in the order written here, so equal styles encode to identical
// text.
nlohmann::ordered_json SubtitleStyle::toJson() const {
  return {{"scale", scale},       {"textColor", textColor},   {"background", background},
          {"edgeType", edgeType}, {"fontFamily", fontFamily}, {"bold", bold}};
}

std::string SubtitleStyle::encode() const { return toJson().dump(); }

SubtitleStyle SubtitleStyle::fromJson(const nlohmann::json& object) {
  SubtitleStyle style;
  auto scale = object.find("scale");
  style.scale = scale != object.end() && scale->is_number() ? scale->get<double>() : 1.0;
  style.textColor = textField(object, "textColor", "white");
  style.background = textField(object, "background", "none");
  style.edgeType = textField(object, "edgeType", "shadow");
  style.fontFamily = textField(object, "fontFamily", "default");
  auto bold = object.find("bold");
  // A null counts as missing, as in textField, and leaves the member's default in place.
  if (bold != object.end() && !bold->is_null()) {
    if (!bold->is_boolean()) throw TypeError("subtitle style: \"bold\" is not a bool");
    style.bold = bold->get<bool>();
  }
  return style;
}

SubtitleStyle SubtitleStyle::decode(const std::optional<std::string>& text) {
  if (!text || text->empty()) return {};
  try {
    const auto value = nlohmann::json::parse(*text);
    if (value.is_object()) return fromJson(value);
  } catch (const std::exception&) {
  }
  return {};
}

std::string SubtitleStyle::foregroundColor(const std::string& textColor) {
  if (textColor == "yellow") return "#FFFFFF00";
  if (textColor == "green") return "#FF00FF00";
  if (textColor == "cyan") return "#FF00FFFF";
  if (textColor == "magenta") return "#FFFF00FF";
  if (textColor == "black") return "#FF000000";
  return "#FFFFFFFF";
}

// Black at rising opacity: alpha 0x80 is about 50%, 0xC0 about 75%, and the fallback's 0 is fully
// transparent.
std::string SubtitleStyle::backColor(const std::string& background) {
  if (background == "light") return "#80000000";
  if (background == "strong") return "#C0000000";
  if (background == "solid") return "#FF000000";
  return "#00000000";
}

std::string SubtitleStyle::edgeColor(const std::string& textColor) {
  return textColor == "white" || textColor == "yellow" ? "#FF000000" : "#FFFFFFFF";
}

MpvPropertyMap SubtitleStyle::toMpvProps() const {
  MpvPropertyMap props;
  props[n::kSubAssOverride] = "force";
  props[n::kSubScale] = decimalText(scale);
  props[n::kSubBold] = bold ? "yes" : "no";
  props[n::kSubColor] = foregroundColor(textColor);
  const std::string edge = edgeColor(textColor);
  props[n::kSubOutlineColor] = edge;
  props[n::kSubBorderColor] = edge;
  props[n::kSubBackColor] = backColor(background);
  const char* style = "outline-and-shadow";
  const char* outline = "0";
  const char* shadow = "0";
  // A background selects the box and leaves the edge type unread, so "strong" with "outline" gives
  // size 1.5 and shadow 0. With "none", "outline" gives 3, and other values except "none" give a
  // shadow of 1.
  if (background != "none") {
    style = "opaque-box";
    outline = "1.5";
  } else if (edgeType == "outline") {
    outline = "3";
  } else if (edgeType != "none") {
    shadow = "1";
  }
  props[n::kSubBorderStyle] = style;
  props[n::kSubOutlineSize] = outline;
  props[n::kSubBorderSize] = outline;
  props[n::kSubShadowOffset] = shadow;
  // Other names, "default" among them, put no font entry in the map.
  if (fontFamily == "sans-serif" || fontFamily == "serif" || fontFamily == "monospace")
    props[n::kSubFont] = fontFamily;
  return props;
}

}  // namespace ombrix
