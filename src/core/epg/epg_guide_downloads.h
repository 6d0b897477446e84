#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"
#include "core/epg/prepared_epg_guide.h"
#include "runtime/http/http_client.h"

namespace ombrix {

class AsyncGate;

// Guide downloads, streamed to a file with a size cap and shared between
// sources: a source asking for a URL that is being downloaded joins that
// download, and a finished download stays available for 60 s to the other
// sources that have not received it yet. Requests go through the given
// client only (no response cache: a failed download stays a failure).
//
// Thread affinity: one thread with a Qt event loop.
class EpgGuideDownloads {
 public:
  static constexpr Millis keepTime{60'000};
  // (received bytes, total announced or -1), on the caller's thread.
  using Progress = std::function<void(int64_t received, int64_t total)>;

  EpgGuideDownloads(http::HttpClient& client, Clock& clock, std::string workRoot,
                    uint64_t maxBytes);
  ~EpgGuideDownloads();

  // The downloaded guide of `url` for `consumerId`. `force` never reuses a
  // finished download. Throws the download's failure: HttpException,
  // FormatException "empty XMLTV response", EpgTooLargeException.
  QCoro::Task<std::shared_ptr<PreparedEpgGuide>> fetch(bool force, std::string consumerId,
                                                       std::string url, Progress onProgress);
  // Forgets the finished download and the downloads in flight (their callers
  // still get them).
  void clear();

 private:
  struct InFlight;
  QCoro::Task<std::shared_ptr<PreparedEpgGuide>> download(std::string url, Progress onProgress);
  QCoro::Task<std::shared_ptr<PreparedEpgGuide>> attempt(std::string url, Progress onProgress);

  http::HttpClient& client_;
  Clock& clock_;
  std::string workRoot_;
  uint64_t maxBytes_;
  std::map<std::string, std::shared_ptr<InFlight>> inFlight_;
  struct Held {
    std::string url;
    std::shared_ptr<PreparedEpgGuide> guide;
    std::set<std::string> consumers;
  };
  std::unique_ptr<Held> held_;
  std::unique_ptr<ClockTimer> heldTimer_;
  uint64_t generation_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
