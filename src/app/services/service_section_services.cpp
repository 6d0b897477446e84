/*
 * Reads the current profile's id from the container and fills unset services with the
 * application's own.
 */
#include "app/services/service_section_services.h"

#include "app/kit/app_context.h"
#include "app/kit/snack_bar_host.h"
#include "providers/profile_cells.h"
#include "runtime/platform/app_lifecycle_tracker.h"

namespace ombrix {

std::optional<std::string> knownProfileId(state::ProviderContainer& container) {
  const state::AsyncValue<Profile> profile = container.read(currentProfileProvider);
  // A profile that is reloading counts as unknown even if it still holds an earlier value.
  if (profile.isLoading() || profile.hasError() || !profile.hasValue()) return std::nullopt;
  return profile.valueOrNull()->id;
}

void completeServiceSectionServices(ServiceSectionServices& services, AppContext* content) {
  // What the caller set is kept; without `content` the container can remain null.
  if (!services.container && content) services.container = &content->container();
  if (!services.lifecycle) services.lifecycle = &AppLifecycleTracker::instance();
  if (!services.notify) services.notify = [](const QString& message) { showSnackBar(message); };
}

}  // namespace ombrix
