#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/channel.h"

namespace ombrix {

// The filter of a browse grid. Narrowing when a genre or a platform is set.
struct BrowseFilter {
  // "movie", "series" or "live"; absent: the grid's own type.
  std::optional<std::string> channelType;
  std::optional<std::string> genre;    // as the genre chips name it
  std::optional<int64_t> providerID;   // a PlatformProvider id
  std::optional<std::string> country;  // the platform list's region, "FR" or "US"
  std::string sort = "rating";         // a sort id (mapBrowseSortToV3)

  // The arguments of copyWith: a field left unset keeps its value; a clear
  // flag empties its field whatever is passed beside it.
  struct Changes {
    std::optional<std::string> channelType;
    std::optional<std::string> genre;
    std::optional<int64_t> providerID;
    std::optional<std::string> country;
    std::optional<std::string> sort;
    bool clearGenre = false;
    bool clearProviderID = false;
    bool clearCountry = false;
  };
  BrowseFilter copyWith(const Changes& changes) const;

  bool isNarrowing() const { return genre.has_value() || providerID.has_value(); }

  friend bool operator==(const BrowseFilter&, const BrowseFilter&) = default;
};

// The filter a grid starts from: sort "rating", nothing else set.
inline const BrowseFilter kDefaultBrowseFilter{};

// One loaded state of a browse grid.
struct BrowseResult {
  std::vector<Channel> channels;  // every item loaded so far, pages in order
  int64_t total = -1;             // the header's count; -1: none
  int64_t page = 1;               // the last page loaded, from 1
  bool hasMore = false;
  BrowseFilter filter;
};

// The backend's sort value of a grid sort id ("rating_desc" for any id it
// does not know).
std::string mapBrowseSortToV3(std::string_view sort);

// The filter after a platform choice: the genre goes, and a filter that had
// neither genre nor platform starts newest first (sort "year").
BrowseFilter selectBrowseProvider(const BrowseFilter& filter, const std::string& channelType,
                                  const std::string& country, int64_t providerId);
// The filter after a genre choice (none removes the genre): the platform and
// its region go, and the first genre chosen from a filter without genre or
// platform starts newest first.
BrowseFilter selectBrowseGenre(const BrowseFilter& filter, const std::string& channelType,
                               const std::optional<std::string>& genre);

}  // namespace ombrix
