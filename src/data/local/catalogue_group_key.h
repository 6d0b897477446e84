#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "data/local/tables/local_channels.h"

namespace ombrix {

// The key under which the copies of one film or series are one title, in
// browsing and in search: "t:" and the TMDB id when the row has one (0
// included), else "n:", the cleaned name, "|" and the year (empty without
// one). One rule in two forms, which must stay alike.
inline constexpr const char* kCatalogueGroupKeySql =
    "CASE WHEN tmdb_id IS NOT NULL THEN 't:' || tmdb_id ELSE 'n:' || cleaned_name || '|' || "
    "IFNULL(CAST(year AS TEXT), '') END";

inline std::string catalogueGroupKey(std::optional<int64_t> tmdbId, const std::string& cleanedName,
                                     std::optional<int64_t> year) {
  if (tmdbId) return "t:" + std::to_string(*tmdbId);
  return "n:" + cleanedName + "|" + (year ? std::to_string(*year) : std::string());
}
inline std::string catalogueGroupKey(const LocalChannel& row) {
  return catalogueGroupKey(row.tmdbId, row.cleanedName, row.year);
}

}  // namespace ombrix
