/*
 * Adds an SQL ranking function to FTS5 that scores a match like bm25 but can take the row's length
 * from a blob argument. Registration fetches the FTS5 API through a bound pointer. On a query's
 * first row the table-wide statistics are computed and attached to the query; each row then counts
 * its phrase hits, finds its length and combines both with those statistics.
 */
#include "data/local/fts_rank.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <sqlite3.h>

#include "data/local/db/connection.h"
#include "data/local/db/sqlite_error.h"

namespace ombrix {

namespace {

fts5_api* fts5ApiOf(sqlite3* db) {
  fts5_api* api = nullptr;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return nullptr;
  }
  // The SQL function fts5() writes the API pointer into the address bound here, and accepts it
  // only under this type tag. If the step fails, api simply stays null, which the caller turns
  // into an exception.
  sqlite3_bind_pointer(stmt, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
  sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  return api;
}

// The per-query part of bm25: the average row length and each phrase's
// inverse document frequency, computed on the first row as bm25() does.
struct QueryStats {
  double averageLength = 0;
  std::vector<double> idf;
  std::vector<double> frequency;  // scratch space, one per phrase
};

int countRow(const Fts5ExtensionApi*, Fts5Context*, void* count) {
  ++*static_cast<sqlite3_int64*>(count);
  return SQLITE_OK;
}

int queryStatsOf(const Fts5ExtensionApi* api, Fts5Context* fts, QueryStats** out) {
  // FTS5 keeps this object for the running query and frees it through the deleter given below, so
  // callers borrow the pointer and must not delete it.
  auto* stats = static_cast<QueryStats*>(api->xGetAuxdata(fts, 0));
  if (stats) {
    *out = stats;
    return SQLITE_OK;
  }
  auto fresh = std::make_unique<QueryStats>();
  const int phrases = api->xPhraseCount(fts);
  sqlite3_int64 rows = 0;
  sqlite3_int64 tokens = 0;
  int rc = api->xRowCount(fts, &rows);
  if (rc == SQLITE_OK) rc = api->xColumnTotalSize(fts, -1, &tokens);
  if (rc != SQLITE_OK) return rc;
  fresh->averageLength = static_cast<double>(tokens) / static_cast<double>(rows);
  for (int i = 0; i < phrases; ++i) {
    sqlite3_int64 hits = 0;
    // Visits every row that contains phrase i, calling countRow for each. That costs an index scan
    // per phrase, which is why the result is kept for the query's later rows.
    rc = api->xQueryPhrase(fts, i, &hits, countRow);
    if (rc != SQLITE_OK) return rc;
    double idf =
        std::log((static_cast<double>(rows - hits) + 0.5) / (static_cast<double>(hits) + 0.5));
    // A phrase found in more than half the rows gets a negative logarithm: 60 hits in 100 rows
    // give log(40.5 / 60.5), about -0.40. The small positive floor keeps such a match from
    // counting against its row.
    if (idf <= 0.0) idf = 1e-6;
    fresh->idf.push_back(idf);
  }
  fresh->frequency.assign(static_cast<size_t>(phrases), 0.0);
  stats = fresh.release();
  rc = api->xSetAuxdata(fts, stats, [](void* p) { delete static_cast<QueryStats*>(p); });
  if (rc != SQLITE_OK) return rc;  // xSetAuxdata has freed it
  *out = stats;
  return SQLITE_OK;
}

// The sum of the per-column token counts in a "_docsize" blob: one varint
// per column, in SQLite's varint form (big-endian groups of 7 bits, a ninth
// byte of 8).
int64_t tokenCountOf(const unsigned char* blob, int size) {
  int64_t total = 0;
  int i = 0;
  while (i < size) {
    uint64_t value = 0;
    for (int k = 0; k < 9 && i < size; ++k) {
      const unsigned char byte = blob[i++];
      if (k == 8) {
        value = (value << 8) | byte;
        break;
      }
      // The high bit says that another byte follows: 0x81 0x05 gives 1 * 128 + 5 = 133.
      value = (value << 7) | (byte & 0x7f);
      if (!(byte & 0x80)) break;
    }
    total += static_cast<int64_t>(value);
  }
  return total;
}

void bm25Sized(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* ctx, int argc,
               sqlite3_value** argv) {
  // The constants and the order of the arithmetic are bm25()'s, so that the
  // result is the same double.
  constexpr double k1 = 1.2;
  constexpr double b = 0.75;
  QueryStats* stats = nullptr;
  int rc = queryStatsOf(api, fts, &stats);
  int instances = 0;
  if (rc == SQLITE_OK) {
    // The scratch space is shared by all rows of the query, so the previous row's counts must go
    // first.
    std::fill(stats->frequency.begin(), stats->frequency.end(), 0.0);
    rc = api->xInstCount(fts, &instances);
  }
  for (int i = 0; rc == SQLITE_OK && i < instances; ++i) {
    int phrase = 0, column = 0, offset = 0;
    rc = api->xInst(fts, i, &phrase, &column, &offset);
    if (rc == SQLITE_OK) stats->frequency[static_cast<size_t>(phrase)] += 1.0;
  }
  double length = 0.0;
  if (rc == SQLITE_OK) {
    if (argc > 0 && sqlite3_value_type(argv[0]) == SQLITE_BLOB) {
      const auto* blob = static_cast<const unsigned char*>(sqlite3_value_blob(argv[0]));
      length = static_cast<double>(tokenCountOf(blob, sqlite3_value_bytes(argv[0])));
    } else {
      int tokens = 0;
      rc = api->xColumnSize(fts, -1, &tokens);
      length = static_cast<double>(tokens);
    }
  }
  if (rc != SQLITE_OK) {
    sqlite3_result_error_code(ctx, rc);
    return;
  }
  double score = 0.0;
  // With one phrase of idf 2, found once in a row of average length, the fraction is 2.2 / 2.2 and
  // the sum is 2. A longer row raises the divisor and scores less; a phrase absent from the row
  // adds 0.
  for (size_t i = 0; i < stats->idf.size(); ++i) {
    const double f = stats->frequency[i];
    score +=
        stats->idf[i] * ((f * (k1 + 1.0)) / (f + k1 * (1 - b + b * length / stats->averageLength)));
  }
  // Negated so that the best match has the smallest value and comes first in an ascending order.
  sqlite3_result_double(ctx, -1.0 * score);
}

}  // namespace

void registerFtsRankFunctions(db::Connection& connection) {
  fts5_api* api = fts5ApiOf(connection.handle());
  if (!api) throw db::SqliteException(SQLITE_ERROR, "FTS5 is not available");
  const int rc = api->xCreateFunction(api, kBm25SizedFunction, nullptr, bm25Sized, nullptr);
  if (rc != SQLITE_OK) throw db::SqliteException(rc, "cannot register bm25_sized");
}

}  // namespace ombrix
