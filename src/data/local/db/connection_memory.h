#pragma once

#include <cstdint>
#include <string>

#include "data/local/db/connection.h"
#include "data/local/db/result_set.h"

namespace ombrix::db {

// Hands back what `c` holds of pages it is not using: the free pages of its
// temporary database (kept in memory, they would stay allocated for good:
// VACUUM does not apply to it, an incremental auto-vacuum set before its
// first table does), its page cache, and the pages of its file mapping
// (mapped anew under the same limit, so that none stays resident until read
// again). For after large work, once the connection's statements have ended;
// inside an open transaction, whose pages are still in use, it does nothing.
// Throws SqliteException.
inline void releaseConnectionMemory(Connection& c) {
  if (c.inTransaction()) return;
  c.executeScript("PRAGMA temp.incremental_vacuum");
  c.executeScript("PRAGMA shrink_memory");
  const ResultSet mapped = c.select("PRAGMA main.mmap_size");
  const int64_t limit = mapped.empty() ? 0 : mapped[0][0].asInt();
  if (limit <= 0) return;
  c.select("PRAGMA mmap_size = 0");
  c.select("PRAGMA mmap_size = " + std::to_string(limit));
}

}  // namespace ombrix::db
