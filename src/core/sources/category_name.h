#pragma once

#include <string>
#include <string_view>

namespace ombrix {

// The plain name of a provider's live category, for merging categories across
// sources and for headings: "|FR| SPORTS FHD" gives "SPORTS", "FR ║ Sport HD"
// gives "Sport". Drops country tags, separators, quality words, counters and a
// final "TV"/"LIVE"; returns the first segment left that is not a two-letter
// code or a generic word, or "" when none is. Pure, thread-safe.
std::string cleanCategoryName(std::string_view name);

// One "|"/"║" segment with its decorations removed.
std::string _cleanSegment(std::string_view segment);

}  // namespace ombrix
