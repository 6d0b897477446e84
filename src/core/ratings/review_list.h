#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

namespace ombrix {

// The reviews a view shows, in the order received, each id once: a page is
// appended without the reviews whose "id" is already listed or came earlier
// in the same page. Appending costs the page's length, not the list's.
class ReviewList {
 public:
  // Appends the new reviews of `page`; how many were added (at the end).
  size_t append(std::vector<nlohmann::json> page);
  void clear();

  size_t size() const { return items_.size(); }
  const nlohmann::json& at(size_t row) const { return items_[row]; }
  bool contains(const std::string& id) const { return ids_.contains(id); }
  // The row of a review, or -1.
  int rowOf(const std::string& id) const;

  // The "id" of a review (a text; a number is read as its decimal text).
  static std::string idOf(const nlohmann::json& comment);

 private:
  std::vector<nlohmann::json> items_;
  std::unordered_set<std::string> ids_;
};

}  // namespace ombrix
