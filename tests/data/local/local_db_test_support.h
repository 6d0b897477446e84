#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include <sqlite3.h>

#include "data/local/app_database.h"
#include "data/local/db/connection.h"
#include "runtime/telemetry/telemetry.h"
#include "support/resident_mappings.h"
#include "support/test_support.h"

namespace ombrix::test {

// A database in a fresh folder; `open()` makes a new AppDatabase over the same file.
class LocalDbFixture {
 public:
  std::unique_ptr<AppDatabase> open(PragmaOptions pragmas = {}) {
    AppDatabaseOptions o;
    o.documentsDirectory = dir.path() / "data";
    o.temporaryDirectory = dir.path() / "tmp";
    o.telemetry = &telemetry;
    o.pragmas = pragmas;
    return std::make_unique<AppDatabase>(o);
  }
  // Opens, runs one statement (which opens the file) and closes.
  void openOnce() {
    auto db = open();
    await(db->select("SELECT 1"));
    await(db->close());
  }
  std::string file() const { return (dir.path() / "data" / kLocalDatabaseFileName).string(); }
  // A plain connection for preparing fixtures and checking the file.
  std::unique_ptr<db::Connection> raw() {
    std::filesystem::create_directories(dir.path() / "data");
    return std::make_unique<db::Connection>(file());
  }
  int64_t scalar(const std::string& sql) { return raw()->select(sql)[0][0].asInt(); }
  std::set<std::string> names(const std::string& type) {
    auto rs = raw()->select(
        "SELECT name FROM sqlite_master WHERE type = ?1 AND name NOT LIKE "
        "'sqlite_%' ORDER BY name",
        std::vector<db::SqlValue>{type});
    std::set<std::string> out;
    for (size_t i = 0; i < rs.size(); ++i) out.insert(rs[i][0].asText());
    return out;
  }
  std::set<std::string> columns(const std::string& table) {
    auto rs =
        raw()->select("SELECT name FROM pragma_table_info(?1)", std::vector<db::SqlValue>{table});
    std::set<std::string> out;
    for (size_t i = 0; i < rs.size(); ++i) out.insert(rs[i][0].asText());
    return out;
  }

  TempDir dir;
  RecordingTelemetry telemetry;
};

// The pages of `file` resident through this process's mappings of it.
inline int64_t residentMappedBytes(const std::string& file) {
  int64_t kib = 0;
  forEachResidentMapping([&](const std::string& path, long long resident) {
    if (path == file) kib += resident;
  });
  return kib * 1024;
}

// What `connection`'s page cache holds.
inline int64_t cacheBytes(db::Connection& connection) {
  int current = 0;
  int highest = 0;
  sqlite3_db_status(connection.handle(), SQLITE_DBSTATUS_CACHE_USED, &current, &highest, 0);
  return current;
}

}  // namespace ombrix::test
