#pragma once

#include <string>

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

}  // namespace ombrix
