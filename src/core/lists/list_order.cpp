/*
 * Checks that a proposed order is a permutation of a snapshot's entries and tells whether another
 * page follows.
 */
#include "core/lists/list_order.h"

#include <stdexcept>
#include <unordered_set>

namespace ombrix {

void requireFullPermutation(const CustomListOrderSnapshot& snapshot,
                            const std::vector<std::string>& orderedIds) {
  const auto refuse = [] {
    throw std::invalid_argument("A reorder must include every entry exactly once");
  };
  // With distinct snapshot ids, equal counts, known ids and no repeats together prove a
  // permutation. For entries a, b, c the order a, b, b has the right size, but its second b fails
  // to insert.
  if (orderedIds.size() != snapshot.entries.size()) refuse();
  std::unordered_set<std::string> known;
  known.reserve(snapshot.entries.size());
  for (const CustomListOrderEntry& entry : snapshot.entries) known.insert(entry.id);
  std::unordered_set<std::string> seen;
  seen.reserve(orderedIds.size());
  for (const std::string& id : orderedIds) {
    if (!known.contains(id) || !seen.insert(id).second) refuse();
  }
}

bool itemPageHasMore(int64_t page, int64_t pageSize, int64_t total) {
  // Pages count from 1: of 120 items, page 2 gives 100 < 120, page 3 does not.
  return page * pageSize < total;
}

}  // namespace ombrix
