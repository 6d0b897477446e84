#pragma once

#include <functional>

#include <QObject>

#include "runtime/platform/app_lifecycle_tracker.h"

namespace ombrix {

class AppLogger;

// Logs every lifecycle change ("Lifecycle: resumed", tag "app") and answers
// memory pressure by emptying the decoded-image caches.
class MemoryPressureHandler : public QObject {
  Q_OBJECT

 public:
  MemoryPressureHandler(AppLifecycleTracker& tracker, AppLogger& logger,
                        std::function<void()> clearImageCache, QObject* parent = nullptr);

  void onMemoryPressure();

 private:
  AppLogger& logger_;
  std::function<void()> clearImageCache_;
};

}  // namespace ombrix
