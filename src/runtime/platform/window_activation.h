#pragma once

#include <QString>

class QWindow;

namespace ombrix {

// The activation token a desktop launcher gave this process
// (XDG_ACTIVATION_TOKEN on Wayland, DESKTOP_STARTUP_ID on X11; empty when
// none). Read it before the application object, which may take it.
QString launcherActivationToken();

// Brings `window` to the front: shown again when minimised or hidden,
// raised and given the focus, with `activationToken` (a later launch's)
// where the desktop asks for one to let a window take the focus. Null does
// nothing.
void raiseWindow(QWindow* window, const QString& activationToken = {});

}  // namespace ombrix
