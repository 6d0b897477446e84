#pragma once

#include <memory>
#include <variant>

#include "runtime/platform/watch_next_service.h"
#include "runtime/state/state.h"

namespace ombrix {

// The platform's watch-next row; the desktop form does nothing (tests put a
// recording form in its place).
extern const state::Provider<std::shared_ptr<WatchNextService>> watchNextServiceProvider;

// Keeps the watch-next row in step with the history; the root view watches it
// while no player is in front. The desktop has no row to keep, so it has no
// value and does nothing.
extern const state::Provider<std::monostate> watchNextSyncProvider;

}  // namespace ombrix
