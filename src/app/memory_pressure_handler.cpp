/*
 * Turns lifecycle signals into log lines and a memory pressure call into one warning and one run
 * of the callback handed over at construction.
 */
#include "app/memory_pressure_handler.h"

#include "runtime/logging/app_logger.h"

namespace ombrix {

MemoryPressureHandler::MemoryPressureHandler(AppLifecycleTracker& tracker, AppLogger& logger,
                                             std::function<void()> clearImageCache, QObject* parent)
    : QObject(parent), logger_(logger), clearImageCache_(std::move(clearImageCache)) {
  connect(&tracker, &AppLifecycleTracker::lifecycleChanged, this, [this](AppLifecycleState s) {
    logger_.info("app", "Lifecycle: " + std::string(appLifecycleStateName(s)));
  });
}

void MemoryPressureHandler::onMemoryPressure() {
  logger_.warning("app", "Memory pressure signal \u2014 clearing image cache");
  // Calling an empty std::function throws, so a handler built without a callback just logs.
  if (clearImageCache_) clearImageCache_();
}

}  // namespace ombrix
