#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ombrix {

// The release-language mark of a stream or title name, normalised to "VF"
// (French audio), "VOSTFR" (original audio, French subtitles), "MULTI" or "VO";
// none when the name carries no mark. The leftmost strong token wins
// (TRUEFRENCH, VOSTFR, VOST, MULTI, VFF, VFQ, VFI, VF, VO, each standing
// alone between non-alphanumerics); failing that, "FR" or "FRENCH" after the
// leading pipe groups gives "VF". Thread-safe.
std::optional<std::string> extractLanguageTag(std::string_view name);

// Lower is preferred: VF 0, MULTI 1, VOSTFR 2, VO 3, anything else or none 4.
int languageRank(const std::optional<std::string>& tag);

// "1080p · VOSTFR"; the quality alone without a tag; "" for an empty quality.
std::string enrichedQualityLabel(std::string_view quality, const std::optional<std::string>& tag);

}  // namespace ombrix
