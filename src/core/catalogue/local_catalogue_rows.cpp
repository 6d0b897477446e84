/*
 * Collapses copies of one title in the local catalogue to the best one, and maps a stored row to
 * the channel form used by lists. Both work on values and leave their input unchanged.
 */
#include "core/catalogue/local_catalogue_rows.h"

#include <string>
#include <unordered_map>

#include "models/rules/browse_quality_rank.h"

namespace ombrix {

std::vector<LocalChannel> dedupByTmdb(const std::vector<LocalChannel>& rows) {
  // Dereferences tmdbId, so callers must first rule out rows without one. The type is in the key
  // because a film and a series may share a number.
  auto keyOf = [](const LocalChannel& row) { return row.type + ":" + std::to_string(*row.tmdbId); };
  std::unordered_map<std::string, size_t> best;
  for (size_t i = 0; i < rows.size(); ++i) {
    const LocalChannel& row = rows[i];
    if (!row.tmdbId) continue;
    // Holds the index of the best copy so far. If rows 0 and 3 share a key and row 3 ranks higher,
    // row 3 is emitted at row 0's place.
    auto [it, inserted] = best.try_emplace(keyOf(row), i);
    if (inserted) continue;
    const LocalChannel& held = rows[it->second];
    const int rank = browseQualityRank(std::string_view(row.quality));
    const int heldRank = browseQualityRank(std::string_view(held.quality));
    if (rank > heldRank || (rank == heldRank && row.sourceOrder < held.sourceOrder)) {
      it->second = i;
    }
  }
  std::vector<LocalChannel> out;
  out.reserve(rows.size());
  for (const LocalChannel& row : rows) {
    if (!row.tmdbId) {
      out.push_back(row);
      continue;
    }
    const auto it = best.find(keyOf(row));
    if (it == best.end()) continue;  // already emitted
    out.push_back(rows[it->second]);
    // Erasing the key marks the title as emitted, so its later copies find nothing.
    best.erase(it);
  }
  return out;
}

Channel localToChannel(const LocalChannel& row) {
  Channel c;
  c.id = row.id;
  c.sourceId = row.sourceId;
  c.sourceLocalRef = row.sourceLocalRef;
  c.type = row.type;
  c.tvgId = row.tvgId;
  c.tmdbId = row.tmdbId;
  c.xtreamId = row.xtreamId;
  c.quality = row.quality;
  c.name = row.cleanedName;
  c.tmdbTitle.base = row.cleanedName;
  c.streamUrl = row.streamUrl.value_or("");
  c.logoUrl = row.sourcePosterUrl;
  c.tmdbPosterUrl.base = row.sourcePosterUrl;
  c.tmdbRating = row.sourceRating;
  c.tmdbYear = row.year;
  c.createdAt = row.addedAt.value_or(DateTime::fromMillisecondsSinceEpoch(0));
  return c;
}

}  // namespace ombrix
