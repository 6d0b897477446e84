#pragma once

#include <chrono>
#include <functional>
#include <string>

#include <QCoro/QCoroTask>

namespace ombrix {

// The platform's scheduler of background tasks: it starts the application's
// one entry point, in a process of its own, with the name of a registered
// task, and reads the entry point's answer (true: the task succeeded). The
// Linux desktop has no such scheduler: registering does nothing and no task
// is ever started; the foreground schedulers do the work instead.
//
// Thread affinity: the UI thread.
class BackgroundTaskScheduler {
 public:
  using Handler = std::function<QCoro::Task<bool>(std::string taskName)>;

  BackgroundTaskScheduler() = delete;

  // The entry point's handler of every task name.
  static void setHandler(Handler handler);
  static bool hasHandler();
  // Asks for `taskName` to run about every `frequency`; nothing on this desktop.
  static void registerPeriodicTask(const std::string& taskName, std::chrono::minutes frequency);
};

}  // namespace ombrix
