#include "core/epg/xmltv_parser.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <coroutine>
#include <deque>
#include <mutex>
#include <thread>

#include <QObject>

#include "core/epg/xmltv_reader.h"

namespace ombrix {

namespace detail {

// What the worker and the consumer share. The queue never holds more than
// one batch: the worker waits for each acknowledgement.
struct XmltvWorkerState {
  std::mutex mutex;
  std::condition_variable acknowledgedOrCancelled;
  std::deque<XmltvStreamBatch> queue;
  uint64_t sent = 0;
  uint64_t acknowledged = 0;
  std::atomic<bool> cancelled{false};
  bool exited = false;

  ~XmltvWorkerState() {
    // The last reference may go inside a call queued on the anchor itself.
    if (anchor) anchor.release()->deleteLater();
  }

  std::thread thread;
  std::unique_ptr<QObject> anchor;  // lives on the consumer's thread
  std::coroutine_handle<> waiter;   // touched on the consumer's thread only

  // Wakes the consumer on its own thread. The queued call holds the state
  // weakly: a call still queued when the application ends is destroyed while
  // Qt holds its post-event lock, and must not be what destroys the state
  // (whose destructor posts the anchor's deletion).
  void notifyConsumer(const std::shared_ptr<XmltvWorkerState>& self) {
    QMetaObject::invokeMethod(
        anchor.get(),
        [weak = std::weak_ptr<XmltvWorkerState>(self)] {
          const auto state = weak.lock();
          if (!state) return;
          if (auto h = std::exchange(state->waiter, nullptr)) h.resume();
        },
        Qt::QueuedConnection);
  }

  void stop() {
    {
      std::lock_guard lock(mutex);
      cancelled = true;
    }
    acknowledgedOrCancelled.notify_all();
    if (thread.joinable()) thread.join();
  }
};

namespace {

struct WorkerArgs {
  XmltvInput input;
  XmltvReadOptions options;
  size_t batchSize;
};

void runWorker(const std::shared_ptr<XmltvWorkerState>& s, WorkerArgs args) {
  std::vector<LocalEpgProgramsRowPatch> rows;
  rows.reserve(args.batchSize);
  int64_t channels = 0;
  int64_t programmes = 0;

  // Sends the rows gathered so far; false when the parse must end.
  auto flush = [&](bool isLast, std::exception_ptr error) {
    XmltvStreamBatch batch;
    batch.programmes = std::move(rows);
    rows = {};
    if (!isLast) rows.reserve(args.batchSize);
    batch.channelCount = channels;
    batch.programmeCount = programmes;
    batch.isLast = isLast;
    batch.error = std::move(error);
    if (!isLast) batch.ackPort = std::make_shared<XmltvAckPort>(s);
    uint64_t number = 0;
    {
      std::lock_guard lock(s->mutex);
      if (s->cancelled) return false;
      s->queue.push_back(std::move(batch));
      number = ++s->sent;
    }
    s->notifyConsumer(s);
    if (isLast) return false;
    std::unique_lock lock(s->mutex);
    s->acknowledgedOrCancelled.wait(lock,
                                    [&] { return s->acknowledged >= number || s->cancelled; });
    return !s->cancelled;
  };

  try {
    std::unique_ptr<EpgByteStream> stream =
        std::holds_alternative<std::string>(args.input.source)
            ? EpgByteStream::fromBytes(std::move(std::get<std::string>(args.input.source)),
                                       args.input.maxBytes)
            : EpgByteStream::fromFile(std::get<std::filesystem::path>(args.input.source),
                                      args.input.maxBytes);
    XmltvReader reader(*stream, std::move(args.options));
    LocalEpgProgramsRowPatch row;
    for (;;) {
      if (s->cancelled.load(std::memory_order_relaxed)) return;
      const XmltvReader::Item item = reader.next(row);
      if (item == XmltvReader::Item::end) break;
      if (item == XmltvReader::Item::channel) {
        ++channels;
        continue;
      }
      rows.push_back(std::move(row));
      ++programmes;
      if (rows.size() >= args.batchSize && !flush(false, nullptr)) return;
    }
    flush(true, nullptr);
  } catch (...) {
    flush(true, std::current_exception());
  }
}

void nameThread(const std::string& sourceId) {
  std::string name = "xmltv-stream-" + sourceId;
  name.resize(std::min<size_t>(name.size(), 15));  // the kernel's limit
  pthread_setname_np(pthread_self(), name.c_str());
}

}  // namespace
}  // namespace detail

void XmltvAckPort::send() {
  {
    std::lock_guard lock(state_->mutex);
    ++state_->acknowledged;
  }
  state_->acknowledgedOrCancelled.notify_all();
}

void XmltvStreamBatch::acknowledge() {
  if (acknowledged || !ackPort) return;
  acknowledged = true;
  ackPort->send();
}

XmltvBatchStream::XmltvBatchStream() : state_(std::make_shared<detail::XmltvWorkerState>()) {
  state_->anchor = std::make_unique<QObject>();
}

XmltvBatchStream::~XmltvBatchStream() {
  state_->stop();
  state_->waiter = nullptr;
}

void XmltvBatchStream::cancel() {
  state_->stop();
  finished_ = true;
}

QCoro::Task<std::optional<XmltvStreamBatch>> XmltvBatchStream::next() {
  struct Awaiter {
    detail::XmltvWorkerState* state;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) noexcept { state->waiter = h; }
    void await_resume() const noexcept {}
  };
  while (!finished_) {
    std::optional<XmltvStreamBatch> batch;
    {
      std::lock_guard lock(state_->mutex);
      if (!state_->queue.empty()) {
        batch.emplace(std::move(state_->queue.front()));
        state_->queue.pop_front();
      } else if (state_->exited) {
        // The worker is gone without its last batch: end the parse with an
        // error rather than leave the consumer waiting forever.
        batch.emplace();
        batch->isLast = true;
        batch->error =
            std::make_exception_ptr(FormatException("XMLTV worker ended without its last batch"));
      }
    }
    if (batch) {
      if (batch->isLast) {
        finished_ = true;
        state_->stop();
      }
      co_return batch;
    }
    Awaiter awaiter{state_.get()};
    co_await awaiter;
  }
  co_return std::nullopt;
}

std::unique_ptr<XmltvBatchStream> XmltvParser::parseStreaming(
    XmltvInput input, std::string sourceId, DateTime windowStart, DateTime windowEnd,
    std::optional<std::unordered_set<std::string>> allowedTvgIds,
    std::optional<XmltvLocalNames> namesByTvgId, size_t batchSize) {
  std::unique_ptr<XmltvBatchStream> stream(new XmltvBatchStream());
  auto state = stream->state_;
  detail::WorkerArgs args{std::move(input),
                          XmltvReadOptions{sourceId, windowStart, windowEnd,
                                           std::move(allowedTvgIds), std::move(namesByTvgId)},
                          std::max<size_t>(1, batchSize)};
  try {
    state->thread =
        std::thread([state, sourceId = std::move(sourceId), args = std::move(args)]() mutable {
          detail::nameThread(sourceId);
          try {
            detail::runWorker(state, std::move(args));
          } catch (...) {
            // Out of memory while sending: the consumer learns it below.
          }
          {
            std::lock_guard lock(state->mutex);
            state->exited = true;
          }
          state->notifyConsumer(state);
        });
  } catch (...) {
    XmltvStreamBatch last;
    last.isLast = true;
    last.error = std::current_exception();
    std::lock_guard lock(state->mutex);
    state->queue.push_back(std::move(last));
  }
  return stream;
}

}  // namespace ombrix
