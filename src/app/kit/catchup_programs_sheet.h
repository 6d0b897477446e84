#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include "models/channel.h"

namespace ombrix {

// Opens the sheet of `channel`'s catch-up programmes grouped by day where
// the application shows it (the installed CatchupProgramsSheetHost);
// completes when it closes, at once without a host. A programme chosen in
// it plays after the sheet closed, from `launchingView` while it lives (no
// view: the sheet's host).
QCoro::Task<void> showCatchupProgramsSheet(Channel channel, QObject* launchingView = nullptr);

}  // namespace ombrix
