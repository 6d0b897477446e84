#pragma once

// The favourites preview of the catalogue tabs and the live home: the first
// favourites of a kind and the kinds that hold more. For now only the live
// favourites are read.

#include <set>
#include <string>
#include <vector>

#include "models/channel.h"
#include "runtime/state/state.h"

namespace ombrix {

struct HomeFavoritesByType {
  static constexpr size_t kPreviewLimit = 12;
  // The first 12 live favourite channels, in favourite order.
  std::vector<Channel> live;
  // The kinds ("live", "movie", "series") holding more than 12.
  std::set<std::string> kindsWithMore;
};

// Keyed by kind; fails when the favourites cannot be read.
extern const state::Family<state::FutureProvider<HomeFavoritesByType>, std::string>
    catalogueFavoritePreviewProvider;

}  // namespace ombrix
