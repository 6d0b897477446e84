#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "data/local/db/connection.h"

namespace ombrix::db {

// One thread that owns one connection and runs queued jobs on it, in order.
// The connection is opened by the thread itself before its first job; when
// opening fails every job gets a null connection and `openError()` says why.
// A positive `niceness` runs the thread that much below the thread that made
// the worker (Linux nice steps), so that it yields to it under contention.
class Worker {
 public:
  using Job = std::function<void(Connection*)>;
  using Opener = std::function<std::unique_ptr<Connection>()>;

  Worker(std::string name, Opener opener, int niceness = 0);
  // Runs the queued jobs, closes the connection and joins the thread.
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Thread-safe.
  void post(Job job);
  // Jobs waiting or running.
  size_t pending() const;
  // Valid inside a job (set before the first job runs).
  std::exception_ptr openError() const { return openError_; }

 private:
  void loop();
  std::string name_;
  Opener opener_;
  int niceness_ = 0;
  std::unique_ptr<Connection> connection_;
  std::exception_ptr openError_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Job> jobs_;
  bool running_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace ombrix::db
