#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QCoro/QCoroTask>

#include "data/local/catalogue/m3u_catalogue.h"
#include "data/local/catalogue/parsed_catalogue.h"
#include "data/local/repositories/diff_stats.h"
#include "data/local/repositories/local_category_repository.h"

namespace ombrix {

class AppDatabase;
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

  // The same for the lean rows of an M3U catalogue, which the write owns
  // until it ends; the stored result is the one its patches would give.
  // `onRows` hears on this thread, while the write runs, the rows stored so
  // far of those it stores (items, their index and full-text entries, links).
  using RowProgress = std::function<void(int64_t written, int64_t total)>;
  QCoro::Task<DiffStats> applyToDb(std::function<QCoro::Task<void>()> onWritten,
                                   M3uCatalogue catalogue, bool skipDeletes = false,
                                   RowProgress onRows = {});

  // The rows held for a write: they and the playlist they view are freed on
  // the background pool, wherever the last hold on them ends (unmapping a
  // large playlist whose file is gone gives its blocks back to the disk,
  // which waits for the disk).
  static std::shared_ptr<const M3uCatalogue> hold(M3uCatalogue catalogue);

  // Steps around a catalogue transaction, under its lock: `before` runs
  // before the transaction begins and answers whether it attached a file that
  // another connection writes (the transaction then takes the catalogue's
  // write lock with its first write instead of every attached file's at
  // once); `after` runs once it has ended, committed or not.
  struct TransactionFrame {
    std::function<QCoro::Task<bool>()> before;
    std::function<QCoro::Task<void>()> after;
  };

  // Runs `body` inside one catalogue transaction.
  QCoro::Task<void> inCatalogueTransaction(std::function<QCoro::Task<void>()> body,
                                           TransactionFrame frame = {});

 private:
  // The categories and links of a write after its rows' diff (links as
  // patches or as views the caller keeps).
  template <class Link>
  QCoro::Task<void> writeCategories(const DiffStats& diff, const std::string& sourceId,
                                    std::vector<LocalCategoriesRowPatch> categories,
                                    std::vector<Link> links, bool skipDeletes,
                                    LocalCategoryRepository::LinkProgress onLinks = {});
  QCoro::Task<void> writerTransaction(std::function<QCoro::Task<void>()> body,
                                      bool besideAttached = false);
  // Raises the writer's page cache for a large write; gives the size (the
  // pragma's value) it had, which `restorePageCache` sets again.
  QCoro::Task<int64_t> raisePageCache();
  QCoro::Task<void> restorePageCache(int64_t before);
  void debug(const std::string& line) const;

  SyncContext& context_;
  AppDatabase& db_;
  LocalChannelRepository& channels_;
  LocalCategoryRepository& categories_;
};

}  // namespace ombrix
