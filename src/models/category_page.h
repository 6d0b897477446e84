#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "models/category_with_channels.h"

namespace ombrix {

// What a category page shows: the channels loaded so far, in page order.
// `totalCount` counts the category's items (live: its channel groups);
// `page` is the last loaded page, from 1.
struct CategoryPage {
  std::string categoryName;
  std::vector<ChannelRef> channels;
  int64_t totalCount = 0;
  int64_t page = 1;
  bool hasMore = false;
  std::string sortId;

  // Equal fields; channels equal when they are the same objects.
  friend bool operator==(const CategoryPage&, const CategoryPage&) = default;
};

}  // namespace ombrix
