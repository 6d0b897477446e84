#pragma once

#include <QMetaObject>
#include <QObject>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace ombrix::state {

// What a stream delivers to one subscriber. Every callback runs on the
// thread that subscribed (the UI thread for state cells).
template <typename T>
struct StreamObserver {
  std::function<void(const T&)> onValue;
  std::function<void(std::exception_ptr)> onError;
  std::function<void()> onDone;
};

// One subscription to a ValueStream. Cancelling (or destroying) it stops
// delivery at once, also of values already on their way from another thread.
class StreamSubscription {
 public:
  StreamSubscription() = default;
  explicit StreamSubscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  StreamSubscription(StreamSubscription&& o) noexcept : cancel_(std::exchange(o.cancel_, {})) {}
  StreamSubscription& operator=(StreamSubscription&& o) noexcept {
    if (this != &o) {
      cancel();
      cancel_ = std::exchange(o.cancel_, {});
    }
    return *this;
  }
  ~StreamSubscription() { cancel(); }
  void cancel() {
    if (auto c = std::exchange(cancel_, {})) c();
  }

 private:
  std::function<void()> cancel_;
};

// A source of successive values (a database query that re-runs when its
// tables change, a progress feed). Cold: each `listen` starts its own
// delivery through the subscribe function.
template <typename T>
class ValueStream {
 public:
  using SubscribeFn = std::function<StreamSubscription(StreamObserver<T>)>;
  explicit ValueStream(SubscribeFn subscribe) : subscribe_(std::move(subscribe)) {}

  StreamSubscription listen(StreamObserver<T> observer) const {
    return subscribe_(std::move(observer));
  }

  // A stream that delivers `values` (then done), each after the current event.
  static ValueStream fromValues(std::vector<T> values);

 private:
  SubscribeFn subscribe_;
};

// A hot stream fed by hand: `add`, `addError` and `close` may be called from
// any thread; each subscriber receives on its own thread, in order.
template <typename T>
class StreamController {
 public:
  StreamController() : state_(std::make_shared<State>()) {}
  ~StreamController() { close(); }
  StreamController(const StreamController&) = delete;
  StreamController& operator=(const StreamController&) = delete;

  void add(T value) {
    forEach([value](const StreamObserver<T>& o) {
      if (o.onValue) o.onValue(value);
    });
  }
  void addError(std::exception_ptr error) {
    forEach([error](const StreamObserver<T>& o) {
      if (o.onError) o.onError(error);
    });
  }
  void close() {
    forEach([](const StreamObserver<T>& o) {
      if (o.onDone) o.onDone();
    });
    std::lock_guard lock(state_->mutex);
    state_->subscribers.clear();
  }
  size_t subscriberCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->subscribers.size();
  }

  ValueStream<T> stream() const {
    std::weak_ptr<State> weak = state_;
    return ValueStream<T>([weak](StreamObserver<T> observer) {
      auto sub = std::make_shared<Subscriber>();
      sub->observer = std::move(observer);
      // Delivery hops to the subscribing thread through this object; it is
      // deleted on that thread whoever drops it last.
      sub->context = std::shared_ptr<QObject>(new QObject, [](QObject* o) { o->deleteLater(); });
      if (auto s = weak.lock()) {
        std::lock_guard lock(s->mutex);
        s->subscribers.push_back(sub);
      }
      return StreamSubscription([weak, sub] {
        sub->cancelled = true;
        if (auto s = weak.lock()) {
          std::lock_guard lock(s->mutex);
          std::erase(s->subscribers, sub);
        }
      });
    });
  }

 private:
  struct Subscriber {
    StreamObserver<T> observer;
    std::shared_ptr<QObject> context;
    std::atomic<bool> cancelled{false};
  };
  struct State {
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<Subscriber>> subscribers;
  };

  template <typename F>
  void forEach(F deliver) {
    std::vector<std::shared_ptr<Subscriber>> subs;
    {
      std::lock_guard lock(state_->mutex);
      subs = state_->subscribers;
    }
    for (auto& sub : subs) {
      std::weak_ptr<Subscriber> weak = sub;
      QMetaObject::invokeMethod(
          sub->context.get(),
          [weak, deliver] {
            auto s = weak.lock();
            if (s && !s->cancelled) deliver(s->observer);
          },
          Qt::AutoConnection);
    }
  }

  std::shared_ptr<State> state_;
};

template <typename T>
ValueStream<T> ValueStream<T>::fromValues(std::vector<T> values) {
  return ValueStream<T>([values](StreamObserver<T> observer) {
    auto cancelled = std::make_shared<bool>(false);
    auto context = std::make_shared<QObject>();
    QMetaObject::invokeMethod(
        context.get(),
        [values, observer, cancelled] {
          for (const auto& v : values) {
            if (*cancelled) return;
            if (observer.onValue) observer.onValue(v);
          }
          if (!*cancelled && observer.onDone) observer.onDone();
        },
        Qt::QueuedConnection);
    return StreamSubscription([cancelled, context] { *cancelled = true; });
  });
}

}  // namespace ombrix::state
