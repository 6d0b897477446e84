#pragma once

#include <QObject>

#include "core/player/launch_context.h"

namespace ombrix {

class Router;

// The launch context of a view model: it counts as mounted while `view`
// lives, pushes "/player" on `router` and shows its messages through the
// application's snack bar host. `router` must outlive the launches.
LaunchContext appLaunchContext(QObject* view, Router& router);

}  // namespace ombrix
