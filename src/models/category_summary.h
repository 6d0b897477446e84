#pragma once

#include <string>

namespace ombrix {

// One category of a source as pickers and management lists show it: its
// local id, source, name and content type ("live", "movie", "series",
// "m3u_group").
struct CategorySummary {
  std::string id;
  std::string sourceId;
  std::string name;
  std::string type;

  friend bool operator==(const CategorySummary&, const CategorySummary&) = default;
};

}  // namespace ombrix
