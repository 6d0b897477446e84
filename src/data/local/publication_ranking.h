#pragma once

#include <cstdint>
#include <string>

struct sqlite3_context;
struct sqlite3_value;

namespace ombrix {

namespace db {
class Connection;
}

// The TEMP table that `writePublicationRanking` fills: the order of each
// staged item when it is new, keyed by parser id.
inline constexpr const char* kPublicationRankingTableSql =
    "CREATE TEMP TABLE _local_sync_ranked(parser_id TEXT PRIMARY KEY, new_order INTEGER NOT "
    "NULL) WITHOUT ROWID";

// Writes into `_local_sync_ranked` (created and empty) the order each staged
// item of `runId` in `stagedItemsTable` takes when it is new: publication
// order ranks films, then series, then live items, each by category order,
// then wire order, ties in parser id order; a live item takes its rank among
// the live items, any other its rank among the others. Throws
// db::SqliteException.
//
// `PublicationOrder::staged`: each item keeps the order it was staged with
// (a playlist's items keep their place in the playlist).
enum class PublicationOrder { ranked, staged };
void writePublicationRanking(db::Connection& c, const std::string& stagedItemsTable,
                             const std::string& runId,
                             PublicationOrder order = PublicationOrder::ranked);

// The orders `writePublicationRanking` ranks (PublicationOrder::ranked), held
// in memory as the SQL function "_local_sync_new_order(parser_id)" on `c`
// while the object lives (NULL for an id that is not staged): a first load
// looks each item up once, where a ranking table is written whole and then
// searched for every item. Throws db::SqliteException.
class PublicationRankingFunction {
 public:
  static constexpr const char* kName = "_local_sync_new_order";
  PublicationRankingFunction(db::Connection& c, const std::string& stagedItemsTable,
                             const std::string& runId);
  ~PublicationRankingFunction();
  PublicationRankingFunction(const PublicationRankingFunction&) = delete;
  PublicationRankingFunction& operator=(const PublicationRankingFunction&) = delete;
  // The staged items ranked.
  int64_t items() const { return items_; }

 private:
  static void lookup(sqlite3_context* ctx, int argc, sqlite3_value** argv);
  db::Connection& c_;
  int64_t items_ = 0;
};

}  // namespace ombrix
