#pragma once

namespace ombrix {

// Registers the QML modules of the layers (Ombrix.Runtime, Ombrix.Domain and
// Ombrix.Core) with the QML type system, for an engine that is about to load
// the application's QML. Idempotent; UI thread.
void registerQmlModules();

}  // namespace ombrix
