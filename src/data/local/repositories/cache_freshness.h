#pragma once

#include <cstdint>

#include "base/time/date_time.h"

namespace ombrix {

// The freshness rule of the local caches: an entry is fresh while it is at
// most `ttl` old; exactly `ttl` old still counts as fresh.
inline bool isCacheEntryFresh(const DateTime& fetchedAt, const DateTime& now, Duration ttl) {
  return now.difference(fetchedAt) <= ttl;
}

// The bound for deleting stale rows with "fetched_at < ?": fetched_at holds
// whole seconds, and a stored second X lies before the instant now - ttl
// exactly when X is below that instant rounded up to a whole second.
inline int64_t staleCutoffSeconds(const DateTime& now, Duration ttl) {
  const int64_t micros = now.subtract(ttl).microsecondsSinceEpoch();
  const int64_t seconds = micros / 1000000 - (micros % 1000000 < 0 ? 1 : 0);
  return micros % 1000000 != 0 ? seconds + 1 : seconds;
}

}  // namespace ombrix
