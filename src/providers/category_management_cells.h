#pragma once

// The categories the management views offer: the live categories of the
// channel management screen and the categories of one content type in the
// manage-categories sheet. With automatic merging on, same-named live
// categories (`liveCategoryMergeKey`) form one entry.

#include <string>
#include <vector>

#include "models/category_summary.h"
#include "runtime/state/state.h"

namespace ombrix {

// One entry of the channel management list: the first member's id, source
// and type, the display name (the merged name of a group of two or more,
// else the raw name), every member's id and the members' distinct sources
// in first-seen order.
struct ManagementCategory {
  std::string id;
  std::string sourceId;
  std::string name;
  std::string type;
  std::vector<std::string> categoryIds;
  std::vector<std::string> sourceIds;

  friend bool operator==(const ManagementCategory&, const ManagementCategory&) = default;
};

// One entry of the manage-categories sheet: the first member's id and type,
// the display name and the grouped categories.
struct ManageableCategory {
  std::string id;
  std::string name;
  std::string type;
  std::vector<CategorySummary> members;

  friend bool operator==(const ManageableCategory&, const ManageableCategory&) = default;
};

// The categories grouped by merge key in the order keys are first met; a
// category without a key stays alone. Each group keeps its members' order.
std::vector<std::vector<CategorySummary>> groupCategoriesByMergeKey(
    const std::vector<CategorySummary>& categories);
// The display name of a group: the merged name for two or more members,
// else the raw name.
std::string managementGroupName(const std::vector<CategorySummary>& members);

// The live and playlist-group categories; groups only with automatic
// merging on and two or more of them; entries all of whose members are
// hidden are left out; sorted by the custom order of name + "|" + type
// (a value before none, then the smaller value; entries without one keep
// their place) when the profile has one.
extern const state::FutureProvider<std::vector<ManagementCategory>>
    managementLiveCategoriesProvider;
// By content type: "movie" and "live" also take the "m3u_group" playlist
// groups; "live" groups as above. Hidden categories stay, unordered.
extern const state::Family<state::FutureProvider<std::vector<ManageableCategory>>, std::string>
    manageableCategoriesProvider;

}  // namespace ombrix
