#pragma once

#include <QString>
#include <QVariantMap>

#include "runtime/router/route.h"

namespace ombrix {

// How a page kind enters and leaves: durations, the eased horizontal offset
// (a share of the page's width) and the starting scale. Reduced motion
// shows and removes every page at once.
struct PageTransitionSpec {
  int enterMs = 0;
  int exitMs = 0;
  double slideOffset = 0;  // slide: 0.06 of the width, from the right
  double startScale = 1;   // fade: 0.985 about the centre
  bool fadesIn = false;    // opacity 0 → 1
};
PageTransitionSpec pageTransitionSpec(RouteTransition transition, bool reducedMotion);

// The page's title from the message catalogue (placeholder pages show it).
QString routeTitle(const RouterState& state);

// Adds "title", "args" (the route's arguments), the transition timings and,
// where a route shows another page for its arguments, "page" (the
// invalid-link page of a detail link that is not valid; the home page for
// favourites without an accepted payload) to a router entry.
void decorateRouteEntry(const RouterState& state, QVariantMap& entry);

}  // namespace ombrix
