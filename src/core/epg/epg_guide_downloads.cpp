#include "core/epg/epg_guide_downloads.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include <QCoreApplication>

#include "base/errors/errors.h"
#include "core/epg/epg_container.h"
#include "runtime/platform/async_gate.h"

namespace ombrix {

struct EpgGuideDownloads::InFlight {
  std::shared_ptr<AsyncGate> done = std::make_shared<AsyncGate>();
  std::shared_ptr<PreparedEpgGuide> guide;
  std::exception_ptr error;
  std::set<std::string> consumers;
};

namespace {

// The file the body streams into, shared with the network thread.
struct Sink {
  std::mutex mutex;
  std::FILE* file = nullptr;
  uint64_t written = 0;
  uint64_t limit = 0;
  ~Sink() {
    if (file) std::fclose(file);
  }
};

bool retriable(const http::HttpException& e) {
  switch (e.kind()) {
    case http::HttpErrorKind::connectionError:
    case http::HttpErrorKind::connectionTimeout:
    case http::HttpErrorKind::sendTimeout:
    case http::HttpErrorKind::receiveTimeout:
      return true;
    default:
      return false;
  }
}

}  // namespace

EpgGuideDownloads::EpgGuideDownloads(http::HttpClient& client, Clock& clock, std::string workRoot,
                                     uint64_t maxBytes)
    : client_(client), clock_(clock), workRoot_(std::move(workRoot)), maxBytes_(maxBytes) {}

EpgGuideDownloads::~EpgGuideDownloads() { *alive_ = false; }

void EpgGuideDownloads::clear() {
  ++generation_;
  inFlight_.clear();
  held_.reset();
  heldTimer_.reset();
}

QCoro::Task<std::shared_ptr<PreparedEpgGuide>> EpgGuideDownloads::fetch(bool force,
                                                                        std::string consumerId,
                                                                        std::string url,
                                                                        Progress onProgress) {
  if (auto it = inFlight_.find(url); it != inFlight_.end()) {
    auto joined = it->second;
    joined->consumers.insert(consumerId);
    co_await waitFor(joined->done);
    if (joined->error) std::rethrow_exception(joined->error);
    auto guide = joined->guide;
    co_return guide;
  }
  if (held_ && held_->url == url) {
    if (!force && !held_->consumers.count(consumerId)) {
      held_->consumers.insert(consumerId);
      auto guide = held_->guide;
      co_return guide;
    }
    held_.reset();
    heldTimer_.reset();
  }
  auto entry = std::make_shared<InFlight>();
  entry->consumers.insert(consumerId);
  inFlight_[url] = entry;
  const uint64_t generation = generation_;
  try {
    entry->guide = co_await download(url, std::move(onProgress));
  } catch (...) {
    entry->error = std::current_exception();
  }
  if (auto it = inFlight_.find(url); it != inFlight_.end() && it->second == entry) {
    inFlight_.erase(it);
  }
  if (!entry->error && generation == generation_) {
    held_ = std::make_unique<Held>(Held{url, entry->guide, entry->consumers});
    heldTimer_ = clock_.schedule(keepTime, [this] {
      held_.reset();
      heldTimer_.reset();
    });
  }
  entry->done->open();
  if (entry->error) std::rethrow_exception(entry->error);
  auto guide = entry->guide;
  co_return guide;
}

QCoro::Task<std::shared_ptr<PreparedEpgGuide>> EpgGuideDownloads::download(std::string url,
                                                                           Progress onProgress) {
  // A GET that fails to connect or times out is repeated once after 200 ms.
  try {
    co_return co_await attempt(url, onProgress);
  } catch (const http::HttpException& e) {
    if (!retriable(e)) throw;
  }
  co_await clock_.delay(Millis(200));
  co_return co_await attempt(url, onProgress);
}

QCoro::Task<std::shared_ptr<PreparedEpgGuide>> EpgGuideDownloads::attempt(std::string url,
                                                                          Progress onProgress) {
  auto workspace = co_await SyncTempWorkspace::create(workRoot_);
  const std::filesystem::path file = std::filesystem::path(workspace->directory()) / "download";
  auto guide = std::make_shared<PreparedEpgGuide>(std::move(workspace), file);
  auto sink = std::make_shared<Sink>();
  sink->limit = maxBytes_;
  sink->file = std::fopen(file.c_str(), "wb");
  if (!sink->file) {
    throw std::runtime_error("cannot create the guide file: " + std::string(std::strerror(errno)));
  }

  http::HttpRequest request = http::HttpRequest::get(url);
  request.responseType = http::ResponseType::stream;
  request.timeouts.send = Millis(60'000);
  request.timeouts.receive = Millis(60'000);
  const uint64_t limit = maxBytes_;
  request.onHeaders = [limit](const http::HttpResponse& head) {
    const std::string length = head.headers.value("content-length");
    if (!length.empty() && std::strtoull(length.c_str(), nullptr, 10) > limit) {
      throw EpgTooLargeException(limit);
    }
  };
  request.onChunk = [sink](std::string_view piece) {
    std::lock_guard lock(sink->mutex);
    sink->written += piece.size();
    if (sink->written > sink->limit) throw EpgTooLargeException(sink->limit);
    if (std::fwrite(piece.data(), 1, piece.size(), sink->file) != piece.size()) {
      throw std::runtime_error("cannot write the guide file");
    }
  };
  if (onProgress) {
    std::weak_ptr<bool> alive = alive_;
    auto report = std::make_shared<Progress>(std::move(onProgress));
    request.onProgress = [alive, report](int64_t received, int64_t total) {
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [alive, report, received, total] {
            if (auto a = alive.lock(); a && *a) (*report)(received, total);
          },
          Qt::QueuedConnection);
    };
  }
  co_await client_.send(std::move(request));
  {
    std::lock_guard lock(sink->mutex);
    const bool closed = std::fclose(sink->file) == 0;
    sink->file = nullptr;
    if (!closed) throw std::runtime_error("cannot write the guide file");
    if (sink->written == 0) throw FormatException("empty XMLTV response");
  }
  co_return guide;
}

}  // namespace ombrix
