#pragma once

#include <cstdint>
#include <optional>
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

// A connection's own page limits, as its set-up chose them.
struct ConnectionPageLimits {
  int64_t cacheSize = 0;  // as PRAGMA cache_size gives it (negative: KiB)
  int64_t mmapSize = 0;
};

// Lowers what `c` keeps resident of the file while a large write runs beside
// it: no file mapping (its pages are read from the system's file cache
// instead) and, when `cacheKib` is given, a page cache of that size, emptied
// now. Returns the limits it had, for restorePageLimits. Throws SqliteException.
inline ConnectionPageLimits lowerPageLimits(Connection& c, std::optional<int64_t> cacheKib) {
  ConnectionPageLimits own;
  const ResultSet cache = c.select("PRAGMA main.cache_size");
  own.cacheSize = cache.empty() ? 0 : cache[0][0].asInt();
  const ResultSet mapped = c.select("PRAGMA main.mmap_size");
  own.mmapSize = mapped.empty() ? 0 : mapped[0][0].asInt();
  c.select("PRAGMA mmap_size = 0");
  if (cacheKib) {
    c.executeScript("PRAGMA cache_size = -" + std::to_string(*cacheKib));
    if (!c.inTransaction()) c.executeScript("PRAGMA shrink_memory");
  }
  return own;
}

// Gives `c` back the limits lowerPageLimits returned; the pages come back as
// reads need them. Throws SqliteException.
inline void restorePageLimits(Connection& c, const ConnectionPageLimits& own) {
  c.executeScript("PRAGMA cache_size = " + std::to_string(own.cacheSize));
  c.select("PRAGMA mmap_size = " + std::to_string(own.mmapSize));
}

}  // namespace ombrix::db
