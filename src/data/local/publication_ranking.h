#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// The ranked publication order of staged items, worked out in memory from
// their keys, given in parser id order: what `writePublicationRanking` writes
// for `PublicationOrder::ranked`, for whoever holds the keys already.
class PublicationRanking {
 public:
  void add(std::string_view parserId, std::string_view type, int64_t categoryOrder,
           int64_t wireOrder);
  // Leaves out the items added at these places (counted from 0, ascending).
  void removeAt(const std::vector<int64_t>& places);
  size_t size() const { return keys_.size(); }
  // Writes each item's parser id and order, in parser id order, into
  // `table` (created with the columns parser_id and new_order).
  void writeTo(db::Connection& c, const std::string& table) const;

 private:
  struct Key {
    uint32_t idOffset;
    uint16_t idLength;
    uint8_t typeRank;
    bool live;
    int64_t categoryOrder;
    int64_t wireOrder;
  };
  std::string ids_;
  std::vector<Key> keys_;
};

}  // namespace ombrix
