#pragma once

#include <QCoro/QCoroTask>

#include "models/channel.h"

namespace ombrix {

// Opens the sheet of `channel`'s catch-up programmes grouped by day;
// completes when it closes. A stand-in until the catch-up views exist: it
// shows nothing and completes at once.
inline QCoro::Task<void> showCatchupProgramsSheet(Channel channel) {
  static_cast<void>(channel);
  co_return;
}

}  // namespace ombrix
