#include "models/quality_variant.h"

#include <regex>

#include <QString>

#include "core/details/language_tag.h"

namespace ombrix {

namespace {

std::string upper(const std::string& text) {
  return QString::fromStdString(text).toUpper().toStdString();
}

bool contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// The quality an add-on stream's texts name (possibly empty).
std::string extractStremioQuality(const std::string& text) {
  const std::string t = upper(text);
  const bool uhd = contains(t, "4K") || contains(t, "2160P") || contains(t, "UHD");
  const bool dv = contains(t, "DOLBY VISION") || (contains(t, "DV") && !contains(t, "DVD"));
  if (uhd && dv) return "4K DV";
  if (uhd && contains(t, "HDR10+")) return "4K HDR10+";
  if (uhd && contains(t, "HDR10")) return "4K HDR10";
  if (uhd && contains(t, "HDR")) return "4K HDR";
  if (uhd) return "4K";
  if (contains(t, "1080P") || contains(t, "FHD")) return "1080p";
  static const std::regex hd("(^|[^A-Z])HD([^A-Z]|$)");
  if (contains(t, "720P") || std::regex_search(t, hd)) return "720p";
  if (contains(t, "480P") || contains(t, " SD ")) return "SD";
  if (contains(t, "BLURAY")) return "BluRay";
  if (contains(t, "WEB-DL") || contains(t, "WEBDL")) return "WEB-DL";
  return {};
}

const std::string& textOr(const std::optional<std::string>& text) {
  static const std::string empty;
  return text ? *text : empty;
}

}  // namespace

QualityVariant QualityVariant::fromStremio(const StremioStreamEntry& entry) {
  const StremioStream& stream = entry.stream;
  // 1, 2.
  std::string search;
  for (const std::string* part :
       {&textOr(stream.name), &textOr(stream.title), &textOr(stream.description),
        &textOr(stream.behaviorHints.filename)}) {
    if (part->empty()) continue;
    if (!search.empty()) search += ' ';
    search += *part;
  }
  QualityVariant v;
  v.quality = extractStremioQuality(search);
  v.languageTag = extractLanguageTag(search);
  // 3.
  std::string base = !textOr(stream.name).empty()    ? *stream.name
                     : !textOr(stream.title).empty() ? *stream.title
                                                     : entry.addonName;
  static const std::regex bracket(R"(^\[.*?\]\s*)");
  base = std::regex_replace(base, bracket, "", std::regex_constants::format_first_only);
  // 4.
  const std::string description = upper(textOr(stream.description));
  std::vector<std::string> tags;
  if (contains(description, "DOLBY VISION") ||
      (contains(description, "DV") && !contains(description, "DVD"))) {
    tags.emplace_back("DV");
  }
  if (contains(description, "HDR")) tags.emplace_back("HDR");
  if (contains(description, "ATMOS")) tags.emplace_back("Atmos");
  if (contains(description, "TRUEHD")) tags.emplace_back("TrueHD");
  if (contains(description, "DTS-HD")) tags.emplace_back("DTS-HD");
  if (contains(description, "REMASTERED")) tags.emplace_back("Remastered");
  // 5.
  std::string label = v.quality.empty() ? base : v.quality;
  for (const std::string& tag : tags) label += " · " + tag;
  v.name = label;
  v.rawName = label;
  // 6.
  const std::string key = !textOr(stream.infoHash).empty() ? *stream.infoHash
                          : !stream.url.empty()            ? stream.url
                                                           : label;
  v.channelId = "stremio:" + entry.addonId + ":" + key;
  v.sourceId = entry.addonId;
  v.sourceName = entry.addonName;
  v.streamUrl = stream.url;
  v.kind = "stremio";
  v.headers = stream.behaviorHints.requestHeaders;
  v.stremioSubtitles = stream.subtitles;
  v.needsDebrid = stream.needsDebrid();
  return v;
}

}  // namespace ombrix
