#include "runtime/platform/window_activation.h"

#include <QWindow>

namespace ombrix {

QString launcherActivationToken() {
  const QString wayland = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
  return wayland.isEmpty() ? qEnvironmentVariable("DESKTOP_STARTUP_ID") : wayland;
}

void raiseWindow(QWindow* window, const QString& activationToken) {
  if (!window) return;
  // The platform reads the token when the window asks for the focus.
  if (!activationToken.isEmpty()) {
    qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    qputenv("DESKTOP_STARTUP_ID", activationToken.toUtf8());
  }
  // Minimised, it comes back as it was (maximised, full screen).
  if (window->windowStates() & Qt::WindowMinimized)
    window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
  if (!window->isVisible()) window->show();
  window->raise();
  window->requestActivate();
}

}  // namespace ombrix
