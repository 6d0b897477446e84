/*
 * Runs queued jobs one after another on a dedicated thread that opens, uses and closes its own
 * connection. Posting and taking jobs meet in a queue under one mutex, and the destructor lets
 * that queue run dry before it joins.
 */
#include "data/local/db/worker.h"

#include <cerrno>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace ombrix::db {

// thread_ is the last member declared, so the loop starts with the mutex, the queue and the opener
// already built.
Worker::Worker(std::string name, Opener opener, int niceness)
    : name_(std::move(name)),
      opener_(std::move(opener)),
      niceness_(niceness),
      thread_([this] { loop(); }) {}

Worker::~Worker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  cv_.notify_one();
  thread_.join();
}

void Worker::post(Job job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  cv_.notify_one();
}

size_t Worker::pending() const {
  std::lock_guard lock(mutex_);
  return jobs_.size() + (running_ ? 1 : 0);
}

void Worker::loop() {
  pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
  // On Linux a thread's nice value is its own: this one only. Best effort.
  if (niceness_ > 0) {
    // getpriority may return -1 as a genuine nice value, so errno alone tells a failure.
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    if (errno == 0)
      (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), current + niceness_);
  }
  try {
    connection_ = opener_();
  } catch (...) {
    openError_ = std::current_exception();
  }
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      cv_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Stopping alone does not end the loop: with two jobs queued at destruction, both still run
      // first.
      if (jobs_.empty()) break;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      running_ = true;
    }
    // Runs without the lock, so a job may itself call post or pending.
    job(connection_.get());
    std::lock_guard lock(mutex_);
    running_ = false;
  }
  connection_.reset();
}

}  // namespace ombrix::db
