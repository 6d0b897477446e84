/*
 * Offers the rating dialog after playback, once the event loop gets to it. The scheduled coroutine
 * confirms that the invited profile is still the selected one, claims the prompt from the backend
 * and then shows it. The container may go away and the selection may change at any suspension, so
 * both are checked again after the awaits that lead up to the dialog.
 */
#include "providers/ombrix_point_prompt_cells.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "base/async/async.h"
#include "core/api/backend_client.h"
#include "core/details/ombrix_point_prompt.h"
#include "core/ratings/ombrix_point_routes.h"
#include "providers/api_cells.h"
#include "providers/profile_cells.h"

namespace ombrix {

QCoro::Task<void> showOmbrixPointAfterExit(state::ContainerHandle handle,
                                           RatingInvitation invitation, std::string title) {
  try {
    // Still the profile that watched, under the selection it was read in.
    if (!handle.isAlive()) co_return;
    // The epoch is taken before the profile is awaited. A switch during that wait makes the scope
    // outdated, even if the user has returned to the same profile id by then.
    const int64_t epoch = handle.get().read(profileSelectionEpochProvider);
    Profile profile;
    {
      auto reading = handle.get().read(currentProfileProvider.future());
      profile = co_await std::move(reading);
    }
    if (!handle.isAlive() || profile.id != invitation.profileId) co_return;
    const ProfileStateScope scope{profile.id, epoch};
    if (!isCurrent(scope, handle.get())) co_return;
    // The claim: the backend offers the prompt once.
    std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
    bool claimed = false;
    {
      OmbrixPointRoutes routes(*client, invitation.profileId);
      auto claiming = routes.claimPrompt(OmbrixPointKey{invitation.tmdbId, invitation.type});
      claimed = co_await std::move(claiming);
    }
    // An answer that arrives after the user switched profile is dropped.
    if (!handle.isAlive() || !isCurrent(scope, handle.get()) || !claimed) co_return;
    auto showing = showOmbrixPointPrompt(handle, QString::fromStdString(title), invitation.tmdbId,
                                         invitation.type);
    co_await std::move(showing);
  } catch (...) {
    // A prompt that cannot show stays silent.
  }
}

void scheduleOmbrixPointPrompt(state::ContainerHandle handle, RatingInvitation invitation,
                               std::string title) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [handle = std::move(handle), invitation = std::move(invitation), title = std::move(title)] {
        // The coroutine takes its parameters by value, so it owns copies that outlive this lambda,
        // which is destroyed after the queued call. `detach` lets it run on without a caller
        // awaiting it.
        detach(showOmbrixPointAfterExit(handle, invitation, title), "Player");
      },
      Qt::QueuedConnection);
}

}  // namespace ombrix
