#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/local/db/connection.h"
#include "data/local/db/scoped_transaction.h"
#include "data/local/db/work_progress.h"
#include "data/local/tables/local_categories.h"
#include "data/local/tables/local_channels.h"

namespace ombrix {

// A scratch SQLite file that stages one source's catalogue for publication
// (LocalCatalogueSyncWriter::publishScratch): tables `channels` (staged items,
// see staged_catalogue.h), `categories` and `links`. Rows are appended in
// parse order inside one transaction; `finish` fills the keyed tables,
// commits and indexes. Used on one thread; throws db::SqliteException on any
// SQLite failure, and a file not finished is rolled back when the object ends.
class CatalogueScratchFile {
 public:
  // How the rows arrive: in any order, appended and put into key order by
  // `finish`; or already in key order (items by parser id, links by item,
  // then category) and without duplicate streams, written straight into the
  // keyed tables (a duplicate key throws); or in key order with duplicate
  // streams, written straight into the keyed tables and the duplicates
  // removed by `finish` (an item out of key order throws std::logic_error).
  enum class Arrival { anyOrder, keyOrder, keyOrderWithDuplicates };
  // Creates the tables in the new file at `path` and begins the transaction.
  explicit CatalogueScratchFile(const std::string& path, Arrival arrival = Arrival::anyOrder);
  CatalogueScratchFile(const CatalogueScratchFile&) = delete;
  CatalogueScratchFile& operator=(const CatalogueScratchFile&) = delete;

  void insertChannel(const std::string& runId, const LocalChannelsRowPatch& row,
                     int64_t categoryOrder, int64_t wireOrder);
  void insertCategory(const std::string& runId, const LocalCategoriesRowPatch& category);
  void insertLink(const std::string& runId, const LocalChannelCategoriesRowPatch& link);

  // The steps of `finish`, each told to its progress as it ends.
  static constexpr int kFinishSteps = 7;

  // Keeps, of duplicate streams of a type, the row of the first category in
  // panel order (then the first on the wire) with its links, when rows arrive
  // in any order; commits, builds the indexes a re-sync reads (unless
  // `withResyncIndexes` is false: a first load reads none) and the
  // statistics. Returns the number of staged items. `progress`, when given,
  // is told each of its kFinishSteps steps and the work of their statements.
  int64_t finish(bool withResyncIndexes = true, db::WorkProgress* progress = nullptr);

  // The script that builds those indexes in the scratch file attached as
  // `schema` (none: the main database), unless they stand there already.
  static std::string resyncIndexesSql(const std::string& schema = {});

 private:
  // What finding the duplicates needs of an appended item: its stream key
  // (type number, stream id), its place, and its row in the append table
  // (or, written in key order, its place in that order).
  struct StreamKey {
    int64_t streamId;
    int64_t categoryOrder;
    int64_t wireOrder;
    int64_t appendedRow;
    uint32_t type;
    bool hasStreamId;
  };
  // The append table's rows of the duplicates that lose to an earlier
  // category (or an earlier place on the wire) of the same stream.
  std::vector<int64_t> duplicateRows();
  // Removes the items at these places in key order, with their links.
  void removeItemsAt(std::vector<int64_t> places);

  std::vector<std::string> types_;  // type numbers, in order of first sight
  std::vector<StreamKey> keys_;
  int64_t written_ = 0;     // items written so far
  std::string lastItemId_;  // written in key order: the last parser id
  // Destroyed in reverse: the statements go back to the connection, the
  // transaction rolls back when still open, then the file closes.
  db::Connection connection_;
  Arrival arrival_;
  std::optional<db::ScopedTransaction> transaction_;
  std::optional<db::Statement> channels_;
  std::optional<db::Statement> categories_;
  std::optional<db::Statement> links_;
};

}  // namespace ombrix
