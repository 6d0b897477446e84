#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "models/channel.h"

namespace ombrix {

// A channel as lists share it: never changed once made, compared by identity.
using ChannelRef = std::shared_ptr<const Channel>;

// A category with the first channels it carries (at most 15 in the catalogue
// lists). A merged live category has the id "merged:" + its merge key, the
// merged display name, the smallest display order of its members and the
// members' ids in `mergedCategoryIds`.
struct CategoryWithChannels {
  std::string id;
  std::string name;
  std::string type;  // "live", "movie" or "series"
  int64_t displayOrder = 0;
  std::vector<ChannelRef> channels;
  // The category's total number of channels, when known.
  std::optional<int64_t> channelCount;
  std::optional<std::vector<std::string>> mergedCategoryIds;

  // Equal fields; channels equal when they are the same objects.
  friend bool operator==(const CategoryWithChannels&, const CategoryWithChannels&) = default;
};

// A category of a category list, without its channels. `categoryIds` holds
// the categories it stands for (the lists of the local catalogue: its own id
// alone).
struct CatalogueCategoryDescriptor {
  std::string id;
  std::string sourceId;
  std::string name;
  std::string type;
  int64_t displayOrder = 0;
  std::vector<std::string> categoryIds;

  friend bool operator==(const CatalogueCategoryDescriptor&,
                         const CatalogueCategoryDescriptor&) = default;
};

}  // namespace ombrix
