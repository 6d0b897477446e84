#pragma once

#include <string>

#include "core/history/tmdb_validation.h"
#include "runtime/state/state.h"

namespace ombrix {

// The collaborators of the TMDB check, from `container`.
TmdbValidationServices tmdbValidationServices(state::ProviderContainer& container);

// Starts the TMDB check of a title in the background of its playback; its
// result and failures are not the caller's.
void startTmdbValidation(state::ProviderContainer& container, std::string channelId);

}  // namespace ombrix
