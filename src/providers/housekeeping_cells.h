#pragma once

#include <memory>

#include "core/housekeeping/db_maintenance_service.h"
#include "core/housekeeping/temp_file_cleanup_service.h"
#include "runtime/state/provider.h"

namespace ombrix {

// The database maintenance of this container, over its database, the
// account and cache repositories and the guide purge of the current guide
// refresh service (read when the purge runs, so a new service after sign-in
// is used). Rebuilt with the database; disposing it stops the service.
extern const state::Provider<std::shared_ptr<DbMaintenanceService>> appDbMaintenanceProvider;

// The temporary-file sweep over "<cache>/sync-scratch" and the downloaded
// subtitles of `openSubtitlesSubStorageProvider`; stopped when disposed.
extern const state::Provider<std::shared_ptr<TempFileCleanupService>> tempFileCleanupProvider;

}  // namespace ombrix
