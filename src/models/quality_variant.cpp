/*
 * Turns an add-on stream into a variant the player can offer. The stream's texts are joined into
 * one search text, from which the quality and the language tag are read. The label starts from
 * that quality, or from the stream's own name when there is none, and gains feature marks from the
 * description alone. It can also end up as the key inside the channel id, so it must be complete
 * before the id is built.
 */
#include "models/quality_variant.h"

#include <regex>
#include <string_view>

#include "base/text/uri_text.h"
#include "models/rules/language_tag.h"

namespace ombrix {

namespace {

bool variantHas(std::string_view upper, std::string_view part) {
  return upper.find(part) != std::string_view::npos;
}

// "DV" that is not part of "DVD".
bool variantHasDolbyVisionMark(std::string_view upper) {
  return variantHas(upper, "DOLBY VISION") ||
         (variantHas(upper, "DV") && !variantHas(upper, "DVD"));
}

// The quality an add-on stream's texts announce; empty when none.
std::string stremioQualityOf(const std::string& text) {
  const std::string t = toUpperAscii(text);
  if (variantHas(t, "4K") || variantHas(t, "2160P") || variantHas(t, "UHD")) {
    // Longer marks come first, since "HDR10+" contains "HDR10", which contains "HDR".
    if (variantHasDolbyVisionMark(t)) return "4K DV";
    if (variantHas(t, "HDR10+")) return "4K HDR10+";
    if (variantHas(t, "HDR10")) return "4K HDR10";
    if (variantHas(t, "HDR")) return "4K HDR";
    return "4K";
  }
  if (variantHas(t, "1080P") || variantHas(t, "FHD")) return "1080p";
  // A letter on either side blocks the match, so the "HD" in "TRUEHD" does not count as 720p.
  static const std::regex kLoneHd("(^|[^A-Z])HD([^A-Z]|$)");
  if (variantHas(t, "720P") || std::regex_search(t, kLoneHd)) return "720p";
  if (variantHas(t, "480P") || variantHas(t, " SD ")) return "SD";
  if (variantHas(t, "BLURAY")) return "BluRay";
  if (variantHas(t, "WEB-DL") || variantHas(t, "WEBDL")) return "WEB-DL";
  return {};
}

std::string stremioNonEmptyOr(const std::optional<std::string>& text, const std::string& fallback) {
  return text && !text->empty() ? *text : fallback;
}

}  // namespace

QualityVariant QualityVariant::fromStremio(const StremioStreamEntry& entry) {
  const StremioStream& stream = entry.stream;
  std::string search;
  for (const std::optional<std::string>* part :
       {&stream.name, &stream.title, &stream.description, &stream.behaviorHints.filename}) {
    if (!*part || (*part)->empty()) continue;
    // The space keeps the end of one text and the start of the next from forming a mark together.
    if (!search.empty()) search += ' ';
    search += **part;
  }
  const std::string quality = stremioQualityOf(search);

  std::string base =
      stremioNonEmptyOr(stream.name, stremioNonEmptyOr(stream.title, entry.addonName));
  // The lazy match stops at the first "]", so "[A] [B] Film" becomes "[B] Film".
  static const std::regex kLeadingBracket(R"(^\[.*?\]\s*)");
  base = std::regex_replace(base, kLeadingBracket, "", std::regex_constants::format_first_only);

  std::string label = quality.empty() ? base : quality;
  const std::string description = toUpperAscii(stream.description.value_or(""));
  auto tag = [&](bool present, const char* name) {
    if (present) label += std::string(" · ") + name;
  };
  // Marks follow this order whatever the description's own: "1080p" with "dts-hd atmos" becomes
  // "1080p · Atmos · DTS-HD".
  tag(variantHasDolbyVisionMark(description), "DV");
  tag(variantHas(description, "HDR"), "HDR");
  tag(variantHas(description, "ATMOS"), "Atmos");
  tag(variantHas(description, "TRUEHD"), "TrueHD");
  tag(variantHas(description, "DTS-HD"), "DTS-HD");
  tag(variantHas(description, "REMASTERED"), "Remastered");

  QualityVariant v;
  // The info hash wins over the address, and the label serves when both are empty; add-on entry
  // "a1" with hash "ff" gives "stremio:a1:ff".
  const std::string& key = stream.infoHash && !stream.infoHash->empty() ? *stream.infoHash
                           : !stream.url.empty()                        ? stream.url
                                                                        : label;
  v.channelId = "stremio:" + entry.addonEntryId + ":" + key;
  v.sourceId = entry.addonEntryId;
  v.sourceName = entry.addonName;
  v.name = label;
  v.rawName = label;
  v.quality = quality;
  // Read from the joined texts because the label may hold nothing but a quality.
  v.languageTag = extractLanguageTag(search);
  v.streamUrl = stream.url;
  v.kind = "stremio";
  v.headers = stream.behaviorHints.requestHeaders;
  v.stremioStream = stream;
  v.stremioSubtitles = stream.subtitles;
  v.needsDebrid = stream.needsDebrid();
  return v;
}

}  // namespace ombrix
