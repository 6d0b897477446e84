/*
 * Sets up two ready-made transfer policies, gives failure kinds their text and judges whether a
 * running transfer has lost its speed. The policy's degradation fields steer that judgement: the
 * monitor is fed the running byte count of one attempt and keeps a baseline rate and the last mark
 * between calls.
 */
#include "runtime/transfer/transfer_types.h"

namespace ombrix {

TransferPolicy TransferPolicy::forDownloads(std::string profile, http::HttpHeaders headers) {
  TransferPolicy p;
  p.maxAttempts = 2;
  p.maxDegradationRestarts = profile == "vlc" ? 20 : 0;
  p.headers = std::move(headers);
  // Moved last, because the comparison above still needs the text.
  p.profile = std::move(profile);
  return p;
}

TransferPolicy TransferPolicy::forSelfUpdate() {
  TransferPolicy p;
  p.maxAttempts = 3;
  p.degradationWarmup.reset();
  p.headers = {{"User-Agent", "Mozilla/5.0 AppleWebKit/537.36 Chrome/124 Safari/537.36"},
               {"Accept", "*/*"}};
  p.profile = "browser";
  return p;
}

const char* toString(TransferFailureKind kind) {
  switch (kind) {
    case TransferFailureKind::network:
      return "network";
    case TransferFailureKind::rejected:
      return "rejected";
    case TransferFailureKind::stalled:
      return "stalled";
    case TransferFailureKind::degraded:
      return "degraded";
    case TransferFailureKind::prematureClose:
      return "prematureClose";
    case TransferFailureKind::invalidResponse:
      return "invalidResponse";
    case TransferFailureKind::representationChanged:
      return "representationChanged";
    case TransferFailureKind::cancelled:
      return "cancelled";
  }
  return "network";
}

// The base class is built first, so what() gets the message text before message_ takes it by move.
TransferFailure::TransferFailure(TransferFailureKind kind, std::string message,
                                 std::optional<int> status, std::optional<Millis> retryAfter)
    : std::runtime_error("TransferFailure(TransferFailureKind." + std::string(toString(kind)) +
                         ", " + message + ")"),
      kind_(kind),
      message_(std::move(message)),
      status_(status),
      retryAfter_(retryAfter) {}

// Keeps a reference to the policy, which therefore has to outlive the monitor.
ThroughputMonitor::ThroughputMonitor(const TransferPolicy& policy,
                                     std::chrono::steady_clock::time_point start)
    : policy_(policy), start_(start), markTime_(start) {}

bool ThroughputMonitor::degraded(int64_t bytes, std::chrono::steady_clock::time_point now) {
  using std::chrono::duration_cast;
  if (!policy_.degradationWarmup) return false;
  if (!baseline_) {
    const auto elapsed = duration_cast<Millis>(now - start_).count();
    if (elapsed < policy_.degradationWarmup->count()) return false;
    // With a zero warm-up no time may have elapsed here; the check avoids a division by zero.
    baseline_ = elapsed > 0 ? double(bytes) * 1000.0 / double(elapsed) : 0.0;
    markBytes_ = bytes;
    markTime_ = now;
    return false;
  }
  const auto window = duration_cast<Millis>(now - markTime_).count();
  if (window < policy_.degradationWindow.count()) return false;
  const double rate = double(bytes - markBytes_) * 1000.0 / double(window);
  // With the default policy, 8,000,000 bytes in 8 s set a baseline of 1,000,000 bytes per second;
  // 3,600,000 more in the next 12 s make 300,000, under the limit of 350,000, so this is degraded.
  // A baseline below 262,144 never counts.
  if (*baseline_ >= policy_.degradationMinRate && rate < *baseline_ * policy_.degradationRatio)
    return true;
  markBytes_ = bytes;
  markTime_ = now;
  return false;
}

}  // namespace ombrix
