#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"

namespace ombrix {

class AsyncGate;

// Shares guide downloads between sources: concurrent requests for one URL
// share one download, and the bytes of the last finished download (1 B to
// 16 MiB) serve each other source asking within 60 s.
//
// Thread affinity: one thread with a Qt event loop.
class EpgDownloadReuse {
 public:
  static constexpr size_t maxCachedBytes = size_t{16} * 1024 * 1024;
  static constexpr Millis cacheLifetime{60'000};

  using Loader = std::function<QCoro::Task<std::string>()>;

  explicit EpgDownloadReuse(Clock& clock = Clock::system());
  ~EpgDownloadReuse();

  // The guide bytes of `url` for `sourceId`; `loader` downloads when needed;
  // `force` never serves held bytes. Fails with the loader's failure.
  QCoro::Task<std::string> fetch(Loader loader, bool force, std::string sourceId, std::string url);

  // Forgets everything; downloads in flight still reach their callers but are
  // neither shared further nor held.
  void clear();

  bool holds(const std::string& url) const { return cached_ && cached_->url == url; }

 private:
  struct Download {
    std::shared_ptr<AsyncGate> done;
    std::set<std::string> consumers;
    int waiting = 1;
    std::string bytes;
    std::exception_ptr error;
  };
  struct Cached {
    std::string url;
    std::string bytes;
    std::set<std::string> consumers;
    DateTime expiresAt;
  };
  void clearCached();

  Clock& clock_;
  std::map<std::string, std::shared_ptr<Download>> inFlight_;
  std::optional<Cached> cached_;
  std::unique_ptr<ClockTimer> expiryTimer_;
  uint64_t generation_ = 0;
};

}  // namespace ombrix
