#include "data/local/db/worker.h"

#include <pthread.h>

namespace ombrix::db {

Worker::Worker(std::string name, Opener opener)
    : name_(std::move(name)), opener_(std::move(opener)), thread_([this] { loop(); }) {}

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
      if (jobs_.empty()) break;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      running_ = true;
    }
    job(connection_.get());
    std::lock_guard lock(mutex_);
    running_ = false;
  }
  connection_.reset();
}

}  // namespace ombrix::db
