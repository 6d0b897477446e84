#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QString>

#include "app/services/service_connection_dialog_model.h"

namespace ombrix {

class AppContext;
class AppLifecycleTracker;
namespace state {
class ProviderContainer;
}

// What the outside services' sections and device-code flows work with. Every
// wait runs on the container's clock.
struct ServiceSectionServices {
  state::ProviderContainer* container = nullptr;
  AppLifecycleTracker* lifecycle = nullptr;    // null: the application's
  ServiceDialogServices dialog;                // the clipboard and the browser
  std::function<void(const QString&)> notify;  // empty: the snack bar
};

// The current profile's id once it is known (not loading, not failed).
std::optional<std::string> knownProfileId(state::ProviderContainer& container);

// Fills what is unset from the application's content and platform.
void completeServiceSectionServices(ServiceSectionServices& services, AppContext* content);

}  // namespace ombrix
