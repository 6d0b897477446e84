#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "runtime/http/http_headers.h"

namespace ombrix {

using Millis = std::chrono::milliseconds;

// How a transfer retries, detects stalls and judges throughput.
struct TransferPolicy {
  Millis stallTimeout{30'000};
  int maxAttempts = 2;
  Millis retryDelay{2'000};
  std::optional<Millis> degradationWarmup = Millis(8'000);  // none: detection off
  Millis degradationWindow{12'000};
  double degradationRatio = 0.35;
  double degradationMinRate = 262144;
  int maxDegradationRestarts = 0;
  http::HttpHeaders headers;
  std::string profile = "browser";
  // The largest file accepted, a resumed part included: a larger announced
  // length, or more bytes while the body streams, fails the transfer as
  // invalidResponse. None: no limit.
  std::optional<int64_t> maxBytes;
  // An answer typed as a document (text/..., HTML, JSON, XML: an error page
  // with a success status) fails the transfer as invalidResponse.
  bool refuseDocuments = false;

  // The download manager's policy for a header profile ("vlc", "browser", …).
  static TransferPolicy forDownloads(std::string profile, http::HttpHeaders headers);
  static TransferPolicy forSelfUpdate();
};

enum class TransferPhase { downloading, resuming, retrying };

struct TransferProgress {
  TransferPhase phase = TransferPhase::downloading;
  int64_t received = 0;  // the resumed part included
  std::optional<int64_t> total;
  double rate = 0;  // bytes per second
};

enum class TransferFailureKind {
  network,
  rejected,
  stalled,
  degraded,
  prematureClose,
  invalidResponse,
  representationChanged,
  cancelled,
};
const char* toString(TransferFailureKind kind);

// what() is "TransferFailure(TransferFailureKind.<kind>, <message>)".
class TransferFailure : public std::runtime_error {
 public:
  TransferFailure(TransferFailureKind kind, std::string message,
                  std::optional<int> status = std::nullopt,
                  std::optional<Millis> retryAfter = std::nullopt);
  TransferFailureKind kind() const { return kind_; }
  const std::string& message() const { return message_; }
  const std::optional<int>& status() const { return status_; }
  const std::optional<Millis>& retryAfter() const { return retryAfter_; }

 private:
  TransferFailureKind kind_;
  std::string message_;
  std::optional<int> status_;
  std::optional<Millis> retryAfter_;
};

// Detects a persistent loss of throughput: after the warm-up the first piece
// sets the baseline; every full window is compared with it.
class ThroughputMonitor {
 public:
  ThroughputMonitor(const TransferPolicy& policy, std::chrono::steady_clock::time_point start);
  // Feeds the bytes of this attempt so far; true when the transfer is degraded.
  bool degraded(int64_t attemptBytes, std::chrono::steady_clock::time_point now);

 private:
  const TransferPolicy& policy_;
  std::chrono::steady_clock::time_point start_;
  std::optional<double> baseline_;
  int64_t markBytes_ = 0;
  std::chrono::steady_clock::time_point markTime_;
};

}  // namespace ombrix
