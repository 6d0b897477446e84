#include "core/epg/epg_download_reuse.h"

#include "runtime/platform/async_gate.h"

namespace ombrix {

EpgDownloadReuse::EpgDownloadReuse(Clock& clock) : clock_(clock) {}
EpgDownloadReuse::~EpgDownloadReuse() = default;

void EpgDownloadReuse::clearCached() {
  expiryTimer_.reset();
  cached_.reset();
}

void EpgDownloadReuse::clear() {
  ++generation_;
  inFlight_.clear();
  clearCached();
}

QCoro::Task<std::string> EpgDownloadReuse::fetch(Loader loader, bool force, std::string sourceId,
                                                 std::string url) {
  if (auto it = inFlight_.find(url); it != inFlight_.end()) {
    std::shared_ptr<Download> shared = it->second;
    shared->consumers.insert(sourceId);
    ++shared->waiting;
    auto awaiter = waitFor(shared->done);
    co_await awaiter;
    if (shared->error) std::rethrow_exception(shared->error);
    co_return std::string(shared->bytes);
  }
  const DateTime now = clock_.now();
  if (cached_ && cached_->expiresAt.microsecondsSinceEpoch() <= now.microsecondsSinceEpoch())
    clearCached();
  if (!force && cached_ && cached_->url == url && !cached_->consumers.count(sourceId)) {
    cached_->consumers.insert(sourceId);
    co_return std::string(cached_->bytes);
  }
  if (cached_ && cached_->url == url) clearCached();

  const uint64_t generation = generation_;
  auto download = std::make_shared<Download>();
  download->done = std::make_shared<AsyncGate>();
  download->consumers.insert(sourceId);
  inFlight_[url] = download;
  try {
    download->bytes = co_await loader();
  } catch (...) {
    download->error = std::current_exception();
  }
  auto registered = inFlight_.find(url);
  const bool current = registered != inFlight_.end() && registered->second == download;
  if (!download->error && generation == generation_ && current && !download->bytes.empty() &&
      download->bytes.size() <= maxCachedBytes) {
    const DateTime expiresAt =
        clock_.now().add(std::chrono::duration_cast<Duration>(cacheLifetime));
    cached_ = Cached{url, download->bytes, download->consumers, expiresAt};
    expiryTimer_ = clock_.schedule(cacheLifetime, [this, expiresAt, url] {
      if (cached_ && cached_->url == url &&
          cached_->expiresAt.microsecondsSinceEpoch() == expiresAt.microsecondsSinceEpoch())
        cached_.reset();
    });
  }
  if (current) inFlight_.erase(registered);
  download->done->open();
  if (download->error) std::rethrow_exception(download->error);
  co_return std::string(download->bytes);
}

}  // namespace ombrix
