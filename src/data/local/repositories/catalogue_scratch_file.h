#pragma once

#include <cstdint>
#include <optional>
#include <string>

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
  // Creates the tables in the new file at `path` and begins the transaction.
  explicit CatalogueScratchFile(const std::string& path);
  CatalogueScratchFile(const CatalogueScratchFile&) = delete;
  CatalogueScratchFile& operator=(const CatalogueScratchFile&) = delete;

  void insertChannel(const std::string& runId, const LocalChannelsRowPatch& row,
                     int64_t categoryOrder, int64_t wireOrder);
  void insertCategory(const std::string& runId, const LocalCategoriesRowPatch& category);
  void insertLink(const std::string& runId, const LocalChannelCategoriesRowPatch& link);

  // The steps of `finish`, each told to its progress as it ends.
  static constexpr int kFinishSteps = 7;

  // Keeps, of duplicate streams of a type, the row of the first category in
  // panel order (then the first on the wire) with its links; commits, builds
  // the indexes and statistics. Returns the number of staged items.
  // `progress`, when given, is told each of its kFinishSteps steps and the
  // work of their statements.
  int64_t finish(db::WorkProgress* progress = nullptr);

 private:
  // Destroyed in reverse: the statements go back to the connection, the
  // transaction rolls back when still open, then the file closes.
  db::Connection connection_;
  std::optional<db::ScopedTransaction> transaction_;
  std::optional<db::Statement> channels_;
  std::optional<db::Statement> categories_;
  std::optional<db::Statement> links_;
};

}  // namespace ombrix
