#pragma once

#include <tuple>

#include "data/local/tables/local_account_state.h"
#include "data/local/tables/local_categories.h"
#include "data/local/tables/local_channel_order.h"
#include "data/local/tables/local_channels.h"
#include "data/local/tables/local_detail_cache.h"
#include "data/local/tables/local_epg_programs.h"
#include "data/local/tables/local_source_sync_states.h"
#include "data/local/tables/local_stremio_tables.h"

namespace ombrix {

// The fifteen tables in schema order (also the order of creation).
inline constexpr auto allTables =
    std::tie(localChannelsTable, localCategoriesTable, localChannelCategoriesTable,
             localEpgProgramsTable, localDetailCacheTable, localSourceSyncStatesTable,
             localSourceContentSyncStatesTable, localAccountStateTable, localChannelOrderTable,
             localChannelUserStateTable, localChannelProfileOrderTable, localAppMetaTable,
             localStremioAddonsTable, localStremioCatalogCacheTable, localStremioMetaCacheTable);

}  // namespace ombrix
