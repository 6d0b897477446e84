#pragma once

// The favourites preview of the catalogue tabs and the live home: the first
// favourites of a kind and the kinds that hold more. For now only the live
// favourites are read.

#include <string>

#include "providers/favorites_cells.h"
#include "runtime/state/state.h"

namespace ombrix {

// Keyed by kind (the preview of `HomeFavoritesByType`, one kind filled); fails when the favourites
// cannot be read.
extern const state::Family<state::FutureProvider<HomeFavoritesByType>, std::string>
    catalogueFavoritePreviewProvider;

}  // namespace ombrix
