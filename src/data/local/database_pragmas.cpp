#include "data/local/database_pragmas.h"

#include <string>
#include <thread>

#include "data/local/db/connection.h"
#include "data/local/db/sqlite_error.h"

namespace ombrix {

namespace {
constexpr int kSqliteBusy = 5;

void switchToWal(db::Connection& connection, const PragmaOptions& options) {
  const auto started = std::chrono::steady_clock::now();
  for (;;) {
    try {
      // The statement returns the new mode as a row; select reads it to completion.
      connection.select("PRAGMA journal_mode = WAL");
      return;
    } catch (const db::SqliteException& e) {
      const auto elapsed = std::chrono::steady_clock::now() - started;
      if (e.primaryCode() != kSqliteBusy || elapsed >= options.walRetryLimit) throw;
      std::this_thread::sleep_for(options.walRetryPeriod);
    }
  }
}
}  // namespace

void applyPragmasWith(db::Connection& connection, const PragmaOptions& options) {
  // A new, empty file takes 16 KiB pages (a file that has any content keeps
  // its own size; this must come before the switch to WAL). Large pages cut
  // the number of reads and writes of bulk catalogue work by four.
  connection.executeScript("PRAGMA page_size = " + std::to_string(kDatabasePageSize));
  switchToWal(connection, options);
  connection.executeScript("PRAGMA busy_timeout = 8000");
  connection.executeScript("PRAGMA synchronous = NORMAL");
  connection.executeScript("PRAGMA cache_size = -" + std::to_string(options.cacheKib));
  connection.executeScript("PRAGMA mmap_size = " + std::to_string(options.mmapBytes));
  connection.executeScript(std::string("PRAGMA temp_store = ") +
                           (options.tempStoreInMemory ? "MEMORY" : "DEFAULT"));
  // Before the first temporary table: only then does the temporary database
  // take it, and without it the pages its tables ever took stay allocated
  // (in memory) until the connection closes; releaseConnectionMemory hands
  // the free ones back.
  connection.executeScript("PRAGMA temp.auto_vacuum = INCREMENTAL");
  connection.executeScript("PRAGMA foreign_keys = ON");
  connection.executeScript("PRAGMA recursive_triggers = ON");
}

void applyScratchFilePragmas(db::Connection& connection) {
  connection.executeScript("PRAGMA page_size = " + std::to_string(kDatabasePageSize));
  connection.executeScript("PRAGMA journal_mode = OFF");
  connection.executeScript("PRAGMA synchronous = OFF");
  connection.executeScript("PRAGMA temp_store = FILE");
  connection.executeScript("PRAGMA cache_size = -4096");
}

}  // namespace ombrix
