#pragma once

namespace ombrix {

// Makes SIGTERM, SIGINT and SIGHUP quit the Qt event loop (so windows close,
// destructors run and files are flushed) instead of killing the process.
// Call once, after the QCoreApplication exists, from the UI thread.
void quitOnTerminationSignals();

}  // namespace ombrix
