/*
 * Defines the counter cell and gives it its name.
 */
#include "providers/tmdb_cache_version_cells.h"

namespace ombrix {

const state::NotifierProvider<TmdbCacheVersion> tmdbCacheVersionProvider(
    state::ProviderOptions{}.named("tmdbCacheVersionProvider"));

}  // namespace ombrix
