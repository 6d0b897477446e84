/*
 * Supplies the desktop watch-next service to the code that updates or removes entries, and gives
 * the sync cell an empty value.
 */
#include "providers/watch_next_cells.h"

namespace ombrix {

const state::Provider<std::shared_ptr<WatchNextService>> watchNextServiceProvider(
    [](state::Ref&) -> std::shared_ptr<WatchNextService> {
      return std::make_shared<DesktopWatchNextService>();
    },
    state::ProviderOptions{}.named("watchNextServiceProvider"));

const state::Provider<std::monostate> watchNextSyncProvider(
    [](state::Ref&) { return std::monostate{}; },
    state::ProviderOptions{}.named("watchNextSyncProvider"));

}  // namespace ombrix
