#include "core/preferences/track_preference.h"

#include <algorithm>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace ombrix {

std::optional<TrackPreference> TrackPreference::fromJsonString(std::string_view text) {
  if (text.empty()) return std::nullopt;
  auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  TrackPreference p;
  auto text_of = [&](const char* name) -> std::optional<std::string> {
    auto it = json.find(name);
    if (it == json.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  p.language = text_of("language");
  p.title = text_of("title");
  p.codec = text_of("codec");
  if (auto it = json.find("titleTokens"); it != json.end() && it->is_array()) {
    for (const auto& t : *it)
      if (t.is_string()) p.titleTokens.push_back(t.get<std::string>());
  }
  if (auto it = json.find("channelCount"); it != json.end() && it->is_number_integer())
    p.channelCount = it->get<int>();
  if (auto it = json.find("disabled"); it != json.end() && it->is_boolean())
    p.disabled = it->get<bool>();
  if (auto it = json.find("forced"); it != json.end() && it->is_boolean())
    p.forced = it->get<bool>();
  return p;
}

std::string TrackPreference::toJsonString() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  if (language) json["language"] = *language;
  if (title) json["title"] = *title;
  json["titleTokens"] = titleTokens;
  if (channelCount) json["channelCount"] = *channelCount;
  if (codec) json["codec"] = *codec;
  if (disabled) json["disabled"] = true;
  if (forced) json["forced"] = true;
  return json.dump();
}

std::optional<std::string> normalizeLanguage(std::string_view code) {
  static const std::unordered_map<std::string, std::string> kThreeToTwo = {
      {"eng", "en"}, {"fre", "fr"}, {"fra", "fr"}, {"ger", "de"}, {"deu", "de"}, {"spa", "es"},
      {"ita", "it"}, {"por", "pt"}, {"dut", "nl"}, {"nld", "nl"}, {"ara", "ar"}, {"tur", "tr"},
      {"rus", "ru"}, {"pol", "pl"}, {"jpn", "ja"}, {"chi", "zh"}, {"zho", "zh"}, {"kor", "ko"},
      {"swe", "sv"}, {"nor", "no"}, {"dan", "da"}, {"fin", "fi"}, {"gre", "el"}, {"ell", "el"},
      {"heb", "he"}, {"hin", "hi"}, {"ron", "ro"}, {"rum", "ro"}, {"hun", "hu"}, {"ces", "cs"},
      {"cze", "cs"}, {"ukr", "uk"}, {"vie", "vi"}, {"tha", "th"}, {"ind", "id"},
  };
  const auto first = code.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return std::nullopt;
  const auto last = code.find_last_not_of(" \t\r\n");
  std::string c(code.substr(first, last - first + 1));
  std::transform(c.begin(), c.end(), c.begin(), [](unsigned char ch) { return std::tolower(ch); });
  if (c.empty() || c == "und" || c == "undetermined" || c == "mul") return std::nullopt;
  if (auto cut = c.find_first_of("-_"); cut != std::string::npos) c.resize(cut);
  if (c.empty()) return std::nullopt;
  if (auto it = kThreeToTwo.find(c); it != kThreeToTwo.end()) return it->second;
  return c;
}

}  // namespace ombrix
