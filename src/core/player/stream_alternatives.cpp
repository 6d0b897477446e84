#include "core/player/stream_alternatives.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>

namespace ombrix {

std::vector<size_t> chooseAlternativeCopies(const std::string& channelId, const std::string& channelSourceId,
                                            const std::optional<std::string>& channelQuality, bool liveOrder,
                                            const std::vector<AlternativeCopy>& rows,
                                            const std::vector<std::string>& allowedSourceIds) {
  if (allowedSourceIds.empty()) return {};
  std::vector<size_t> order(rows.size());
  std::iota(order.begin(), order.end(), size_t{0});
  if (liveOrder) {
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      const bool ownA = rows[a].quality == channelQuality;
      const bool ownB = rows[b].quality == channelQuality;
      if (ownA != ownB) return ownA;
      return rows[a].sourceOrder < rows[b].sourceOrder;
    });
  }
  const std::unordered_set<std::string> allowed(allowedSourceIds.begin(), allowedSourceIds.end());
  std::unordered_set<std::string> seen{channelSourceId};
  std::vector<size_t> chosen;
  for (size_t i : order) {
    const AlternativeCopy& row = rows[i];
    if (row.id == channelId || !allowed.contains(row.sourceId) || seen.contains(row.sourceId)) continue;
    seen.insert(row.sourceId);
    chosen.push_back(i);
  }
  return chosen;
}

}  // namespace ombrix
