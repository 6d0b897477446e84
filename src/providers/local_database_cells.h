#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/epg/local_epg_refresh_service.h"
#include "data/local/app_database.h"
#include "data/local/local_account_repository.h"
#include "data/local/local_data_wipe_service.h"
#include "data/local/repositories/local_app_meta_repository.h"
#include "data/local/repositories/local_catalogue_browse_repository.h"
#include "data/local/repositories/local_catalogue_sync_runtime_repository.h"
#include "data/local/repositories/local_category_repository.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/repositories/local_detail_cache_repository.h"
#include "data/local/repositories/local_epg_repository.h"
#include "data/local/repositories/local_source_content_sync_state_repository.h"
#include "data/local/repositories/local_source_sync_state_repository.h"
#include "data/local/repositories/local_stremio_catalog_cache_repository.h"
#include "data/local/repositories/local_stremio_meta_cache_repository.h"
#include "providers/api_cells.h"
#include "providers/auth_cells.h"
#include "providers/stand_in_cells.h"
#include "runtime/state/container.h"
#include "runtime/state/provider.h"
#include "runtime/state/ref.h"

namespace ombrix {

// The local database and what works on it, one object each per state
// container (the application's root container, or the one a background task
// builds for itself, which thereby opens its own AppDatabase over the same
// file). Every cell is built on first read and lives as long as its
// container; the repository cells rebuild only with the database cell.
// Nothing here catches: a failure to open reaches the statement that caused it.

// The options of the application's database: the documents and temporary
// folders of AppDirectories::system() and the process telemetry.
AppDatabaseOptions appDatabaseOptions();

// Builds an AppDatabase with `options` whose `close` the container awaits when
// it disposes the cell. Overrides of `appDatabaseProvider` (tests) use it too.
std::shared_ptr<AppDatabase> openAppDatabase(state::Ref& ref, const AppDatabaseOptions& options);

extern const state::Provider<std::shared_ptr<AppDatabase>> appDatabaseProvider;

extern const state::Provider<std::shared_ptr<LocalAppMetaRepository>>
    localAppMetaRepositoryProvider;
extern const state::Provider<std::shared_ptr<LocalSourceSyncStateRepository>>
    localSourceSyncStateRepositoryProvider;
extern const state::Provider<std::shared_ptr<LocalDetailCacheRepository>>
    localDetailCacheRepositoryProvider;
extern const state::Provider<std::shared_ptr<LocalStremioCatalogCacheRepository>>
    localStremioCatalogCacheRepositoryProvider;
extern const state::Provider<std::shared_ptr<LocalStremioMetaCacheRepository>>
    localStremioMetaCacheRepositoryProvider;
extern const state::Provider<std::shared_ptr<LocalChannelRepository>>
    localChannelRepositoryProvider;
extern const state::Provider<std::shared_ptr<LocalCategoryRepository>>
    localCategoryRepositoryProvider;
extern const state::Provider<std::shared_ptr<LocalEpgRepository>> localEpgRepositoryProvider;
extern const state::Provider<std::shared_ptr<LocalAccountRepository>>
    localAccountRepositoryProvider;
extern const state::Provider<std::shared_ptr<LocalSourceContentSyncStateRepository>>
    localSourceContentSyncStateRepositoryProvider;
extern const state::Provider<std::shared_ptr<LocalDataWipeService>> localDataWipeServiceProvider;
// Film, series and category browsing, its recently-added window on the
// container's clock.
extern const state::Provider<std::shared_ptr<LocalCatalogueBrowseRepository>>
    localCatalogueBrowseRepositoryProvider;
// The cross-process catalogue sync lease, on the container's clock.
extern const state::Provider<std::shared_ptr<LocalCatalogueSyncRuntimeRepository>>
    localCatalogueSyncRuntimeRepositoryProvider;

// The (status, signed-in user id) pair that the guide refresh service is
// bound to; other changes of the sign-in state do not rebuild it.
using AuthIdentity = std::pair<AuthStatus, std::optional<std::string>>;
AuthIdentity authIdentityOf(const AuthState& state);

// Builds the guide refresh service of this container over its database, the
// guide repository, the Xtream URL builder, a guide HTTP client of its own
// (source DNS, no response cache), the installation's preference store and
// the guide scratch writer; its callbacks read the current cells: the
// source's guide address from `sourcesProvider`, previews into
// `epgPreviewProvider`, the post-refresh notice into `liveEpgRefreshProvider`.
std::shared_ptr<LocalEpgRefreshService> buildLocalEpgRefreshService(state::Ref& ref);

// The one guide refresh service of a container. Rebuilt when the sign-in
// status or user changes, when a cell it watches is rebuilt, or when sign-in,
// registration or sign-out invalidate it; the old service is disposed first.
extern const state::Provider<std::shared_ptr<LocalEpgRefreshService>>
    localEpgRefreshServiceProvider;

// Makes sign-in, registration and sign-out (AuthSessionHooks'
// `invalidateLocalEpgRefresh`) rebuild the guide refresh service of `root`,
// the application's root container. Does nothing once `root` is gone.
void installLocalEpgRefreshInvalidation(state::ProviderContainer& root);

}  // namespace ombrix
