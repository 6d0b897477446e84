#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"

namespace ombrix {

class AppDatabase;

// Cached add-on catalogue answers (`local_stremio_catalog_cache`), keyed by
// add-on id, content type and catalogue id. `get` answers only entries at
// most the time-to-live old (exactly that old is still fresh); stale rows
// stay until `evictStale`. Payloads are opaque texts.
// Thread affinity: the database's thread; the database and the clock must
// outlive the repository.
class LocalStremioCatalogCacheRepository {
 public:
  static constexpr Duration kDefaultTtl = std::chrono::hours(24);

  explicit LocalStremioCatalogCacheRepository(AppDatabase& db, Clock& clock = Clock::system(),
                                              Duration ttl = kDefaultTtl);

  // Inserts or replaces the payload and renews its fetch time.
  QCoro::Task<void> put(std::string addonId, std::string type, std::string catalogId,
                        std::string payloadJson);
  QCoro::Task<std::optional<std::string>> get(std::string addonId, std::string type,
                                              std::string catalogId);
  QCoro::Task<int64_t> evictStale();

 private:
  AppDatabase& db_;
  Clock& clock_;
  Duration ttl_;
};

}  // namespace ombrix
