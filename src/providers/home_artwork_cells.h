#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/state/state.h"

namespace ombrix {

// Artwork for one batch of a home row's cards, keyed by the batch key
// (`homeArtworkBatchKey`): artwork key ("movie:603") → metadata object with
// backdrops, overviews and genres. One read of the local detail cache for
// the whole batch; the entries it lacks, or that carry no backdrop, are
// asked of the backend in one POST ".../tmdb/metadata?cache_only=true" for
// the current profile. A failed request keeps what the cache gave; the
// answer is not written to the cache. Read once per batch: the cell does not
// follow its inputs and is disposed with its last card.
using HomeArtworkMap = std::map<std::string, nlohmann::json>;
extern const state::Family<state::FutureProvider<HomeArtworkMap>, std::string> homeArtworkProvider;

}  // namespace ombrix
