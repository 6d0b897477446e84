/*
 * Builds the JSON lists of selectable stream qualities and their external subtitles. Each entry
 * with a URL becomes a variant, repeats are dropped, and at most one variant is marked as the
 * current one. That variant also receives the subtitles already in use, and each variant's
 * subtitle list passes through the second function, which filters, deduplicates and labels it.
 * Input order is kept throughout.
 */
#include "core/player/native_addon_variants.h"

#include <set>
#include <utility>

#include "core/player/player_screen.h"
#include "models/quality_variant.h"

namespace ombrix {

std::vector<nlohmann::json> buildNativeStremioQualityVariants(
    const std::vector<StremioStreamEntry>& entries, const std::string& currentUrl,
    const std::vector<StremioSubtitle>& currentSubtitles) {
  std::vector<nlohmann::json> out;
  std::set<std::pair<std::string, std::string>> seen;
  bool currentTaken = false;
  for (const StremioStreamEntry& entry : entries) {
    if (entry.stream.url.empty()) continue;
    const QualityVariant variant = QualityVariant::fromStremio(entry);
    // The key is source and URL together: the same URL from two sources gives two variants, but
    // only the first of them can be current.
    if (!seen.emplace(variant.sourceId, variant.streamUrl).second) continue;
    const bool current = !currentTaken && variant.streamUrl == currentUrl;
    if (current) currentTaken = true;
    std::vector<StremioSubtitle> subtitles = variant.stremioSubtitles;
    // Appended after the variant's own subtitles, so when both lists hold the same URL the
    // variant's entry wins.
    if (current)
      subtitles.insert(subtitles.end(), currentSubtitles.begin(), currentSubtitles.end());
    nlohmann::json headers = {{"User-Agent", kDefaultPlayerUserAgent}};
    // Written over the default, so a variant's own "User-Agent" replaces it.
    for (const auto& [name, value] : variant.headers) headers[name] = value;
    // Numbered by output position, not input position: if the second of three entries is dropped,
    // the remaining two end in 0 and 1.
    out.push_back({{"channel_id", "stremio-quality:" + std::to_string(out.size())},
                   {"quality", variant.quality},
                   {"name", variant.name},
                   {"source_id", variant.sourceId},
                   {"source_name", variant.sourceName},
                   {"stream_url", variant.streamUrl},
                   {"is_current", current},
                   {"stremio", true},
                   {"stream_headers", std::move(headers)},
                   {"external_subtitles", nativeAddonSubtitleExtras(subtitles)}});
  }
  return out;
}

std::vector<nlohmann::json> nativeAddonSubtitleExtras(
    const std::vector<StremioSubtitle>& subtitles) {
  std::vector<nlohmann::json> out;
  std::set<std::string> urls;
  auto present = [](const std::optional<std::string>& text) { return text && !text->empty(); };
  for (const StremioSubtitle& subtitle : subtitles) {
    if (!present(subtitle.url) || !urls.insert(*subtitle.url).second) continue;
    nlohmann::json map = {{"url", *subtitle.url}};
    if (present(subtitle.id)) map["id"] = *subtitle.id;
    if (present(subtitle.lang)) map["lang"] = *subtitle.lang;
    // The first non-empty of label, language and id is used. With no label, lang "en" and addon
    // name "Subs", the result is "en · Subs".
    std::string label = present(subtitle.label)  ? *subtitle.label
                        : present(subtitle.lang) ? *subtitle.lang
                        : present(subtitle.id)   ? *subtitle.id
                                                 : std::string();
    if (present(subtitle.addonName)) label += " · " + *subtitle.addonName;
    map["label"] = std::move(label);
    out.push_back(std::move(map));
  }
  return out;
}

}  // namespace ombrix
