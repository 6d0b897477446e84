#pragma once

#include <chrono>
#include <cstdint>

namespace ombrix {

namespace db {
class Connection;
}

// The page size a new database file is created with.
constexpr int64_t kDatabasePageSize = 16384;

// The per-connection configuration run when each connection opens.
struct PragmaOptions {
  int64_t cacheKib = 32000;
  int64_t mmapBytes = 134217728;
  bool tempStoreInMemory = true;
  // The switch to WAL is retried while the file is busy (another connection
  // holds a lock): every `walRetryPeriod`, until `walRetryLimit` has passed.
  std::chrono::milliseconds walRetryPeriod{50};
  std::chrono::milliseconds walRetryLimit{8000};
};

// Runs the pragma sequence on `connection`, synchronously, on its worker thread
// (the WAL retry sleeps on that thread). Throws db::SqliteException on failure;
// a busy failure is passed on once the retry limit has passed.
void applyPragmasWith(db::Connection& connection, const PragmaOptions& options);

// The configuration of a file that a failure throws away (a sync's scratch
// files), on a connection that has not written it yet: the database's page
// size, no journal, no syncs, sorts spilled to temporary files and a small
// page cache (it works beside the catalogue's own connections).
void applyScratchFilePragmas(db::Connection& connection);

}  // namespace ombrix
