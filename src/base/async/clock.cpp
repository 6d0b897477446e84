/*
 * Supplies time, timers and awaitable delays, driven either by Qt's event loop or by a timeline
 * that moves only when told to. Both clocks hand out timer handles whose destruction cancels the
 * timer. The delays are built on schedule(), so they work with either clock. The manual clock
 * keeps pending timers in a map sorted by due time, and advance() runs them in that order.
 */
#include "base/async/clock.h"

#include <QAbstractEventDispatcher>
#include <QThread>
#include <QTimer>
#include <coroutine>
#include <map>

namespace ombrix {
namespace {

class QtClockTimer final : public ClockTimer {
 public:
  QtClockTimer(Millis delay, std::function<void()> callback, bool repeating) {
    // The timer belongs to the constructing thread, which needs a running event loop for the
    // callback to fire. A negative delay counts as zero.
    timer_.setSingleShot(!repeating);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [cb = std::move(callback)] { cb(); });
    timer_.start(static_cast<int>(std::max<int64_t>(0, delay.count())));
  }

 private:
  QTimer timer_;
};

class SystemClock final : public Clock {
 public:
  DateTime now() const override { return DateTime::systemNow(); }
  std::chrono::steady_clock::time_point monotonic() const override {
    return std::chrono::steady_clock::now();
  }
  std::unique_ptr<ClockTimer> schedule(Millis delay, std::function<void()> callback,
                                       bool repeating) override {
    return std::make_unique<QtClockTimer>(delay, std::move(callback), repeating);
  }
};

// Awaits a timer; when a token is given, also wakes on cancellation.
struct DelayAwaiter {
  struct State {
    std::coroutine_handle<> handle;
    bool resumed = false;
    std::unique_ptr<ClockTimer> timer;
    CancelToken::Subscription sub;
  };
  Clock& clock;
  Millis d;
  std::optional<CancelToken> token;
  std::shared_ptr<State> state = std::make_shared<State>();

  static void wake(const std::weak_ptr<State>& weak) {
    auto s = weak.lock();
    // Timer and cancellation may both arrive; resuming a coroutine twice is undefined behaviour,
    // so the first one wins.
    if (!s || s->resumed) return;
    s->resumed = true;
    s->handle.resume();
  }

  // An already cancelled token skips the timer and goes straight to await_resume(), which throws.
  // Without cancellation even a zero delay suspends.
  bool await_ready() const { return token && token->isCancelled(); }
  void await_suspend(std::coroutine_handle<> h) {
    state->handle = h;
    std::weak_ptr<State> weak = state;
    state->timer = clock.schedule(d, [weak] { wake(weak); });
    if (token) {
      // Cancellation may come from any thread: hop to the awaiting thread first.
      QObject* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
      // If the token was cancelled since await_ready(), this callback runs at once; queuing the
      // wake-up keeps the coroutine from resuming inside its own suspension.
      state->sub = token->onCancel([weak, dispatcher](const std::string&) {
        QMetaObject::invokeMethod(
            dispatcher, [weak] { wake(weak); }, Qt::QueuedConnection);
      });
    }
  }
  void await_resume() {
    state->sub.reset();
    state->timer.reset();
    // Checked after a normal expiry too, so a cancellation that came before resumption still
    // throws.
    if (token) token->throwIfCancelled();
  }
};

}  // namespace

Clock& Clock::system() {
  static SystemClock clock;
  return clock;
}

QCoro::Task<void> Clock::delay(Millis d) {
  // Named, not a temporary: GCC 12 destroys temporaries of a co_await
  // expression twice.
  DelayAwaiter awaiter{*this, d, std::nullopt};
  co_await awaiter;
}

QCoro::Task<void> Clock::delay(Millis d, CancelToken token) {
  DelayAwaiter awaiter{*this, d, std::move(token)};
  co_await awaiter;
}

// ---------------------------------------------------------------------------

