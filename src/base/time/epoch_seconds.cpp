/*
 * Bounds epoch seconds before they are multiplied into microseconds, so the product, at most
 * 8.64e18, fits 64 bits.
 */
#include "base/time/epoch_seconds.h"

namespace ombrix {

std::optional<DateTime> instantFromEpochSeconds(int64_t seconds, bool isUtc) {
  constexpr int64_t kMaxSeconds = 8'640'000'000'000;  // 100,000,000 days
  if (seconds > kMaxSeconds || seconds < -kMaxSeconds) return std::nullopt;
  return DateTime::fromSecondsSinceEpoch(seconds, isUtc);
}

}  // namespace ombrix
