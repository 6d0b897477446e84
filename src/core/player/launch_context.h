#pragma once

#include <chrono>
#include <functional>

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include "core/player/playback_request.h"

namespace ombrix {

class Router;

// The calling view of a launch. The launch holds only a weak reference to
// the view model that started it and checks it after every wait: a view that
// went away gets no message and no navigation.
struct LaunchContext {
  QPointer<QObject> view;
  // Pushes "/player" with the request; completes when that page has left the
  // stack (callers that do not wait detach it).
  std::function<QCoro::Task<void>(PlaybackRequest)> pushPlayer;
  // Shows a short message for the given time.
  std::function<void(const QString&, std::chrono::milliseconds)> showMessage;

  bool mounted() const { return !view.isNull(); }
};

// Pushes "/player" on `router` with the request as its extra; completes when
// the page pushed has left the stack (at once when the route refused the
// request and showed another page). `router` must outlive the wait.
QCoro::Task<void> pushPlayerRoute(Router& router, PlaybackRequest request);

}  // namespace ombrix
