#pragma once

#include <string>
#include <vector>

#include "models/resolved_subscription_item.h"

namespace ombrix {

// Throws std::invalid_argument("A reorder must include every entry exactly
// once") unless `orderedIds` names every entry of `snapshot` once and
// nothing else.
void requireFullPermutation(const CustomListOrderSnapshot& snapshot,
                            const std::vector<std::string>& orderedIds);

// Whether a protocol-4 page may have a next one: page × 50 < total.
bool itemPageHasMore(int64_t page, int64_t pageSize, int64_t total);

}  // namespace ombrix
