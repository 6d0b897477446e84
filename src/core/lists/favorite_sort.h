#pragma once

#include <string_view>
#include <vector>

#include "models/channel.h"

namespace ombrix {

// The favourites page's orders: "favorites_order" keeps the list's own
// order; "popularity_*", "rating_*", "vote_count_*", "release_date_*"
// (compared as text) and "title_*" (lower-cased sort title) sort ascending
// or descending with items lacking the value last in both directions. Ties
// keep their order in `channels` (a stable sort); an unknown id compares
// every item as equal.
std::vector<Channel> sortFavoriteChannels(const std::vector<Channel>& channels,
                                          std::string_view sortId);

}  // namespace ombrix
