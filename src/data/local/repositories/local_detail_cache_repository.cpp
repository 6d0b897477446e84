/*
 * Stores JSON payloads stamped with their fetch time and judges their age when they are read. The
 * JSON variants wrap the text ones: `putJson` serializes and calls `put`, and `getJson` decodes
 * what `get` returns. `getJsonMany` builds its own grouped queries but applies the same freshness
 * test and decoder. Reading never deletes a row; `evictStale` does that with a cutoff taken from
 * the same clock and time-to-live.
 */
#include "data/local/repositories/local_detail_cache_repository.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "base/errors/errors.h"
#include "data/local/app_database.h"
#include "data/local/repositories/cache_freshness.h"

namespace ombrix {
namespace {

// Bounds the values bound by one query: 400 pairs of two types bind 400 ids and 2 types, 402 in
// all.
constexpr size_t kPairsPerQuery = 400;

// With exceptions turned off the parser returns a discarded value, so malformed text and a
// non-object such as `[1]` both surface as FormatException.
nlohmann::json decodeObject(const std::string& payload) {
  nlohmann::json j = nlohmann::json::parse(payload, nullptr, false);
  if (j.is_discarded()) throw FormatException("Cached detail payload is not valid JSON");
  if (!j.is_object()) throw FormatException("Cached detail payload is not a JSON object");
  return j;
}

}  // namespace

LocalDetailCacheRepository::LocalDetailCacheRepository(AppDatabase& db, Clock& clock, Duration ttl)
    : db_(db), clock_(clock), ttl_(ttl) {}

bool LocalDetailCacheRepository::isFresh(const DateTime& fetchedAt, const DateTime& now) const {
  return isCacheEntryFresh(fetchedAt, now, ttl_);
}

QCoro::Task<void> LocalDetailCacheRepository::put(int64_t tmdbId, std::string type,
                                                  std::string payloadJson) {
  // Each write takes a new timestamp, so replacing an entry also restarts its age.
  auto row = LocalDetailCacheRowPatch::insert(tmdbId, std::move(type), std::move(payloadJson),
                                              clock_.now());
  auto task = db_.localDetailCache().insertOnConflictUpdate(row);
  co_await std::move(task);
}

QCoro::Task<void> LocalDetailCacheRepository::putJson(int64_t tmdbId, std::string type,
                                                      nlohmann::json payload) {
  // The `replace` handler substitutes invalid UTF-8 in strings, where the default handler would
  // throw. The -1 indent gives compact text.
  const std::string text = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  auto task = put(tmdbId, std::move(type), text);
  co_await std::move(task);
}

QCoro::Task<std::optional<std::string>> LocalDetailCacheRepository::get(int64_t tmdbId,
                                                                        std::string type) {
  auto task =
      db_.localDetailCache().select("tmdb_id = ? AND type = ? LIMIT 1", db::args(tmdbId, type));
  auto rows = co_await std::move(task);
  // A stale entry looks the same to the caller as a missing one.
  if (rows.empty() || !isFresh(rows.front().fetchedAt, clock_.now())) co_return std::nullopt;
  co_return std::move(rows.front().payloadJson);
}

QCoro::Task<std::optional<nlohmann::json>> LocalDetailCacheRepository::getJson(int64_t tmdbId,
                                                                               std::string type) {
  auto task = get(tmdbId, std::move(type));
  auto payload = co_await std::move(task);
  if (!payload) co_return std::nullopt;
  co_return decodeObject(*payload);
}

QCoro::Task<std::map<DetailCacheKey, nlohmann::json>> LocalDetailCacheRepository::getJsonMany(
    std::vector<DetailCacheKey> pairs) {
  std::map<DetailCacheKey, nlohmann::json> out;
  std::vector<DetailCacheKey> unique;
  {
    std::set<DetailCacheKey> seen;
    for (auto& pair : pairs) {
      // The set takes a copy, so the pair can still be moved afterwards; first occurrences keep
      // their order.
      if (seen.insert(pair).second) unique.push_back(std::move(pair));
    }
  }
  if (unique.empty()) co_return out;
  // Read once, so every chunk is judged against the same moment even though the queries are
  // awaited in between.
  const DateTime now = clock_.now();

  for (size_t start = 0; start < unique.size(); start += kPairsPerQuery) {
    // 900 distinct pairs give chunks of 400, 400 and 100.
    const size_t end = std::min(unique.size(), start + kPairsPerQuery);
    // Group the chunk by content type, each group keeping its ids in order.
    std::vector<std::pair<std::string, std::vector<int64_t>>> groups;
    for (size_t i = start; i < end; ++i) {
      const auto& [type, id] = unique[i];
      auto it = std::find_if(groups.begin(), groups.end(),
                             [&t = type](const auto& g) { return g.first == t; });
      if (it == groups.end()) {
        groups.push_back({type, {}});
        // `push_back` may reallocate the vector, so the iterator is taken afresh.
        it = std::prev(groups.end());
      }
      it->second.push_back(id);
    }
    std::string where;
    db::SqlArgs args;
    // Placeholders and arguments grow in step. Movies 5 and 7 with show 9 give `(type = ? AND
    // tmdb_id IN (?, ?)) OR (type = ? AND tmdb_id IN (?))`, bound to movie type, 5, 7, show type,
    // 9.
    for (const auto& [type, ids] : groups) {
      if (!where.empty()) where += " OR ";
      where += "(type = ? AND tmdb_id IN (";
      args.emplace_back(type);
      for (size_t i = 0; i < ids.size(); ++i) {
        where += i ? ", ?" : "?";
        args.emplace_back(ids[i]);
      }
      where += "))";
    }
    auto task = db_.localDetailCache().select(std::move(where), std::move(args));
    auto rows = co_await std::move(task);
    for (const auto& row : rows) {
      // Testing age before decoding means a malformed payload fails the whole call only while it
      // is fresh.
      if (!isFresh(row.fetchedAt, now)) continue;
      out.insert_or_assign(DetailCacheKey{row.type, row.tmdbId}, decodeObject(row.payloadJson));
    }
  }
  co_return out;
}

QCoro::Task<void> LocalDetailCacheRepository::remove(int64_t tmdbId, std::string type) {
  auto task =
      db_.localDetailCache().deleteWhere("tmdb_id = ? AND type = ?", db::args(tmdbId, type));
  co_await std::move(task);
}

QCoro::Task<int64_t> LocalDetailCacheRepository::evictStale() {
  const int64_t cutoff = staleCutoffSeconds(clock_.now(), ttl_);
  // The strict comparison keeps a row fetched exactly at the cutoff.
  auto task = db_.localDetailCache().deleteWhere("fetched_at < ?", db::args(cutoff));
  co_return co_await std::move(task);
}

}  // namespace ombrix
