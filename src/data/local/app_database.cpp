#include "data/local/app_database.h"

#include <cstring>
#include <mutex>

#include <sqlite3.h>

#include "base/io/freed_memory.h"
#include "data/local/db/connection.h"
#include "data/local/fts_rank.h"
#include "data/local/schema_migrations.h"
#include "runtime/telemetry/telemetry.h"

namespace ombrix {

namespace {

// SQLite's temporary directory is process-wide and may not change while
// connections use it, so it is set once, before the first connection opens.
void setSqliteTemporaryDirectory(const std::filesystem::path& dir) {
  static std::mutex mutex;
  static bool done = false;
  std::lock_guard lock(mutex);
  if (done || dir.empty()) return;
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  // sqlite3_mprintf starts SQLite, which then refuses its process-wide options.
  db::configureSqliteOnce();
  sqlite3_temp_directory = sqlite3_mprintf("%s", dir.c_str());
  done = true;
}

db::DatabaseOptions connectionOptions(const AppDatabaseOptions& options,
                                      const std::filesystem::path& file) {
  db::DatabaseOptions out;
  out.path = file.string();
  out.readers = 2;
  // SQLite's own threshold; the copy runs beside the writer, not in its commits.
  out.checkpointFrames = 1000;
  const PragmaOptions pragmas = options.pragmas;
  const auto tempDir = options.temporaryDirectory;
  const auto documents = options.documentsDirectory;
  out.setup = [pragmas](db::Connection& c) {
    applyPragmasWith(c, pragmas);
    registerFtsRankFunctions(c);
  };
  Telemetry* telemetry = options.telemetry ? options.telemetry : &Telemetry::none();
  out.migrate = [telemetry](db::Connection& c) { SchemaMigrations(c, *telemetry).run(); };
  out.beforeOpen = [tempDir, documents] {
    // The catalogue's large writes are what fill the allocator's arenas.
    limitFreedMemoryKept();
    setSqliteTemporaryDirectory(tempDir);
    std::filesystem::create_directories(documents);
  };
  return out;
}

}  // namespace

AppDatabase::AppDatabase(const AppDatabaseOptions& options)
    : db::Database(connectionOptions(options, options.documentsDirectory / kLocalDatabaseFileName)),
      file_(options.documentsDirectory / kLocalDatabaseFileName) {}

AppDatabase::~AppDatabase() = default;

QCoro::Task<void> AppDatabase::analyzeTables() {
  return write([](db::Connection& c) {
    // A sample of each index is enough for the planner's statistics: a whole
    // ANALYZE of a large catalogue reads every index for half a second after
    // each sync. The connection's limit is put back, as other work may ANALYZE.
    c.executeScript("PRAGMA analysis_limit = 1000");
    try {
      c.executeScript("PRAGMA optimize");
    } catch (...) {
      c.executeScript("PRAGMA analysis_limit = 0");
      throw;
    }
    c.executeScript("PRAGMA analysis_limit = 0");
  });
}
QCoro::Task<void> AppDatabase::vacuum() {
  return write([](db::Connection& c) { c.executeScript("VACUUM"); });
}
QCoro::Task<void> AppDatabase::incrementalVacuum() {
  return write([](db::Connection& c) { c.executeScript("PRAGMA incremental_vacuum(1000)"); });
}

QCoro::Task<void> AppDatabase::dropFts5() {
  return write([](db::Connection& c) { SchemaMigrations::dropFts5(c); });
}

QCoro::Task<void> AppDatabase::recreateFts5() {
  return write([](db::Connection& c) { SchemaMigrations::createFts5(c); });
}

int64_t AppDatabase::epgSourceGeneration(const std::string& sourceId) const {
  auto it = epgSourceGenerations_.find(sourceId);
  return it == epgSourceGenerations_.end() ? 0 : it->second;
}

void AppDatabase::revokeEpgSource(const std::string& sourceId) {
  epgSourceGenerations_[sourceId] = epgSourceGeneration(sourceId) + 1;
}

void AppDatabase::revokeEpgRefreshes() {
  ++epgRefreshGeneration_;
  epgSourceGenerations_.clear();
}

}  // namespace ombrix
