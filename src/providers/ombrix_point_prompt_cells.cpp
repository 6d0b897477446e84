#include "providers/ombrix_point_prompt_cells.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "base/async/async.h"
#include "core/api/backend_client.h"
#include "core/details/ombrix_point_prompt.h"
#include "providers/api_cells.h"
#include "providers/profile_cells.h"

namespace ombrix {

QCoro::Task<void> showOmbrixPointAfterExit(state::ContainerHandle handle,
                                           RatingInvitation invitation, std::string title) {
  try {
    // Still the profile that watched, under the selection it was read in.
    if (!handle.isAlive()) co_return;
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
    nlohmann::json reply;
    {
      auto claiming =
          client->put("/profiles/" + invitation.profileId + "/ombrixpoint/" + invitation.type +
                          "/" + std::to_string(invitation.tmdbId) + "/prompt",
                      nlohmann::json::object());
      const http::HttpResponse response = co_await std::move(claiming);
      reply = response.json();
    }
    // An answer that arrives after the user switched profile is dropped.
    if (!handle.isAlive() || !isCurrent(scope, handle.get())) co_return;
    if (!reply.is_object() || !reply.contains("claimed") || reply["claimed"] != true) co_return;
    auto showing = OmbrixPointPromptModel::instance().show(QString::fromStdString(title),
                                                           invitation.tmdbId, invitation.type);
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
        detach(showOmbrixPointAfterExit(handle, invitation, title), "Player");
      },
      Qt::QueuedConnection);
}

}  // namespace ombrix
