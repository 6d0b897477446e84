#pragma once

#include <string>

#include <QCoro/QCoroTask>

#include "core/player/player_series_services.h"
#include "runtime/state/container_handle.h"

namespace ombrix {

// After the next frame: unless the user switched profile meanwhile, claims
// the invitation (PUT /profiles/{p}/ombrixpoint/{type}/{tmdb id}/prompt)
// and opens the rating dialog when the answer's "claimed" is true and the
// profile and its selection are still those of the claim. Every failure
// ends it silently. Completes when the dialog has closed.
QCoro::Task<void> showOmbrixPointAfterExit(state::ContainerHandle container,
                                           RatingInvitation invitation, std::string title);
// The same, not awaited.
void scheduleOmbrixPointPrompt(state::ContainerHandle container, RatingInvitation invitation,
                               std::string title);

}  // namespace ombrix
