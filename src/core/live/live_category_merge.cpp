/*
 * Derives the key under which live categories merge and the name a merged group shows.
 */
#include "core/live/live_category_merge.h"

#include "base/text/search_fold.h"
#include "core/sources/category_name.h"

namespace ombrix {

std::string liveCategoryMergeKey(std::string_view name) {
  return searchFold(cleanCategoryName(name));
}

std::string mergedLiveCategoryName(const std::vector<std::string>& rawNames) {
  if (rawNames.empty()) return {};
  std::string best;
  for (const std::string& raw : rawNames) {
    std::string plain = cleanCategoryName(raw);
    if (plain.empty()) continue;
    // Length is in bytes, and the strict comparison keeps the earlier name on a tie: Sports, News,
    // Kids gives News.
    if (best.empty() || plain.size() < best.size()) best = std::move(plain);
  }
  return best.empty() ? rawNames.front() : best;
}

}  // namespace ombrix