struct FakeClock::Impl {
  int64_t wallOffsetMicros = 0;  // wall = start + elapsed + offset
  DateTime start;
  int64_t elapsedMicros = 0;
  uint64_t nextSeq = 0;
  size_t fired = 0;
  struct Entry {
    std::function<void()> callback;
    int64_t intervalMicros;
    bool repeating;
  };
  // Key: (due time, sequence) keeps same-instant timers in scheduling order.
  std::map<std::pair<int64_t, uint64_t>, std::shared_ptr<Entry>> timers;
};

FakeClock::FakeClock(DateTime start) : impl_(std::make_shared<Impl>()) { impl_->start = start; }
FakeClock::~FakeClock() = default;

DateTime FakeClock::now() const {
  return DateTime::fromMicrosecondsSinceEpoch(
      impl_->start.microsecondsSinceEpoch() + impl_->elapsedMicros + impl_->wallOffsetMicros,
      impl_->start.isUtc());
}

std::chrono::steady_clock::time_point FakeClock::monotonic() const {
  return std::chrono::steady_clock::time_point(std::chrono::microseconds(impl_->elapsedMicros));
}

std::unique_ptr<ClockTimer> FakeClock::schedule(Millis delay, std::function<void()> callback,
                                                bool repeating) {
  const int64_t interval = std::max<int64_t>(0, delay.count()) * 1000;
  auto entry = std::make_shared<Impl::Entry>(Impl::Entry{std::move(callback), interval, repeating});
  // The due time counts from elapsed time, not wall time, so setNow() neither fires nor postpones
  // timers.
  impl_->timers.emplace(std::make_pair(impl_->elapsedMicros + interval, impl_->nextSeq++), entry);
  // The handle owns nothing but a weak link; dropping it removes the entry.
  struct Handle final : ClockTimer {
    std::weak_ptr<Impl> impl;
    std::weak_ptr<Impl::Entry> entry;
    ~Handle() override {
      auto i = impl.lock();
      auto e = entry.lock();
      if (!i || !e) return;
      // Searches by entry because a repeating timer gets a new key on each firing. A one-shot that
      // has fired and finished is already gone, and a handle may outlive the clock.
      std::erase_if(i->timers, [&](const auto& kv) { return kv.second == e; });
    }
  };
  auto h = std::make_unique<Handle>();
  h->impl = impl_;
  h->entry = entry;
  return h;
}

void FakeClock::advance(Millis d) {
  const int64_t target = impl_->elapsedMicros + d.count() * 1000;
  // The first timer is looked up afresh each round, since callbacks may add or remove timers; a
  // new one due by the target still fires in this call.
  while (!impl_->timers.empty()) {
    auto it = impl_->timers.begin();
    if (it->first.first > target) break;
    auto entry = it->second;
    const int64_t due = it->first.first;
    impl_->timers.erase(it);
    // Time moves to the due moment before the callback, so now() and nested schedule() calls start
    // from there.
    impl_->elapsedMicros = std::max(impl_->elapsedMicros, due);
    // Re-added before the callback, so dropping the handle inside it ends the repetition. The step
    // is at least 1 ms, or a zero interval would loop forever. With 400 ms, advance(1000) fires at
    // 400 and 800 and leaves 1200 pending.
    if (entry->repeating) {
      impl_->timers.emplace(
          std::make_pair(due + std::max<int64_t>(entry->intervalMicros, 1000), impl_->nextSeq++),
          entry);
    }
    auto cb = entry->callback;  // the callback may drop its own handle
    ++impl_->fired;
    cb();
  }
  impl_->elapsedMicros = target;
}

void FakeClock::setNow(DateTime t) {
  // Changes only the wall offset: started at 100 s, advanced by 5 s and set to 200 s, it becomes
  // 95 s, and monotonic() stays at 5 s.
  impl_->wallOffsetMicros =
      t.microsecondsSinceEpoch() - impl_->start.microsecondsSinceEpoch() - impl_->elapsedMicros;
}

// A repeating timer stays counted as one; a one-shot leaves the count before its callback runs.
size_t FakeClock::pendingTimers() const { return impl_->timers.size(); }

size_t FakeClock::firedTimers() const { return impl_->fired; }

}  // namespace ombrix
