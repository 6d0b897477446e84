#include "app/services/service_section_services.h"

#include "app/app_content.h"
#include "app/kit/snack_bar_host.h"
#include "runtime/platform/app_lifecycle_tracker.h"

namespace ombrix {

void completeServiceSectionServices(ServiceSectionServices& services, AppContent* content) {
  if (!services.container && content) services.container = &content->container();
  if (!services.lifecycle) services.lifecycle = &AppLifecycleTracker::instance();
  if (!services.notify) services.notify = [](const QString& message) { showSnackBar(message); };
}

}  // namespace ombrix
