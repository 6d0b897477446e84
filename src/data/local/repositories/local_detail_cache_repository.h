#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "base/async/clock.h"

namespace ombrix {

class AppDatabase;

// (content type, TMDB id)
using DetailCacheKey = std::pair<std::string, int64_t>;

// Title detail records (JSON texts) in `local_detail_cache`, keyed by TMDB id
// and content type. Reads answer only fresh entries: at most the time-to-live
// old (an entry exactly that old is still fresh); stale rows stay until
// `evictStale`.
// Thread affinity: the database's thread; the database and the clock must
// outlive the repository.
class LocalDetailCacheRepository {
 public:
  static constexpr Duration kDefaultTtl = std::chrono::hours(24 * 30);

  explicit LocalDetailCacheRepository(AppDatabase& db, Clock& clock = Clock::system(),
                                      Duration ttl = kDefaultTtl);

  QCoro::Task<void> put(int64_t tmdbId, std::string type, std::string payloadJson);
  QCoro::Task<void> putJson(int64_t tmdbId, std::string type, nlohmann::json payload);
  QCoro::Task<std::optional<std::string>> get(int64_t tmdbId, std::string type);
  // Throws FormatException when the stored payload is not a JSON object.
  QCoro::Task<std::optional<nlohmann::json>> getJson(int64_t tmdbId, std::string type);
  // The fresh payloads of the given (type, id) pairs, read 400 pairs per
  // query; throws FormatException (returning nothing) when one is not a
  // JSON object.
  QCoro::Task<std::map<DetailCacheKey, nlohmann::json>> getJsonMany(
      std::vector<DetailCacheKey> pairs);
  QCoro::Task<void> remove(int64_t tmdbId, std::string type);
  // Deletes every row older than the time-to-live; the count.
  QCoro::Task<int64_t> evictStale();

 private:
  bool isFresh(const DateTime& fetchedAt, const DateTime& now) const;

  AppDatabase& db_;
  Clock& clock_;
  Duration ttl_;
};

}  // namespace ombrix
