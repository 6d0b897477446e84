#pragma once

#include <string>
#include <vector>

#include "models/resolved_subscription_item.h"

namespace ombrix {

// The order a user builds on the reorder screen over a snapshot: only the
// available entries are shown and moved; the hidden ones keep their indexes
// in the order that is saved.
class ListReorderDraft {
 public:
  ListReorderDraft() = default;
  explicit ListReorderDraft(CustomListOrderSnapshot snapshot);

  const CustomListOrderSnapshot& snapshot() const { return snapshot_; }
  // The shown entries in the user's order.
  const std::vector<CustomListOrderEntry>& entries() const { return entries_; }

  // Moves the entry at `from` so that it sits at `to` afterwards; false (and
  // nothing changes) when `from` equals `to` or either is out of range.
  bool move(int from, int to);
  // The full permutation to save: hidden ids at their snapshot indexes, the
  // shown ones filling the others in the user's order.
  std::vector<std::string> completeOrder() const;
  // Whether the complete order differs from the snapshot's.
  bool changed() const;

 private:
  CustomListOrderSnapshot snapshot_;
  std::vector<CustomListOrderEntry> entries_;
};

}  // namespace ombrix
