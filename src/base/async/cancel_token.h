#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace ombrix {

// Thrown by asynchronous work that stopped because its token was cancelled.
class CancelledException : public std::runtime_error {
 public:
  explicit CancelledException(std::string reason)
      : std::runtime_error(reason.empty() ? "cancelled" : reason), reason_(std::move(reason)) {}
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

// A cancellation signal with a short reason text ("new query", "sync cancelled").
//
// Copies share one state. Cancelling is thread-safe and happens once: later
// calls keep the first reason. Callbacks registered with `onCancel` run on the
// thread that cancels (immediately when the token is already cancelled); they
// must only post work, never block.
class CancelToken {
 public:
  using Subscription = std::shared_ptr<void>;

  CancelToken() : state_(std::make_shared<State>()) {}

  void cancel(std::string reason = "cancelled") const;
  bool isCancelled() const;
  std::string reason() const;
  void throwIfCancelled() const;

  // The callback stays registered while the returned handle lives.
  [[nodiscard]] Subscription onCancel(std::function<void(const std::string&)> callback) const;

  friend bool operator==(const CancelToken& a, const CancelToken& b) {
    return a.state_ == b.state_;
  }

 private:
  struct Listener {
    std::function<void(const std::string&)> fn;
  };
  struct State {
    mutable std::mutex mutex;
    bool cancelled = false;
    std::string reason;
    std::vector<std::weak_ptr<Listener>> listeners;
  };
  std::shared_ptr<State> state_;
};

}  // namespace ombrix
