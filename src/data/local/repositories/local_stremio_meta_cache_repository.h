#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"

namespace ombrix {

class AppDatabase;

// Cached add-on item metadata (`local_stremio_meta_cache`), keyed by the
// item id and content type. `get` answers only entries at most the
// time-to-live old (exactly that old is still fresh); stale rows stay until
// `evictStale`. Payloads are opaque texts.
// Thread affinity: the database's thread; the database and the clock must
// outlive the repository.
class LocalStremioMetaCacheRepository {
 public:
  static constexpr Duration kDefaultTtl = std::chrono::hours(24 * 30);

  explicit LocalStremioMetaCacheRepository(AppDatabase& db, Clock& clock = Clock::system(),
                                           Duration ttl = kDefaultTtl);

  // Inserts or replaces the payload and renews its fetch time.
  QCoro::Task<void> put(std::string stremioId, std::string type, std::string payloadJson);
  QCoro::Task<std::optional<std::string>> get(std::string stremioId, std::string type);
  QCoro::Task<int64_t> evictStale();

 private:
  AppDatabase& db_;
  Clock& clock_;
  Duration ttl_;
};

}  // namespace ombrix
