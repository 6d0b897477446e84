#pragma once

#include <QString>
#include <QUrl>

namespace ombrix {

// Whether a verification address the backend sent may be handed to the
// browser: only an http or https address with a host. Anything else (a file,
// a custom scheme, a relative path) is shown to the user, never opened.
bool isOpenableVerificationAddress(const QString& address);

}  // namespace ombrix
