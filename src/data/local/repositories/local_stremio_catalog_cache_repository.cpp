/*
 * Caches one payload per add-on, type and catalogue, and judges its age by the injected clock. put
 * stamps the row with the current time, get treats a stale row like a missing one without deleting
 * it, and evictStale removes stale rows in bulk. The age rule is shared through cache_freshness.h,
 * so get and evictStale must keep using the same ttl_.
 */
#include "data/local/repositories/local_stremio_catalog_cache_repository.h"

// GCC 12 reports a false "may be used uninitialized" for the blob alternative
// of SqlValue when it inlines the companion's column list for this table.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "data/local/app_database.h"
#include "data/local/repositories/cache_freshness.h"

namespace ombrix {

LocalStremioCatalogCacheRepository::LocalStremioCatalogCacheRepository(AppDatabase& db,
                                                                       Clock& clock, Duration ttl)
    : db_(db), clock_(clock), ttl_(ttl) {}

QCoro::Task<void> LocalStremioCatalogCacheRepository::put(std::string addonId, std::string type,
                                                          std::string catalogId,
                                                          std::string payloadJson) {
  auto row = LocalStremioCatalogCacheRowPatch::insert(std::move(addonId), std::move(type),
                                                      std::move(catalogId), std::move(payloadJson),
                                                      clock_.now());
  auto task = db_.localStremioCatalogCache().insertOnConflictUpdate(row);
  co_await std::move(task);
}

QCoro::Task<std::optional<std::string>> LocalStremioCatalogCacheRepository::get(
    std::string addonId, std::string type, std::string catalogId) {
  auto task = db_.localStremioCatalogCache().select(
      "addon_id = ? AND type = ? AND catalog_id = ? LIMIT 1", db::args(addonId, type, catalogId));
  auto rows = co_await std::move(task);
  // The empty check must come first, as front() needs a row. The clock is read after the query, so
  // time spent waiting counts towards the age.
  if (rows.empty() || !isCacheEntryFresh(rows.front().fetchedAt, clock_.now(), ttl_)) {
    co_return std::nullopt;
  }
  co_return std::move(rows.front().payloadJson);
}

QCoro::Task<int64_t> LocalStremioCatalogCacheRepository::evictStale() {
  const int64_t cutoff = staleCutoffSeconds(clock_.now(), ttl_);
  // The comparison is strict: with a cutoff of 913600, a row fetched at 913600 stays and one at
  // 913599 goes.
  auto task = db_.localStremioCatalogCache().deleteWhere("fetched_at < ?", db::args(cutoff));
  co_return co_await std::move(task);
}

}  // namespace ombrix
