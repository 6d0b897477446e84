/*
 * Fills a launch context with callbacks that pass on to the router and the snack bar; the router
 * is captured by reference, not kept alive.
 */
#include "app/kit/playback_launch.h"

#include "app/kit/snack_bar_host.h"
#include "runtime/router/router.h"

namespace ombrix {

LaunchContext appLaunchContext(QObject* view, Router& router) {
  LaunchContext context;
  context.view = view;
  context.pushPlayer = [&router](PlaybackRequest request) {
    return pushPlayerRoute(router, std::move(request));
  };
  context.showMessage = [](const QString& message, std::chrono::milliseconds duration) {
    SnackBarOptions options;
    options.duration = duration;
    showSnackBar(message, std::move(options));
  };
  return context;
}

}  // namespace ombrix
