/*
 * Holds the available entries of a snapshot in a second, movable list and weaves them back into
 * the full order on request. The snapshot is never reordered, so its available slots can be paired
 * with the moved entries in turn.
 */
#include "core/lists/list_reorder_draft.h"

#include <iterator>

namespace ombrix {

ListReorderDraft::ListReorderDraft(CustomListOrderSnapshot snapshot)
    : snapshot_(std::move(snapshot)) {
  for (const CustomListOrderEntry& entry : snapshot_.entries) {
    if (entry.available) entries_.push_back(entry);
  }
}

bool ListReorderDraft::move(int from, int to) {
  const int n = static_cast<int>(entries_.size());
  if (from == to || from < 0 || from >= n || to < 0 || to >= n) return false;
  CustomListOrderEntry moved = std::move(entries_[static_cast<size_t>(from)]);
  // `to` counts in the list after the removal: A B C with 0 to 2 becomes B C, then B C A.
  entries_.erase(std::next(entries_.begin(), from));
  entries_.insert(std::next(entries_.begin(), to), std::move(moved));
  return true;
}

std::vector<std::string> ListReorderDraft::completeOrder() const {
  std::vector<std::string> out;
  out.reserve(snapshot_.entries.size());
  size_t cursor = 0;
  // Snapshot a, h, b with h hidden and b moved first gives b, h, a.
  for (const CustomListOrderEntry& entry : snapshot_.entries) {
    if (!entry.available || cursor >= entries_.size()) {
      out.push_back(entry.id);
    } else {
      out.push_back(entries_[cursor++].id);
    }
  }
  return out;
}

bool ListReorderDraft::changed() const {
  size_t cursor = 0;
  for (const CustomListOrderEntry& entry : snapshot_.entries) {
    if (!entry.available) continue;
    if (cursor >= entries_.size() || entries_[cursor++].id != entry.id) return true;
  }
  return false;
}

}  // namespace ombrix
