#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

// The key under which same-named live categories of several sources merge:
// the folded plain name (`searchFold(cleanCategoryName(name))`). Categories
// whose key is empty never merge.
std::string liveCategoryMergeKey(std::string_view name);

// The name of a group of two or more merged categories, from their raw
// names in member order: the shortest non-empty plain name
// (`cleanCategoryName`), the first one winning a tie; the first raw name
// when none has a plain name. An empty list gives the empty text.
std::string mergedLiveCategoryName(const std::vector<std::string>& rawNames);

}  // namespace ombrix
