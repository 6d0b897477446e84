#pragma once

// The favourites preview of the catalogue tabs and the live home: the first
// favourites of one kind and whether that kind holds more.

#include <string>

#include "providers/favorite_views_cells.h"
#include "runtime/state/state.h"

namespace ombrix {

// Keyed by kind ("movie", "series", "live"): the preview of that kind alone,
// once the synthesis of its home scope has settled (without it when that
// failed); fails when the favourites list failed.
extern const state::Family<state::FutureProvider<HomeFavoritesByType>, std::string>
    catalogueFavoritePreviewProvider;

}  // namespace ombrix
