#pragma once

#include "runtime/state/state.h"

namespace ombrix {

// The share (0 … 1) of film and series rows of the current profile's active
// sources that already have a TMDB id; 1 without an active source or row.
// Recomputed when the source list changes.
extern const state::FutureProvider<double> tmdbEnrichmentProgressProvider;

}  // namespace ombrix
