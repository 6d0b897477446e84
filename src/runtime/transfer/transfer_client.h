#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "base/async/cancel_token.h"
#include "base/async/clock.h"
#include "runtime/http/http_client.h"
#include "runtime/transfer/transfer_types.h"

namespace ombrix {

// Downloads one large file into a local path, resuming a partial file with
// Range/If-Range (state in "<file>.transfer"), retrying under a policy,
// detecting stalls and lost throughput, and refusing playlists where a media
// file is expected, and bodies over the policy's size limit or typed as
// documents where it says so. Log lines carry a hashed source, never a URL.
//
// Thread affinity: call from a thread with a Qt event loop; `onProgress` runs
// on that thread.
class TransferClient {
 public:
  using LogFn = std::function<void(const std::string&)>;

  // Without a client, one of its own: 30 s to connect, no receive limit,
  // redirects followed (at most 5).
  explicit TransferClient(http::HttpClient* client = nullptr, Clock& clock = Clock::system(),
                          LogFn log = {});
  ~TransferClient();

  // Completes once the whole file is on disk; throws TransferFailure, or
  // std::invalid_argument for a policy with maxAttempts < 1 or
  // maxDegradationRestarts < 0.
  QCoro::Task<void> download(std::filesystem::path file,
                             std::function<void(const TransferProgress&)> onProgress,
                             TransferPolicy policy, std::string type, std::string url,
                             std::optional<CancelToken> cancelToken = std::nullopt,
                             bool requireMediaFile = false,
                             std::optional<std::string> sourceId = std::nullopt);

  // First 12 hex digits of SHA-256 of the source id (else of the host).
  static std::string safeSource(const std::optional<std::string>& sourceId,
                                const std::string& host);
  static std::filesystem::path sideFile(const std::filesystem::path& file);

 private:
  struct Attempt;
  QCoro::Task<void> attempt(Attempt& state);
  // Whether the server answers a range from `length` on with 206: a body of
  // unknown size that ended there was cut short. Failures to ask say no.
  QCoro::Task<bool> hasMoreFrom(const Attempt& state, int64_t length);

  std::unique_ptr<http::HttpClient> owned_;
  http::HttpClient* client_;
  Clock& clock_;
  LogFn log_;
};

}  // namespace ombrix
