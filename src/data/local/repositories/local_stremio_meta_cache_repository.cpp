/*
 * Caches one metadata payload per item id and type, with an age limit checked on reading. A put
 * for a known pair overwrites the payload and restarts its age, get answers nothing for a missing
 * or stale row, and evictStale does the actual deleting. Callers of get therefore cannot tell an
 * expired entry from one that was never stored.
 */
#include "data/local/repositories/local_stremio_meta_cache_repository.h"

// GCC 12 reports a false "may be used uninitialized" for the blob alternative
// of SqlValue when it inlines the companion's column list for this table.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "data/local/app_database.h"
#include "data/local/repositories/cache_freshness.h"

namespace ombrix {

LocalStremioMetaCacheRepository::LocalStremioMetaCacheRepository(AppDatabase& db, Clock& clock,
                                                                 Duration ttl)
    : db_(db), clock_(clock), ttl_(ttl) {}

QCoro::Task<void> LocalStremioMetaCacheRepository::put(std::string stremioId, std::string type,
                                                       std::string payloadJson) {
  // The fetch time is taken here and not from the caller, so put and the later age checks go by
  // the same clock.
  auto row = LocalStremioMetaCacheRowPatch::insert(std::move(stremioId), std::move(type),
                                                   std::move(payloadJson), clock_.now());
  auto task = db_.localStremioMetaCache().insertOnConflictUpdate(row);
  co_await std::move(task);
}

QCoro::Task<std::optional<std::string>> LocalStremioMetaCacheRepository::get(std::string stremioId,
                                                                             std::string type) {
  auto task = db_.localStremioMetaCache().select("stremio_id = ? AND type = ? LIMIT 1",
                                                 db::args(stremioId, type));
  auto rows = co_await std::move(task);
  if (rows.empty() || !isCacheEntryFresh(rows.front().fetchedAt, clock_.now(), ttl_)) {
    co_return std::nullopt;
  }
  // The rows are local to this call, so the payload can be moved out instead of copied.
  co_return std::move(rows.front().payloadJson);
}

QCoro::Task<int64_t> LocalStremioMetaCacheRepository::evictStale() {
  const int64_t cutoff = staleCutoffSeconds(clock_.now(), ttl_);
  // A row stamped exactly at the cutoff is kept, in line with get, which still answers an entry of
  // exactly that age.
  auto task = db_.localStremioMetaCache().deleteWhere("fetched_at < ?", db::args(cutoff));
  co_return co_await std::move(task);
}

}  // namespace ombrix
