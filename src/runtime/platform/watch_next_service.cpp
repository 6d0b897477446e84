/*
 * Completes each watch-next call at once without using its argument.
 */
#include "runtime/platform/watch_next_service.h"

namespace ombrix {

QCoro::Task<void> DesktopWatchNextService::upsert(WatchNextEntry /*entry*/) { co_return; }

QCoro::Task<void> DesktopWatchNextService::remove(std::string /*itemId*/) { co_return; }

}  // namespace ombrix
