/*
 * Keeps the comments in a vector for row order and their ids in a set, so that duplicates are
 * found without a scan; append and clear change both together.
 */
#include "core/ratings/review_list.h"

namespace ombrix {

size_t ReviewList::append(std::vector<nlohmann::json> page) {
  const size_t before = items_.size();
  for (nlohmann::json& comment : page) {
    if (!comment.is_object()) continue;
    if (!ids_.insert(idOf(comment)).second) continue;
    items_.push_back(std::move(comment));
  }
  return items_.size() - before;
}

void ReviewList::clear() {
  items_.clear();
  ids_.clear();
}

int ReviewList::rowOf(const std::string& id) const {
  if (!ids_.contains(id)) return -1;
  for (size_t row = 0; row < items_.size(); ++row) {
    if (idOf(items_[row]) == id) return static_cast<int>(row);
  }
  return -1;
}

// A comment without an "id" gives the empty text, so append lists at most one of those.
std::string ReviewList::idOf(const nlohmann::json& comment) {
  const auto it = comment.find("id");
  if (it == comment.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
  return it->dump();
}

}  // namespace ombrix
