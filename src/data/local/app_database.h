#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include <QCoro/QCoroTask>

#include "base/async/async_mutex.h"
#include "data/local/database_pragmas.h"
#include "data/local/db/database.h"
#include "data/local/db/table_accessor.h"
#include "data/local/tables/all_tables.h"

namespace ombrix {

class Telemetry;

inline constexpr const char* kLocalDatabaseFileName = "ombrix_local.sqlite";

struct AppDatabaseOptions {
  // The application documents directory (on the desktop the application's data
  // folder, $XDG_DATA_HOME/ombrix); created when missing.
  std::filesystem::path documentsDirectory;
  // The application's temporary directory; becomes SQLite's process-wide
  // temporary directory before the first connection opens. Empty: left alone.
  std::filesystem::path temporaryDirectory;
  // Crash-report breadcrumbs and captured exceptions of the opening phases.
  Telemetry* telemetry = nullptr;
  PragmaOptions pragmas;
};

// The one object over the local catalogue database "ombrix_local.sqlite": one
// writer and two reader connections and one that copies the log back into the
// file (see db::Database), the fifteen tables, the catalogue write mutex, and
// the guide refresh epoch and per-source generations.
//
// Thread affinity: the thread that constructed it (the UI thread). Construction
// does no file work; the file is opened, configured and migrated on the first
// statement, and an opening failure fails that statement (and the next ones:
// a new object opens again).
class AppDatabase : public db::Database {
 public:
  explicit AppDatabase(const AppDatabaseOptions& options);
  ~AppDatabase() override;

  std::filesystem::path databaseFile() const { return file_; }

  // Serialises the bulk writers of the catalogue. Not re-entrant.
  AsyncMutex& catalogueWriteMutex() { return catalogueWriteMutex_; }

  db::TableAccessor<LocalChannelsTable>& localChannels() { return localChannels_; }
  db::TableAccessor<LocalCategoriesTable>& localCategories() { return localCategories_; }
  db::TableAccessor<LocalChannelCategoriesTable>& localChannelCategories() {
    return localChannelCategories_;
  }
  db::TableAccessor<LocalEpgProgramsTable>& localEpgPrograms() { return localEpgPrograms_; }
  db::TableAccessor<LocalDetailCacheTable>& localDetailCache() { return localDetailCache_; }
  db::TableAccessor<LocalSourceSyncStatesTable>& localSourceSyncStates() {
    return localSourceSyncStates_;
  }
  db::TableAccessor<LocalSourceContentSyncStatesTable>& localSourceContentSyncStates() {
    return localSourceContentSyncStates_;
  }
  db::TableAccessor<LocalAccountStateTable>& localAccountState() { return localAccountState_; }
  db::TableAccessor<LocalChannelOrderTable>& localChannelOrder() { return localChannelOrder_; }
  db::TableAccessor<LocalChannelUserStateTable>& localChannelUserState() {
    return localChannelUserState_;
  }
  db::TableAccessor<LocalChannelProfileOrderTable>& localChannelProfileOrder() {
    return localChannelProfileOrder_;
  }
  db::TableAccessor<LocalAppMetaTable>& localAppMeta() { return localAppMeta_; }
  db::TableAccessor<LocalStremioAddonsTable>& localStremioAddons() { return localStremioAddons_; }
  db::TableAccessor<LocalStremioCatalogCacheTable>& localStremioCatalogCache() {
    return localStremioCatalogCache_;
  }
  db::TableAccessor<LocalStremioMetaCacheTable>& localStremioMetaCache() {
    return localStremioMetaCache_;
  }

  // Maintenance, each a statement on the writer.
  QCoro::Task<void> analyzeTables();      // "PRAGMA optimize"
  QCoro::Task<void> vacuum();             // "VACUUM"
  QCoro::Task<void> incrementalVacuum();  // frees at most 1000 pages
  // Drop / rebuild the full-text index over item names (used by the catalogue wipe).
  QCoro::Task<void> dropFts5();
  QCoro::Task<void> recreateFts5();

  // Guide refresh revocation (in memory only; never fail).
  int64_t epgRefreshGeneration() const { return epgRefreshGeneration_; }
  int64_t epgSourceGeneration(const std::string& sourceId) const;
  void revokeEpgSource(const std::string& sourceId);
  void revokeEpgRefreshes();

 private:
  AsyncMutex catalogueWriteMutex_;
  int64_t epgRefreshGeneration_ = 0;
  std::map<std::string, int64_t> epgSourceGenerations_;
  std::filesystem::path file_;

  db::TableAccessor<LocalChannelsTable> localChannels_{*this, localChannelsTable};
  db::TableAccessor<LocalCategoriesTable> localCategories_{*this, localCategoriesTable};
  db::TableAccessor<LocalChannelCategoriesTable> localChannelCategories_{
      *this, localChannelCategoriesTable};
  db::TableAccessor<LocalEpgProgramsTable> localEpgPrograms_{*this, localEpgProgramsTable};
  db::TableAccessor<LocalDetailCacheTable> localDetailCache_{*this, localDetailCacheTable};
  db::TableAccessor<LocalSourceSyncStatesTable> localSourceSyncStates_{*this,
                                                                       localSourceSyncStatesTable};
  db::TableAccessor<LocalSourceContentSyncStatesTable> localSourceContentSyncStates_{
      *this, localSourceContentSyncStatesTable};
  db::TableAccessor<LocalAccountStateTable> localAccountState_{*this, localAccountStateTable};
  db::TableAccessor<LocalChannelOrderTable> localChannelOrder_{*this, localChannelOrderTable};
  db::TableAccessor<LocalChannelUserStateTable> localChannelUserState_{*this,
                                                                       localChannelUserStateTable};
  db::TableAccessor<LocalChannelProfileOrderTable> localChannelProfileOrder_{
      *this, localChannelProfileOrderTable};
  db::TableAccessor<LocalAppMetaTable> localAppMeta_{*this, localAppMetaTable};
  db::TableAccessor<LocalStremioAddonsTable> localStremioAddons_{*this, localStremioAddonsTable};
  db::TableAccessor<LocalStremioCatalogCacheTable> localStremioCatalogCache_{
      *this, localStremioCatalogCacheTable};
  db::TableAccessor<LocalStremioMetaCacheTable> localStremioMetaCache_{*this,
                                                                       localStremioMetaCacheTable};
};

}  // namespace ombrix
