#pragma once

#include <functional>
#include <string>

#include <QCoro/QCoroTask>

#include "core/sources/xtream/parsed_catalogue.h"
#include "data/local/repositories/diff_stats.h"

namespace ombrix {

class AppDatabase;
class LocalCategoryRepository;
class LocalChannelRepository;
class SyncContext;

// The sync engine's writes into the catalogue tables: each runs inside one
// transaction opened on the writer connection under the catalogue write
// mutex, so that whatever it writes through the database commits together,
// or nothing does.
//
// Thread affinity: the UI thread. A write of a source whose share ended
// fails with the "source_share_ended" cancellation and writes nothing.
class ParsedCatalogueWriter {
 public:
  explicit ParsedCatalogueWriter(SyncContext& context);

  // Writes a parsed catalogue by difference (rows, categories, links), then
  // awaits `onWritten` before the commit. `skipDeletes`: rows, categories and
  // links the catalogue does not hold stay.
  QCoro::Task<DiffStats> applyToDb(std::function<QCoro::Task<void>()> onWritten,
                                   ParsedCatalogue catalogue, std::string sourceId,
                                   bool skipDeletes = false);

  // Runs `body` inside one catalogue transaction.
  QCoro::Task<void> inCatalogueTransaction(std::function<QCoro::Task<void>()> body);

 private:
  QCoro::Task<void> writerTransaction(std::function<QCoro::Task<void>()> body);
  void debug(const std::string& line) const;

  SyncContext& context_;
  AppDatabase& db_;
  LocalChannelRepository& channels_;
  LocalCategoryRepository& categories_;
};

}  // namespace ombrix
