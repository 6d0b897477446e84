/*
 * Keeps a single handler in a function-local static, so a later setHandler call replaces the
 * earlier one and an empty handler makes hasHandler false again.
 */
#include "runtime/platform/background_task_scheduler.h"

namespace ombrix {

namespace {
BackgroundTaskScheduler::Handler& handlerSlot() {
  static BackgroundTaskScheduler::Handler handler;
  return handler;
}
}  // namespace

void BackgroundTaskScheduler::setHandler(Handler handler) { handlerSlot() = std::move(handler); }

bool BackgroundTaskScheduler::hasHandler() { return static_cast<bool>(handlerSlot()); }

void BackgroundTaskScheduler::registerPeriodicTask(const std::string&, std::chrono::minutes) {}

}  // namespace ombrix
