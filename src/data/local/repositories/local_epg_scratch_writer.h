#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/time/date_time.h"
#include "data/local/tables/local_epg_programs.h"

namespace ombrix {

class AppDatabase;
class SyncTempWorkspace;

// Stages the guide of one source into a scratch file while the main database
// stays free, then publishes it into `local_epg_programs` in one short
// transaction under the catalogue write mutex (the file is attached to the
// writer connection as "epg_scratch").
//
// Calling order: `create`, any number of `stageBatch`, at most one `publish`,
// and always `close` (also after a failure). States: open after `create`;
// published after `publish` (successful or not: the scratch connection is
// closed before the lock is taken, so a publication cannot be retried);
// closed after `close` (the workspace directory is gone).
//
// Thread affinity: the database's thread; the database must outlive it.
class LocalEpgScratchWriter {
 public:
  static constexpr size_t kSliceRows = 1000;
  // The writer connection's page cache while a publication copies (KiB).
  static constexpr int64_t kPublishCacheKib = 65536;
  static constexpr const char* kFileName = "guide.sqlite";

  // Throws to abort a publication ("EPG refresh revoked").
  using Guard = std::function<void()>;

  // Makes a fresh locked workspace under the sync temp root and the scratch
  // file in it. On failure nothing is left behind and the first error propagates.
  static QCoro::Task<std::unique_ptr<LocalEpgScratchWriter>> create(AppDatabase& database,
                                                                    std::string sourceId);
  ~LocalEpgScratchWriter();
  LocalEpgScratchWriter(const LocalEpgScratchWriter&) = delete;
  LocalEpgScratchWriter& operator=(const LocalEpgScratchWriter&) = delete;

  // Stages `rows` in statements of 1000 rows (a later row with the same id
  // replaces the staged one). Throws StateError "EPG scratch is closed" unless
  // open, and std::invalid_argument "EPG batch contains a different source"
  // for a row of another source: the slices before it stay staged, its own
  // slice is not written.
  QCoro::Task<void> stageBatch(std::vector<LocalEpgProgramsRowPatch> rows);

  // Copies the staged guide into `local_epg_programs` (new programmes are
  // inserted, a stored one is rewritten only when a column differs), deleting
  // first every stored programme of the source when `replace`, then those
  // outside [windowStart, windowEnd]; returns how many the window removed.
  // `guard` runs under the lock before anything is attached and again as the
  // transaction's last step; its exception rolls everything back. Throws
  // StateError "EPG scratch is closed" unless open.
  QCoro::Task<int64_t> publish(Guard guard, DateTime windowStart, DateTime windowEnd, bool replace);

  // Closes the scratch file and deletes the workspace; runs once. Rethrows a
  // failure to close the scratch file after the workspace is gone.
  QCoro::Task<void> close();

  const std::string& sourceId() const { return sourceId_; }
  std::string workspaceDirectory() const;
  std::string scratchFile() const { return workspaceDirectory() + "/" + kFileName; }
  bool isOpen() const { return open_; }
  bool isClosed() const { return closed_; }
  // Statements run on the scratch file so far (staging cost).
  int64_t scratchStatementCount() const;

 private:
  class ScratchDatabase;
  LocalEpgScratchWriter(AppDatabase& database, std::string sourceId,
                        std::unique_ptr<SyncTempWorkspace> workspace,
                        std::unique_ptr<ScratchDatabase> scratch);

  AppDatabase& db_;
  std::string sourceId_;
  std::unique_ptr<SyncTempWorkspace> workspace_;
  std::unique_ptr<ScratchDatabase> scratch_;
  bool open_ = true;
  bool closed_ = false;
};

}  // namespace ombrix
