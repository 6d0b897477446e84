#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ombrix {

// The rank that picks which copy of a film or series represents the title:
// "4K" 4; "FHD" and "1080p" 3; "HD" and "720p" 2; "SD" 1; anything else
// (empty or absent included) 0. Letters compare without regard to case, so a
// playlist's "4k" ranks like "4K". Not the live quality rank of live grouping,
// and not the player's quality ladder.
int browseQualityRank(std::string_view quality);
int browseQualityRank(const std::optional<std::string>& quality);
inline int browseQualityRank(const char* quality) {
  return browseQualityRank(std::string_view(quality));
}

// The same table as an SQL expression over the column `quality`.
inline constexpr const char* kBrowseQualityRankSql =
    "(CASE UPPER(quality) WHEN '4K' THEN 4 WHEN 'FHD' THEN 3 WHEN '1080P' THEN 3 "
    "WHEN 'HD' THEN 2 WHEN '720P' THEN 2 WHEN 'SD' THEN 1 ELSE 0 END)";

// The rank that picks which copy of a search hit represents its title. Unlike
// `browseQualityRank` (an exact table) it reads a prefix of the upper-cased
// label, in this order: "4K" or "UHD" 4, "FHD" or "1080" 3, "HD" or "720" 2,
// "SD" 1, else 0. So "4K HDR" ranks 4, "HDR" 2 and "Full HD" 0.
int searchQualityRank(std::string_view quality);

}  // namespace ombrix
