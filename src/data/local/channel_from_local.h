#pragma once

#include "models/channel.h"

namespace ombrix {

struct LocalChannel;

// From a row of the local catalogue. `useRawLiveName` is kept only for live
// rows, which then show their raw provider name. Does not fail.
Channel channelFromLocal(const LocalChannel& row, bool useRawLiveName = false);
// The same, taking the row's texts instead of copying them.
Channel channelFromLocal(LocalChannel&& row, bool useRawLiveName = false);

}  // namespace ombrix
