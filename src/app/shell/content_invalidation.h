#pragma once

#include "runtime/state/container.h"

namespace ombrix {

// Drops the cached content cells so that every list reloads (with new
// artwork once a TMDB matching ended), in this order: the home sections,
// hidden sections, card styles and featured section, genres, platform
// providers, popular films and series, the recently added rails of films
// and series, recommendations (all and by type), the catalogue, the film
// and series catalogues, browse and the category pages. Each content
// feature adds its cells here as it lands.
void invalidateAllContentProviders(state::ProviderContainer& container);

}  // namespace ombrix
